// Demos: a recorded game (the random seed, the level of each attempt, the
// buttons of every tick and the state hashes every 60 ticks), its text file,
// and its recording and playback in the real game loop. The shell loads a
// demo or starts a recording from the command line and saves it at the end;
// the game loop calls the tick hooks; the screen flow plays a loaded demo's
// attempts. The solver's tools share the state hash and the file format.
#ifndef SNOW_DEMO_H
#define SNOW_DEMO_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "controls.h"

struct MAP;
struct PLAYER;

// State hashes: a hash of each part of the game state, taken after every
// DEMO_HASH_EVERY ticks of an attempt and after its last tick. The
// explosions are left out: their particles take their speeds from rand()
// and change nothing else.
constexpr int DEMO_HASH_EVERY = 60;
enum { HASH_PLAYER, HASH_MAP, HASH_ENEMIES, HASH_COLLAPSE, HASH_BOSS, HASH_PARTS };
extern const char *const hash_part_names[HASH_PARTS];
struct STATE_HASH {
    int tick = 0;                // ticks run in the attempt when the hash was taken
    uint32_t part[HASH_PARTS]{}; // FNV-1a over the part's fields, field by field
};
void demo_state_hash(const PLAYER *player, const MAP *map, int tick, STATE_HASH *hash);

// The parts in which two hashes differ, named and separated by ", "; empty when none.
std::string demo_hash_difference(const STATE_HASH &a, const STATE_HASH &b);

// A demo in memory, as its file holds it.
struct DEMO_ATTEMPT {
    int level = 0;                  // 1..levels_count()
    std::vector<uint8_t> ticks;     // the buttons of each tick, BUTTON_ bits (controls.h)
    std::vector<STATE_HASH> hashes; // rising ticks; the last at the attempt's last tick
};
struct DEMO {
    unsigned seed = 0;    // srand() at the first attempt
    int map_level = 0;    // the level whose map map_path replaces (-map), 0 for none
    std::string map_path; // as given on the command line, relative to the game's folder
    std::vector<DEMO_ATTEMPT> attempts;
};

constexpr int DEMO_MAX_TICKS = 60 * 60 * 60 * 10; // ten hours of play in one demo
constexpr int DEMO_MAX_ATTEMPTS = 10000;

// Reads a demo file; false with "FILE:LINE: what is wrong" (or "FILE: ...")
// in *error for anything missing, malformed or cut short.
bool demo_read(const char *path, DEMO *demo, std::string *error);

// Writes buttons per tick as runs, one "<ticks> <buttons>" line each, the
// buttons spelled with L, R, S and E (left 1, right 2, jump 4, Esc 8), or "-"
// for none: the lines of a demo's attempt and of the solver's replays.
void demo_write_runs(FILE *out, const std::vector<uint8_t> &ticks);

// Writes a demo through a temporary file beside path, renamed over it at
// the end, so that nothing half written is ever left under its name.
// comment heads the file, a "; " line for each of its lines. False with a
// message in *error.
bool demo_write(const char *path, const DEMO &demo, const std::string &comment, std::string *error);

// ---- Recording and playback in the real game loop ----

enum { DEMO_OFF, DEMO_RECORDING, DEMO_PLAYING, DEMO_TIMING };
int demo_mode(void);

// Records the game that follows; saved by demo_save. map_level and
// map_path name a map that replaces a level's own (0 and null for none).
void demo_record(const char *path, unsigned seed, int map_level, const char *map_path);

// Whether a map's file name reads back the same from a demo's "map" line:
// no control character, no white space at either end.
bool demo_map_name_fits(const char *map_path);

// Plays demo back: at real speed, or timed (no waits, one frame a tick).
void demo_play(const DEMO &demo, const char *path, bool timed);

// Recording: writes the demo to the path given to demo_record; replace
// allows an existing file to be replaced. 0 saved, 1 nothing to save (no
// attempt was played), -1 failed, with a message in *error.
int demo_save(bool replace, std::string *error);

// Playback: the level of the next attempt, or 0 when none is left, the
// viewer ended it or the game went astray.
int demo_next_level(void);

// Playback: the line that says where the game went astray from the demo,
// empty while it has not.
const std::string &demo_failure(void);

// Playback: ends it as failed, with why (after the demo's name) as its line.
void demo_fail(const std::string &why);

// Timed playback: "<ticks> ticks, <frames> frames, <s> seconds, <f> frames/s".
std::string demo_timing_report(void);

// Hooks of the game loop, in the order it calls them; they do nothing when
// no demo is recorded or played.
// After the attempt's start (game_start): a new attempt recorded, or the
// demo's next one played, checked against the state it starts in.
void demo_attempt_begin(const PLAYER *player, const MAP *map, int level);
// Before a tick, with the buttons sampled for it: the buttons the tick is
// played with. Recording keeps sampled and returns it; playback returns the
// demo's buttons of the tick, or -1 when it has no tick left (or went astray).
int demo_tick_buttons(int sampled);
// After a tick: takes or checks the hashes. attempt_over when the tick ended
// the attempt, battle_over when it did so by ending the battle (and its
// outro). False when playback went astray.
bool demo_tick_end(const PLAYER *player, const MAP *map, bool attempt_over, bool battle_over);
void demo_attempt_left(const PLAYER *player, const MAP *map); // Esc or the window's close
bool demo_frame_shown(void); // after each presented frame: true when the next tick is due at once

#endif
