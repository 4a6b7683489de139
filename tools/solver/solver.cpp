// Finds a run that beats a level: a beam search over the buttons of every
// tick, played through the game's real modules, written as a replay.
//
//   snow_solver [--human-timed] <level> <replay out> [beam width]
//
// --human-timed: every run of equal buttons lasts at least 6 ticks (100 ms),
// held or released alike, and each boundary between two runs is then moved
// to the middle of the window of ticks in which the run still beats the
// level, so that a person's timing has room on both sides.
//
// Run it in the runnable folder (data.dat, maps/). It prints the margins of
// the run found: ticks, the smallest lead over the collapse, stomps and
// power-ups, after playing the written replay again from a fresh start, and
// writes the state hashes of that run beside the replay (levelN.hashes).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "collapse.h"
#include "enemy.h"
#include "sim.h"

namespace
{

constexpr int ACTIONS = 6;
const int action_buttons[ACTIONS] = {SIM_RIGHT, SIM_RIGHT | SIM_JUMP, 0, SIM_JUMP,
                                     SIM_LEFT,  SIM_LEFT | SIM_JUMP};
constexpr int BATTLE_COLUMN = 31; // level 5: the battle begins once the player stands here
constexpr int FALLEN_Y = 210;     // below this the player has fallen out of the level

struct CANDIDATE {
    int parent;   // index in the previous layer
    int action;   // buttons of this tick
    long key;     // what tells it apart from the others, for dropping repeats
    int priority; // world x, plus a little for points
    int column;   // world column, for spreading the beam
    int slot;     // snapshot in the child pool
    int run;      // ticks the buttons have been held unchanged, at most HUMAN_RUN_TICKS
};

struct STEP {
    int parent;
    uint8_t buttons;
};

long _mix(long hash, long value)
{
    return (hash ^ value) * 1099511628211L;
}

// The player's whole movement state and which enemies still live; states
// that differ only in points taken count as one (the better one is kept).
// Living enemies move the same way in every state of one tick, so their
// number tells them apart well enough.
long _state_key(const SIM_GAME *game)
{
    const PLAYER &p = game->player;
    long hash = 1469598103934665603L;
    hash = _mix(hash, p.x);
    hash = _mix(hash, p.y);
    hash = _mix(hash, p.state);
    hash = _mix(hash, p.jump);
    hash = _mix(hash, game->map->scroll_column);
    hash = _mix(hash, game->map->scroll_offset);
    int living = 0;
    for (int i = 0; i < enemy_index; i++)
        if (!enemies[i].dead)
            living++;
    hash = _mix(hash, living);
    return hash;
}

// A state of the search besides its snapshot: its buttons and how long they
// have been held, for keeping button runs long enough.
struct HELD {
    uint8_t buttons;
    int run;
};

int _priority(const SIM_GAME *game)
{
    return sim_player_world_x(game) + game->player.score / 10 + 100 * (game->player.lives - 3);
}

// Moves each boundary, in order, to the middle of the window of shifts that
// still beat the level (searched up to MAX_SHIFT either way); twice, since
// each move changes the windows of the later ones.
constexpr int MAX_SHIFT = 40;
void _centre_boundaries(int level, std::vector<REPLAY_RUN> *runs)
{
    for (int pass = 0; pass < 2; pass++) {
        for (size_t i = 0; i + 1 < runs->size(); i++) {
            int low, high;
            replay_boundary_window(level, *runs, i, MAX_SHIFT, HUMAN_RUN_TICKS, &low, &high);
            int shift = (low + high) / 2;
            (*runs)[i].ticks += shift;
            (*runs)[i + 1].ticks -= shift;
        }
    }
}

// Whether a jittered trial gets through: level 5 counts once the battle has
// begun with no death (the battle then plays alone, and slowly).
bool _trial_beats(const REPLAY &replay)
{
    if (replay.level != 5)
        return sim_beaten(sim_play(replay, 0, nullptr, nullptr), replay.level);
    SIM_REPORT report = sim_play(replay, 0, nullptr, nullptr);
    return report.trigger_tick >= 0 && !report.died;
}

// Trials of the runs with every boundary moved at random by up to 2 and up
// to 3 ticks, the same trials for every candidate: the number that get through.
constexpr int HARDEN_TRIALS = 40;
int _trials_won(int level, const std::vector<REPLAY_RUN> &runs)
{
    REPLAY replay = replay_from_runs(level, runs);
    int won = 0;
    for (int spread = 2; spread <= 3; spread++) {
        for (int t = 0; t < HARDEN_TRIALS; t++) {
            std::mt19937 random(static_cast<unsigned>(100 * t + spread));
            if (_trial_beats(replay_jitter(replay, spread, 0, 0, &random)))
                won++;
        }
    }
    return won;
}

// After centring, boundaries whose neighbours leave them little room do
// better elsewhere in their window: each moves to the shift that wins the
// most jittered trials (the centre on a tie).
void _harden_boundaries(int level, std::vector<REPLAY_RUN> *runs)
{
    for (size_t i = 0; i + 1 < runs->size(); i++) {
        int low, high;
        replay_boundary_window(level, *runs, i, MAX_SHIFT, HUMAN_RUN_TICKS, &low, &high);
        int best_shift = 0, best = _trials_won(level, *runs);
        for (int shift = low; shift <= high; shift++) {
            if (shift == 0)
                continue;
            std::vector<REPLAY_RUN> moved = *runs;
            moved[i].ticks += shift;
            moved[i + 1].ticks -= shift;
            int won = _trials_won(level, moved);
            if (won > best || (won == best && abs(shift) < abs(best_shift))) {
                best = won;
                best_shift = shift;
            }
        }
        (*runs)[i].ticks += best_shift;
        (*runs)[i + 1].ticks -= best_shift;
    }
}

// A human-timed run held on past its end, centred, and cut back to the
// ticks it plays (level 5: to the battle's start, which then plays alone).
REPLAY _human_timed(const REPLAY &found)
{
    int level = found.level;
    std::vector<REPLAY_RUN> runs = replay_runs(found);
    runs.back().ticks += 60;
    _centre_boundaries(level, &runs);
    _harden_boundaries(level, &runs);
    REPLAY replay = replay_from_runs(level, runs);
    SIM_REPORT report = sim_play(replay, sim_extra_ticks(level), nullptr, nullptr);
    REPLAY cut = replay;
    cut.ticks.resize(level == 5 ? report.trigger_tick + 1 : report.ticks);
    if (sim_beaten(sim_play(cut, sim_extra_ticks(level), nullptr, nullptr), level))
        return cut;
    return replay;
}

} // namespace

