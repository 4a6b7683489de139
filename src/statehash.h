// State hashes: a hash of each part of the game state (player, map,
// enemies, collapse, battle), taken by demos every STATE_HASH_EVERY ticks
// and checked on playback; the solver, the editor and the tests compare runs
// by them. Also the logic version and the hash of the levels in play, by
// which a demo names the game it belongs to; holds only the levels' name.
#ifndef SNOW_STATEHASH_H
#define SNOW_STATEHASH_H

#include <cstdint>
#include <string>

struct LEVEL;
struct MAP;
struct PLAYER;

// Ticks between two hashes of an attempt; the last one is of its last tick.
// The explosions are left out: their particles take their speeds from
// the game's generator (random.h) and change nothing else.
constexpr int STATE_HASH_EVERY = 60;
// The game's logic version, named by every demo: raise it with any change
// that changes a state hash (and record the proofs' hashes anew), so that a
// demo of the old logic is refused at once rather than going astray.
constexpr int STATE_LOGIC_VERSION = 1;

enum { HASH_PLAYER, HASH_MAP, HASH_ENEMIES, HASH_COLLAPSE, HASH_BOSS, HASH_PARTS };
extern const char *const statehash_part_names[HASH_PARTS];

struct STATE_HASH {
    int tick = 0;                // ticks run in the attempt when the hash was taken
    uint32_t part[HASH_PARTS]{}; // FNV-1a over the part's fields, field by field
};

// The hash of the state now, after tick ticks of the attempt.
void statehash_take(const PLAYER *player, const MAP *map, int tick, STATE_HASH *hash);

// The parts in which two hashes differ, named and separated by ", "; empty when none.
std::string statehash_difference(const STATE_HASH &a, const STATE_HASH &b);

// The name of the game's own levels, built in or read from maps/levels.txt.
constexpr const char *STATEHASH_OWN_LEVELS = "Tilko's Revenge";

// Names the level table rows (a pack's, put in play): statehash_levels_name
// gives name while rows are the table in play.
void statehash_name_levels(const LEVEL *rows, const std::string &name);

// The name of the levels in play: the one given with their rows, else STATEHASH_OWN_LEVELS.
std::string statehash_levels_name(void);

// The rows named last (a pack's, put in play) are the table in play.
bool statehash_levels_named(void);

// A hash of the levels in play, as demos name them: 32-bit FNV-1a over the
// name, each row of the table (title, music, background, foes, collapse and
// hurdles, battle column) and the bytes of each level's map file.
uint32_t statehash_levels(void);

#endif
