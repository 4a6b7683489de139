// Headless play of one level through the game's real modules, with recorded inputs.
#include "sim.h"

#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets.h"
#include "boss.h"
#include "collapse.h"
#include "controls.h"
#include "enemy.h"
#include "explosion.h"
#include "game.h"
#include "level_text.h"
#include "levels.h"
#include "pack.h"
#include "safefile.h"
#include "screen.h"
#include "statehash.h"

// Plays one attempt at a level tick by tick through the game's modules, feeding them buttons and
// gathering a report and state hashes. An attempt goes from sim_begin or sim_begin_map through
// repeated sim_tick calls to sim_end, which frees the map. Foes, collapse, explosions and battle
// live in the modules' globals, so only one attempt can be in play at a time. sim_play is the loop
// under the recording, the tests whether a run wins and the timing windows; sim_play_demo has a
// loop of its own, which carries the player from attempt to attempt.
constexpr int FAR_AWAY = 1 << 30; // lead on a level without a collapse

// Each step first tests whether its resource is already there, so a second call, or a call from a
// program that has started Allegro itself, sets up only what is still lacking.
bool sim_start_headless(bool allow_stand_in)
{
    if (!system_driver) {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
            fprintf(stderr, "ERROR: Allegro could not start\n");
            return false;
        }
        // Set before the buffer is created and the data file loaded: create_bitmap takes the
        // colour depth in force at the time, and the loader converts pictures to it.
        set_color_depth(16);
    }
    screen_make_headless(); // the outro presents its pages
    if (!buffer)
        buffer = create_bitmap(BUFFER_W, BUFFER_H);
    // The library's loader opens by name: only a regular file reaches it
    // (a FIFO would block it for good; one swapped in after this check still could).
    std::string refusal;
    // Only a refusal with EINVAL ends the start here. After other failures of the check the loader
    // still gets its try, and allow_stand_in can still supply the blank data.
    if (!data && !safefile_check_read("data.dat", &refusal) && errno == EINVAL) {
        fprintf(stderr, "ERROR: %s\n", refusal.c_str());
        return false;
    }
    if (!data)
        data = load_datafile("data.dat");
    if (!data && allow_stand_in) {
        fprintf(stderr, "WARNING: no data.dat here: playing with blank pictures and silent samples\n");
        data = assets_stand_in();
    }
    if (!data) {
        fprintf(stderr, "ERROR: Couldn't open 'data.dat'\n");
        return false;
    }
    return true;
}

// Takes the option and its folder out of argv, so that the callers find their own arguments at
// fixed places wherever the option stood. Without the option it returns true and leaves folder
// empty.
bool sim_levels_option(int *argc, char **argv, std::string *folder, std::string *error)
{
    static PACK pack; // in play until the tool ends
    bool taken = false;
    folder->clear();
    for (int i = 1; i < *argc; i++) {
        if (strcmp(argv[i], "--levels") != 0)
            continue;
        if (taken) {
            *error = "--levels: a second --levels";
            return false;
        }
        if (i + 1 >= *argc) {
            *error = "--levels: the folder of a level pack is missing";
            return false;
        }
        if (!pack_load(argv[i + 1], &pack, error)) {
            *error = "--levels: " + *error;
            return false;
        }
        pack_use(pack);
        *folder = argv[i + 1];
        taken = true;
        // Moves the later arguments two places down, the closing null included. With argc 5 and
        // tool, --levels, DIR, demo, out, k runs from 1 to 3: demo and out land in places 1 and 2,
        // the null in 3, and argc becomes 3.
        for (int k = i; k + 2 <= *argc; k++)
            argv[k] = argv[k + 2]; // argv[argc] is null, and stays the last
        *argc -= 2;
        // The argument that has just moved into place i has not been looked at yet; stepping back
        // lets the loop see it, and so find a second --levels.
        i--;
    }
    return true;
}

// Returns false when the level has no row in the table or its map does not load; the game then
// holds nothing but defaults and the level number.
bool sim_begin(SIM_GAME *game, int level)
{
    const LEVEL *row = levels_get(level);
    MAP *map = row ? level_load(row->map) : nullptr;
    if (!map) {
        *game = SIM_GAME();
        game->level = level;
        return false;
    }
    sim_begin_map(game, level, map);
    return true;
}

