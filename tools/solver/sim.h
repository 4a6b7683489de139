// Headless play of one level through the game's real modules, tick by tick
// in the game loop's order, with recorded runs (demos of one attempt): the
// ground shared by the solver, the replay tests and the replay renderer.
#ifndef SNOW_SIM_H
#define SNOW_SIM_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "controls.h"
#include "demofile.h"
#include "map.h"
#include "player.h"

// What one tick ended with.
enum {
    SIM_GO_ON = 0,
    SIM_LEVEL_DONE = 1,  // player_advance: the player left the view on the right
    SIM_BATTLE_OVER = 2, // boss_battle_advance: the battle and the outro are over
    SIM_LIFE_LOST = 3,   // player_advance: a death has run its course
};

// Ticks between the cinema's first battle step and its last (171 steps of 6).
constexpr int SIM_CINEMA_TICKS = 171 * 6;

// Starts Allegro with no display or sound (16-bit colour, buffer, a memory
// screen for flip_screen) and loads data.dat from the working directory.
// False, with a message on stderr, when the datafile is missing, unless
// allow_stand_in: then blank stand-ins serve (the logic only plays samples).
bool sim_start_headless(bool allow_stand_in = false);

// The tools' "--levels DIR", taken out of argv wherever it stands: the
// level pack in the folder DIR loaded and put in play in place of the game's
// own levels, as the game's -levels does (pack_load, pack_use), so that the
// levels, their rows and the demos written are the pack's. False with one
// line in *error for a missing folder, a second --levels or a pack that
// pack_load refuses. *folder: DIR, or empty without the option.
bool sim_levels_option(int *argc, char **argv, std::string *folder, std::string *error);

// One attempt at a level, set up as the screen flow and game() set it up.
struct SIM_GAME {
    int level = 0;
    MAP *map = nullptr;
    PLAYER player{};
    int tick = 0;          // ticks run so far
    int cinema_start = -1; // tick in which the battle's cinema began, -1 before
};

// Loads maps/level<level>.map afresh and prepares the attempt: player_init,
// boss_reset, enemies_create, collapse_start(level, 10, 1). False when the
// map is missing.
bool sim_begin(SIM_GAME *game, int level);
// The same on a map of the caller's (a level being made), played as level
// slot level; the game takes the map over and sim_end destroys it.
void sim_begin_map(SIM_GAME *game, int level, MAP *map);
void sim_end(SIM_GAME *game);

// Runs one tick with the given buttons (BUTTON_ bits, controls.h). Returns
// a SIM_ result.
int sim_tick(SIM_GAME *game, int buttons);

// The module state that a tick changes, saved and put back for the search.
// The boss state is not among it: the search stops at the battle's trigger.
struct SIM_SNAPSHOT {
    std::vector<uint8_t> bytes;
};
void sim_save(const SIM_GAME *game, SIM_SNAPSHOT *snapshot);
void sim_restore(SIM_GAME *game, const SIM_SNAPSHOT *snapshot);

// World x of the player's left edge, pixels.
int sim_player_world_x(const SIM_GAME *game);

// Pixels between the player's left edge and the collapsed part of the level
// (negative means overtaken); a large number on levels without a collapse.
int sim_collapse_lead_px(const SIM_GAME *game);

// Ticks until the collapse fills the column of the player's left edge if the
// player stood still; a large number on levels without a collapse.
int sim_collapse_lead_ticks(const SIM_GAME *game);

// A run is a demo of one attempt (demofile.h): the level, the buttons of
// every tick it plays and the state hashes it passes through. The proofs
// that the levels can be beaten (assets/demos/levelN.dem) are such demos,
// as the game records them; the solver writes its runs so.

// Whether a demo names the levels in play by their name (a demo without a
// "levels" line does): a pack's demo read without its pack, or the game's
// own with a pack in play, is refused with one line in *error. The hash is
// not compared: after an intended change of a level its proofs are
// recorded anew (snow_proof_hashes).
bool sim_demo_of_these_levels(const DEMO &demo, const char *path, std::string *error);

// Reads a demo of one attempt on its level's own map (no "map" line), of
// the levels in play (sim_demo_of_these_levels), into *attempt; false with
// a message in *error for anything else.
bool sim_read_demo(const char *path, DEMO_ATTEMPT *attempt, std::string *error);
// Writes the attempt as a demo of its own (seed 1, the C library's first),
// headed by comment; false with a message in *error.
bool sim_write_demo(const char *path, const DEMO_ATTEMPT &attempt, const std::string &comment,
                    std::string *error);

// A run as a person presses it: runs of equal buttons, in order.
struct BUTTON_RUN {
    int ticks;
    uint8_t buttons;
};
std::vector<BUTTON_RUN> sim_runs(const DEMO_ATTEMPT &attempt);
DEMO_ATTEMPT sim_attempt_from_runs(int level, const std::vector<BUTTON_RUN> &runs);

