// The start-up log "log.txt": opened first at start-up and closed last at
// shutdown by the shell; the title screens and the story write to it too.
#ifndef SNOW_GAMELOG_H
#define SNOW_GAMELOG_H

#include <cstdio>

extern FILE *f_log; // open for the whole run; null before start-up and after shutdown

#endif