// The game takes over the map, and sim_end destroys it. A map the game held before is overwritten
// without being freed, so an attempt still in play needs its sim_end first. player_init makes the
// player of a new game; an attempt that carries a player on goes through game_start alone.
void sim_begin_map(SIM_GAME *game, int level, MAP *map)
{
    *game = SIM_GAME();
    game->level = level;
    game->map = map;
    player_init(&game->player, game->map);
    game_start(&game->player, game->map, level);
}

// The player's values are read before this call by sim_play and _play_demo_attempt. The battle is
// reset even when there is no map to free.
void sim_end(SIM_GAME *game)
{
    boss_reset();
    if (game->map)
        map_destroy(&game->map);
}

int sim_tick(SIM_GAME *game, int buttons)
{
    int result = game_tick(&game->player, game->map, game->level, buttons);
    // Noted before the count goes up, so cinema_start is the index of the tick in which the battle
    // first reached stage 2. If that is tick 500, cinema_start is 500 while game->tick leaves here
    // as 501.
    if (game->cinema_start < 0 && boss_battle_running() >= 2)
        game->cinema_start = game->tick;
    // From here on game->tick is the number of ticks played, and the tick just played has the
    // index tick - 1, which is what the hooks work with.
    game->tick++;
    switch (result) {
    case GAME_LEVEL_DONE:
        return SIM_LEVEL_DONE;
    case GAME_LEAVE:
        return SIM_BATTLE_OVER;
    case GAME_LIFE_LOST:
        return SIM_LIFE_LOST;
    default:
        // With no life left a death ends the run too, though the game
        // would go on showing "Game Over".
        return game->player.lives < 0 ? SIM_LIFE_LOST : SIM_GO_ON;
    }
}

// Snapshots: the changing state as one byte string, tables only as far as used.
template <typename T> static void _put(std::vector<uint8_t> &out, const T *value, size_t count = 1)
{
    // The raw bytes of the value are copied, pointers included but not what they point to, so this
    // suits only plain data.
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(value);
    out.insert(out.end(), bytes, bytes + sizeof(T) * count);
}

template <typename T> static const uint8_t *_get(const uint8_t *in, T *value, size_t count = 1)
{
    // Copied with memcpy because values lie packed in the byte string, without the alignment their
    // types may need. The returned pointer stands just past the value, ready for the next read.
    memcpy(static_cast<void *>(value), in, sizeof(T) * count);
    return in + sizeof(T) * count;
}

// The fields go out in the order in which sim_restore reads them; a field added here must be added
// there at the same place. The map's width, the level and the battle's own state are not stored,
// so a snapshot belongs to the map it was taken on and to the time before a battle.
void sim_save(const SIM_GAME *game, SIM_SNAPSHOT *snapshot)
{
    std::vector<uint8_t> &out = snapshot->bytes;
    const MAP *map = game->map;
    // Clearing keeps the vector's memory, so a snapshot used again, as in the pool of
    // search_level, seldom has to allocate.
    out.clear();
    _put(out, &game->tick);
    _put(out, &game->cinema_start);
    _put(out, &game->player);
    _put(out, &map->scroll_column);
    _put(out, &map->scroll_offset);
    _put(out, map->tiles, map->width);
    _put(out, map->powerups, MAX_POWERUPS);
    // The count goes before the entries because sim_restore needs it to know how many follow; the
    // explosions below are stored the same way.
    _put(out, &enemy_index);
    _put(out, enemies, enemy_index);
    _put(out, &col_running);
    _put(out, &col_position);
    _put(out, &col_progress);
    _put(out, &col_step);
    _put(out, &col_init_delay);
    _put(out, &col_delay);
    _put(out, col_hurdles, MAX_HURDLES);
    _put(out, &screen_shake);
    _put(out, &explosion_index);
    _put(out, explosions, explosion_index);
}

