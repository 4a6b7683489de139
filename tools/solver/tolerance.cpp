// How much slack a person has with a recorded run: plays each replay again
// with every boundary between two button runs moved by a uniform random
// offset in [-J, J] for J = 1, 2, 3 and 5 (200 trials each, fixed seeds),
// and with the start delayed by 0 to 10 ticks, and reports the share of
// trials that finish the level without a death. A measure, not a test.
//
//   snow_tolerance [--trials N] <replay>...
//   snow_tolerance --windows <replay>
//
// --windows lists every boundary between two runs with the window of ticks
// it may move alone (up to 20 either way) while the run still beats the
// level: the narrow ones are the places a level asks too much of a hand.
// Run it in the runnable folder (data.dat, maps/).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sim.h"

namespace
{

const int spreads[] = {1, 2, 3, 5};
constexpr int SPREAD_COUNT = sizeof spreads / sizeof spreads[0];
constexpr int MAX_START_DELAY = 10; // ticks
constexpr int HOLD_ON = 30;         // ticks the last run is held past the recording

// Share of trials, in per cent, that beat the level with boundaries moved by
// up to spread ticks, each trial after a random start delay when delayed.
double _share(const REPLAY &replay, int spread, bool delayed, int trials)
{
    std::mt19937 random(static_cast<unsigned>(1000 * replay.level + 10 * spread + (delayed ? 1 : 0)));
    std::uniform_int_distribution<int> delay(0, MAX_START_DELAY);
    int beaten = 0;
    for (int t = 0; t < trials; t++) {
        int ticks_late = delayed ? delay(random) : 0;
        if (sim_replay_beats(replay_jitter(replay, spread, ticks_late, HOLD_ON, &random)))
            beaten++;
    }
    return 100.0 * beaten / trials;
}

// Runs shorter than a person presses reliably, but the last.
int _short_runs(const REPLAY &replay)
{
    std::vector<REPLAY_RUN> runs = replay_runs(replay);
    int count = 0;
    for (size_t i = 0; i + 1 < runs.size(); i++)
        if (runs[i].ticks < HUMAN_RUN_TICKS)
            count++;
    return count;
}

// Where the player's first death of a trial begins, by map column.
void _note_death(SIM_GAME *game, void *context)
{
    std::vector<int> *deaths = static_cast<std::vector<int> *>(context);
    if (game->player.dying == 1 && deaths->size() < static_cast<size_t>(game->tick))
        deaths->push_back(sim_player_world_x(game) / TILESIZE);
}

// Each boundary: its tick, the buttons on either side, where the player
// stands, and how far it may move alone.
int _windows(const char *path)
{
    REPLAY replay;
    std::string error;
    if (!replay_read(path, &replay, &error)) {
        fprintf(stderr, "ERROR: %s\n", error.c_str());
        return 1;
    }
    SIM_GAME game;
    if (!sim_begin(&game, replay.level)) {
        fprintf(stderr, "ERROR: no map for level %d\n", replay.level);
        return 1;
    }
    sim_end(&game);
    std::vector<REPLAY_RUN> runs = replay_runs(replay);
    if (runs.empty()) {
        fprintf(stderr, "ERROR: %s holds no buttons\n", path);
        return 1;
    }
    runs.back().ticks += HOLD_ON;
    int tick = 0;
    for (size_t i = 0; i + 1 < runs.size(); i++) {
        tick += runs[i].ticks;
        int low, high;
        replay_boundary_window(replay.level, runs, i, 20, 1, &low, &high);
        REPLAY prefix = replay;
        prefix.ticks.resize(tick);
        sim_begin(&game, replay.level);
        for (uint8_t buttons : prefix.ticks)
            sim_tick(&game, buttons);
        printf("tick %5d  %d -> %d  at x %5d y %3d (column %3d)  window %3d .. %+d%s\n", tick,
               runs[i].buttons, runs[i + 1].buttons, sim_player_world_x(&game), game.player.y,
               sim_player_world_x(&game) / TILESIZE, low, high, high - low < 4 ? "  NARROW" : "");
        sim_end(&game);
    }
    // The columns where jittered trials die first, at J = 2 and 3.
    for (int spread = 2; spread <= 3; spread++) {
        std::vector<int> count(1000, 0);
        std::mt19937 random(static_cast<unsigned>(1000 * replay.level + 10 * spread));
        for (int t = 0; t < 200; t++) {
            std::vector<int> deaths;
            sim_play(replay_jitter(replay, spread, 0, HOLD_ON, &random), sim_extra_ticks(replay.level),
                     _note_death, &deaths);
            if (!deaths.empty() && deaths[0] >= 0 && deaths[0] < 1000)
                count[deaths[0]]++;
        }
        printf("first deaths of 200 trials at J = %d, by column:", spread);
        for (int c = 0; c < 1000; c++)
            if (count[c])
                printf(" %d: %d", c, count[c]);
        printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); // each line reaches a file or a pipe as it is printed
    if (argc == 3 && strcmp(argv[1], "--windows") == 0) {
        if (!sim_start_headless())
            return 1;
        return _windows(argv[2]);
    }
    int trials = 200;
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "--trials") == 0) {
        trials = atoi(argv[2]);
        first = 3;
    }
    if (first >= argc || trials < 1) {
        fprintf(stderr, "usage: snow_tolerance [--trials N] <replay>...\n");
        return 2;
    }
    if (!sim_start_headless())
        return 1;
    printf(
        "| level | runs (shorter than %d ticks) | J = 1 | J = 2 | J = 3 | J = 5 | J = 2, start 0-10 late | "
        "start 0-10 ticks late |\n",
        HUMAN_RUN_TICKS);
    printf("|---|---|---|---|---|---|---|---|\n");
    int failures = 0;
    for (int i = first; i < argc; i++) {
        REPLAY replay;
        std::string error;
        if (!replay_read(argv[i], &replay, &error)) {
            fprintf(stderr, "ERROR: %s\n", error.c_str());
            failures++;
            continue;
        }
        printf("| %d | %zu (%d) |", replay.level, replay_runs(replay).size(), _short_runs(replay));
        for (int s = 0; s < SPREAD_COUNT; s++)
            printf(" %.1f %% |", _share(replay, spreads[s], false, trials));
        printf(" %.1f %% |", _share(replay, 2, true, trials));
        int on_time = 0;
        std::mt19937 unused;
        for (int delay = 0; delay <= MAX_START_DELAY; delay++)
            if (sim_replay_beats(replay_jitter(replay, 0, delay, HOLD_ON, &unused)))
                on_time++;
        printf(" %d of %d |\n", on_time, MAX_START_DELAY + 1);
        fflush(stdout);
    }
    return failures ? 1 : 0;
}
