// The level being edited, its changes, and their undo and redo.
#include "edit.h"

#include <algorithm>
#include <deque>

#include "level_text.h"

namespace
{

// Holds one level as rows of characters, with the history needed to undo and redo changes to it.
// Setters check their input, describe the change as a STEP and hand it to _change, which applies
// it at once and then records it or gathers it into the open stroke. Undo and redo move steps
// between two stacks and replay them through _apply. The state is file-wide, so loading another
// level replaces the rows and starts a fresh history.
struct CELL_CHANGE {
    int column, row;
    char before, after;
};

// One undo step: cells changed first, then the width (a narrowing empties
// the cells it cuts away first, so undo gets them back).
struct STEP {
    int width_before, width_after;
    std::vector<CELL_CHANGE> cells;
};

std::vector<std::string> rows;         // MAP_ROWS rows of equal width, top first
std::vector<std::string> source_lines; // the loaded text's lines; empty for a level without one
std::vector<int> row_lines;            // index in source_lines of each row
std::vector<std::string> saved_rows;   // the rows as last loaded or saved
std::deque<STEP> undo_steps;           // oldest first, at most EDIT_UNDO_STEPS
std::vector<STEP> redo_steps;          // the most recently undone last
STEP stroke;                           // the changes of the stroke under way
bool in_stroke = false;

bool _is_powerup(char cell)
{
    return cell >= EDIT_FIRST_POWERUP && cell < EDIT_FIRST_POWERUP + EDIT_POWERUP_TYPES;
}

bool _is_cell(char cell)
{
    return cell == EDIT_SOLID || cell == EDIT_EMPTY || _is_powerup(cell);
}

void _resize(int width)
{
    for (std::string &row : rows)
        row.resize(width, EDIT_EMPTY);
}

void _apply(const STEP &step, bool forward)
{
    if (forward) {
        for (const CELL_CHANGE &c : step.cells)
            rows[c.row][c.column] = c.after;
        _resize(step.width_after);
        return;
    }
    // Undoing runs the step backwards: the width first, so that cells cut off by a narrowing exist
    // again before they are written. The cells go last to first because a stroke can touch one
    // twice: after '.' to '#' to 'a', the reverse order ends on '.', while the forward order would
    // end on '#'.
    _resize(step.width_before);
    for (auto c = step.cells.rbegin(); c != step.cells.rend(); ++c)
        rows[c->row][c->column] = c->before;
}

void _reset_history(void)
{
    undo_steps.clear();
    redo_steps.clear();
    in_stroke = false;
    saved_rows = rows;
}

// A finished change becomes an undo step; the steps undone before it go.
void _record(const STEP &step)
{
    undo_steps.push_back(step);
    if ((int)undo_steps.size() > EDIT_UNDO_STEPS)
        undo_steps.pop_front();
    redo_steps.clear();
}

STEP _new_step(void)
{
    STEP step;
    step.width_before = step.width_after = edit_width();
    return step;
}

// Applies and records a change made outside a stroke, or adds it to the stroke.
void _change(const STEP &step)
{
    _apply(step, true);
    if (in_stroke) {
        stroke.cells.insert(stroke.cells.end(), step.cells.begin(), step.cells.end());
        stroke.width_after = step.width_after;
    } else {
        _record(step);
    }
}

} // namespace

bool edit_load_text(const char *path, const std::string &text)
{
    LEVEL_TEXT level;
    if (!level_parse(path, text, &level))
        return false;
    rows = level.rows;
    source_lines.clear();
    // Splitting at each line feed keeps a last empty piece when the text ends with one: "a\nb\n"
    // gives "a", "b" and "". edit_text puts line feeds between the pieces, so the ending comes
    // back as it was.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        source_lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    row_lines.clear();
    for (int line : level.row_lines)
        row_lines.push_back(line - 1);
    _reset_history();
    return true;
}

void edit_load_rows(const std::vector<std::string> &level_rows)
{
    rows = level_rows;
    source_lines.clear();
    row_lines.clear();
    _reset_history();
}

int edit_width(void)
{
    return rows.empty() ? 0 : static_cast<int>(rows[0].size());
}

char edit_cell(int column, int row)
{
    if (column < 0 || column >= edit_width() || row < 0 || row >= MAP_ROWS)
        return EDIT_EMPTY;
    return rows[row][column];
}

