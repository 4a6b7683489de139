// Records the proofs' state hashes anew after an intended change of the
// game's behaviour: plays the player's part of each demo through the real
// modules and writes the demo again as the game records it, with the hashes
// (and, should the battle now last otherwise, the ticks) of the new play.
//
//   snow_proof_hashes <demo>...
//
// The comment that heads a demo is kept, its margins line made anew. Run it
// in the runnable folder (data.dat, maps/). A demo that no longer beats its
// level is left as it is: find a new run with snow_solver first.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sim.h"

namespace
{

// The comment that heads the demo at path, without the "; " of its lines,
// with the margins line made anew (added after the first line when none).
std::string _comment(const char *path, const SIM_REPORT &report)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line) && !line.empty() && line[0] == ';')
        lines.push_back(line.substr(line.compare(0, 2, "; ") == 0 ? 2 : 1));
    bool margins = false;
    for (std::string &kept : lines) {
        if (kept.rfind(SIM_MARGINS, 0) == 0) {
            kept = sim_margins(report);
            margins = true;
        }
    }
    if (!margins)
        lines.insert(lines.begin() + (lines.empty() ? 0 : 1), sim_margins(report));
    std::string comment;
    for (const std::string &kept : lines)
        comment += kept + "\n";
    return comment;
}

// Plays one demo's run and writes it again; false, said on stderr, when it
// cannot be read, no longer beats its level or cannot be written.
bool _record_anew(const char *path)
{
    DEMO_ATTEMPT run, demo;
    std::string error;
    if (!sim_read_demo(path, &run, &error)) {
        fprintf(stderr, "ERROR: %s\n", error.c_str());
        return false;
    }
    SIM_REPORT report = sim_record(sim_player_part(run), &demo);
    if (!sim_beaten(report, run.level)) {
        fprintf(stderr, "ERROR: %s no longer beats level %d (%s)\n", path, run.level,
                sim_report_text(report).c_str());
        return false;
    }
    if (!sim_write_demo(path, demo, _comment(path, report), &error)) {
        fprintf(stderr, "ERROR: %s\n", error.c_str());
        return false;
    }
    printf("%s: %zu ticks, %zu hashes\n", path, demo.ticks.size(), demo.hashes.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); // each line reaches a file or a pipe as it is printed
    if (argc < 2) {
        fprintf(stderr, "usage: snow_proof_hashes <demo>...\n");
        return 2;
    }
    if (!sim_start_headless())
        return 1;
    int failures = 0;
    for (int i = 1; i < argc; i++)
        if (!_record_anew(argv[i]))
            failures++;
    return failures ? 1 : 0;
}
