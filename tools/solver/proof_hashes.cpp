// Records the proofs' state hashes anew after an intended change of the
// game's behaviour: plays the player's part of each demo through the real
// modules and writes the demo again as the game records it, with the hashes
// (and, should the battle now last otherwise, the ticks) of the new play.
//
//   snow_proof_hashes [--levels DIR] <demo>...
//
// --levels DIR: demos of the pack in the folder DIR, played with it.
//
// The comment that heads a demo is kept, its margins line made anew. Run
// it in the runnable folder (data.dat, maps/, levels/). A demo that no
// longer beats its level is left as it is: find a new run with snow_solver
// first. A demo of a whole game (several attempts), with assists, or of a
// level left with Esc (played by hand, not a proof) keeps its buttons and
// takes its hashes anew, as the game plays it back.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "safefile.h"
#include "sim.h"

namespace
{

constexpr size_t DEMO_TEXT_MAX = 64 * 1024 * 1024; // bytes: beyond ten hours of play

// The demo file's text, read as the game reads a demo; "" when it cannot
// be (its reading as a demo says why).
std::string _demo_text(const char *path)
{
    std::string text, reason;
    return safefile_read(path, DEMO_TEXT_MAX, &text, &reason) ? text : "";
}

// The comment that heads the demo at path, without the "; " of its lines,
// with the margins line made anew (added after the first line when none).
std::string _comment(const char *path, const SIM_REPORT &report)
{
    std::istringstream in(_demo_text(path));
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

// The comment that heads the demo at path, as it is.
std::string _comment_as_is(const char *path)
{
    std::istringstream in(_demo_text(path));
    std::string comment, line;
    while (std::getline(in, line) && !line.empty() && line[0] == ';')
        comment += line.substr(line.compare(0, 2, "; ") == 0 ? 2 : 1) + "\n";
    return comment;
}

// A demo of a whole game (several attempts, or assists): its buttons kept,
// its hashes and the levels it names taken anew by playing it as the game
// plays it back. False, said on stderr, when an attempt now ends elsewhere.
bool _rehash_game(const char *path, DEMO *demo)
{
    std::vector<DEMO_ATTEMPT> played;
    std::string error;
    if (!sim_demo_of_these_levels(*demo, path, &error)) {
        fprintf(stderr, "ERROR: %s\n", error.c_str());
        return false;
    }
    sim_play_demo(*demo, &played);
    for (size_t i = 0; i < played.size(); i++) {
        if (played[i].ticks.size() != demo->attempts[i].ticks.size()) {
            fprintf(stderr, "ERROR: %s: attempt %zu (level %d) now ends at tick %zu, not %zu\n", path, i + 1,
                    played[i].level, played[i].ticks.size(), demo->attempts[i].ticks.size());
            return false;
        }
        demo->attempts[i].hashes = played[i].hashes;
    }
    demo->logic_version = STATE_LOGIC_VERSION;
    demo->levels = demofile_levels_in_play();
    if (!demofile_write(path, *demo, _comment_as_is(path), &error)) {
        fprintf(stderr, "ERROR: %s\n", error.c_str());
        return false;
    }
    printf("%s: %zu attempts\n", path, played.size());
    return true;
}

// A demo of one attempt that Esc ends outside the battle: a game played by
// hand and left, not a run that beats its level.
bool _left_by_hand(const DEMO &demo)
{
    if (demo.attempts.size() != 1 || demo.attempts[0].ticks.empty())
        return false;
    const DEMO_ATTEMPT &only = demo.attempts[0];
    return (only.ticks.back() & BUTTON_EXIT) && !sim_ends_in_battle(only.level);
}

// Plays one demo's run and writes it again; false, said on stderr, when it
// cannot be read, no longer beats its level or cannot be written.
bool _record_anew(const char *path)
{
    DEMO_ATTEMPT run, demo;
    DEMO whole;
    std::string error;
    if (!demofile_read(path, &whole, &error)) {
        fprintf(stderr, "ERROR: %s\n", error.c_str());
        return false;
    }
    if (whole.attempts.size() > 1 || demofile_assisted(whole.assists) || _left_by_hand(whole))
        return _rehash_game(path, &whole);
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
    std::string levels_folder, error;
    if (!sim_levels_option(&argc, argv, &levels_folder, &error)) {
        fprintf(stderr, "ERROR: %s\n", error.c_str());
        return 2;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: snow_proof_hashes [--levels DIR] <demo>...\n");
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