int edit_powerup_count(void)
{
    int count = 0;
    for (const std::string &row : rows)
        for (char cell : row)
            count += _is_powerup(cell) ? 1 : 0;
    return count;
}

bool edit_set(int column, int row, char cell)
{
    if (!_is_cell(cell) || column < 0 || column >= edit_width() || row < 0 || row >= MAP_ROWS)
        return false;
    char before = rows[row][column];
    if (before == cell)
        return false;
    // Only a cell that becomes a power-up adds to the count, so at the limit one letter can still
    // be swapped for another.
    if (_is_powerup(cell) && !_is_powerup(before) && edit_powerup_count() >= MAX_POWERUPS)
        return false;
    STEP step = _new_step();
    step.cells.push_back({column, row, before, cell});
    _change(step);
    return true;
}

bool edit_widen(int columns)
{
    int width = edit_width();
    if (columns <= 0 || width >= EDIT_MAX_WIDTH)
        return false;
    STEP step = _new_step();
    step.width_after = std::min(width + columns, EDIT_MAX_WIDTH);
    _change(step);
    return true;
}

bool edit_narrow(int columns)
{
    int width = edit_width();
    if (columns <= 0 || width <= 1)
        return false;
    STEP step = _new_step();
    step.width_after = std::max(width - columns, 1);
    // From 10 columns, taking 3 leaves 7 and lists the filled cells of columns 7 to 9. Empty ones
    // need no entry, as _resize fills with EDIT_EMPTY when undo widens the rows again.
    for (int column = step.width_after; column < width; column++)
        for (int row = 0; row < MAP_ROWS; row++)
            if (rows[row][column] != EDIT_EMPTY)
                step.cells.push_back({column, row, rows[row][column], EDIT_EMPTY});
    _change(step);
    return true;
}

void edit_stroke_begin(void)
{
    edit_stroke_end();
    stroke = _new_step();
    in_stroke = true;
}

void edit_stroke_end(void)
{
    if (!in_stroke)
        return;
    in_stroke = false;
    // A stroke that changed nothing leaves no step, and so keeps the steps that can be redone.
    if (!stroke.cells.empty() || stroke.width_after != stroke.width_before)
        _record(stroke);
}

bool edit_undo(void)
{
    // A stroke under way becomes a step first, so it is the one undone.
    edit_stroke_end();
    if (undo_steps.empty())
        return false;
    _apply(undo_steps.back(), false);
    redo_steps.push_back(undo_steps.back());
    undo_steps.pop_back();
    return true;
}

bool edit_redo(void)
{
    // If this records an open stroke, redo_steps is cleared and nothing is left to redo.
    edit_stroke_end();
    if (redo_steps.empty())
        return false;
    _apply(redo_steps.back(), true);
    // Pushed directly, since _record would clear the steps still waiting to be redone. The undo
    // limit holds anyway, because a redone step only goes back to where it came from.
    undo_steps.push_back(redo_steps.back());
    redo_steps.pop_back();
    return true;
}

int edit_undo_count(void)
{
    return static_cast<int>(undo_steps.size());
}

bool edit_modified(void)
{
    // Compares the cells themselves, so undoing back to the saved state counts as unmodified
    // again.
    return rows != saved_rows;
}

void edit_mark_saved(void)
{
    saved_rows = rows;
}

std::string edit_text(void)
{
    std::vector<std::string> lines = source_lines;
    if (lines.empty()) {
        for (const std::string &row : rows)
            lines.push_back(row);
        lines.push_back(""); // the last row ends with a line feed
    }
    for (int r = 0; r < (int)row_lines.size(); r++) {
        std::string &line = lines[row_lines[r]];
        // Lines were split at the line feed alone, so a '\r' before it is still at the line's end
        // and is carried over to the new row.
        bool dos = !line.empty() && line.back() == '\r';
        line = rows[r] + (dos ? "\r" : "");
    }
    std::string text;
    for (size_t i = 0; i < lines.size(); i++)
        text += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    return text;
}

MAP *edit_map(void)
{
    LEVEL_TEXT level;
    level.rows = rows;
    for (int r = 0; r < MAP_ROWS; r++)
        level.row_lines.push_back(r + 1);
    return level_build("(edited level)", level);
}

const std::vector<std::string> &edit_rows(void)
{
    return rows;
}
