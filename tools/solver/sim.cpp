// Headless play of one level through the game's real modules, with recorded inputs.
#include "sim.h"

#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "assets.h"
#include "boss.h"
#include "collapse.h"
#include "controls.h"
#include "demo.h"
#include "enemy.h"
#include "explosion.h"
#include "game.h"
#include "levels.h"
#include "safefile.h"
#include "screen.h"

constexpr int FAR_AWAY = 1 << 30; // lead on a level without a collapse

bool sim_start_headless(bool allow_stand_in)
{
    if (!system_driver) {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
            fprintf(stderr, "ERROR: Allegro could not start\n");
            return false;
        }
        set_color_depth(16);
    }
    screen_make_headless(); // the outro presents its pages
    if (!buffer)
        buffer = create_bitmap(BUFFER_W, BUFFER_H);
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

bool sim_begin(SIM_GAME *game, int level)
{
    const LEVEL *row = levels_get(level);
    MAP *map = row ? map_load(row->map) : nullptr;
    if (!map) {
        *game = SIM_GAME();
        game->level = level;
        return false;
    }
    sim_begin_map(game, level, map);
    return true;
}

void sim_begin_map(SIM_GAME *game, int level, MAP *map)
{
    *game = SIM_GAME();
    game->level = level;
    game->map = map;
    player_init(&game->player, game->map);
    game_start(&game->player, game->map, level);
}

void sim_end(SIM_GAME *game)
{
    boss_reset();
    if (game->map)
        map_destroy(&game->map);
}

static void _sim_set_keys(int buttons, bool esc)
{
    key[KEY_LEFT] = (buttons & SIM_LEFT) ? 1 : 0;
    key[KEY_RIGHT] = (buttons & SIM_RIGHT) ? 1 : 0;
    key[KEY_S] = (buttons & SIM_JUMP) ? 1 : 0;
    key[KEY_ESC] = esc ? 1 : 0;
}

// One tick of the game with the buttons held, then released again.
int sim_tick(SIM_GAME *game, int buttons, bool esc)
{
    _sim_set_keys(buttons, esc);
    int result = game_tick(&game->player, game->map, game->level);
    _sim_set_keys(0, false);
    if (game->cinema_start < 0 && boss_battle_running() >= 2)
        game->cinema_start = game->tick;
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
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(value);
    out.insert(out.end(), bytes, bytes + sizeof(T) * count);
}

template <typename T> static const uint8_t *_get(const uint8_t *in, T *value, size_t count = 1)
{
    memcpy(static_cast<void *>(value), in, sizeof(T) * count);
    return in + sizeof(T) * count;
}

void sim_save(const SIM_GAME *game, SIM_SNAPSHOT *snapshot)
{
    std::vector<uint8_t> &out = snapshot->bytes;
    const MAP *map = game->map;
    out.clear();
    _put(out, &game->tick);
    _put(out, &game->cinema_start);
    _put(out, &game->player);
    _put(out, &map->scroll_column);
    _put(out, &map->scroll_offset);
    _put(out, map->tiles, map->width);
    _put(out, map->powerups, MAX_POWERUPS);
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

int sim_player_world_x(const SIM_GAME *game)
{
    return game->map->scroll_column * TILESIZE + game->map->scroll_offset + game->player.x;
}

int sim_collapse_lead_px(const SIM_GAME *game)
{
    if (!col_running)
        return FAR_AWAY;
    return sim_player_world_x(game) - col_position * TILESIZE;
}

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
    int next_fill = (cadence - col_step) + cadence * (threshold - col_progress);
    int later_fills = column - col_position;
    return next_fill + later_fills * cadence * (col_delay + 1);
}

bool replay_read(const std::string &path, REPLAY *replay, std::string *error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "Couldn't open '" + path + "'";
        return false;
    }
    *replay = REPLAY();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        if (line.empty() || line[0] == ';')
            continue;
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (first == "level") {
            replay->level = atoi(second.c_str());
            continue;
        }
        char *end = nullptr;
        long count = strtol(first.c_str(), &end, 10);
        int buttons = 0;
        bool ok = end && *end == '\0' && count > 0 && count <= 100000 && !second.empty();
        for (char c : second) {
            if (c == 'L')
                buttons |= SIM_LEFT;
            else if (c == 'R')
                buttons |= SIM_RIGHT;
            else if (c == 'S')
                buttons |= SIM_JUMP;
            else if (c != '-')
                ok = false;
        }
        if (!ok) {
            *error = path + ":" + std::to_string(number) + ": not '<count> <buttons>': " + line;
            return false;
        }
        replay->ticks.insert(replay->ticks.end(), count, static_cast<uint8_t>(buttons));
    }
    if (replay->level < 1 || replay->level > 5) {
        *error = path + ": no 'level <1..5>' line";
        return false;
    }
    return true;
}

