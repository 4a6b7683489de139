// Playing the level being edited: in the real game, launched from the
// runnable folder and waited for, and by the solver's bounded search, whose
// way through the level the editor's window draws. Called by the window's
// test-play and solve keys; the search also by the tests.
#ifndef SNOW_EDIT_PLAY_H
#define SNOW_EDIT_PLAY_H

#include <string>
#include <vector>

constexpr int EDIT_SOLVE_BEAM = 600; // states kept per tick: the least that beats level 4, about 7 s
constexpr const char *EDIT_GAME_PROGRAM = "snowgame_windowed";

struct EDIT_PATH_POINT {
    int x, y; // world pixels of the snowman's box, left and top edge
};

// Writes the level to a temporary .map and runs
// "./snowgame_windowed -map FILE -warp slot" in game_dir until it ends; a
// pack being edited is copied to a temporary folder with the level as it is
// now, and played by "-levels FOLDER -warp slot". True when it ran and
// ended with status 0; *message says in one line how it ended, or why it
// could not start.
bool edit_play_launch(const char *game_dir, int slot, std::string *message);

// The game test-play starts from now on: a program path (the installed
// game's launcher) started as it is, in the editor's own folder. An empty
// one goes back to game_dir's snowgame_windowed.
void edit_play_use_game(const std::string &program);

// The game test-play starts is the installed one: it is given --installed,
// so that its log and settings are the player's, not beside the programs.
void edit_play_installed(void);

// Searches the level as level slot `slot` for a run that beats it, keeping
// beam states a tick. True when one was found; *path holds the snowman's
// place after every tick of that run, or of the search's leader when none
// was found, and *message says so in one line. Needs data.dat loaded.
bool edit_play_solve(int slot, int beam, std::vector<EDIT_PATH_POINT> *path, std::string *message);

#endif