// Expects a snapshot filled by sim_save on a map of the same width: no sizes are checked, and an
// empty or foreign one would be read past its end. Table entries beyond the restored counts keep
// their old contents, which the counts put out of use.
void sim_restore(SIM_GAME *game, const SIM_SNAPSHOT *snapshot)
{
    const uint8_t *in = snapshot->bytes.data();
    MAP *map = game->map;
    in = _get(in, &game->tick);
    in = _get(in, &game->cinema_start);
    in = _get(in, &game->player);
    in = _get(in, &map->scroll_column);
    in = _get(in, &map->scroll_offset);
    in = _get(in, map->tiles, map->width);
    in = _get(in, map->powerups, MAX_POWERUPS);
    in = _get(in, &enemy_index);
    in = _get(in, enemies, enemy_index);
    in = _get(in, &col_running);
    in = _get(in, &col_position);
    in = _get(in, &col_progress);
    in = _get(in, &col_step);
    in = _get(in, &col_init_delay);
    in = _get(in, &col_delay);
    in = _get(in, col_hurdles, MAX_HURDLES);
    in = _get(in, &screen_shake);
    in = _get(in, &explosion_index);
    _get(in, explosions, explosion_index);
}

// The player's x is relative to the view, so the scroll is added. At scroll column 3, offset 5 and
// x 40 the result is 3 * TILESIZE + 45.
int sim_player_world_x(const SIM_GAME *game)
{
    return game->map->scroll_column * TILESIZE + game->map->scroll_offset + game->player.x;
}

// Measured to the left edge of the column that falls next; the lead is negative once that edge is
// to the right of the player.
int sim_collapse_lead_px(const SIM_GAME *game)
{
    if (!col_running)
        return FAR_AWAY;
    return sim_player_world_x(game) - col_position * TILESIZE;
}

// Ticks until the column under the player's left edge is filled, if the player stood still.
// Columns before col_position are already filled, hence 0 there; a player beyond the map's last
// column has no column left to lose.
int sim_collapse_lead_ticks(const SIM_GAME *game)
{
    if (!col_running)
        return FAR_AWAY;
    const MAP *map = game->map;
    int s = map->scroll_offset + game->player.x;
    int column = s / TILESIZE + map->scroll_column; // the column of the left edge
    if (col_position > column)
        return 0;
    if (column >= map->width)
        return FAR_AWAY;
    // A cadence step every COL_OVERALL_DELAY + 1 ticks; a fill when the
    // steps since the last fill exceed the delay.
    const int cadence = COL_OVERALL_DELAY + 1;
    int threshold = col_position == 0 ? col_init_delay : col_delay;
    // Say the cadence is 5, col_step 2, the delay 3 and col_progress 1. The next step comes in 3
    // ticks and raises the progress to 2, the following ones make it 3 after 8 and 4 after 13
    // ticks, which exceeds the delay: 3 + 5 * 2 = 13.
    int next_fill = (cadence - col_step) + cadence * (threshold - col_progress);
    int later_fills = column - col_position;
    // Every further column takes col_delay + 1 cadence steps. Going on with cadence 5 and delay 3,
    // a player three columns ahead of the next fill has 13 + 3 * 5 * 4 = 73 ticks.
    return next_fill + later_fills * cadence * (col_delay + 1);
}

bool sim_demo_of_these_levels(const DEMO &demo, const char *path, std::string *error)
{
    std::string name = statehash_levels_name();
    // A demo that does not say which levels it was recorded on is let through; only a known,
    // different name is refused.
    if (!demo.levels.known || demo.levels.name == name)
        return true;
    *error = std::string(path) + ": recorded on the levels '" + demo.levels.name + "', these are '" + name +
             "' (--levels DIR plays a pack's)";
    return false;
}

bool sim_read_demo(const char *path, DEMO_ATTEMPT *attempt, std::string *error)
{
    DEMO demo;
    if (!demofile_read(path, &demo, error) || !sim_demo_of_these_levels(demo, path, error))
        return false;
    // sim_begin takes the map from the level table and starts a new player, so a demo with several
    // attempts or a map of its own cannot be played as a run.
    if (demo.attempts.size() != 1 || demo.map_level) {
        *error = std::string(path) + ": not a run: a run is a demo of one attempt on its level's own map";
        return false;
    }
    *attempt = demo.attempts[0];
    return true;
}

