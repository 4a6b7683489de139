// Records the state hashes of replays after an intended change of the
// game's behaviour: plays each replay through the real modules and writes
// its levelN.hashes beside it.
//
//   snow_replay_hashes <replay>...
//
// Run it in the runnable folder (data.dat, maps/). A replay that no longer
// beats its level gets no hashes: find a new run with snow_solver first.
#include <cstdio>
#include <string>
#include <vector>

#include "sim.h"

int main(int argc, char **argv)
{
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); // each line reaches a file or a pipe as it is printed
    if (argc < 2) {
        fprintf(stderr, "usage: snow_replay_hashes <replay>...\n");
        return 2;
    }
    if (!sim_start_headless())
        return 1;
    int failures = 0;
    for (int i = 1; i < argc; i++) {
        std::string path = argv[i];
        REPLAY replay;
        std::string error;
        if (!replay_read(path, &replay, &error)) {
            fprintf(stderr, "ERROR: %s\n", error.c_str());
            failures++;
            continue;
        }
        std::vector<STATE_HASH> hashes;
        SIM_REPORT report = sim_play(replay, sim_extra_ticks(replay.level), nullptr, nullptr, &hashes);
        bool beaten = report.result == (replay.level == 5 ? SIM_BATTLE_OVER : SIM_LEVEL_DONE) && !report.died;
        if (!beaten) {
            fprintf(stderr, "ERROR: %s no longer beats level %d (%s)\n", path.c_str(), replay.level,
                    sim_report_text(report).c_str());
            failures++;
            continue;
        }
        if (!hashes_write(hashes_path(path), hashes, hashes_comment(path))) {
            failures++;
            continue;
        }
        printf("%s: %zu hashes up to tick %d\n", hashes_path(path).c_str(), hashes.size(),
               hashes.back().tick);
    }
    return failures ? 1 : 0;
}
