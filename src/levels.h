// The level table: everything that makes a level, one row per level. The
// screen flow reads its title, map and music; the background, the enemies,
// the collapse and the battle read their own columns. No module switches on
// the level number. Holds no game state and includes nothing of the game.
#ifndef SNOW_LEVELS_H
#define SNOW_LEVELS_H

#include <cstdint>

constexpr int LEVEL_HURDLES = 5; // hurdle slots of a collapsing level

struct LEVEL_SPAWN {
    int16_t column;    // map column the enemy starts on, standing on its ground
    int16_t direction; // 1 walking left, 2 walking right
};

struct LEVEL_HURDLE {
    int32_t position; // map column; column 0 lies behind the collapse from its first move
    int32_t progress; // starting stage of its gap, 0..5
};

struct LEVEL {
    const char *title;         // second line of the level screen
    const char *map;           // map file, relative to the game's folder
    const char *music;         // module started with the level; null: silence
    int background;            // datafile picture behind the level, -1 for none
    const LEVEL_SPAWN *spawns; // enemies, in creation order
    int spawn_count;
    int collapses;                       // 1 when the level fills from its left end
    LEVEL_HURDLE hurdles[LEVEL_HURDLES]; // read only on a collapsing level
    int battle_column;                   // the battle begins beyond this world column; -1 for none
};

// The row of level n (counted from 1), or null when there is no such level.
const LEVEL *levels_get(int level);

// Levels in the table in use.
int levels_count(void);

// Level n of the table in use is the game's own level n, on its own map:
// what the records and the ghosts are kept for.
bool levels_own(int level);

// Every level of the table in use is the game's own (no pack, no -map).
bool levels_all_own(void);

// Plays with another table (a stand-in for tests and level makers); null
// goes back to the game's own five levels. The table must outlive its use.
void levels_use(const LEVEL *table, int count);

// The game's own levels, for building a table that extends them.
extern const LEVEL game_levels[];
extern const int game_level_count;

#endif