// The demo is stamped with the present logic version and the levels now in play, so the attempt's
// hashes have to come from a play under these same conditions.
bool sim_write_demo(const char *path, const DEMO_ATTEMPT &attempt, const std::string &comment,
                    std::string *error)
{
    DEMO demo;
    demo.logic_version = STATE_LOGIC_VERSION;
    demo.levels = demofile_levels_in_play();
    demo.seed = 1; // the C library's own start
    demo.attempts.push_back(attempt);
    return demofile_write(path, demo, comment, error);
}

std::vector<BUTTON_RUN> sim_runs(const DEMO_ATTEMPT &attempt)
{
    std::vector<BUTTON_RUN> runs;
    for (uint8_t buttons : attempt.ticks) {
        // A new run opens at 0 ticks and the line below counts the tick in. Ticks with buttons 1,
        // 1, 1, 0, 2 give runs of 3, 1 and 1, so each run has at least one tick and differs from
        // its neighbour.
        if (runs.empty() || runs.back().buttons != buttons)
            runs.push_back({0, buttons});
        runs.back().ticks++;
    }
    return runs;
}

DEMO_ATTEMPT sim_attempt_from_runs(int level, const std::vector<BUTTON_RUN> &runs)
{
    DEMO_ATTEMPT attempt;
    attempt.level = level;
    // A negative length counts as 0; passed on as it is, it would turn into a huge unsigned count.
    for (const BUTTON_RUN &run : runs)
        attempt.ticks.insert(attempt.ticks.end(), std::max(run.ticks, 0), run.buttons);
    return attempt;
}

// Shifts each change of buttons by a random offset of at most spread ticks either way, then
// lengthens the last run by hold_on and puts delay idle ticks in front. spread must not be
// negative. The same state of the random generator gives the same result.
DEMO_ATTEMPT sim_jitter(const DEMO_ATTEMPT &attempt, int spread, int delay, int hold_on, std::mt19937 *random)
{
    std::vector<BUTTON_RUN> runs = sim_runs(attempt);
    std::uniform_int_distribution<int> offset(-spread, spread);
    // Boundary i ends run i; moving it lengthens run i and shortens run i + 1.
    int start = 0;
    // Each run keeps at least one tick. Runs of 10, 5, 8 with offsets +3 and -3: boundary 10 moves
    // to 13, leaving 2 ticks for the second run; boundary 15 would go to 12 but is held at 14, one
    // past the new start. The result is 13, 1, 9, still 23 ticks, and each offset counts from the
    // boundary's recorded place.
    for (size_t i = 0; i + 1 < runs.size(); i++) {
        int end = start + runs[i].ticks;
        int moved = std::max(end + offset(*random), start + 1);
        int next_end = end + runs[i + 1].ticks;
        moved = std::min(moved, next_end - 1);
        runs[i + 1].ticks = next_end - moved;
        runs[i].ticks = moved - start;
        start = moved;
    }
    if (!runs.empty())
        runs.back().ticks += hold_on;
    if (delay > 0)
        runs.insert(runs.begin(), BUTTON_RUN{delay, 0});
    return sim_attempt_from_runs(attempt.level, runs);
}

void sim_state_hash(const SIM_GAME *game, STATE_HASH *hash)
{
    statehash_take(&game->player, game->map, game->tick, hash);
}

// Returns the index of the first hash that differs and says why, or -1 with why emptied. The loop
// runs to the longer list's end, so a missing or surplus hash counts as a difference too.
int hashes_first_difference(const std::vector<STATE_HASH> &recorded, const std::vector<STATE_HASH> &played,
                            std::string *why)
{
    size_t count = std::max(recorded.size(), played.size());
    for (size_t i = 0; i < count; i++) {
        if (i >= recorded.size()) {
            *why = "the run goes on to tick " + std::to_string(played[i].tick) +
                   " past the last recorded tick " +
                   (recorded.empty() ? std::string("(none)") : std::to_string(recorded.back().tick));
            return static_cast<int>(i);
        }
        if (i >= played.size()) {
            *why = "tick " + std::to_string(recorded[i].tick) + ": the run ended at tick " +
                   (played.empty() ? std::string("0") : std::to_string(played.back().tick));
            return static_cast<int>(i);
        }
        // Tested before the parts, since states of different ticks are not comparable. Unequal
        // ticks arise at a play's closing hash: with one hash per 60 ticks, a play that ends at
        // 130 has its third hash there, while a longer one has it at 180.
        if (played[i].tick != recorded[i].tick) {
            *why = "tick " + std::to_string(std::min(recorded[i].tick, played[i].tick)) +
                   ": the run ended at tick " + std::to_string(played[i].tick) + ", recorded at tick " +
                   std::to_string(recorded[i].tick);
            return static_cast<int>(i);
        }
        std::string parts = statehash_difference(recorded[i], played[i]);
        if (!parts.empty()) {
            *why = "tick " + std::to_string(recorded[i].tick) + ": differs in " + parts;
            return static_cast<int>(i);
        }
    }
    why->clear();
    return -1;
}

