// The records' screens over the title picture: the level select, the
// records table, the name of a new high score and a notice. Called by the
// second title screen and by the records in play.
#ifndef SNOW_RECORDSCREEN_H
#define SNOW_RECORDSCREEN_H

#include "records.h"

// The levels reached, by title: the level picked (1..), or 0 on Esc.
int recordscreen_level_select(const RECORDS &records);

// Best time of each level, the best whole game and the high scores, until a key.
void recordscreen_show(const RECORDS &records);

// Asks the name of the score's new line: up to RECORD_NAME_MAX letters
// typed (Backspace, Enter) or set with the pad (stick up and down change
// the letter, left and right move, jump keeps). False on Esc, name empty.
bool recordscreen_name(char name[RECORD_NAME_MAX + 1], int score, int place);

// Two lines on the plate until a key, or three seconds.
void recordscreen_notice(const char *line1, const char *line2);

#endif
