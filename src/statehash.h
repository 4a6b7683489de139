// State hashes: a hash of each part of the game state (player, map,
// enemies, collapse, battle), taken by demos every STATE_HASH_EVERY ticks
// and checked on playback; the solver, the editor and the tests compare runs
// by them. Holds no state of its own.
#ifndef SNOW_STATEHASH_H
#define SNOW_STATEHASH_H

#include <cstdint>
#include <string>

struct MAP;
struct PLAYER;

// Ticks between two hashes of an attempt; the last one is of its last tick.
// The explosions are left out: their particles take their speeds from
// rand() and change nothing else.
constexpr int STATE_HASH_EVERY = 60;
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

#endif
