// The search for a run that beats a level: a beam search over the buttons of
// every tick, played through the game's real modules (sim.h). Called by the
// solver (snow_solver) and by the level editor.
#ifndef SNOW_SEARCH_H
#define SNOW_SEARCH_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "sim.h"

// Searches from the attempt's present state (a fresh sim_begin) with beam
// states kept per tick, for at most 4 times the ticks of a walk across the
// level plus 1200. Returns true with the run that beats the level in *ticks
// (buttons per tick; on a level that ends in the battle, up to a place
// beyond its battle column, where the battle begins); false with the way of
// the search's leader when it gave up. Progress lines go to progress every
// 200 ticks when it is not null.
// Leaves the game in a state of the search: sim_end it, or begin afresh.
// human_timed: the buttons change only after HUMAN_RUN_TICKS ticks unchanged
// (nothing counts as held that long before the start).
bool search_level(SIM_GAME *game, int beam, FILE *progress, std::vector<uint8_t> *ticks,
                  bool human_timed = false);

#endif
