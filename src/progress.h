// The records in play: loaded at their first use when the records setting
// is on, told of every attempt and of each game's end by the screen flow,
// saved after every change. With the setting off nothing is read, kept or
// written.
#ifndef SNOW_PROGRESS_H
#define SNOW_PROGRESS_H

#include "records.h"

// Whether records are kept: the records setting (on by default under the
// launcher), with levels that keep them (keep_levels: not with -map).
bool progress_on(void);

// The records, read from their file at the first call with records on.
const RECORDS &progress_records(void);

// The records file of the levels in play (keep_folder): records.txt beside
// the allegro.cfg the game reads for the game's own levels, a file of its
// own for a pack; "" when they keep none.
std::string progress_path(void);

// What the records screen says when the records file of the levels in play
// was found damaged in this run: what was kept, where the file went; ""
// for an intact one.
std::string progress_damage_text(void);

// The levels in play changed (the levels screen's pick, and back): the
// records of the new ones are read at their first use.
void progress_levels_changed(void);

// A game begins at level; late when begun anywhere but at level 1 from the
// title screens (the level select, -warp, a demo).
void progress_game_begin(bool late);

// The attempt at level that game() just played is over (game_attempt_ticks,
// game_attempt_end): a finished level is kept, a new best time saved.
void progress_attempt_over(int level);

// The game is over (game over, or the battle's end) with score on level: a
// place among the high scores asks for the name, then it is saved.
void progress_game_over(int score, int level);

#endif
