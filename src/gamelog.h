// The start-up log "log.txt": opened first at start-up and closed last at
// shutdown by the shell; the title screens and the story write to it too.
#ifndef SNOW_GAMELOG_H
#define SNOW_GAMELOG_H

#include <cstdio>

#include <string>

extern FILE *f_log; // open for the whole run; null before start-up and after shutdown

// The log's file: "log.txt" in the current folder, or in folder once the
// shell names one (--installed: the player's state folder).
std::string gamelog_path(void);
void gamelog_set_folder(const std::string &folder);

#endif