bool sim_ends_in_battle(int level)
{
    const LEVEL *row = levels_get(level);
    return row && row->battle_column >= 0;
}

int sim_extra_ticks(int level)
{
    // The battle goes on after the recorded buttons, so it gets up to 3000 ticks more, 50 seconds
    // at 60 ticks a second. Other levels have to be finished within the recording.
    return sim_ends_in_battle(level) ? 3000 : 0;
}

static int _powerups_left(const MAP *map)
{
    int count = 0;
    for (int i = 0; i < MAX_POWERUPS; i++)
        if (map->powerups[i].empty == 0)
            count++;
    return count;
}

int sim_buttons(const DEMO_ATTEMPT &attempt, int tick, int cinema_start)
{
    int buttons = tick < static_cast<int>(attempt.ticks.size()) ? attempt.ticks[tick] : 0;
    // The outro runs in the battle's last step; Esc lets it return at once
    // (held on from there should the battle run longer than expected).
    if (cinema_start >= 0 && tick >= cinema_start + SIM_CINEMA_TICKS)
        buttons |= BUTTON_EXIT;
    return buttons;
}

// Runs until the attempt ends or its ticks plus max_extra are used up; in the latter case the
// result stays at its initial value. The hook sees the state after each tick, before that tick's
// hash is taken. hook and hashes may be null.
SIM_REPORT sim_play(const DEMO_ATTEMPT &attempt, int max_extra, SIM_TICK_HOOK hook, void *context,
                    std::vector<STATE_HASH> *hashes)
{
    SIM_REPORT report;
    SIM_GAME game;
    if (!sim_begin(&game, attempt.level)) {
        report.result = SIM_LIFE_LOST;
        return report;
    }
    report.lives_start = game.player.lives;
    report.powerups_total = _powerups_left(game.map);
    int limit = static_cast<int>(attempt.ticks.size()) + max_extra;
    while (game.tick < limit) {
        int buttons = sim_buttons(attempt, game.tick, game.cinema_start);
        // sim_tick changes the game in place, so what the report counts as a change is noted
        // before the tick and compared after it.
        int powerups_before = _powerups_left(game.map);
        int lives_before = game.player.lives;
        bool battle_before = boss_battle_running() != 0;
        int result = sim_tick(&game, buttons);
        if (!battle_before && boss_battle_running())
            report.trigger_tick = game.tick - 1;
        // Only a rise is counted, so lives lost do not reduce the number taken.
        if (game.player.lives > lives_before)
            report.extra_lives += game.player.lives - lives_before;
        report.powerups += powerups_before - _powerups_left(game.map);
        // The tally counts a foe in each tick that leaves its dead at 1, and so relies on that
        // value lasting a single tick.
        for (int i = 0; i < enemy_index; i++)
            if (enemies[i].dead == 1)
                report.stomps++;
        // Stays set for the rest of the run, so that sim_beaten refuses a run with a death in it
        // whatever its ending.
        if (game.player.dying)
            report.died = 1;
        // The lead counts only once the first column has fallen and outside the battle, and the
        // tick that ends the attempt is left out. The two minima are kept separately and may come
        // from different ticks.
        if (result == SIM_GO_ON && !boss_battle_running() && col_position > 0) {
            int lead = sim_collapse_lead_px(&game);
            if (lead < report.min_lead_px)
                report.min_lead_px = lead;
            int lead_ticks = sim_collapse_lead_ticks(&game);
            if (lead_ticks < report.min_lead_ticks)
                report.min_lead_ticks = lead_ticks;
        }
        if (hook)
            hook(&game, context);
        if (hashes && (game.tick % SIM_HASH_EVERY == 0 || result != SIM_GO_ON)) {
            hashes->emplace_back();
            sim_state_hash(&game, &hashes->back());
        }
        if (result != SIM_GO_ON) {
            report.result = result;
            break;
        }
    }
    // A run stopped by the limit between two hash ticks, or one without any ticks, has no hash of
    // its final state yet. Adding it here makes the last hash show where the play ended.
    if (hashes && (hashes->empty() || hashes->back().tick != game.tick)) {
        hashes->emplace_back();
        sim_state_hash(&game, &hashes->back());
    }
    report.ticks = game.tick;
    report.lives_end = game.player.lives;
    report.score = game.player.score;
    sim_end(&game);
    return report;
}

