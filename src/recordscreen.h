// The records' screens over the title picture: the level select, the
// levels screen, the records table, the name of a new high score and a
// notice. Called by the second title screen, the levels screen's picks and
// the records in play.
#ifndef SNOW_RECORDSCREEN_H
#define SNOW_RECORDSCREEN_H

#include <string>
#include <vector>

#include "pack.h"
#include "records.h"

// The levels reached, by title: the level picked (1..), or 0 on Esc.
int recordscreen_level_select(const RECORDS &records);

// The levels screen: a row for each of lines (name and number of levels;
// 0 levels reads as "?"), scrolled to keep *selected (0..) in sight, and
// message under them (a pack refused: why), broken into up to three lines.
// Up and down (keys, pad's stick) move *selected; LEVELS_PLAY when Enter,
// the jump key or the pad's jump picks it, LEVELS_BACK on Esc or the pad's
// back, and, with records (kept), LEVELS_RECORDS when R asks for its records.
enum { LEVELS_BACK, LEVELS_PLAY, LEVELS_RECORDS };
int recordscreen_levels(const std::vector<PACK_FOUND> &lines, int *selected, const std::string &message,
                        bool records);

// Best time of each level, the best whole game and the high scores, and
// message under them (what became of a damaged file) broken into up to
// four lines, until a key; with too many levels for that, message is a
// notice before the table.
void recordscreen_show(const RECORDS &records, const std::string &message);

// Asks the name of the score's new line: up to RECORD_NAME_MAX letters
// typed (Backspace, Enter) or set with the pad (stick up and down change
// the letter, left and right move, jump keeps). False on Esc, name empty.
bool recordscreen_name(char name[RECORD_NAME_MAX + 1], int score, int place);

// Two lines on the plate until a key, or three seconds; a second line too
// long for it is broken into up to four, the plate growing down.
void recordscreen_notice(const char *line1, const char *line2);

#endif