// Shortest button run a person presses reliably: 6 ticks, 100 ms.
constexpr int HUMAN_RUN_TICKS = 6;

// The attempt as a less exact hand plays it: delay ticks with no buttons
// first, then every boundary between two runs moved by its own uniform
// offset in [-spread, spread] (each run keeps at least one tick), and the
// last run held on for hold_on more ticks. Without hashes.
DEMO_ATTEMPT sim_jitter(const DEMO_ATTEMPT &attempt, int spread, int delay, int hold_on,
                        std::mt19937 *random);

// The window of shifts of boundary i (the end of run i) within which the
// runs still beat the level, searched outward from 0 up to max_shift either
// way; every run keeps at least min_run ticks, the last at least one.
void sim_boundary_window(int level, const std::vector<BUTTON_RUN> &runs, size_t i, int max_shift, int min_run,
                         int *low, int *high);

// The measures of a whole run.
struct SIM_REPORT {
    int result = SIM_GO_ON; // how the run ended
    int ticks = 0;          // ticks run until the end
    int trigger_tick = -1;  // the tick in which the battle began, -1 for none
    int lives_start = 0;
    int lives_end = 0;
    int extra_lives = 0; // red power-ups taken
    int died = 0;        // 1 when dying was ever set
    int stomps = 0;
    int powerups = 0;       // power-ups taken
    int powerups_total = 0; // power-ups in the level
    int score = 0;
    int min_lead_px = 1 << 30;    // smallest lead over the collapse once it moves, pixels
    int min_lead_ticks = 1 << 30; // and in ticks
};

// Called after every tick of a run (for drawing); may be null.
typedef void (*SIM_TICK_HOOK)(SIM_GAME *game, void *context);

// Determinism: the demo's state hashes (statehash.h), taken after every
// SIM_HASH_EVERY ticks of a run and after its last tick.
constexpr int SIM_HASH_EVERY = STATE_HASH_EVERY;
void sim_state_hash(const SIM_GAME *game, STATE_HASH *hash);

// Whether the level ends in the battle (its row has a battle column).
bool sim_ends_in_battle(int level);

// Ticks played after the player's buttons: the battle runs on its own.
int sim_extra_ticks(int level);

// The buttons an attempt holds in a tick (BUTTON_ bits): the recorded ones,
// none after them, and Esc from the battle's last step on (cinema_start:
// the tick in which the cinema began, -1 before).
int sim_buttons(const DEMO_ATTEMPT &attempt, int tick, int cinema_start);

// Plays an attempt from a fresh start: its buttons, then no buttons until
// the level is done, the battle is over, a death runs its course or
// max_extra ticks have passed. In the battle's last step Esc is held so that
// the outro returns at once. Collects the state hashes when hashes is given.
SIM_REPORT sim_play(const DEMO_ATTEMPT &attempt, int max_extra, SIM_TICK_HOOK hook, void *context,
                    std::vector<STATE_HASH> *hashes = nullptr);

// The ticks of a run that the player controls, found by playing it: on a
// level that ends in the battle those up to the tick in which the battle
// began, otherwise those up to the level's end (all when it does not end).
// The ticks that jittering and shifting act on. Without hashes.
DEMO_ATTEMPT sim_player_part(const DEMO_ATTEMPT &run);

// Records the demo of a run as the game would: plays the player's ticks
// of part (with the level's extra ticks) into *demo, every tick's buttons
// as played (the battle's with Esc in its last step) and the state hashes.
SIM_REPORT sim_record(const DEMO_ATTEMPT &part, DEMO_ATTEMPT *demo);

// Plays a whole demo as the game plays it back: the player carried from
// one attempt to the next (lives and score), each attempt's recorded
// buttons until they run out or the attempt ends. Each attempt as played
// into *played: its ticks and its state hashes, as a recording takes them.
// The levels in play must be the demo's (a -map demo's map in place).
void sim_play_demo(const DEMO &demo, std::vector<DEMO_ATTEMPT> *played);

// The first recorded hash that the played ones do not match (a different
// tick, a differing part, or one missing from either side), or -1 when all
// agree. Tells which and why in *why.
int hashes_first_difference(const std::vector<STATE_HASH> &recorded, const std::vector<STATE_HASH> &played,
                            std::string *why);

// True when the report's run beat its level: finished (on a level that
// ends in the battle: the battle played to its end) without the player
// ever starting to die.
bool sim_beaten(const SIM_REPORT &report, int level);

// Plays the attempt from a fresh start (with the level's extra ticks) and
// tells whether it beat its level.
bool sim_beats(const DEMO_ATTEMPT &attempt);

std::string sim_report_text(const SIM_REPORT &report);

// The comment line of a run's margins, the one that snow_proof_hashes
// writes anew: SIM_MARGINS and sim_report_text.
constexpr const char *SIM_MARGINS = "Margins: ";
std::string sim_margins(const SIM_REPORT &report);

#endif
