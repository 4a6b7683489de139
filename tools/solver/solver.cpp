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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "search.h"
#include "sim.h"

namespace
{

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
    if (sim_replay_beats(cut))
        return cut;
    return replay;
}

} // namespace

int main(int argc, char **argv)
{
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); // each line reaches a file or a pipe as it is printed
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
    REPLAY replay;
    replay.level = level;
    bool found = search_level(&game, beam, stderr, &replay.ticks, human);
    sim_end(&game);
    if (!found) {
        // Keep the leader's way, to look at where the search got stuck.
        replay_write(out_path + ".stuck", replay, "The leader of the search when it gave up.");
        fprintf(stderr, "level %d: no run found; the leader's way is in %s.stuck\n", level, out_path.c_str());
        return 1;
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
