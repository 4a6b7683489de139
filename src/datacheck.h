// The datafile's outline check: data.dat's format walked as the library's
// loader will walk it, without loading anything, because that loader
// crashes on a cut or garbled file. Called by the catalogue's load before
// the loader sees the file, and by the level editor.
#ifndef SNOW_DATACHECK_H
#define SNOW_DATACHECK_H

// Nonzero when the datafile at path is whole: every object it announces is
// there, within the file. Checked before loading, which a cut file crashes.
int datacheck_well_formed(const char *path);

#endif
