// What the player has earned, kept between runs: the levels reached, each
// level's best time, the best whole game and the ten best scores. Kept as
// text in one file, written through a temporary file and a rename; a file
// that cannot be read whole is set aside, never deleted, and what it still
// holds is kept.
#ifndef SNOW_RECORDS_H
#define SNOW_RECORDS_H

#include <string>

constexpr int RECORD_LEVELS = 32;  // levels a record file may name, 1..RECORD_LEVELS
constexpr int RECORD_SCORES = 10;  // the high-score table's length
constexpr int RECORD_NAME_MAX = 8; // letters of a high-score name

// One line of the high-score table.
struct RECORD_SCORE {
    char name[RECORD_NAME_MAX + 1]; // A-Z, 0-9 and spaces; may be empty
    int score;                      // the game's final score
    int level;                      // the level the game ended on, 1..RECORD_LEVELS
};

struct RECORDS {
    int reached;                        // highest level reached, 0 for none
    int best_level[RECORD_LEVELS + 1];  // ticks of each level's best finish, 0 for none; [0] unused
    int best_game;                      // ticks of the best whole game, 0 for none
    RECORD_SCORE scores[RECORD_SCORES]; // best first
    int score_count;                    // lines used in scores
};

// Empty records: nothing reached, no times, no scores.
void records_clear(RECORDS *records);

// Reads the records file's text. False, with records cleared and one line
// in *error ("line N: what is wrong"), for anything but a whole records file.
bool records_parse(const std::string &text, RECORDS *records, std::string *error);

// The records as the file's text: records_parse reads it back as it was.
std::string records_format(const RECORDS &records);

// What a damaged file's text still holds, into records: each line that
// reads as a record by itself, wherever it stands (the first and "end"
// lines need not be there, a line may end in a carriage return), but for a
// last line without its line feed, which may be cut short. Of lines about
// the same record the best is kept: the highest level reached, the
// shortest time, the ten best scores, best first. The level reached is at
// least what the lines kept show: the level after a level's best time, a
// score's level. The number of lines kept.
int records_salvage(const std::string &text, RECORDS *records);

// What records_load did with a file it could not read whole.
struct RECORDS_DAMAGE {
    std::string note;  // one line for the log naming the file, what is wrong and where it went
    std::string aside; // its new name, "" when it could not be moved (nothing may be written over it)
    int kept;          // its lines kept in the records
};

// Reads path into records. A missing file gives empty records and true. A
// file that cannot be read whole as records keeps what its lines still
// hold (records_salvage), is renamed to "<path>.damaged" (or
// "<path>.damaged-N", never replacing one), and what was kept is written to
// path anew; the result is false, with *damage saying so.
bool records_load(const char *path, RECORDS *records, RECORDS_DAMAGE *damage);

// Writes records to path through a temporary file: false, the earlier file
// whole, with one line in *reason.
bool records_save(const char *path, const RECORDS &records, std::string *reason);

// A level finished in ticks: true when it is the level's new best time.
bool records_level_time(RECORDS *records, int level, int ticks);

// A whole game (level 1 to the end of the battle, every level played)
// finished in ticks: true when it is the new best.
bool records_game_time(RECORDS *records, int ticks);

// A level reached: true when no later one was reached before.
bool records_reach(RECORDS *records, int level);

// The place (0..RECORD_SCORES-1) a score would take in the table, or -1
// when it is not among the best; an equal score goes below the earlier one.
int records_score_place(const RECORDS &records, int score);

// Puts a score into the table at its place, the last line dropping off a
// full table; name is cut to RECORD_NAME_MAX letters, anything but A-Z and
// 0-9 read as a space. The place, or -1 when it is not among the best.
int records_add_score(RECORDS *records, const char *name, int score, int level);

// ticks (60 a second) as "m:ss.cc": minutes, seconds and hundredths
// (ticks * 100 / 60, cut, not rounded); "0:00.00" for none.
std::string records_time_text(int ticks);

// A game in play, as its records see it.
struct RECORD_GAME {
    bool late; // begun past level 1 or on one level alone: never a best whole game
    int ticks; // every attempt's ticks so far, deaths included
};

// What records_attempt changed.
enum { RECORD_REACHED = 1, RECORD_LEVEL_BEST = 2, RECORD_GAME_BEST = 4 };

// An attempt at level over after ticks ticks; finished when it finished the
// level (the last level: the battle's end). A finished level reaches the
// next one (but for the last); with no assist it may be the level's best
// time, and the last level's the best whole game when the game was not
// begun late. The RECORD_ bits of what changed.
int records_attempt(RECORDS *records, RECORD_GAME *game, int level, int ticks, bool finished, bool last,
                    bool assisted);

// The place a game's final score takes in the high-score table, or -1: a
// game begun late or played with an assist takes none.
int records_game_place(const RECORDS &records, const RECORD_GAME &game, int score, bool assisted);

#endif
