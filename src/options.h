// The command line of both programs: demos (-record, -record-over,
// -playdemo, -timedemo), what a game plays and where it starts (-levels,
// -warp, -map), --help and --version. Parsing only: the shell acts on the result. With no option
// the game runs as it always has.
#ifndef SNOW_OPTIONS_H
#define SNOW_OPTIONS_H

#include <string>

struct OPTIONS {
    const char *record = nullptr; // -record FILE or -record-over FILE: the demo to write
    bool record_over = false;     // -record-over: FILE may be replaced
    const char *demo = nullptr;   // -playdemo FILE or -timedemo FILE: the demo to play
    bool timed = false;           // -timedemo: as fast as the machine can, silent
    int warp = 0;                 // -warp N: the level played alone, 1..levels_count(); 0 for none
    const char *map = nullptr;    // -map FILE: the map played in place of the level's own
    const char *levels = nullptr; // -levels DIR: the level pack played in place of the game's own levels
    bool help = false;            // --help: the options are shown, nothing is played
    bool version = false;         // --version: the version is shown, nothing is played
    bool installed = false; // --installed: the player's state folder keeps the log, settings and records
};

// Reads argv[1..argc-1]. False with one line naming the option in *error
// for an unknown option, a missing or bad value, an option given twice or
// options that do not go together (a demo to play goes with -levels alone). Without -levels, -warp is checked
// against the level table in use; with it, see options_check_warp.
bool options_parse(int argc, char **argv, OPTIONS *options, std::string *error);

// -warp's level against the level table in use (once -levels' pack is in
// play): false with one line in *error when there is no such level.
bool options_check_warp(const OPTIONS &options, std::string *error);

// The options, one line each, under a usage line naming program.
std::string options_help(const char *program);

// "snowgame <version>": the version the game was built as, for both programs.
std::string options_version(void);

// The level a game with these options starts at: -warp's, level 1 for -map
// alone, 0 for the title screens.
int options_level(const OPTIONS &options);

#endif