int main(int argc, char **argv)
{
    bool human = argc > 1 && strcmp(argv[1], "--human-timed") == 0;
    if (human) {
        argv++;
        argc--;
    }
    if (argc < 3) {
        fprintf(stderr, "usage: snow_solver [--human-timed] <level 1..5> <replay out> [beam width]\n");
        return 2;
    }
    int level = atoi(argv[1]);
    std::string out_path = argv[2];
    int beam = argc > 3 ? atoi(argv[3]) : 1500;
    if (level < 1 || level > 5 || beam < 1) {
        fprintf(stderr, "ERROR: level must be 1..5 and the beam width positive\n");
        return 2;
    }
    if (!sim_start_headless(true))
        return 1;

    SIM_GAME game;
    if (!sim_begin(&game, level)) {
        fprintf(stderr, "ERROR! No map for level %d!\n", level);
        return 1;
    }
    const int column_cap = std::max(8, beam / 8);
    const int max_ticks = game.map->width * TILESIZE / WALK_SPEED * 4 + 1200;

    std::vector<SIM_SNAPSHOT> layer(1), pool(beam * ACTIONS);
    sim_save(&game, &layer[0]);
    std::vector<HELD> held = {{0, HUMAN_RUN_TICKS}}, next_held; // nothing held before the start
    std::vector<std::vector<STEP>> history;
    std::vector<CANDIDATE> candidates;
    std::unordered_set<long> seen;
    int goal = -1; // candidate index that finished, in the last layer

    for (int tick = 0; tick < max_ticks && goal < 0 && !layer.empty(); tick++) {
        candidates.clear();
        int used = 0;
        for (int s = 0; s < (int)layer.size() && goal < 0; s++) {
            for (int a = 0; a < ACTIONS; a++) {
                bool change = action_buttons[a] != held[s].buttons;
                if (human && change && held[s].run < HUMAN_RUN_TICKS)
                    continue;
                int run = change ? 1 : std::min(held[s].run + 1, HUMAN_RUN_TICKS);
                sim_restore(&game, &layer[s]);
                int result = sim_tick(&game, action_buttons[a]);
                if (result == SIM_LIFE_LOST || game.player.dying || game.player.y > FALLEN_Y)
                    continue;
                int world_x = sim_player_world_x(&game);
                bool done = result == SIM_LEVEL_DONE ||
                            (level == 5 && result == SIM_GO_ON && world_x / TILESIZE >= BATTLE_COLUMN);
                long key = _state_key(&game);
                if (human)
                    key = _mix(_mix(key, action_buttons[a]), run);
                CANDIDATE c = {s, action_buttons[a], key, _priority(&game), world_x / TILESIZE, used, run};
                sim_save(&game, &pool[used++]);
                candidates.push_back(c);
                if (done) {
                    goal = (int)candidates.size() - 1;
                    break;
                }
            }
        }
        if (goal >= 0) {
            std::vector<STEP> steps = {{candidates[goal].parent, (uint8_t)candidates[goal].action}};
            history.push_back(steps);
            goal = 0;
            break;
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const CANDIDATE &a, const CANDIDATE &b) { return a.priority > b.priority; });
        seen.clear();
        std::vector<int> per_column(game.map->width + 2, 0);
        std::vector<STEP> steps;
        std::vector<SIM_SNAPSHOT> next;
        next.reserve(beam);
        next_held.clear();
        for (const CANDIDATE &c : candidates) {
            if ((int)steps.size() >= beam)
                break;
            int column = std::min(std::max(c.column, 0), game.map->width + 1);
            if (per_column[column] >= column_cap || !seen.insert(c.key).second)
                continue;
            per_column[column]++;
            steps.push_back({c.parent, (uint8_t)c.action});
            next.push_back(pool[c.slot]);
            next_held.push_back({(uint8_t)c.action, c.run});
        }
        held.swap(next_held);
        history.push_back(steps);
        layer.swap(next);
        if (tick % 200 == 0) {
            int best_x = 0, best_y = 0;
            if (!layer.empty()) {
                sim_restore(&game, &layer[0]);
                best_x = sim_player_world_x(&game);
                best_y = game.player.y;
            }
            fprintf(stderr, "tick %d: %zu states, leader at x %d y %d, collapse at column %d\n", tick,
                    layer.size(), best_x, best_y, col_position);
        }
    }
    sim_end(&game);
    if (goal < 0) {
        // Keep the leader's way, to look at where the search got stuck.
        while (!history.empty() && history.back().empty())
            history.pop_back();
        REPLAY stuck;
        stuck.level = level;
        stuck.ticks.resize(history.size());
        for (int t = (int)history.size() - 1, index = 0; t >= 0; t--) {
            stuck.ticks[t] = history[t][index].buttons;
            index = history[t][index].parent;
        }
        replay_write(out_path + ".stuck", stuck, "The leader of the search when it gave up.");
        fprintf(stderr, "level %d: no run found; the leader's way is in %s.stuck\n", level, out_path.c_str());
        return 1;
    }

    // Walk the parents back from the goal.
    REPLAY replay;
    replay.level = level;
    replay.ticks.resize(history.size());
    int index = 0;
    for (int t = (int)history.size() - 1; t >= 0; t--) {
        replay.ticks[t] = history[t][index].buttons;
        index = history[t][index].parent;
    }

    if (human)
        replay = _human_timed(replay);

    std::vector<STATE_HASH> hashes;
    SIM_REPORT report = sim_play(replay, sim_extra_ticks(level), nullptr, nullptr, &hashes);
    std::string summary = sim_report_text(report);
    printf("level %d: %s\n", level, summary.c_str());
    bool beaten = sim_beaten(report, level);
    if (!beaten) {
        fprintf(stderr, "level %d: the run found does not hold when played again\n", level);
        return 1;
    }
    std::string comment = "Level " + std::to_string(level) + ", found by snow_solver (beam " +
                          std::to_string(beam) + (human ? ", human-timed" : "") + ").\n" + summary +
                          "\nEach line: ticks, then the buttons held (L left, R right, S jump, - none).";
    if (!replay_write(out_path, replay, comment))
        return 1;
    return hashes_write(hashes_path(out_path), hashes, hashes_comment(out_path)) ? 0 : 1;
}
