// The game's random numbers, the same on every system: the GNU C library's rand() sequence.
#include "random.h"

namespace
{

RANDOM_STATE own;                // the game's generator
bool own_seeded;                 // own seeded yet: seeded with 1 at its first use
RANDOM_STATE *in_use = nullptr;  // random_use's state; null for own

constexpr int DISCARDED = RANDOM_WORDS * 10; // outputs thrown away after seeding

RANDOM_STATE *_current(void)
{
    if (in_use)
        return in_use;
    if (!own_seeded) {
        random_seed_state(&own, 1);
        own_seeded = true;
    }
    return &own;
}

} // namespace

void random_seed_state(RANDOM_STATE *state, unsigned seed)
{
    if (seed == 0)
        seed = 1;
    // The table as a 32-bit word holds the seed, then the 16807 generator
    // (Schrage's method, as the C library computes it) from there.
    int32_t word = static_cast<int32_t>(seed);
    state->table[0] = word;
    for (int i = 1; i < RANDOM_WORDS; i++) {
        int64_t hi = word / 127773;
        int64_t lo = word % 127773;
        int64_t next = 16807 * lo - 2836 * hi;
        if (next < 0)
            next += 2147483647;
        word = static_cast<int32_t>(next);
        state->table[i] = word;
    }
    state->front = RANDOM_SEPARATION;
    state->rear = 0;
    for (int i = 0; i < DISCARDED; i++)
        random_next_state(state);
}

int random_next_state(RANDOM_STATE *state)
{
    uint32_t sum = static_cast<uint32_t>(state->table[state->front]) + static_cast<uint32_t>(state->table[state->rear]);
    state->table[state->front] = static_cast<int32_t>(sum);
    state->front = (state->front + 1) % RANDOM_WORDS;
    state->rear = (state->rear + 1) % RANDOM_WORDS;
    return static_cast<int>(sum >> 1);
}

void random_seed(unsigned seed)
{
    random_seed_state(_current(), seed);
}

int random_next(void)
{
    return random_next_state(_current());
}

RANDOM_STATE *random_use(RANDOM_STATE *state)
{
    RANDOM_STATE *before = in_use;
    in_use = state;
    return before;
}
