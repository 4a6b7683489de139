// Finds a run that beats a level: a beam search over the buttons of every
// tick, played through the game's real modules, written as a demo of one
// attempt (-playdemo plays it).
//
//   snow_solver [--levels DIR] [--human-timed] <level> <demo out> [beam width]
//
// --levels DIR: a level of the pack in the folder DIR, as -levels plays it.
// --human-timed: every run of equal buttons lasts at least 6 ticks (100 ms),
// held or released alike, and each boundary between two runs is then moved
// to the middle of the window of ticks in which the run still beats the
// level, so that a person's timing has room on both sides.
//
// Run it in the runnable folder (data.dat, maps/, levels/). It prints the margins of
// the run found: ticks, the smallest lead over the collapse, stomps and
// power-ups, after playing it again from a fresh start, and writes the demo
// as the game records it: every tick (on a level that ends in the battle,
// the battle's too, with Esc in its last step) and the state hashes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "levels.h"
#include "search.h"
#include "sim.h"
#include "statehash.h"

namespace
{

// Moves each boundary, in order, to the middle of the window of shifts that
// still beat the level (searched up to MAX_SHIFT either way); twice, since
// each move changes the windows of the later ones.
constexpr int MAX_SHIFT = 40;
void _centre_boundaries(int level, std::vector<BUTTON_RUN> *runs)
{
    for (int pass = 0; pass < 2; pass++) {
        for (size_t i = 0; i + 1 < runs->size(); i++) {
            int low, high;
            sim_boundary_window(level, *runs, i, MAX_SHIFT, HUMAN_RUN_TICKS, &low, &high);
            int shift = (low + high) / 2;
            (*runs)[i].ticks += shift;
            (*runs)[i + 1].ticks -= shift;
        }
    }
}

// Whether a jittered trial gets through: on a level that ends in the
// battle once the battle has begun with no death (the battle then plays
// alone, and slowly).
bool _trial_beats(const DEMO_ATTEMPT &trial)
{
    SIM_REPORT report = sim_play(trial, 0, nullptr, nullptr);
    if (!sim_ends_in_battle(trial.level))
        return sim_beaten(report, trial.level);
    return report.trigger_tick >= 0 && !report.died;
}

// Trials of the runs with every boundary moved at random by up to 2 and up
// to 3 ticks, the same trials for every candidate: the number that get through.
constexpr int HARDEN_TRIALS = 40;
int _trials_won(int level, const std::vector<BUTTON_RUN> &runs)
{
    DEMO_ATTEMPT attempt = sim_attempt_from_runs(level, runs);
    int won = 0;
    for (int spread = 2; spread <= 3; spread++) {
        for (int t = 0; t < HARDEN_TRIALS; t++) {
            std::mt19937 random(static_cast<unsigned>(100 * t + spread));
            if (_trial_beats(sim_jitter(attempt, spread, 0, 0, &random)))
                won++;
        }
    }
    return won;
}

// After centring, boundaries whose neighbours leave them little room do
// better elsewhere in their window: each moves to the shift that wins the
// most jittered trials (the centre on a tie).
void _harden_boundaries(int level, std::vector<BUTTON_RUN> *runs)
{
    for (size_t i = 0; i + 1 < runs->size(); i++) {
        int low, high;
        sim_boundary_window(level, *runs, i, MAX_SHIFT, HUMAN_RUN_TICKS, &low, &high);
        int best_shift = 0, best = _trials_won(level, *runs);
        for (int shift = low; shift <= high; shift++) {
            if (shift == 0)
                continue;
            std::vector<BUTTON_RUN> moved = *runs;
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
// ticks the player controls (to the battle's start, which then plays alone).
DEMO_ATTEMPT _human_timed(const DEMO_ATTEMPT &found)
{
    int level = found.level;
    std::vector<BUTTON_RUN> runs = sim_runs(found);
    runs.back().ticks += 60;
    _centre_boundaries(level, &runs);
    _harden_boundaries(level, &runs);
    DEMO_ATTEMPT held_on = sim_attempt_from_runs(level, runs);
    DEMO_ATTEMPT cut = sim_player_part(held_on);
    if (sim_beats(cut))
        return cut;
    return held_on;
}

// What heads the demo: what it is, its margins and how it was made.
std::string _comment(const DEMO_ATTEMPT &demo, const SIM_REPORT &report, const std::string &command)
{
    std::string what = "Level " + std::to_string(demo.level);
    if (statehash_levels_name() != STATEHASH_OWN_LEVELS)
        what += " of the pack '" + statehash_levels_name() + "'";
    what += ", found by snow_solver: a demo of one attempt that beats it";
    if (sim_ends_in_battle(demo.level))
        what += ",\nthe player's buttons up to the battle's start, then the battle with none"
                " but Esc in its last step";
    return what + ".\n" + sim_margins(report) + "\nFound with, in the runnable folder: " + command +
           "\nAfter an intended change of behaviour snow_proof_hashes records its hashes anew\n"
           "(cmake --build build --target proof_hashes); do not edit by hand.";
}

// Writes the demo of the attempt's run, as the game records it; false, said
// on stderr, when it cannot be written.
bool _write(const std::string &path, const DEMO_ATTEMPT &demo, const std::string &comment)
{
    std::string error;
    if (sim_write_demo(path.c_str(), demo, comment, &error))
        return true;
    fprintf(stderr, "ERROR: %s\n", error.c_str());
    return false;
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
    bool human = argc > 1 && strcmp(argv[1], "--human-timed") == 0;
    if (human) {
        argv++;
        argc--;
    }
    if (argc < 3) {
        fprintf(stderr,
                "usage: snow_solver [--levels DIR] [--human-timed] <level> <demo out> [beam width]\n");
        return 2;
    }
    int level = atoi(argv[1]);
    std::string out_path = argv[2];
    int beam = argc > 3 ? atoi(argv[3]) : 1500;
    if (!levels_get(level) || beam < 1) {
        fprintf(stderr, "ERROR: the level must be 1 to %d and the beam width positive\n", levels_count());
        return 2;
    }
    if (!sim_start_headless(true))
        return 1;

    SIM_GAME game;
    if (!sim_begin(&game, level)) {
        fprintf(stderr, "ERROR! No map for level %d!\n", level);
        return 1;
    }
    DEMO_ATTEMPT run, demo;
    run.level = level;
    bool found = search_level(&game, beam, stderr, &run.ticks, human);
    sim_end(&game);
    if (!found) {
        // Keep the leader's way, to look at where the search got stuck.
        sim_record(run, &demo);
        _write(out_path + ".stuck", demo, "The leader of the search when it gave up.");
        fprintf(stderr, "level %d: no run found; the leader's way is in %s.stuck\n", level, out_path.c_str());
        return 1;
    }

    if (human)
        run = _human_timed(run);

    SIM_REPORT report = sim_record(run, &demo);
    printf("level %d: %s\n", level, sim_report_text(report).c_str());
    if (!sim_beaten(report, level)) {
        fprintf(stderr, "level %d: the run found does not hold when played again\n", level);
        return 1;
    }
    std::string command = std::string("../tools/snow_solver ") +
                          (levels_folder.empty() ? "" : "--levels " + levels_folder + " ") +
                          (human ? "--human-timed " : "") + std::to_string(level) + " " + out_path + " " +
                          std::to_string(beam);
    return _write(out_path, demo, _comment(demo, report, command)) ? 0 : 1;
}