// Plays the run to find where the player's own buttons stop. On a battle level that is the tick
// that starts the battle: with trigger_tick 899, 900 ticks are kept. The idle ticks and Esc after
// it are dropped, since sim_buttons makes them anew to fit the battle's present length. A run that
// does not end is kept whole.
DEMO_ATTEMPT sim_player_part(const DEMO_ATTEMPT &run)
{
    SIM_REPORT report = sim_play(run, sim_extra_ticks(run.level), nullptr, nullptr);
    DEMO_ATTEMPT part;
    part.level = run.level;
    size_t ticks = run.ticks.size();
    if (sim_ends_in_battle(run.level) && report.trigger_tick >= 0)
        ticks = std::min(ticks, static_cast<size_t>(report.trigger_tick + 1));
    else if (report.result != SIM_GO_ON)
        ticks = std::min(ticks, static_cast<size_t>(report.ticks));
    part.ticks.assign(run.ticks.begin(), run.ticks.begin() + ticks);
    return part;
}

namespace
{

struct RECORDING {
    const DEMO_ATTEMPT *part;
    DEMO_ATTEMPT *demo;
};

// After each tick: the buttons that tick was played with.
void _record_tick(SIM_GAME *game, void *context)
{
    RECORDING *recording = static_cast<RECORDING *>(context);
    // The tick has already been counted, hence tick - 1. cinema_start may have been set in this
    // very tick, but Esc is due only SIM_CINEMA_TICKS later, so with that constant above 0 these
    // are the buttons the tick was played with.
    int buttons = sim_buttons(*recording->part, game->tick - 1, game->cinema_start);
    recording->demo->ticks.push_back(static_cast<uint8_t>(buttons));
}

} // namespace

// The demo gets a button entry for every tick played, battle included, and so can be longer than
// part. It is emptied first and must therefore not be the same object as part.
SIM_REPORT sim_record(const DEMO_ATTEMPT &part, DEMO_ATTEMPT *demo)
{
    *demo = DEMO_ATTEMPT();
    demo->level = part.level;
    RECORDING recording{&part, demo};
    return sim_play(part, sim_extra_ticks(part.level), _record_tick, &recording, &demo->hashes);
}

// One attempt of a demo from where the last left the player (null: a new
// game), played into *played.
static void _play_demo_attempt(const DEMO_ATTEMPT &attempt, PLAYER *carried, bool first, DEMO_ATTEMPT *played)
{
    SIM_GAME game;
    *played = DEMO_ATTEMPT();
    played->level = attempt.level;
    const LEVEL *row = levels_get(attempt.level);
    MAP *map = row ? level_load(row->map) : nullptr;
    // Without a map the attempt comes back with no ticks and no hashes, and the carried player
    // goes on unchanged to the next one.
    if (!map)
        return;
    if (first) {
        sim_begin_map(&game, attempt.level, map);
    } else {
        game.level = attempt.level;
        game.map = map;
        game.player = *carried;
        game_start(&game.player, game.map, attempt.level);
    }
    int result = SIM_GO_ON;
    // Unlike sim_play, this feeds the recorded buttons exactly, with no extra ticks and no Esc
    // added. If the attempt ends early, played holds fewer ticks than the recording, which is how
    // _rehash_game notices it.
    while (result == SIM_GO_ON && game.tick < static_cast<int>(attempt.ticks.size())) {
        played->ticks.push_back(attempt.ticks[game.tick]);
        result = sim_tick(&game, attempt.ticks[game.tick]);
        if (game.tick % SIM_HASH_EVERY == 0 || result != SIM_GO_ON) {
            played->hashes.emplace_back();
            sim_state_hash(&game, &played->hashes.back());
        }
    }
    if (played->hashes.empty() || played->hashes.back().tick != game.tick) {
        played->hashes.emplace_back(); // left where the recording was left
        sim_state_hash(&game, &played->hashes.back());
    }
    *carried = game.player;
    sim_end(&game);
}