// Begins path through a temporary file (safefile.h) and starts it with the
// comment, a "; " line for each of its lines; false, said on stderr, when
// it cannot be written.
static bool _begin_with_comment(SAFE_FILE *file, const std::string &path, const std::string &comment)
{
    std::string reason;
    if (!safefile_begin(file, path.c_str(), &reason)) {
        fprintf(stderr, "ERROR: %s\n", reason.c_str());
        return false;
    }
    std::istringstream lines(comment);
    std::string line;
    while (std::getline(lines, line))
        fprintf(file->out, "; %s\n", line.c_str());
    return true;
}

// Moves the file into place; false, said on stderr, when it fails.
static bool _commit(SAFE_FILE *file)
{
    std::string reason;
    if (safefile_commit(file, &reason))
        return true;
    fprintf(stderr, "ERROR: %s\n", reason.c_str());
    return false;
}

bool replay_write(const std::string &path, const REPLAY &replay, const std::string &comment)
{
    SAFE_FILE file;
    if (!_begin_with_comment(&file, path, comment))
        return false;
    FILE *out = file.out;
    fprintf(out, "level %d\n", replay.level);
    static_assert(int(SIM_LEFT) == int(LENT_LEFT) && int(SIM_RIGHT) == int(LENT_RIGHT) && int(SIM_JUMP) == int(LENT_B),
                  "a replay's buttons are a demo's");
    demo_write_runs(out, replay.ticks);
    return _commit(&file);
}

std::vector<REPLAY_RUN> replay_runs(const REPLAY &replay)
{
    std::vector<REPLAY_RUN> runs;
    for (uint8_t buttons : replay.ticks) {
        if (runs.empty() || runs.back().buttons != buttons)
            runs.push_back({0, buttons});
        runs.back().ticks++;
    }
    return runs;
}

REPLAY replay_from_runs(int level, const std::vector<REPLAY_RUN> &runs)
{
    REPLAY replay;
    replay.level = level;
    for (const REPLAY_RUN &run : runs)
        replay.ticks.insert(replay.ticks.end(), std::max(run.ticks, 0), run.buttons);
    return replay;
}

REPLAY replay_jitter(const REPLAY &replay, int spread, int delay, int hold_on, std::mt19937 *random)
{
    std::vector<REPLAY_RUN> runs = replay_runs(replay);
    std::uniform_int_distribution<int> offset(-spread, spread);
    // Boundary i ends run i; moving it lengthens run i and shortens run i + 1.
    int start = 0;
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
        runs.insert(runs.begin(), REPLAY_RUN{delay, 0});
    return replay_from_runs(replay.level, runs);
}

void sim_state_hash(const SIM_GAME *game, STATE_HASH *hash)
{
    demo_state_hash(&game->player, game->map, game->tick, hash);
}

std::string hashes_path(const std::string &replay_path)
{
    std::string base = replay_path;
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && base.find('/', dot) == std::string::npos)
        base.erase(dot);
    return base + ".hashes";
}

bool hashes_read(const std::string &path, std::vector<STATE_HASH> *hashes, std::string *error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "Couldn't open '" + path + "'";
        return false;
    }
    hashes->clear();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        if (line.empty() || line[0] == ';')
            continue;
        STATE_HASH hash;
        unsigned int part[HASH_PARTS];
        char extra;
        if (sscanf(line.c_str(), "%d %8x %8x %8x %8x %8x %c", &hash.tick, &part[0], &part[1], &part[2],
                   &part[3], &part[4], &extra) != HASH_PARTS + 1 ||
            hash.tick < 0) {
            *error = path + ":" + std::to_string(number) + ": not '<tick> <five hashes>': " + line;
            return false;
        }
        for (int i = 0; i < HASH_PARTS; i++)
            hash.part[i] = part[i];
        hashes->push_back(hash);
    }
    return true;
}

bool hashes_write(const std::string &path, const std::vector<STATE_HASH> &hashes, const std::string &comment)
{
    SAFE_FILE file;
    if (!_begin_with_comment(&file, path, comment))
        return false;
    FILE *out = file.out;
    for (const STATE_HASH &hash : hashes) {
        fprintf(out, "%d", hash.tick);
        for (uint32_t part : hash.part)
            fprintf(out, " %08x", static_cast<unsigned int>(part));
        fprintf(out, "\n");
    }
    return _commit(&file);
}

std::string hashes_comment(const std::string &replay_path)
{
    std::string name =
        replay_path.substr(replay_path.rfind('/') == std::string::npos ? 0 : replay_path.rfind('/') + 1);
    return "State hashes of " + name + ", taken every " + std::to_string(SIM_HASH_EVERY) +
           " ticks and after the last.\n"
           "Each line: tick, then FNV-1a of player, map, enemies, collapse and boss.\n"
           "Written by snow_solver and snow_replay_hashes; do not edit by hand.";
}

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
        if (played[i].tick != recorded[i].tick) {
            *why = "tick " + std::to_string(std::min(recorded[i].tick, played[i].tick)) +
                   ": the run ended at tick " + std::to_string(played[i].tick) + ", recorded at tick " +
                   std::to_string(recorded[i].tick);
            return static_cast<int>(i);
        }
        std::string parts = demo_hash_difference(recorded[i], played[i]);
        if (!parts.empty()) {
            *why = "tick " + std::to_string(recorded[i].tick) + ": differs in " + parts;
            return static_cast<int>(i);
        }
    }
    why->clear();
    return -1;
}

