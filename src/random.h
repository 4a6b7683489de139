// The game's random numbers: the explosions' particle speeds. Its own
// generator, so that a seed gives the same numbers on every system: the
// additive feedback generator of the GNU C library's rand() (a table of 31
// words, r[i] = r[i-3] + r[i-31], seeded by the 16807 generator, the first
// 310 outputs thrown away), giving exactly its numbers. Seeded by the shell
// and the demos, drawn by the explosions, run on a state of its own by the
// ghost.
#ifndef SNOW_RANDOM_H
#define SNOW_RANDOM_H

#include <cstdint>

constexpr int RANDOM_MAX = 2147483647; // the largest number random_next gives

constexpr int RANDOM_WORDS = 31; // the table's length
constexpr int RANDOM_SEPARATION = 3;

// One generator: its table and where its two taps stand.
struct RANDOM_STATE {
    int32_t table[RANDOM_WORDS];
    int front; // the tap added to, RANDOM_SEPARATION ahead of rear
    int rear;
};

// A state seeded as srand(seed) seeds rand(); seed 0 is read as 1.
void random_seed_state(RANDOM_STATE *state, unsigned seed);

// The next number of state, 0 to RANDOM_MAX.
int random_next_state(RANDOM_STATE *state);

// The game's generator: as srand and rand, on the state in use (seeded
// with 1 until someone seeds it, as rand() is).
void random_seed(unsigned seed);
int random_next(void);

// From now on random_seed and random_next work on state (the ghost's own
// while it works out its run); null for the game's own. The state in use
// before is returned, to be given back.
RANDOM_STATE *random_use(RANDOM_STATE *state);

#endif
