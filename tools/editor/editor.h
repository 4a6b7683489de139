// The level editor's window: the level being edited drawn by the game's own
// drawing, stretched twice over, with a grid, column numbers, the foes and
// the battle of its level slot and a status panel; the mouse paints cells,
// the keys scroll, choose the brush, change the width, undo, save, test-play
// and solve. Called by the editor's main once the level is open.
#ifndef SNOW_EDITOR_H
#define SNOW_EDITOR_H

#include <string>

constexpr int EDITOR_W = 640; // the window: the view (640x480), the ruler and the panel below
constexpr int EDITOR_H = 560;

// Opens the window and edits until the user quits. slot: the level table's
// row the level is drawn and played as; game_dir: the runnable folder
// (data.dat and the game); note: the panel's first message. Returns the
// exit status: 0, or 1 (after one line on stderr) when the window or
// data.dat could not be had.
int editor_run(int slot, const std::string &game_dir, const std::string &note);

#endif
