// The ghost of the best run: with the records on, each level of levels
// that keep records (the game's own, a pack in play) keeps its fastest
// finished attempt as a one-attempt demo beside their records; with the
// ghost on, a see-through snowman replays it beside the player. The game
// loop feeds it each tick and draws it; it never changes the attempt in play.
#ifndef SNOW_GHOST_H
#define SNOW_GHOST_H

#include <string>

struct MAP;
struct PLAYER;

// The file of a level's ghost: "ghosts/levelN.dem" in the folder of the
// levels' records (keep_folder), "" when the levels in play keep none.
std::string ghost_path(int level);

// At an attempt's start, before game_start, with the level's map as it was
// loaded: the attempt's buttons are kept from now on (records on), and the
// kept run is worked out tick by tick on a copy of the map, silently and
// with the random numbers of the attempt untouched (ghost on). A kept file
// that is no ghost of the level is set aside with one log line.
void ghost_attempt_begin(const MAP *map, int level);

// After each tick of the attempt, with the buttons it was played with and
// its GAME_ result. An attempt that finished the level (GAME_LEVEL_DONE, or
// GAME_LEAVE at the battle's end) in fewer ticks than the kept ghost, in a
// game with no assist (as for the best times), is kept as the level's new ghost; a failed write keeps the old
// one, with one log line.
void ghost_tick_end(const PLAYER *player, const MAP *map, int buttons, int result);

// Draws the kept run where it stood after as many ticks as the attempt has
// run, see-through, into buffer; nothing with the ghost off or none kept.
void ghost_display(const MAP *map);

#endif
