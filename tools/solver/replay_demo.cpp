// Turns the solver's recorded runs into demos that the game plays
// (-playdemo, -timedemo): every tick the run plays (level 5: the battle
// after the recorded buttons, with Esc in its last step so that the outro
// returns at once) and the state hashes it passes through.
//
//   snow_replay_demo <replay> <demo>
//
// Run it in the runnable folder (data.dat, maps/). A replay that no longer
// beats its level gives no demo: find a new run with snow_solver first.
#include <cstdio>
#include <string>
#include <vector>

#include "demo.h"
#include "sim.h"

namespace
{

struct RECORDING {
    const REPLAY *replay;
    DEMO_ATTEMPT *attempt;
};

// After each tick: the buttons that tick was played with.
void _record_tick(SIM_GAME *game, void *context)
{
    RECORDING *recording = static_cast<RECORDING *>(context);
    int buttons = sim_replay_buttons(*recording->replay, game->tick - 1, game->cinema_start);
    recording->attempt->ticks.push_back(static_cast<uint8_t>(buttons));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: snow_replay_demo <replay> <demo>\n");
        return 2;
    }
    if (!sim_start_headless())
        return 1;
    REPLAY replay;
    std::string error;
    if (!replay_read(argv[1], &replay, &error)) {
        fprintf(stderr, "ERROR: %s\n", error.c_str());
        return 1;
    }
    DEMO demo;
    demo.seed = 1; // the C library's own start
    demo.attempts.emplace_back();
    DEMO_ATTEMPT *attempt = &demo.attempts.back();
    attempt->level = replay.level;
    RECORDING recording{&replay, attempt};
    SIM_REPORT report =
        sim_play(replay, sim_extra_ticks(replay.level), _record_tick, &recording, &attempt->hashes);
    if (!sim_beaten(report, replay.level)) {
        fprintf(stderr, "ERROR: %s no longer beats level %d (%s)\n", argv[1], replay.level,
                sim_report_text(report).c_str());
        return 1;
    }
    std::string name = argv[1];
    name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    std::string comment = "The solver's run " + name + " as a demo: " + sim_report_text(report) +
                          ".\nMade by snow_replay_demo at build time; do not edit by hand.";
    if (!demofile_write(argv[2], demo, comment, &error)) {
        fprintf(stderr, "ERROR: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
