// The loaded datafile "data.dat" and its catalogue: the game addresses every
// picture, sample and the font by position, never by name. The shell loads
// and checks the file at start-up; every module that draws or plays a sound
// reads its objects through the typed views below.
#ifndef SNOW_ASSETS_H
#define SNOW_ASSETS_H

#include <allegro.h>

#include "settings.h"

enum {
    BACKGROUND1 = 0,   // levels 1 and 2, drawn opaque with parallax
    BACKGROUND2 = 1,   // levels 3 and 4
    BACKGROUND3 = 2,   // level 5
    CLOSEUP1 = 3,      // 320x240, the snowman's face in the battle
    CLOSEUP2 = 4,      // 320x240, the kid's face in the battle
    BOSS = 5,          // strip of 30x30 frames 0..7
    CARROT = 6,        // the thrown carrot
    ENEMY_STILL = 7,   // enemy halted
    ENEMY_LEFT = 8,    // enemy rolling left
    ENEMY_RIGHT = 9,   // enemy rolling right
    ENEMY_DEAD = 10,   // flattened enemy, 30x30 cell at (0, 0)
    HUD_ICON = 11,     // HUD emblem at (5, 5)
    INTRO1 = 12,       // 320x240 story pictures
    INTRO2 = 13,
    INTRO3 = 14,
    LIVES = 15,        // two 16x16 cells: life left, life lost
    OUTRO = 16,        // 320x240
    POWERUPS = 17,     // strip of 30x30 cells, one per power-up type 0..3
    SND_DEATH = 18,
    SND_STOMP = 19,
    SND_LEVEL_DONE = 20,
    SND_GAME_OVER = 21,
    SND_JUMP = 22,
    SND_POWERUP = 23,
    PLAYER_RIGHT = 24,     // strip of 30x30 frames 0..7
    PLAYER_LEFT = 25,      // strip of 30x30 frames 0..5
    PLAYER_DIE_RIGHT = 26, // frames 1..7 shown while dying
    PLAYER_DIE_LEFT = 27,
    TILES = 28,            // strip of 16 autotile shapes of 30x30
    TITLE1 = 29,           // at least 320x240
    TITLE2 = 30,
    FONT_MAIN = 31,
    ASSET_COUNT = 32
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
enum { ASSET_LOAD_OK = 0, ASSET_LOAD_MALFORMED = 1, ASSET_LOAD_UNREADABLE = 2 };
void assets_load_start(const char *path);
int assets_load_finish(DATAFILE **loaded);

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

// Starts a sound effect the way every effect of the game is played:
// centre pan, normal speed, no loop; only the volume (0..255) differs,
// scaled by the effects volume setting.
inline void asset_play(int index, int volume)
{
    play_sample(asset_sample(index), settings_effect_volume(volume), 127, 1000, 0);
}

#endif
