// The demo file: a recorded game (the random seed, the level of each
// attempt, the buttons of every tick and the state hashes) as text. Read by
// the shell for -playdemo and -timedemo, by the solver's tools and the
// tests; written by recording, the solver and the editor.
#ifndef SNOW_DEMOFILE_H
#define SNOW_DEMOFILE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "statehash.h"

// A demo in memory, as its file holds it.
struct DEMO_ATTEMPT {
    int level = 0;                  // 1..levels_count()
    std::vector<uint8_t> ticks;     // the buttons of each tick, BUTTON_ bits (controls.h)
    std::vector<STATE_HASH> hashes; // rising ticks; the last at the attempt's last tick
};
struct DEMO_ASSISTS {
    int game_speed = 100;  // percent of the 60 ticks a second, 50..100: changes no state
    int endless_lives = 0; // 1: a death never ends the game; changes the state, so played back
    int no_shake = 0;      // 1: the picture stood still; changes no state
};
struct DEMO_LEVELS {
    bool known = false; // false for a demo older than its "levels" line: played as it is
    uint32_t hash = 0;  // statehash_levels() of the levels it was played on
    std::string name;   // their name: the pack's, or the game's own
};
struct DEMO {
    int logic_version = 0; // STATE_LOGIC_VERSION it was recorded with; 0 unknown (an older demo)
    DEMO_LEVELS levels;    // the levels it was played on: a "levels" line
    unsigned seed = 0;     // random_seed() at the first attempt
    DEMO_ASSISTS assists;  // the assists it was played with: an "assists" line, none without one
    int map_level = 0;     // the level whose map map_path replaces (-map), 0 for none
    std::string map_path;  // as given on the command line, relative to the game's folder
    std::vector<DEMO_ATTEMPT> attempts;
};

constexpr int DEMO_MAX_TICKS = 60 * 60 * 60 * 10; // ten hours of play in one demo
constexpr int DEMO_MAX_ATTEMPTS = 10000;
constexpr int DEMO_VERSION = 2;     // the format written; version 1 (no "logic" or "levels" line) still reads
constexpr int DEMO_LEVELS_MAX = 32; // the highest level a demo that names its levels may play

// Whether any assist was on: a slower game, endless lives or no shake.
bool demofile_assisted(const DEMO_ASSISTS &assists);

// The levels in play, as a demo played on them names them.
DEMO_LEVELS demofile_levels_in_play(void);

// Reads a demo file: its attempts' levels within the table in play, or up
// to DEMO_LEVELS_MAX when it names its levels (checked by demo_belongs);
// false with "FILE:LINE: what is wrong" (or "FILE: ...")
// in *error for anything missing, malformed or cut short.
bool demofile_read(const char *path, DEMO *demo, std::string *error);

// Writes buttons per tick as runs, one "<ticks> <buttons>" line each, the
// buttons spelled with L, R, S and E (left 1, right 2, jump 4, Esc 8), or "-"
// for none: the lines of a demo's attempt.
void demofile_write_runs(FILE *out, const std::vector<uint8_t> &ticks);

// Writes a demo through a temporary file beside path, renamed over it at
// the end, so that nothing half written is ever left under its name.
// comment heads the file, a "; " line for each of its lines. False with a
// message in *error.
bool demofile_write(const char *path, const DEMO &demo, const std::string &comment, std::string *error);

// Whether a map's file name reads back the same from a demo's "map" line:
// no control character, no white space at either end.
bool demofile_map_name_fits(const char *map_path);

#endif
