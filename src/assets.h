// The loaded datafile "data.dat" and its catalogue: the game addresses every
// picture, sample and the font by position, never by name. The shell loads
// and checks the file at start-up; every module that draws or plays a sound
// reads its objects through the typed views below.
#ifndef SNOW_ASSETS_H
#define SNOW_ASSETS_H

#include <allegro.h>

#include <string>

#include "settings.h"

// The datafile's objects by position, BACKGROUND1 = 0 to FONT_MAIN = 31
// (asset_list.h says what each is), and their count.
enum {
#define ASSET(name, kind, file, size) name,
#include "asset_list.h"
    ASSET_COUNT
};

extern DATAFILE *data; // the loaded "data.dat", from start-up to shutdown

// The catalogue: each position's name and the kind of object expected there
// (DAT_BITMAP, DAT_SAMPLE or DAT_FONT).
struct ASSET_ENTRY {
    int position;
    int kind;
    const char *name;
};
extern const ASSET_ENTRY asset_catalogue[ASSET_COUNT];

// Loading the datafile at path in the background: its outline is checked
// (datacheck_well_formed), then the library loads it. The shell starts it as
// soon as the library is up and the colour depth set, so that the load runs
// while the keyboard, sound and display start; assets_load_finish waits for
// it and hands the datafile over (ASSET_LOAD_OK), or says why there is none.
// A path that is not a regular file (a FIFO, a device, a folder) is
// ASSET_LOAD_NOT_A_FILE, and assets_load_refusal says what it is in one line.
enum { ASSET_LOAD_OK = 0, ASSET_LOAD_MALFORMED = 1, ASSET_LOAD_UNREADABLE = 2, ASSET_LOAD_NOT_A_FILE = 3 };
void assets_load_start(const char *path);
int assets_load_finish(DATAFILE **loaded);
const std::string &assets_load_refusal(void);

// Nonzero when a loaded datafile holds at least the 32 objects of the
// catalogue, each of its expected kind.
int assets_match_catalogue(const DATAFILE *datafile);

// Position of the first object that is missing or of another kind, or
// ASSET_COUNT when all are in place.
int assets_first_fault(const DATAFILE *datafile);

// A stand-in for data.dat held in memory, for headless tools and tests: the
// 32 objects of the catalogue, each of its kind (small plain bitmaps, short
// silent samples, the library's built-in font), ended by DAT_END. Made once
// per program, never freed. Needs the library started with a colour depth.
DATAFILE *assets_stand_in(void);

// Typed views of an object of the loaded datafile.
inline BITMAP *asset_bitmap(int index) { return static_cast<BITMAP *>(data[index].dat); }
inline SAMPLE *asset_sample(int index) { return static_cast<SAMPLE *>(data[index].dat); }
inline FONT *asset_font(int index) { return static_cast<FONT *>(data[index].dat); }

extern bool assets_silent; // true while the ghost's run is worked out: asset_play plays nothing

// Starts a sound effect the way every effect of the game is played:
// centre pan, normal speed, no loop; only the volume (0..255) differs,
// scaled by the effects volume setting.
inline void asset_play(int index, int volume)
{
    if (!assets_silent)
        play_sample(asset_sample(index), settings_effect_volume(volume), 127, 1000, 0);
}

#endif
