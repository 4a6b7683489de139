// The chase of the collapsing levels: the level fills solid from its left end
// while hurdle gaps move up and down. The level table says which levels and
// where the hurdles stand; the game module starts and advances it, and the
// player's reset clears it.
#ifndef SNOW_COLLAPSE_H
#define SNOW_COLLAPSE_H

#include <cstdint>

#include "levels.h"

struct MAP;
struct PLAYER;

constexpr int COL_OVERALL_DELAY = 12; // a cadence step every 13th tick
constexpr int HURDLE_DELAY = 2;       // hurdles move every second filled column
constexpr int MAX_HURDLES = LEVEL_HURDLES;

struct HURDLE {
    int32_t position; // map column
    uint8_t pattern;  // column byte last written
    int32_t progress; // index 0..5 into the hurdle progression
};

extern int32_t col_running;    // 1 when the level has a collapse
extern int32_t col_position;   // columns filled so far = next column to fill
extern int32_t col_progress;   // cadence steps since the last fill
extern int32_t col_step;       // ticks since the last cadence step, 0..12
extern int32_t col_init_delay; // cadence steps before the first fill
extern int32_t col_delay;      // cadence steps before every later fill
extern HURDLE col_hurdles[MAX_HURDLES];

void collapse_start(int level, int init_delay, int delay);
void collapse_reset(void);
void collapse_advance(PLAYER *player, MAP *map);

#endif