int sim_extra_ticks(int level)
{
    return level == 5 ? 3000 : 0;
}

static int _powerups_left(const MAP *map)
{
    int count = 0;
    for (int i = 0; i < MAX_POWERUPS; i++)
        if (map->powerups[i].empty == 0)
            count++;
    return count;
}

int sim_replay_buttons(const REPLAY &replay, int tick, int cinema_start)
{
    int buttons = tick < static_cast<int>(replay.ticks.size()) ? replay.ticks[tick] : 0;
    // The outro runs in the battle's last step; Esc lets it return at once
    // (held on from there should the battle run longer than expected).
    if (cinema_start >= 0 && tick >= cinema_start + SIM_CINEMA_TICKS)
        buttons |= DEMO_EXIT;
    return buttons;
}

SIM_REPORT sim_play(const REPLAY &replay, int max_extra, SIM_TICK_HOOK hook, void *context,
                    std::vector<STATE_HASH> *hashes)
{
    SIM_REPORT report;
    SIM_GAME game;
    if (!sim_begin(&game, replay.level)) {
        report.result = SIM_LIFE_LOST;
        return report;
    }
    report.lives_start = game.player.lives;
    report.powerups_total = _powerups_left(game.map);
    int limit = static_cast<int>(replay.ticks.size()) + max_extra;
    while (game.tick < limit) {
        int buttons = sim_replay_buttons(replay, game.tick, game.cinema_start);
        bool esc = (buttons & DEMO_EXIT) != 0;
        buttons &= ~DEMO_EXIT;
        int powerups_before = _powerups_left(game.map);
        int lives_before = game.player.lives;
        bool battle_before = boss_battle_running() != 0;
        int result = sim_tick(&game, buttons, esc);
        if (!battle_before && boss_battle_running())
            report.trigger_tick = game.tick - 1;
        if (game.player.lives > lives_before)
            report.extra_lives += game.player.lives - lives_before;
        report.powerups += powerups_before - _powerups_left(game.map);
        for (int i = 0; i < enemy_index; i++)
            if (enemies[i].dead == 1)
                report.stomps++;
        if (game.player.dying)
            report.died = 1;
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

bool sim_beaten(const SIM_REPORT &report, int level)
{
    return report.result == (level == 5 ? SIM_BATTLE_OVER : SIM_LEVEL_DONE) && !report.died;
}

bool sim_replay_beats(const REPLAY &replay)
{
    return sim_beaten(sim_play(replay, sim_extra_ticks(replay.level), nullptr, nullptr), replay.level);
}

static bool _beats_moved(int level, std::vector<REPLAY_RUN> runs, size_t i, int shift, int min_run)
{
    runs[i].ticks += shift;
    runs[i + 1].ticks -= shift;
    bool last = i + 2 == runs.size();
    if (runs[i].ticks < min_run || runs[i + 1].ticks < (last ? 1 : min_run))
        return false;
    return sim_replay_beats(replay_from_runs(level, runs));
}

void replay_boundary_window(int level, const std::vector<REPLAY_RUN> &runs, size_t i, int max_shift,
                            int min_run, int *low, int *high)
{
    *low = *high = 0;
    while (*low > -max_shift && _beats_moved(level, runs, i, *low - 1, min_run))
        (*low)--;
    while (*high < max_shift && _beats_moved(level, runs, i, *high + 1, min_run))
        (*high)++;
}

std::string sim_report_text(const SIM_REPORT &report)
{
    static const char *endings[] = {"not finished", "level done", "battle over", "life lost"};
    char text[512];
    int n = snprintf(
        text, sizeof text,
        "%s in %d ticks (%.1f s); lives %d -> %d (+%d taken)%s; stomps %d; power-ups %d of %d; score %d",
        endings[report.result], report.ticks, report.ticks / 60.0, report.lives_start, report.lives_end,
        report.extra_lives, report.died ? "; DIED" : "", report.stomps, report.powerups,
        report.powerups_total, report.score);
    if (report.trigger_tick >= 0 && n > 0 && n < (int)sizeof text)
        n += snprintf(text + n, sizeof text - n, "; battle begins in tick %d", report.trigger_tick);
    if (report.min_lead_px < (1 << 30) && n > 0 && n < (int)sizeof text)
        snprintf(text + n, sizeof text - n, "; smallest lead over the collapse %d px, %d ticks",
                 report.min_lead_px, report.min_lead_ticks);
    return text;
}
