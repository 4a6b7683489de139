// The level being edited: its 8 rows of cells, the source lines around them
// (comments kept), the changes made and their undo and redo. Free of drawing
// and files, so the tests drive it headless; the editor's window calls it
// for every click and key, the editor's files for opening and saving.
#ifndef SNOW_EDIT_H
#define SNOW_EDIT_H

#include <string>
#include <vector>

#include "map.h"

constexpr int EDIT_UNDO_STEPS = 500;   // changes kept for undo; the oldest goes first
constexpr int EDIT_MAX_WIDTH = 100000; // columns: the widest map the game loads
constexpr char EDIT_SOLID = '#';
constexpr char EDIT_EMPTY = '.';
constexpr char EDIT_FIRST_POWERUP = 'a'; // 'a'..'d': power-ups of types 0..3
constexpr int EDIT_POWERUP_TYPES = 4;

// Starts editing a level text (as level_parse reads it). False, after the
// parser's message on stderr, when it is not a level; the level before stays.
bool edit_load_text(const char *path, const std::string &text);

// Starts editing the given rows with no source lines around them (a level
// read from a .map, or a new one). The rows must be a level.
void edit_load_rows(const std::vector<std::string> &rows);

int edit_width(void);
char edit_cell(int column, int row); // '#', '.', 'a'..'d'; '.' off the level
int edit_powerup_count(void);

// Writes one cell: EDIT_SOLID, EDIT_EMPTY or a power-up letter. False when
// nothing changed: the cell holds it already, it lies off the level, or a
// power-up would be one more than MAX_POWERUPS.
bool edit_set(int column, int row, char cell);

// Adds empty columns at the level's right end, or takes them away (keeping
// at least one). False when the width would not change.
bool edit_widen(int columns);
bool edit_narrow(int columns);

// A stroke gathers the changes of one mouse drag into one undo step.
// Changes made outside a stroke are a step each.
void edit_stroke_begin(void);
void edit_stroke_end(void);

// Undo and redo of whole steps; false when there is none. A new change
// forgets the steps undone.
bool edit_undo(void);
bool edit_redo(void);
int edit_undo_count(void);

// True when the level differs from what was last loaded or saved.
bool edit_modified(void);
void edit_mark_saved(void);

// The level's text: the source lines with the rows put in their place, or
// just the rows when there were none.
std::string edit_text(void);

// The map the level compiler makes of the rows (level_build); the caller
// destroys it.
MAP *edit_map(void);

// The rows, top first.
const std::vector<std::string> &edit_rows(void);

#endif