// The attempts have to be played in order, as each later one starts with the player the one before
// left. Entry i of played belongs to attempt i of the demo.
void sim_play_demo(const DEMO &demo, std::vector<DEMO_ATTEMPT> *played)
{
    played->assign(demo.attempts.size(), DEMO_ATTEMPT());
    PLAYER carried{};
    for (size_t i = 0; i < demo.attempts.size(); i++)
        _play_demo_attempt(demo.attempts[i], &carried, i == 0, &(*played)[i]);
}

bool sim_beaten(const SIM_REPORT &report, int level)
{
    // The ending must be the level's own: on a battle level SIM_LEVEL_DONE does not count, and
    // elsewhere SIM_BATTLE_OVER does not.
    return report.result == (sim_ends_in_battle(level) ? SIM_BATTLE_OVER : SIM_LEVEL_DONE) && !report.died;
}

bool sim_beats(const DEMO_ATTEMPT &attempt)
{
    return sim_beaten(sim_play(attempt, sim_extra_ticks(attempt.level), nullptr, nullptr), attempt.level);
}

// Works on its own copy of the runs and needs a run after run i. What one run gains the other
// loses, so the later boundaries stay at their ticks.
static bool _beats_moved(int level, std::vector<BUTTON_RUN> runs, size_t i, int shift, int min_run)
{
    runs[i].ticks += shift;
    runs[i + 1].ticks -= shift;
    // No change of buttons follows the last run, so one tick is enough for it, while the others
    // need min_run. Lengths are tested first, which spares playing the level for a shift that is
    // too short anyway.
    bool last = i + 2 == runs.size();
    if (runs[i].ticks < min_run || runs[i + 1].ticks < (last ? 1 : min_run))
        return false;
    return sim_beats(sim_attempt_from_runs(level, runs));
}

// Steps outwards from 0 and stops at the first shift that fails. If -1 and -2 win and -3 fails,
// low is -2, even should -4 win again. Shift 0 itself is not played, and each step tried costs up
// to a whole play of the level.
void sim_boundary_window(int level, const std::vector<BUTTON_RUN> &runs, size_t i, int max_shift, int min_run,
                         int *low, int *high)
{
    *low = *high = 0;
    while (*low > -max_shift && _beats_moved(level, runs, i, *low - 1, min_run))
        (*low)--;
    while (*high < max_shift && _beats_moved(level, runs, i, *high + 1, min_run))
        (*high)++;
}

std::string sim_report_text(const SIM_REPORT &report)
{
    // Indexed by the report's result, so the order must follow the values of the SIM_ results.
    static const char *endings[] = {"not finished", "level done", "battle over", "life lost"};
    char text[512];
    int n = snprintf(
        text, sizeof text,
        "%s in %d ticks (%.1f s); lives %d -> %d (+%d taken)%s; stomps %d; power-ups %d of %d; score %d",
        endings[report.result], report.ticks, report.ticks / 60.0, report.lives_start, report.lives_end,
        report.extra_lives, report.died ? "; DIED" : "", report.stomps, report.powerups,
        report.powerups_total, report.score);
    // snprintf returns the length the whole text would have had, so n can exceed the array;
    // without the test the next write would start past its end.
    if (report.trigger_tick >= 0 && n > 0 && n < (int)sizeof text)
        n += snprintf(text + n, sizeof text - n, "; battle begins in tick %d", report.trigger_tick);
    if (report.min_lead_px < (1 << 30) && n > 0 && n < (int)sizeof text)
        snprintf(text + n, sizeof text - n, "; smallest lead over the collapse %d px, %d ticks",
                 report.min_lead_px, report.min_lead_ticks);
    return text;
}

// The line starts with SIM_MARGINS, by which snow_proof_hashes finds it in a demo's comment and
// replaces it.
std::string sim_margins(const SIM_REPORT &report)
{
    return SIM_MARGINS + sim_report_text(report);
}
