// Finds a run that beats a level: a beam search over the buttons of every
// tick, played through the game's real modules, written as a replay.
//
//   snow_solver <level> <replay out> [beam width]
//
// Run it in the runnable folder (data.dat, maps/). It prints the margins of
// the run found: ticks, the smallest lead over the collapse, stomps and
// power-ups, after playing the written replay again from a fresh start, and
// writes the state hashes of that run beside the replay (levelN.hashes).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "search.h"
#include "sim.h"

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: snow_solver <level 1..5> <replay out> [beam width]\n");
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
    bool found = search_level(&game, beam, stderr, &replay.ticks);
    sim_end(&game);
    if (!found) {
        // Keep the leader's way, to look at where the search got stuck.
        replay_write(out_path + ".stuck", replay, "The leader of the search when it gave up.");
        fprintf(stderr, "level %d: no run found; the leader's way is in %s.stuck\n", level, out_path.c_str());
        return 1;
    }

    std::vector<STATE_HASH> hashes;
    SIM_REPORT report = sim_play(replay, sim_extra_ticks(level), nullptr, nullptr, &hashes);
    std::string summary = sim_report_text(report);
    printf("level %d: %s\n", level, summary.c_str());
    bool beaten = report.result == (level == 5 ? SIM_BATTLE_OVER : SIM_LEVEL_DONE) && !report.died;
    if (!beaten) {
        fprintf(stderr, "level %d: the run found does not hold when played again\n", level);
        return 1;
    }
    std::string comment = "Level " + std::to_string(level) + ", found by snow_solver (beam " +
                          std::to_string(beam) + ").\n" + summary +
                          "\nEach line: ticks, then the buttons held (L left, R right, S jump, - none).";
    if (!replay_write(out_path, replay, comment))
        return 1;
    return hashes_write(hashes_path(out_path), hashes, hashes_comment(out_path)) ? 0 : 1;
}
