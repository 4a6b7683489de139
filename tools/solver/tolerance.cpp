// How much slack a person has with a recorded run: plays the player's part
// of each demo again (on a level that ends in the battle, up to the
// battle's start; the battle then plays alone) with every boundary between
// two button runs moved by a uniform random offset in [-J, J] for J = 1, 2,
// 3 and 5 (200 trials each, fixed seeds), and with the start delayed by 0
// to 10 ticks, and reports the share of trials that finish the level
// without a death. A measure, not a test.
//
//   snow_tolerance [--levels DIR] [--trials N] <demo>...
//   snow_tolerance [--levels DIR] --windows <demo>
//
// --levels DIR: demos of the pack in the folder DIR, played with it.
// --windows lists every boundary between two runs with the window of ticks
// it may move alone (up to 20 either way) while the run still beats the
// level: the narrow ones are the places a level asks too much of a hand.
// Run it in the runnable folder (data.dat, maps/, levels/).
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
double _share(const DEMO_ATTEMPT &part, int spread, bool delayed, int trials)
{
    std::mt19937 random(static_cast<unsigned>(1000 * part.level + 10 * spread + (delayed ? 1 : 0)));
    std::uniform_int_distribution<int> delay(0, MAX_START_DELAY);
    int beaten = 0;
    for (int t = 0; t < trials; t++) {
        int ticks_late = delayed ? delay(random) : 0;
        if (sim_beats(sim_jitter(part, spread, ticks_late, HOLD_ON, &random)))
            beaten++;
    }
    return 100.0 * beaten / trials;
}

// Runs shorter than a person presses reliably, but the last.
int _short_runs(const DEMO_ATTEMPT &part)
{
    std::vector<BUTTON_RUN> runs = sim_runs(part);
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

// The player's part of the demo at path; false, said on stderr, when it
// cannot be read or its level has no map.
bool _read_part(const char *path, DEMO_ATTEMPT *part)
{
    DEMO_ATTEMPT run;
    std::string error;
    if (!sim_read_demo(path, &run, &error)) {
        fprintf(stderr, "ERROR: %s\n", error.c_str());
        return false;
    }
    SIM_GAME game;
    if (!sim_begin(&game, run.level)) {
        fprintf(stderr, "ERROR: no map for level %d\n", run.level);
        return false;
    }
    sim_end(&game);
    *part = sim_player_part(run);
    return true;
}

// Each boundary: its tick, the buttons on either side, where the player
// stands, and how far it may move alone.
int _windows(const char *path)
{
    DEMO_ATTEMPT part;
    if (!_read_part(path, &part))
        return 1;
    SIM_GAME game;
    std::vector<BUTTON_RUN> runs = sim_runs(part);
    if (runs.empty()) {
        fprintf(stderr, "ERROR: %s holds no buttons\n", path);
        return 1;
    }
    runs.back().ticks += HOLD_ON;
    int tick = 0;
    for (size_t i = 0; i + 1 < runs.size(); i++) {
        tick += runs[i].ticks;
        int low, high;
        sim_boundary_window(part.level, runs, i, 20, 1, &low, &high);
        sim_begin(&game, part.level);
        for (int t = 0; t < tick; t++)
            sim_tick(&game, part.ticks[t]);
        printf("tick %5d  %d -> %d  at x %5d y %3d (column %3d)  window %3d .. %+d%s\n", tick,
               runs[i].buttons, runs[i + 1].buttons, sim_player_world_x(&game), game.player.y,
               sim_player_world_x(&game) / TILESIZE, low, high, high - low < 4 ? "  NARROW" : "");
        sim_end(&game);
    }
    // The columns where jittered trials die first, at J = 2 and 3.
    for (int spread = 2; spread <= 3; spread++) {
        std::vector<int> count(1000, 0);
        std::mt19937 random(static_cast<unsigned>(1000 * part.level + 10 * spread));
        for (int t = 0; t < 200; t++) {
            std::vector<int> deaths;
            sim_play(sim_jitter(part, spread, 0, HOLD_ON, &random), sim_extra_ticks(part.level), _note_death,
                     &deaths);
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
    std::string levels_folder, error;
    if (!sim_levels_option(&argc, argv, &levels_folder, &error)) {
        fprintf(stderr, "ERROR: %s\n", error.c_str());
        return 2;
    }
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
        fprintf(stderr, "usage: snow_tolerance [--levels DIR] [--trials N] <demo>...\n"
                        "       snow_tolerance [--levels DIR] --windows <demo>\n");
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
        DEMO_ATTEMPT part;
        if (!_read_part(argv[i], &part)) {
            failures++;
            continue;
        }
        printf("| %d | %zu (%d) |", part.level, sim_runs(part).size(), _short_runs(part));
        for (int s = 0; s < SPREAD_COUNT; s++)
            printf(" %.1f %% |", _share(part, spreads[s], false, trials));
        printf(" %.1f %% |", _share(part, 2, true, trials));
        int on_time = 0;
        std::mt19937 unused;
        for (int delay = 0; delay <= MAX_START_DELAY; delay++)
            if (sim_beats(sim_jitter(part, 0, delay, HOLD_ON, &unused)))
                on_time++;
        printf(" %d of %d |\n", on_time, MAX_START_DELAY + 1);
        fflush(stdout);
    }
    return failures ? 1 : 0;
}
