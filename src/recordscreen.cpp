// The records' screens: level select, levels screen, records table, high-score name and notices, on a plate
// over the title picture.
#include "recordscreen.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets.h"
#include "controls.h"
#include "levels.h"
#include "music.h"
#include "quit.h"
#include "screen.h"
#include "settings.h"

namespace
{

const int PLATE_LEFT = 20; // the plate, buffer pixels
const int PLATE_TOP = 14;
const int PLATE_RIGHT = 299;
const int PLATE_BOTTOM = 225;
const int SLICE_MS = 10;    // between two looks at the keys
const int NOTICE_MS = 3000; // a notice goes by itself after this
const int NOTICE_LEFT = 40; // a notice's smaller plate, centred
const int NOTICE_TOP = 86;
const int NOTICE_BOTTOM = 138;
// The pad's round of letters.
const char NAME_LETTERS[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// The levels screen: its rows of levels, and the lines of a refusal under them.
const int LEVELS_ROW_TOP = PLATE_TOP + 28; // top of the first row's letters
const int LEVELS_ROW_H = 14;
const int LEVELS_ROWS_SHOWN = 8; // rows in sight; more scroll
const int LEVELS_NAME_X = PLATE_LEFT + 28;
const int LEVELS_COUNT_RIGHT = PLATE_RIGHT - 28; // where the number of levels ends
const int LEVELS_MESSAGE_TOP = LEVELS_ROW_TOP + LEVELS_ROWS_SHOWN * LEVELS_ROW_H + 6;
const int LEVELS_MESSAGE_H = 11;
const int LEVELS_MESSAGE_LINES = 3;
const int LEVELS_MESSAGE_W = PLATE_RIGHT - PLATE_LEFT - 24; // pixels of one of its lines
// The records table's warning: under the ten scores, above the help line.
const int TABLE_MESSAGE_TOP = PLATE_TOP + 26 + (RECORD_SCORES + 1) * 11 + 4;
const int TABLE_MESSAGE_LINES = 4;
// A notice's second line is broken into up to this many lines; the plate grows down for each.
const int NOTICE_LINES = 4;
const int NOTICE_LINE_H = 11;

// What one look at the keys and the pad asked for.
enum ACTION { ACT_NONE, ACT_UP, ACT_DOWN, ACT_LEFT, ACT_RIGHT, ACT_PICK, ACT_BACK, ACT_LETTER, ACT_ERASE };

int pad_seen; // the pad's directions and buttons held at the last look

int _colour_title(void)
{
    return makecol(255, 248, 160); // yellow2
}
int _colour_text(void)
{
    return makecol(210, 210, 210);
}
int _colour_help(void)
{
    return makecol(150, 150, 150);
}
int _colour_warning(void)
{
    return makecol(255, 150, 120);
}

// The title picture under a dark plate with a frost rim, corners inclusive.
void _backdrop_box(int left, int top, int right, int bottom)
{
    blit(asset_bitmap(TITLE1), buffer, 0, 0, 0, 0, 320, 240);
    rect(buffer, left - 1, top - 1, right + 1, bottom + 1, makecol(142, 164, 208));
    rectfill(buffer, left, top, right, bottom, makecol(12, 16, 40));
}

void _backdrop(void)
{
    _backdrop_box(PLATE_LEFT, PLATE_TOP, PLATE_RIGHT, PLATE_BOTTOM);
}

void _centre(const char *text, int y, int colour)
{
    textout_centre_ex(buffer, asset_font(FONT_MAIN), text, BUFFER_W / 2, y, colour, -1);
}

void _present(void)
{
    music_buffer_refill();
    flip_screen();
    rest(SLICE_MS);
}

// The pad's presses since the last look: PAD_ bits, jump as 16, back as 32.
int _pad_pressed(void)
{
    int sample = controls_pad_sample();
    int held = controls_pad_directions() | (sample & BUTTON_JUMP ? 16 : 0) | (sample & BUTTON_EXIT ? 32 : 0);
    int pressed = held & ~pad_seen;
    pad_seen = held;
    return pressed;
}

// Forgets what is held now: the key or button that opened a screen does nothing there.
void _forget_held(void)
{
    clear_keybuf();
    int sample = controls_pad_sample();
    pad_seen = controls_pad_directions() | (sample & BUTTON_JUMP ? 16 : 0) | (sample & BUTTON_EXIT ? 32 : 0);
}

ACTION _key_action(int typed, int *letter)
{
    int scancode = typed >> 8, ascii = typed & 0xff;
    if (scancode == KEY_ESC || scancode == settings.key_back)
        return ACT_BACK;
    if (scancode == KEY_ENTER || scancode == KEY_ENTER_PAD)
        return ACT_PICK;
    if (scancode == KEY_BACKSPACE)
        return ACT_ERASE;
    if (scancode == KEY_UP)
        return ACT_UP;
    if (scancode == KEY_DOWN)
        return ACT_DOWN;
    if (scancode == KEY_LEFT)
        return ACT_LEFT;
    if (scancode == KEY_RIGHT)
        return ACT_RIGHT;
    if ((ascii >= 'a' && ascii <= 'z') || (ascii >= 'A' && ascii <= 'Z') || (ascii >= '0' && ascii <= '9') ||
        ascii == ' ') {
        *letter = ascii >= 'a' && ascii <= 'z' ? ascii - 'a' + 'A' : ascii;
        return ACT_LETTER;
    }
    return ACT_NONE;
}

// One look at the keys, then at the pad; *scancode the key's, when asked.
ACTION _action(int *letter, int *scancode = nullptr)
{
    if (controls_closing() || quit_signal())
        return ACT_BACK;
    if (keypressed()) {
        int typed = readkey();
        if (scancode)
            *scancode = typed >> 8;
        return _key_action(typed, letter);
    }
    int pressed = _pad_pressed();
    if (pressed & 32)
        return ACT_BACK;
    if (pressed & 16)
        return ACT_PICK;
    if (pressed & PAD_UP)
        return ACT_UP;
    if (pressed & PAD_DOWN)
        return ACT_DOWN;
    if (pressed & PAD_LEFT)
        return ACT_LEFT;
    if (pressed & PAD_RIGHT)
        return ACT_RIGHT;
    return ACT_NONE;
}

void _select_display(int count, int selected)
{
    _backdrop();
    _centre("Start at level", PLATE_TOP + 8, _colour_title());
    FONT *f = asset_font(FONT_MAIN);
    for (int level = 1; level <= count; level++) {
        int y = PLATE_TOP + 20 + level * 14;
        bool chosen = level == selected;
        if (chosen)
            rectfill(buffer, PLATE_LEFT + 16, y - 3, PLATE_RIGHT - 16, y + 10, makecol(44, 54, 108));
        const LEVEL *row = levels_get(level);
        char text[96];
        snprintf(text, sizeof text, "%d  %s", level, row ? row->title : "");
        textout_ex(buffer, f, text, PLATE_LEFT + 28, y, chosen ? _colour_title() : _colour_text(), -1);
    }
    _centre("Up, Down, Enter: start   Esc: back", PLATE_BOTTOM - 14, _colour_help());
}

// text cut with "..." to at most w pixels.
std::string _fitted(const std::string &text, int w)
{
    FONT *f = asset_font(FONT_MAIN);
    if (text_length(f, text.c_str()) <= w)
        return text;
    std::string cut = text;
    while (!cut.empty() && text_length(f, (cut + "...").c_str()) > w)
        cut.pop_back();
    return cut + "...";
}

// text broken into lines of at most w pixels, at spaces where it can be
// (and after a slash too, with at_slashes: a path), a longer word broken
// where it must, and at most count of them, the last cut with "..." when
// more would follow.
std::vector<std::string> _wrapped(const std::string &text, int w, int count, bool at_slashes = false)
{
    FONT *f = asset_font(FONT_MAIN);
    std::vector<std::string> lines(1);
    for (size_t at = 0; at < text.size(); at++) {
        std::string longer = lines.back() + text[at];
        if (text_length(f, longer.c_str()) <= w) {
            lines.back() = longer;
            continue;
        }
        if (text[at] == ' ') { // a space that does not fit ends the line
            lines.emplace_back();
            continue;
        }
        // The word begun goes down with its letter; a path's part after its last slash.
        size_t cut = lines.back().find_last_of(at_slashes ? " /" : " ");
        bool slash = cut != std::string::npos && lines.back()[cut] == '/';
        std::string rest = cut == std::string::npos ? "" : lines.back().substr(cut + 1);
        if (cut != std::string::npos)
            lines.back().erase(slash ? cut + 1 : cut);
        lines.push_back(rest + text[at]);
    }
    if (static_cast<int>(lines.size()) > count) {
        lines.resize(count);
        lines.back() = _fitted(lines.back() + " ...", w);
    }
    return lines;
}

// A warning's lines, centred from top down in the warning colour.
void _warning(const std::vector<std::string> &lines, int top)
{
    for (size_t i = 0; i < lines.size(); i++)
        _centre(lines[i].c_str(), top + static_cast<int>(i) * LEVELS_MESSAGE_H, _colour_warning());
}

// One row of the levels screen: the levels' name and how many there are.
void _levels_row(const PACK_FOUND &line, int y, bool chosen)
{
    FONT *f = asset_font(FONT_MAIN);
    if (chosen)
        rectfill(buffer, PLATE_LEFT + 16, y - 3, PLATE_RIGHT - 16, y + 10, makecol(44, 54, 108));
    std::string count = line.levels == 0   ? "?"
                        : line.levels == 1 ? "1 level"
                                           : std::to_string(line.levels) + " levels";
    int name_w = LEVELS_COUNT_RIGHT - text_length(f, count.c_str()) - 10 - LEVELS_NAME_X;
    int colour = chosen ? _colour_title() : _colour_text();
    textout_ex(buffer, f, _fitted(line.name, name_w).c_str(), LEVELS_NAME_X, y, colour, -1);
    textout_right_ex(buffer, f, count.c_str(), LEVELS_COUNT_RIGHT, y, chosen ? colour : _colour_help(), -1);
}

// A small arrow at the plate's right: more rows above (up) or below.
void _levels_more(int y, bool up)
{
    int x = PLATE_RIGHT - 10, tip = up ? y : y + 4, base = up ? y + 4 : y;
    triangle(buffer, x, tip, x - 4, base, x + 4, base, _colour_help());
}

void _levels_display(const std::vector<PACK_FOUND> &lines, int top, int selected, const std::string &message,
                     bool records)
{
    _backdrop();
    _centre("Levels", PLATE_TOP + 8, _colour_title());
    int count = static_cast<int>(lines.size());
    for (int row = 0; row < LEVELS_ROWS_SHOWN && top + row < count; row++)
        _levels_row(lines[top + row], LEVELS_ROW_TOP + row * LEVELS_ROW_H, top + row == selected);
    if (top > 0)
        _levels_more(LEVELS_ROW_TOP - 1, true);
    if (top + LEVELS_ROWS_SHOWN < count)
        _levels_more(LEVELS_ROW_TOP + (LEVELS_ROWS_SHOWN - 1) * LEVELS_ROW_H + 5, false);
    _warning(_wrapped(message, LEVELS_MESSAGE_W, LEVELS_MESSAGE_LINES), LEVELS_MESSAGE_TOP);
    _centre(records ? "Enter: play   R: records   Esc: back" : "Up, Down, Enter: play   Esc: back",
            PLATE_BOTTOM - 14, _colour_help());
}

// Text ending at x: the font's letters are not all one width.
void _right(const char *text, int x, int y, int colour)
{
    textout_right_ex(buffer, asset_font(FONT_MAIN), text, x, y, colour, -1);
}

void _left(const char *text, int x, int y, int colour)
{
    textout_ex(buffer, asset_font(FONT_MAIN), text, x, y, colour, -1);
}

// Each level's best time and the best whole game, on the plate's left.
void _table_times(const RECORDS &records)
{
    int x = PLATE_LEFT + 12, y = PLATE_TOP + 26;
    _left("Best times", x, y, _colour_help());
    int count = levels_count() < RECORD_LEVELS ? levels_count() : RECORD_LEVELS;
    char label[32];
    for (int level = 1; level <= count; level++) {
        y += 11;
        int ticks = records.best_level[level];
        snprintf(label, sizeof label, "Level %d", level);
        _left(label, x, y, _colour_text());
        _right(ticks ? records_time_text(ticks).c_str() : "-", x + 110, y, _colour_text());
    }
    y += 15;
    _left("Game", x, y, _colour_title());
    _right(records.best_game ? records_time_text(records.best_game).c_str() : "-", x + 110, y,
           _colour_title());
}

// Whether the best times end above the warning's rows.
bool _table_leaves_room(void)
{
    int count = levels_count() < RECORD_LEVELS ? levels_count() : RECORD_LEVELS;
    int game_bottom = PLATE_TOP + 26 + count * 11 + 15 + text_height(asset_font(FONT_MAIN));
    return game_bottom + 4 <= TABLE_MESSAGE_TOP;
}

// The ten best scores with name and level, on the plate's right.
void _table_scores(const RECORDS &records)
{
    int x = PLATE_LEFT + 140, y = PLATE_TOP + 26;
    _left("High scores", x, y, _colour_help());
    char text[32];
    for (int i = 0; i < RECORD_SCORES; i++) {
        y += 11;
        snprintf(text, sizeof text, "%d", i + 1);
        bool used = i < records.score_count;
        _right(text, x + 12, y, used ? _colour_text() : _colour_help());
        if (!used) {
            _left("-", x + 18, y, _colour_help());
            continue;
        }
        const RECORD_SCORE &entry = records.scores[i];
        _left(entry.name, x + 18, y, _colour_title());
        snprintf(text, sizeof text, "%05d", entry.score);
        _right(text, x + 108, y, _colour_text());
        snprintf(text, sizeof text, "L%d", entry.level);
        _left(text, x + 114, y, _colour_help());
    }
}

void _table_display(const RECORDS &records, const std::string &message)
{
    _backdrop();
    _centre("Records", PLATE_TOP + 8, _colour_title());
    _table_times(records);
    _table_scores(records);
    _warning(_wrapped(message, LEVELS_MESSAGE_W, TABLE_MESSAGE_LINES, true), TABLE_MESSAGE_TOP);
    _centre("Any key: back", PLATE_BOTTOM - 14, _colour_help());
}

void _name_display(const char *name, int cursor, int score, int place)
{
    _backdrop();
    FONT *f = asset_font(FONT_MAIN);
    _centre("A new high score!", PLATE_TOP + 20, _colour_title());
    char text[64];
    snprintf(text, sizeof text, "%05d, place %d of %d", score, place + 1, RECORD_SCORES);
    _centre(text, PLATE_TOP + 40, _colour_text());
    _centre("Your name:", PLATE_TOP + 70, _colour_text());
    int cell = text_length(f, "W") + 2;
    int x0 = BUFFER_W / 2 - cell * RECORD_NAME_MAX / 2;
    for (int i = 0; i < RECORD_NAME_MAX; i++) {
        int x = x0 + i * cell, y = PLATE_TOP + 90;
        char letter[2] = {name[i] ? name[i] : ' ', 0};
        textout_ex(buffer, f, letter, x + 1, y, _colour_title(), -1);
        hline(buffer, x, y + text_height(f) + 1, x + cell - 3,
              i == cursor ? _colour_title() : makecol(44, 54, 108));
    }
    _centre("Type it; Backspace erases", PLATE_TOP + 130, _colour_help());
    _centre("Pad: stick sets the letters, jump keeps", PLATE_TOP + 144, _colour_help());
    _centre("Enter: keep   Esc: no name", PLATE_TOP + 158, _colour_help());
}

// One change of the name: a letter typed, Backspace, or the pad's stick.
void _name_edit(ACTION action, int letter, char *name, int *cursor)
{
    int length = static_cast<int>(strlen(name));
    if (action == ACT_LETTER && length < RECORD_NAME_MAX) {
        name[length] = static_cast<char>(letter), name[length + 1] = '\0';
        *cursor = length + 1 < RECORD_NAME_MAX ? length + 1 : RECORD_NAME_MAX - 1;
    } else if (action == ACT_ERASE && length > 0) {
        name[length - 1] = '\0';
        *cursor = length - 1;
    } else if (action == ACT_UP || action == ACT_DOWN) {
        if (*cursor == length && length < RECORD_NAME_MAX)
            name[length] = ' ', name[length + 1] = '\0';
        const char *at = strchr(NAME_LETTERS, name[*cursor]);
        int index = at ? static_cast<int>(at - NAME_LETTERS) : 0;
        int count = static_cast<int>(sizeof NAME_LETTERS) - 1;
        name[*cursor] = NAME_LETTERS[(index + (action == ACT_UP ? 1 : count - 1)) % count];
    } else if (action == ACT_LEFT && *cursor > 0) {
        (*cursor)--;
    } else if (action == ACT_RIGHT && *cursor < length && *cursor < RECORD_NAME_MAX - 1) {
        (*cursor)++;
    }
}

} // namespace

int recordscreen_level_select(const RECORDS &records)
{
    int count = records.reached < levels_count() ? records.reached : levels_count();
    if (count < 1)
        count = 1;
    int selected = count;
    _forget_held();
    for (;;) {
        int letter = 0;
        ACTION action = _action(&letter);
        if (action == ACT_BACK)
            return 0;
        if (action == ACT_PICK || (action == ACT_LETTER && letter == 'S'))
            return selected;
        if (action == ACT_UP && selected > 1)
            selected--;
        if (action == ACT_DOWN && selected < count)
            selected++;
        _select_display(count, selected);
        _present();
    }
}

int recordscreen_levels(const std::vector<PACK_FOUND> &lines, int *selected, const std::string &message,
                        bool records)
{
    int count = static_cast<int>(lines.size());
    int top = *selected >= LEVELS_ROWS_SHOWN ? *selected - LEVELS_ROWS_SHOWN + 1 : 0; // first row in sight
    _forget_held();
    for (;;) {
        int letter = 0, scancode = 0;
        ACTION action = _action(&letter, &scancode);
        if (action == ACT_BACK)
            return LEVELS_BACK;
        if (action == ACT_PICK || (scancode && scancode == settings.key_jump))
            return count > 0 ? LEVELS_PLAY : LEVELS_BACK;
        if (records && count > 0 && action == ACT_LETTER && letter == 'R')
            return LEVELS_RECORDS;
        if (action == ACT_UP && *selected > 0)
            (*selected)--;
        if (action == ACT_DOWN && *selected < count - 1)
            (*selected)++;
        if (*selected < top)
            top = *selected;
        if (*selected >= top + LEVELS_ROWS_SHOWN)
            top = *selected - LEVELS_ROWS_SHOWN + 1;
        _levels_display(lines, top, *selected, message, records);
        _present();
    }
}

void recordscreen_show(const RECORDS &records, const std::string &message)
{
    // A long pack's best times reach down to the warning's rows: it goes before the table then.
    bool below = _table_leaves_room();
    if (!message.empty() && !below)
        recordscreen_notice("Records set aside", message.c_str());
    _forget_held();
    int letter = 0;
    while (_action(&letter) == ACT_NONE) {
        _table_display(records, below ? message : "");
        _present();
    }
    _forget_held();
}

bool recordscreen_name(char name[RECORD_NAME_MAX + 1], int score, int place)
{
    name[0] = '\0';
    int cursor = 0;
    _forget_held();
    for (;;) {
        int letter = 0;
        ACTION action = _action(&letter);
        if (action == ACT_BACK) {
            name[0] = '\0';
            _forget_held();
            return false;
        }
        if (action == ACT_PICK)
            break;
        _name_edit(action, letter, name, &cursor);
        _name_display(name, cursor, score, place);
        _present();
    }
    for (int length = static_cast<int>(strlen(name)); length > 0 && name[length - 1] == ' '; length--)
        name[length - 1] = '\0';
    _forget_held();
    return true;
}

void recordscreen_notice(const char *line1, const char *line2)
{
    int notice_w = BUFFER_W - 2 * NOTICE_LEFT;
    std::vector<std::string> lines = _wrapped(line2, notice_w - 16, NOTICE_LINES, true);
    int more = (static_cast<int>(lines.size()) - 1) * NOTICE_LINE_H;
    _forget_held();
    int letter = 0;
    for (int waited = 0; waited < NOTICE_MS && _action(&letter) == ACT_NONE; waited += SLICE_MS) {
        _backdrop_box(NOTICE_LEFT, NOTICE_TOP, BUFFER_W - 1 - NOTICE_LEFT, NOTICE_BOTTOM + more);
        _centre(line1, 100, _colour_title());
        for (size_t i = 0; i < lines.size(); i++)
            _centre(lines[i].c_str(), 116 + static_cast<int>(i) * NOTICE_LINE_H, _colour_text());
        _present();
    }
    _forget_held();
}
