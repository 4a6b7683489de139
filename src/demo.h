// Demos in the real game loop: recording a game and playing one back. The
// shell starts a recording or a playback from the command line and saves a
// recording at the end; the game loop calls the tick hooks; the screen flow
// plays a loaded demo's attempts.
#ifndef SNOW_DEMO_H
#define SNOW_DEMO_H

#include <string>

#include "demofile.h"

struct MAP;
struct PLAYER;

enum { DEMO_OFF, DEMO_RECORDING, DEMO_PLAYING, DEMO_TIMING };
int demo_mode(void);

// Records the game that follows; saved by demo_save. map_level and
// map_path name a map that replaces a level's own (0 and null for none).
void demo_record(const char *path, unsigned seed, int map_level, const char *map_path);

// Recording, before its first attempt: the demo names the levels in play
// now (the levels screen put others in play).
void demo_levels_changed(void);

// Whether demo, read from path, belongs to this game: its logic version
// and its levels (a -map demo's map in place) those in play; a demo that
// names neither is taken as it is. False with one line in *error naming
// both values, e.g. "demo.dem: logic version 1, this game is 2".
bool demo_belongs(const DEMO &demo, const char *path, std::string *error);

// Plays demo back: at real speed, or timed (no waits, one frame a tick).
void demo_play(const DEMO &demo, const char *path, bool timed);

// Recording: writes the demo to the path given to demo_record; replace
// allows an existing file to be replaced. 0 saved, 1 nothing to save (no
// attempt was played), -1 failed, with a message in *error.
int demo_save(bool replace, std::string *error);

// Playback: the level of the next attempt, or 0 when none is left, the
// viewer ended it or the game went astray.
int demo_next_level(void);

// The assists of the demo being recorded or played, from its first attempt
// on (a recording takes the settings then); null with no demo or before it.
const DEMO_ASSISTS *demo_assists(void);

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
// demo's next one played, checked against the state it starts in. The
// first attempt played back puts the demo's assists in the settings.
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
