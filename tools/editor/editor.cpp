// The level editor's window: input, drawing and the loop between them.
#include "editor.h"

#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets.h"
#include "background.h"
#include "datacheck.h"
#include "edit.h"
#include "edit_file.h"
#include "edit_pack.h"
#include "edit_play.h"
#include "enemy.h"
#include "gamelog.h"
#include "levels.h"
#include "map.h"
#include "quit.h"
#include "safefile.h"
#include "screen.h"

namespace
{

constexpr int SCALE = 2;                              // window pixels per game pixel
constexpr int CELL = TILESIZE * SCALE;                // 60: a cell in the window
constexpr int VIEW_W = BUFFER_W * SCALE;              // 640
constexpr int VIEW_H = BUFFER_H * SCALE;              // 480
constexpr int VIEW_COLUMNS = BUFFER_W / TILESIZE + 1; // 11 columns at least partly in view
constexpr int RULER_Y = VIEW_H;                       // column numbers, 16 pixels high
constexpr int PANEL_Y = RULER_Y + 16;                 // four lines of status
constexpr int LINE_H = 15;
constexpr int PAGE_COLUMNS = 10; // Shift, Page Up/Down: scroll or widen by this
constexpr int LOOP_REST_MS = 15;
constexpr char FOE_LEFT = '<'; // brushes that place a foe of a pack's level, going left or right
constexpr char FOE_RIGHT = '>';
const char brushes[] = {EDIT_SOLID, 'a', 'b', 'c', 'd', FOE_LEFT, FOE_RIGHT}; // the brush cycle
constexpr int CELL_BRUSHES = 5;                                               // the foes only in a pack

enum { PAINT_NONE, PAINT_BRUSH, PAINT_EMPTY, PAINT_FOE };

int slot;                  // level table row: background, foes, battle, test-play
std::string game_dir;      // the runnable folder
int view_column;           // level column at the view's left edge, 0..width-1
int brush_index;           // what the left button paints, index of brushes
int painting = PAINT_NONE; // the mouse drag under way
int last_column, last_row; // the cell painted last in this drag
int last_mouse_z;          // wheel position already acted on
std::string message;       // the panel's third line: what the last action did
bool asking_quit;          // the panel asks what to do with unsaved changes
bool typing_title;         // the panel takes the level's new title
std::string typed;         // the title typed so far
bool quitting;
volatile int close_pressed;               // set by the window's close button
volatile int pressed_buttons;             // buttons pressed since the loop last looked: 1 left, 2 right
volatile int pressed_x, pressed_y;        // where the last of them was pressed, window pixels
std::vector<EDIT_PATH_POINT> solver_path; // the solver's way; empty once the level changes
bool solver_found;
BITMAP *canvas; // the whole window, presented at once
MAP *map;       // the rows built into a map in view, every frame; null when they build none

std::atomic<bool> solving{false}; // the solver holds the main thread: read by the library's timer thread

void _on_close(void)
{
    close_pressed = 1;
}

// The library's mouse thread: remembers presses, which a quick click
// would otherwise hide between two looks at mouse_b.
void _on_mouse(int flags)
{
    int buttons = ((flags & MOUSE_FLAG_LEFT_DOWN) ? 1 : 0) | ((flags & MOUSE_FLAG_RIGHT_DOWN) ? 2 : 0);
    if (!buttons)
        return;
    pressed_x = mouse_x;
    pressed_y = mouse_y;
    pressed_buttons |= buttons;
}

int _colour(int r, int g, int b)
{
    return makecol(r, g, b);
}

// ---- acting ----

void _level_changed(void)
{
    solver_path.clear();
    if (view_column >= edit_width())
        view_column = edit_width() - 1;
}

void _scroll(int columns)
{
    view_column += columns;
    if (view_column > edit_width() - 1)
        view_column = edit_width() - 1;
    if (view_column < 0)
        view_column = 0;
}

int _brush_count(void)
{
    return edit_pack_active() ? static_cast<int>(sizeof brushes) : CELL_BRUSHES;
}

void _choose_brush(int index)
{
    brush_index = (index % _brush_count() + _brush_count()) % _brush_count();
}

bool _unsaved(void)
{
    return edit_modified() || edit_pack_modified();
}

void _save(void)
{
    bool saved = edit_pack_active() ? edit_pack_save(&message) : edit_file_save(&message);
    if (!saved)
        gamelog_print(stderr, "snow_editor: " + message);
}

void _ask_quit(void)
{
    if (!_unsaved()) {
        quitting = true;
        return;
    }
    asking_quit = true;
    message = "Unsaved changes: S saves and quits, Q quits without saving, Esc goes back";
}

void _editor_display(void);

void _test_play(void)
{
    message = "test-play: the game is running";
    _editor_display();
    if (!edit_play_launch(game_dir.c_str(), slot, &message))
        gamelog_print(stderr, "snow_editor: " + message);
    clear_keybuf();
    pressed_buttons = 0; // clicks meant for the game's window
    last_mouse_z = mouse_z;
}

void _solve(void)
{
    message = "solver: searching...";
    _editor_display();
    solving = true;
    solver_found = edit_play_solve(slot, EDIT_SOLVE_BEAM, &solver_path, &message);
    solving = false;
    clear_keybuf();
}

// What a signal leaves behind, on stderr.
void _tell_signal(void)
{
    std::string line = std::string("snow_editor: ended by ") + quit_signal_name(quit_signal());
    if (_unsaved())
        line += "; the changes since the last save are lost";
    fprintf(stderr, "%s\n", line.c_str());
}

// A signal ends the editor as Esc and Q would: the changes are not saved
// over the file (Q's way), and the editor ends in order.
void _leave_on_signal(void)
{
    quit_ending(); // the line told is the last
    _tell_signal();
    quitting = true;
}

// The library's timer thread, after a signal. The solver runs for seconds
// on the main thread and cannot be stopped; as it holds nothing of the
// display, the editor ends there at once.
void _signal_while_solving(void)
{
    if (!solving)
        return;
    quit_ending();
    _tell_signal();
    std::_Exit(0);
}

void _undo_redo(bool redo)
{
    bool done = redo ? edit_redo() : edit_undo();
    message = done ? (redo ? "redone" : "undone") : (redo ? "nothing to redo" : "nothing to undo");
    _level_changed();
}

void _resize(bool widen, int columns)
{
    if (widen ? edit_widen(columns) : edit_narrow(columns))
        message = "width " + std::to_string(edit_width());
    _level_changed();
}

// ---- the mouse ----

bool _in_view(int x, int y)
{
    return x >= 0 && x < VIEW_W && y >= 0 && y < VIEW_H;
}

void _paint(int column, int row)
{
    char cell = painting == PAINT_BRUSH ? brushes[brush_index] : EDIT_EMPTY;
    bool full = cell != EDIT_SOLID && cell != EDIT_EMPTY && edit_powerup_count() >= MAX_POWERUPS;
    if (edit_set(column, row, cell))
        _level_changed();
    else if (full && edit_cell(column, row) != cell)
        message = "the map holds no more than 50 power-ups";
}

// Paints every cell on the way from the last one, so a quick drag leaves no gaps.
void _paint_to(int column, int row)
{
    if (last_column < 0) {
        last_column = column;
        last_row = row;
        _paint(column, row);
        return;
    }
    int dc = column - last_column, dr = row - last_row;
    int steps = std::max(std::abs(dc), std::abs(dr));
    for (int i = 1; i <= steps; i++)
        _paint(last_column + dc * i / steps, last_row + dr * i / steps);
    last_column = column;
    last_row = row;
}

// The column under the pointer, or -1 when it is off the view or the level.
int _pointer_column(void)
{
    int column = view_column + mouse_x / CELL;
    return _in_view(mouse_x, mouse_y) && column < edit_width() ? column : -1;
}

// A foe of the brush's way on column (the left button), or the foe there
// taken away (the right one).
void _place_foe(int column, bool place)
{
    if (column >= edit_width()) {
        message = "a foe starts on the level, not beyond its end";
        return;
    }
    const LEVEL *row = levels_get(slot);
    int way = brushes[brush_index] == FOE_LEFT ? 1 : 2;
    if (!place) { // the right button: the way of the foe there, which the toggle then takes away
        way = 0;
        for (int i = 0; row && i < row->spawn_count; i++)
            if (row->spawns[i].column == column)
                way = row->spawns[i].direction;
        if (!way)
            return;
    }
    edit_pack_place_foe(column, way, &message);
}

// What the pack keys do at the column under the pointer.
void _at_pointer(bool (*change)(int, std::string *))
{
    int column = _pointer_column();
    if (column < 0)
        message = "point at a column of the level first";
    else
        change(column, &message);
}

void _title_begin(void)
{
    typing_title = true;
    typed = levels_get(slot) ? levels_get(slot)->title : "";
}

void _mouse_wheel(void)
{
    int z = mouse_z;
    int turned = z - last_mouse_z;
    last_mouse_z = z;
    if (turned == 0)
        return;
    if (key_shifts & KB_CTRL_FLAG)
        _choose_brush(brush_index - turned);
    else
        _scroll(-turned);
}

// The cell under a window position, clamped to the view.
void _paint_at(int x, int y)
{
    x = std::min(std::max(x, 0), VIEW_W - 1);
    y = std::min(std::max(y, 0), VIEW_H - 1);
    _paint_to(view_column + x / CELL, y / CELL);
}

void _mouse_advance(void)
{
    if (mouse_needs_poll())
        poll_mouse();
    _mouse_wheel();
    int clicked = pressed_buttons; // a click shorter than a loop shows only here
    pressed_buttons = 0;
    int buttons = mouse_b;
    if (painting == PAINT_NONE) {
        int pressed = (buttons | clicked) & 3;
        int x = clicked ? pressed_x : mouse_x, y = clicked ? pressed_y : mouse_y;
        if (!pressed || !_in_view(x, y))
            return;
        painting = (pressed & 1) ? PAINT_BRUSH : PAINT_EMPTY;
        if (brushes[brush_index] == FOE_LEFT || brushes[brush_index] == FOE_RIGHT) {
            // A foe takes its column; the cell under the pointer stays as it is.
            _place_foe(view_column + std::min(std::max(x, 0), VIEW_W - 1) / CELL, (pressed & 1) != 0);
            painting = PAINT_FOE;
            return;
        }
        last_column = last_row = -1;
        edit_stroke_begin();
        _paint_at(x, y);
    }
    if (painting == PAINT_FOE) {
        if (!(buttons & 3))
            painting = PAINT_NONE;
        return;
    }
    if (!(buttons & (painting == PAINT_BRUSH ? 1 : 2))) {
        edit_stroke_end();
        painting = PAINT_NONE;
        return;
    }
    _paint_at(mouse_x, mouse_y);
}

// ---- the keys ----

void _key_asking(int scancode)
{
    if (scancode == KEY_S || scancode == KEY_Y) {
        asking_quit = false;
        _save();
        quitting = !_unsaved();
    } else if (scancode == KEY_Q || scancode == KEY_N) {
        quitting = true;
    } else if (scancode == KEY_ESC) {
        asking_quit = false;
        message = "";
    }
}

// What each key does while editing; step is 1, or PAGE_COLUMNS with Shift.
struct KEY_ACTION {
    int scancode;
    bool ctrl; // only with Ctrl held
    void (*act)(int step);
};

const KEY_ACTION key_actions[] = {
    {KEY_ESC, false, [](int) { _ask_quit(); }},
    {KEY_LEFT, false, [](int step) { _scroll(-step); }},
    {KEY_RIGHT, false, [](int step) { _scroll(step); }},
    {KEY_PGUP, false, [](int) { _scroll(-PAGE_COLUMNS); }},
    {KEY_PGDN, false, [](int) { _scroll(PAGE_COLUMNS); }},
    {KEY_HOME, false, [](int) { _scroll(-edit_width()); }},
    {KEY_END, false, [](int) { _scroll(edit_width() - view_column - (VIEW_COLUMNS - 1)); }},
    {KEY_0, false, [](int) { _choose_brush(0); }},
    {KEY_1, false, [](int) { _choose_brush(1); }},
    {KEY_2, false, [](int) { _choose_brush(2); }},
    {KEY_3, false, [](int) { _choose_brush(3); }},
    {KEY_4, false, [](int) { _choose_brush(4); }},
    {KEY_TAB, false, [](int step) { _choose_brush(brush_index + (step > 1 ? -1 : 1)); }},
    {KEY_EQUALS, false, [](int step) { _resize(true, step); }},
    {KEY_PLUS_PAD, false, [](int step) { _resize(true, step); }},
    {KEY_MINUS, false, [](int step) { _resize(false, step); }},
    {KEY_MINUS_PAD, false, [](int step) { _resize(false, step); }},
    {KEY_Z, true, [](int step) { _undo_redo(step > 1); }}, // Ctrl+Shift+Z redoes
    {KEY_Y, true, [](int) { _undo_redo(true); }},
    {KEY_S, true, [](int) { _save(); }},
    {KEY_F2, false, [](int) { _save(); }},
    {KEY_F5, false, [](int) { _test_play(); }},
    {KEY_F6, false, [](int) { _solve(); }},
};

// The keys of a pack's level row, with the pointer over a column.
const KEY_ACTION pack_key_actions[] = {
    {KEY_5, false, [](int) { _choose_brush(5); }},
    {KEY_6, false, [](int) { _choose_brush(6); }},
    {KEY_C, false, [](int) { edit_pack_toggle_collapse(&message); }},
    {KEY_H, false, [](int) { _at_pointer(edit_pack_cycle_hurdle); }},
    {KEY_B, false, [](int) { _at_pointer(edit_pack_toggle_battle); }},
    {KEY_T, false, [](int) { _title_begin(); }},
};

// Typing the level's title: Enter takes it, Esc leaves it as it was.
void _key_typing(int scancode, int ascii)
{
    if (scancode == KEY_ENTER || scancode == KEY_ENTER_PAD) {
        typing_title = false;
        edit_pack_set_title(typed, &message);
    } else if (scancode == KEY_ESC) {
        typing_title = false;
        message = "";
    } else if (scancode == KEY_BACKSPACE) {
        if (!typed.empty())
            typed.pop_back();
    } else if (ascii >= 32 && ascii < 127 && static_cast<int>(typed.size()) < PACK_TEXT_MAX) {
        typed += static_cast<char>(ascii);
    }
}

void _key_editing(int scancode, bool ctrl, bool shift)
{
    if (edit_pack_active() && !ctrl)
        for (const KEY_ACTION &action : pack_key_actions)
            if (action.scancode == scancode)
                action.act(1);
    for (const KEY_ACTION &action : key_actions)
        if (action.scancode == scancode && (!action.ctrl || ctrl))
            action.act(shift ? PAGE_COLUMNS : 1);
}

// The rows as a map in view, and the foes where the level table starts
// them on it: what the frame draws.
void _refresh_level(void)
{
    map_destroy(&map);
    map = edit_map();
    if (!map)
        return;
    map->scroll_column = view_column;
    map->scroll_offset = 0;
    enemies_create(map, slot);
}

void _editor_advance(void)
{
    if (quit_signal()) {
        _leave_on_signal();
        return;
    }
    if (close_pressed) {
        close_pressed = 0;
        typing_title = false;
        if (!asking_quit)
            _ask_quit();
    }
    if (!asking_quit && !typing_title)
        _mouse_advance();
    while (keypressed() && !quitting) {
        int typed = readkey(), scancode = typed >> 8, ascii = typed & 0xff;
        // Ctrl with a letter types its control code (Ctrl+A is 1, as KEY_A
        // is 1), which the buffer keeps after Ctrl is let go.
        bool ctrl = scancode >= KEY_A && scancode <= KEY_Z && ascii == scancode;
        if (asking_quit)
            _key_asking(scancode);
        else if (typing_title)
            _key_typing(scancode, ascii);
        else
            _key_editing(scancode, ctrl, key_shifts & KB_SHIFT_FLAG);
    }
    _refresh_level();
}

// ---- drawing: first into the game's buffer, then over the stretched view ----

// The columns past the level's right end, darkened.
void _display_beyond_end(void)
{
    int x = (edit_width() - view_column) * TILESIZE;
    if (x >= BUFFER_W)
        return;
    set_trans_blender(0, 0, 0, 150);
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    rectfill(buffer, x, 0, BUFFER_W - 1, BUFFER_H - 1, _colour(0, 0, 0));
    solid_mode();
    vline(buffer, x, 0, BUFFER_H - 1, _colour(255, 255, 255));
}

// A dashed red line where the battle begins: beyond its column.
void _display_battle(void)
{
    const LEVEL *row = levels_get(slot);
    if (!row || row->battle_column < 0)
        return;
    int x = (row->battle_column + 1 - view_column) * TILESIZE;
    for (int y = 0; y < BUFFER_H; y += 6)
        vline(buffer, x, y, y + 3, _colour(255, 40, 40));
}

void _display_solver_path(void)
{
    int colour = solver_found ? _colour(255, 140, 0) : _colour(255, 30, 30);
    for (size_t i = 0; i < solver_path.size(); i += 3) {
        int x = solver_path[i].x - view_column * TILESIZE + TILESIZE / 2;
        int y = solver_path[i].y + TILESIZE / 2;
        circlefill(buffer, x, y, 1, colour);
    }
}

void _display_level(void)
{
    clear_to_color(buffer, 0);
    if (!map)
        return;
    background_display(map, slot);
    map_display(map);
    enemies_display(map);
    _display_beyond_end();
    _display_battle();
    _display_solver_path();
}

// Dotted cell lines and the view's frame, over the stretched picture.
void _display_grid(void)
{
    int dim = _colour(200, 200, 220);
    for (int x = CELL; x < VIEW_W; x += CELL)
        for (int y = 0; y < VIEW_H; y += 4)
            putpixel(canvas, x, y, dim);
    for (int y = CELL; y < VIEW_H; y += CELL)
        for (int x = 0; x < VIEW_W; x += 4)
            putpixel(canvas, x, y, dim);
    rect(canvas, 0, 0, VIEW_W - 1, VIEW_H - 1, _colour(255, 255, 120));
}

void _display_hover(void)
{
    if (painting == PAINT_NONE && !_in_view(mouse_x, mouse_y))
        return;
    int x = mouse_x / CELL * CELL, y = mouse_y / CELL * CELL;
    if (_in_view(mouse_x, mouse_y))
        rect(canvas, x, y, x + CELL - 1, y + CELL - 1, _colour(255, 255, 0));
    // The pointer itself: the window has none of its own.
    line(canvas, mouse_x - 6, mouse_y, mouse_x + 6, mouse_y, _colour(255, 255, 255));
    line(canvas, mouse_x, mouse_y - 6, mouse_x, mouse_y + 6, _colour(255, 255, 255));
}

void _display_ruler(void)
{
    rectfill(canvas, 0, RULER_Y, VIEW_W - 1, PANEL_Y - 1, _colour(20, 30, 60));
    for (int i = 0; i < VIEW_COLUMNS; i++) {
        int column = view_column + i;
        int colour = column < edit_width() ? _colour(255, 255, 255) : _colour(110, 110, 130);
        textprintf_centre_ex(canvas, font, i * CELL + CELL / 2, RULER_Y + 4, colour, -1, "%d", column);
        vline(canvas, i * CELL, RULER_Y, RULER_Y + 3, _colour(160, 160, 200));
    }
    const LEVEL *row = levels_get(slot);
    if (!row)
        return;
    if (row->battle_column >= 0) {
        int x = (row->battle_column + 1 - view_column) * CELL;
        if (x >= 0 && x < VIEW_W)
            vline(canvas, x, RULER_Y, PANEL_Y - 1, _colour(255, 40, 40));
    }
    // Each foe's starting column, an arrow its way, also where no ground shows it.
    for (int i = 0; i < row->spawn_count; i++) {
        int x = (row->spawns[i].column - view_column) * CELL + 8;
        bool left = row->spawns[i].direction == 1;
        if (x >= 0 && x < VIEW_W)
            textout_ex(canvas, font, left ? "<" : ">", x, RULER_Y + 4, _colour(120, 200, 255), -1);
    }
    // Each hurdle of a collapsing level: its stage, at the right of its column.
    for (int i = 0; row->collapses && i < LEVEL_HURDLES; i++) {
        const LEVEL_HURDLE &hurdle = row->hurdles[i];
        int x = (hurdle.position - view_column + 1) * CELL - 16;
        if ((hurdle.position || hurdle.progress) && x >= 0 && x < VIEW_W)
            textprintf_ex(canvas, font, x, RULER_Y + 4, _colour(255, 170, 60), -1, "%d", hurdle.progress);
    }
}

// The brush, drawn small from the game's own tile or power-up strip.
void _display_brush(int x, int y)
{
    char cell = brushes[brush_index];
    if (cell == FOE_LEFT || cell == FOE_RIGHT) {
        textprintf_ex(canvas, font, x + 2, y, _colour(120, 200, 255), -1, "%c", cell);
        return;
    }
    BITMAP *strip = asset_bitmap(cell == EDIT_SOLID ? TILES : POWERUPS);
    int source_x = cell == EDIT_SOLID ? 0 : (cell - EDIT_FIRST_POWERUP) * TILESIZE;
    stretch_blit(strip, canvas, source_x, 0, TILESIZE, TILESIZE, x, y - 2, 12, 12);
}

std::string _brush_name(void)
{
    char cell = brushes[brush_index];
    if (cell == EDIT_SOLID)
        return "solid '#'";
    if (cell == FOE_LEFT || cell == FOE_RIGHT)
        return cell == FOE_LEFT ? "foe going left" : "foe going right";
    return std::string("power-up '") + cell + "' (type " + std::to_string(cell - EDIT_FIRST_POWERUP) + ")";
}

void _display_panel(void)
{
    rectfill(canvas, 0, PANEL_Y, EDITOR_W - 1, EDITOR_H - 1, _colour(10, 10, 25));
    const LEVEL *row = levels_get(slot);
    const std::string &name = edit_file_text_path().empty() ? edit_file_map_path() : edit_file_text_path();
    int white = _colour(255, 255, 255), y = PANEL_Y + 4;
    textprintf_ex(canvas, font, 4, y, white, -1,
                  "%s%s  level %d \"%s\"  %d columns  %d/%d power-ups  %d foes%s", _unsaved() ? "*" : "",
                  name.c_str(), slot, row ? row->title : "?", edit_width(), edit_powerup_count(),
                  MAX_POWERUPS, row ? row->spawn_count : 0, row && row->collapses ? "  collapse" : "");
    y += LINE_H;
    _display_brush(4, y);
    std::string where = _in_view(mouse_x, mouse_y)
                            ? "column " + std::to_string(view_column + mouse_x / CELL) + " row " +
                                  std::to_string(mouse_y / CELL)
                            : "";
    textprintf_ex(canvas, font, 22, y, white, -1, "brush: %-26s %-20s undo: %d", _brush_name().c_str(),
                  where.c_str(), edit_undo_count());
    y += LINE_H;
    std::string said = typing_title ? "title (Enter takes it, Esc leaves it): " + typed + "_" : message;
    textout_ex(canvas, font, said.c_str(), 4, y, _colour(255, 230, 90), -1);
    y += LINE_H;
    textout_ex(canvas, font,
               edit_pack_active()
                   ? "5/6 foe </> C collapse H hurdle B battle T title ^Z/^Y F2 save F5 play F6 solve"
                   : "L/R paint/empty 1-4,0,Tab brush +/- width ^Z/^Y undo F2 save F5 play F6 solve",
               4, y, _colour(150, 170, 210), -1);
}

void _editor_display(void)
{
    _display_level();
    stretch_blit(buffer, canvas, 0, 0, BUFFER_W, BUFFER_H, 0, 0, VIEW_W, VIEW_H);
    _display_grid();
    _display_ruler();
    _display_panel();
    _display_hover();
    blit(canvas, screen, 0, 0, 0, 0, EDITOR_W, EDITOR_H);
}

// ---- start and end ----

int _fail(const std::string &why)
{
    gamelog_print(stderr, "snow_editor: " + why);
    return 1;
}

int _start(void)
{
    if (quit_allegro_init() != 0 || install_timer() != 0 || install_keyboard() != 0 || install_mouse() < 0)
        return _fail(std::string("Allegro could not start (") +
                     (allegro_error[0] ? allegro_error : "is there a display?") + ")");
    quit_on_display_lost("snow_editor: lost the display (the X server went away): ending at once\n", 1);
    quit_watch(_signal_while_solving);
    set_color_depth(DISPLAY_DEPTH);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, EDITOR_W, EDITOR_H, 0, 0) != 0)
        return _fail(std::string("no window: ") + allegro_error);
    std::string data_path = game_dir + "/data.dat", refusal;
    // The library's loader opens by name: a FIFO would block it for good
    // (one swapped in after this check still could).
    if (!safefile_check_read(data_path.c_str(), &refusal) && errno == EINVAL)
        return _fail(refusal);
    if (datacheck_well_formed(data_path.c_str()))
        data = load_datafile(data_path.c_str());
    if (!data || !assets_match_catalogue(data))
        return _fail("couldn't load the game's pictures from " + data_path);
    buffer = create_bitmap(BUFFER_W, BUFFER_H);
    canvas = create_bitmap(EDITOR_W, EDITOR_H);
    if (!buffer || !canvas)
        return _fail("out of memory for the picture");
    set_close_button_callback(_on_close);
    mouse_callback = _on_mouse;
    set_window_title("snow_editor");
    last_mouse_z = mouse_z;
    return 0;
}

void _stop(void)
{
    quit_watch_off();
    mouse_callback = nullptr;
    map_destroy(&map);
    destroy_bitmap(canvas);
    destroy_bitmap(buffer);
    buffer = canvas = nullptr;
    if (data)
        unload_datafile(data);
    data = nullptr;
    allegro_exit();
}

} // namespace

int editor_run(int level_slot, const std::string &runnable_dir, const std::string &note)
{
    slot = level_slot;
    game_dir = runnable_dir;
    message = note;
    if (_start() != 0) {
        allegro_exit();
        return 1;
    }
    while (!quitting) {
        _editor_advance();
        _editor_display();
        rest(LOOP_REST_MS);
    }
    _stop();
    return 0;
}
