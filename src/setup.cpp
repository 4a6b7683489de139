// The options screen: a list of settings changed with the keyboard or the pad alone, saved on the way out.
#include "setup.h"

#include <allegro.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "assets.h"
#include "controls.h"
#include "display.h"
#include "game.h"
#include "gamelog.h"
#include "music.h"
#include "quit.h"
#include "screen.h"
#include "settings.h"

namespace
{

// What a line of the screen sets, and so what left, right and picking do.
enum LINE_KIND {
    LINE_KEY,     // a key: picked, waits for the new key
    LINE_PAD,     // a pad button: picked, waits for the new button
    LINE_MUSIC,   // 0..100 in steps of 10, heard at once
    LINE_EFFECTS, // 0..100 in steps of 10, an effect sounds at each step
    LINE_SCALE,   // 2..4, the display follows at once
    LINE_FULL,    // on or off, the display follows at once
    LINE_SPEED,   // 50..100 in steps of 10
    LINE_SWITCH,  // on or off
    LINE_RESET,   // picked: every setting back to its default
    LINE_LEAVE,   // picked: leaves the screen
};

struct SETUP_LINE {
    const char *label;
    LINE_KIND kind;
    int SETTINGS::*field; // the setting it shows; null for reset and leave
};

const SETUP_LINE setup_lines[] = {
    {"Walk left", LINE_KEY, &SETTINGS::key_left},
    {"Walk right", LINE_KEY, &SETTINGS::key_right},
    {"Jump", LINE_KEY, &SETTINGS::key_jump},
    {"Back", LINE_KEY, &SETTINGS::key_back},
    {"Pad jump", LINE_PAD, &SETTINGS::pad_jump},
    {"Pad back", LINE_PAD, &SETTINGS::pad_back},
    {"Music volume", LINE_MUSIC, &SETTINGS::music_volume},
    {"Effects volume", LINE_EFFECTS, &SETTINGS::effects_volume},
    {"Scale", LINE_SCALE, &SETTINGS::scale},
    {"Full screen", LINE_FULL, &SETTINGS::fullscreen},
    {"Game speed", LINE_SPEED, &SETTINGS::game_speed},
    {"Endless lives", LINE_SWITCH, &SETTINGS::endless_lives},
    {"No shake", LINE_SWITCH, &SETTINGS::no_shake},
    {"Timer", LINE_SWITCH, &SETTINGS::timer},
    {"Records", LINE_SWITCH, &SETTINGS::records},
    {"Ghost", LINE_SWITCH, &SETTINGS::ghost},
    {"Reset to defaults", LINE_RESET, nullptr},
    {"Leave", LINE_LEAVE, nullptr},
};
const int LINE_COUNT = sizeof setup_lines / sizeof setup_lines[0];

// What the player asked for in one look at the keys and the pad.
enum MENU_ACTION { MENU_NONE, MENU_UP, MENU_DOWN, MENU_LEFT, MENU_RIGHT, MENU_PICK, MENU_BACK };

// What the selected line waits for, if anything.
enum WAIT { WAIT_NONE, WAIT_KEY, WAIT_PAD };

// Layout, buffer pixels.
const int TITLE_Y = 6;
const int FIRST_LINE_Y = 22;
const int LINE_STEP = 10; // eighteen lines of the 9-pixel font end above the help
const int LABEL_X = 48;
const int VALUE_X = 196;
const int HELP_Y = 208;
const int MESSAGE_Y = 222;
const int SLICE_MS = 10; // between two looks at the keys
const int MESSAGE_MAX = 64;
// A wait for a pad button ends by itself after this long with no press, so
// that a player with the pad alone can leave it (the back button is bound).
const int PAD_WAIT_SECONDS = 5;

int selected;                // the line under the cursor, 0..LINE_COUNT-1
WAIT waiting;                // what the selected line waits for
bool full_seen;              // the display's full screen at the last look, to follow F11 and Alt+Enter
char message[MESSAGE_MAX];   // the last refusal or failure, shown at the bottom; "" for none
bool leave_unsaved;          // a save failed: the next leave leaves without trying again
unsigned char seen[KEY_MAX]; // the key table at the last look, so that only presses count
int pad_seen;                // controls_pad_sample and controls_pad_directions at the last look, as bits
unsigned pad_buttons_seen;   // the pad's buttons at the last look

std::chrono::steady_clock::time_point waiting_since; // when the line began to wait

void _log(const char *text)
{
    if (f_log)
        fputs(text, f_log);
}

void _say(const char *text)
{
    snprintf(message, sizeof message, "%s", text);
}

// The pad's menu bits: its directions, and its jump and back shifted above them.
int _pad_menu_bits(void)
{
    return controls_pad_directions() | controls_pad_sample() << 4;
}

// Every key and pad button held now counts as seen: only later presses count.
void _forget_held(void)
{
    for (int scancode = 0; scancode < KEY_MAX; scancode++)
        seen[scancode] = key[scancode] != 0;
    pad_seen = _pad_menu_bits();
    pad_buttons_seen = controls_pad_buttons();
}

// The first key pressed since the last look (0 for none); every key's state
// is noted. An Enter pressed with Alt held is the display's (full screen),
// and stays no press when Alt goes up first.
int _key_pressed(void)
{
    int first = 0;
    for (int scancode = 1; scancode < KEY_MAX; scancode++) {
        bool held = key[scancode] != 0;
        if (held && !seen[scancode] && !first && controls_key_held(scancode))
            first = scancode;
        seen[scancode] = held;
    }
    return first;
}

// The first pad button pressed since the last look, or -1.
int _pad_button_pressed(void)
{
    unsigned held = controls_pad_buttons();
    unsigned pressed = held & ~pad_buttons_seen;
    pad_buttons_seen = held;
    for (int button = 0; button < 32; button++)
        if (pressed & 1u << button)
            return button;
    return -1;
}

// The pad's menu bits pressed since the last look.
int _pad_pressed(void)
{
    int held = _pad_menu_bits();
    int pressed = held & ~pad_seen;
    pad_seen = held;
    return pressed;
}

MENU_ACTION _key_action(int scancode)
{
    if (scancode == KEY_ESC)
        return MENU_BACK;
    if (scancode == KEY_UP)
        return MENU_UP;
    if (scancode == KEY_DOWN)
        return MENU_DOWN;
    if (scancode == KEY_LEFT || scancode == settings.key_left)
        return MENU_LEFT;
    if (scancode == KEY_RIGHT || scancode == settings.key_right)
        return MENU_RIGHT;
    if (scancode == KEY_ENTER || scancode == KEY_ENTER_PAD || scancode == settings.key_jump)
        return MENU_PICK;
    if (scancode == settings.key_back)
        return MENU_BACK;
    return MENU_NONE;
}

MENU_ACTION _pad_action(int pressed)
{
    if (pressed & BUTTON_EXIT << 4)
        return MENU_BACK;
    if (pressed & BUTTON_JUMP << 4)
        return MENU_PICK;
    if (pressed & PAD_UP)
        return MENU_UP;
    if (pressed & PAD_DOWN)
        return MENU_DOWN;
    if (pressed & PAD_LEFT)
        return MENU_LEFT;
    if (pressed & PAD_RIGHT)
        return MENU_RIGHT;
    return MENU_NONE;
}

// ---- changing a line

// A number setting stepped by direction (-1, +1) within low..high.
void _step(int SETTINGS::*field, int direction, int step, int low, int high)
{
    int value = settings.*field + direction * step;
    settings.*field = value < low ? low : value > high ? high : value;
}

void _change_scale(int direction)
{
    int scale = settings.scale + direction;
    if (scale < 2 || scale > 4)
        return;
    if (!display_set_scale(scale)) {
        char text[MESSAGE_MAX];
        snprintf(text, sizeof text, "The display refused scale %d", scale);
        _say(text);
        return;
    }
    settings.scale = scale;
}

void _change_full_screen(void)
{
    bool full = !display_fullscreen();
    if (!display_set_fullscreen(full)) {
        _say(full ? "The display refused full screen" : "The display refused a window");
        return;
    }
    settings.fullscreen = full ? 1 : 0;
}

// Left (-1) or right (+1) on a line that holds a value.
void _change(const SETUP_LINE &line, int direction)
{
    switch (line.kind) {
    case LINE_MUSIC:
        _step(line.field, direction, 10, 0, 100);
        music_volume_changed();
        break;
    case LINE_EFFECTS:
        _step(line.field, direction, 10, 0, 100);
        asset_play(SND_JUMP, 255);
        break;
    case LINE_SCALE:
        _change_scale(direction);
        break;
    case LINE_FULL:
        _change_full_screen();
        break;
    case LINE_SPEED:
        _step(line.field, direction, 10, 50, 100);
        game_set_speed(settings.game_speed); // the title's own timer runs at it too
        break;
    case LINE_SWITCH:
        settings.*line.field = !(settings.*line.field);
        break;
    default:
        break;
    }
}

// Every setting back to its default; the display keeps its full screen or
// window (the default is "as the program starts") and goes back to scale 2.
void _reset(void)
{
    int scale = settings.scale;
    settings_reset();
    if (scale != settings.scale && !display_set_scale(settings.scale)) {
        settings.scale = scale;
        _say("The display refused scale 2");
    }
    music_volume_changed();
    game_set_speed(settings.game_speed);
}

// Saves what changed since before; false when the save failed (said on the
// screen and in the log) and the player may still leave unsaved.
bool _save(const SETTINGS &before)
{
    std::string path = settings_path(), reason, notice;
    if (settings_save(path.c_str(), before, &reason, &notice)) {
        if (!notice.empty())
            _log((notice + "\n").c_str());
        return true;
    }
    _log(("Settings not saved: " + reason + "\n").c_str());
    _say(("Not saved (" + gamelog_see(reason) + "): leave again").c_str());
    leave_unsaved = true;
    return false;
}

void _pick(const SETUP_LINE &line, bool *leave)
{
    message[0] = '\0';
    waiting_since = std::chrono::steady_clock::now();
    if (line.kind == LINE_KEY)
        waiting = WAIT_KEY;
    else if (line.kind == LINE_PAD)
        waiting = WAIT_PAD;
    else if (line.kind == LINE_RESET)
        _reset();
    else if (line.kind == LINE_LEAVE)
        *leave = true;
    else
        _change(line, line.kind == LINE_FULL || line.kind == LINE_SWITCH ? 0 : 1);
}

void _act(MENU_ACTION action, bool *leave)
{
    const SETUP_LINE &line = setup_lines[selected];
    if (action == MENU_UP)
        selected = (selected + LINE_COUNT - 1) % LINE_COUNT;
    else if (action == MENU_DOWN)
        selected = (selected + 1) % LINE_COUNT;
    else if (action == MENU_LEFT || action == MENU_RIGHT)
        _change(line, action == MENU_LEFT ? -1 : 1);
    else if (action == MENU_PICK)
        _pick(line, leave);
    else if (action == MENU_BACK)
        *leave = true;
}

// A key pressed while the selected line waits for one: Esc (or the pad's
// back) cancels, P and Pause and the display's F11 and F12 are refused, as
// is another action's key for Back on Esc (the other would take Esc); any
// other key is bound.
void _take_key(int scancode, int pad)
{
    if (scancode == KEY_ESC || (!scancode && (pad & BUTTON_EXIT << 4))) {
        waiting = WAIT_NONE;
        return;
    }
    if (!scancode)
        return;
    if (!settings_bind_key(setup_lines[selected].field, scancode))
        _say(scancode == KEY_F11 || scancode == KEY_F12   ? "F11 and F12 stay the display's keys"
             : scancode == KEY_P || scancode == KEY_PAUSE ? "P and Pause stay the pause"
                                                          : "Esc stays Back's: that key is in use");
    waiting = WAIT_NONE;
}

// Seconds left of a wait for a pad button, PAD_WAIT_SECONDS..0.
int _pad_wait_left(void)
{
    auto waited = std::chrono::steady_clock::now() - waiting_since;
    int seconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(waited).count());
    return seconds < PAD_WAIT_SECONDS ? PAD_WAIT_SECONDS - seconds : 0;
}

// A pad button (or a key) pressed while the selected line waits for a pad
// button: Esc or the back key cancels, a pad button is bound; with no press
// for PAD_WAIT_SECONDS the wait ends, nothing bound.
void _take_pad(int scancode, int button)
{
    if (scancode == KEY_ESC || (scancode && scancode == settings.key_back)) {
        waiting = WAIT_NONE;
        return;
    }
    if (button >= 0) {
        settings_bind_pad(setup_lines[selected].field, button);
        waiting = WAIT_NONE;
    } else if (!_pad_wait_left()) {
        _say("No button pressed: cancelled");
        waiting = WAIT_NONE;
    }
}

// F11 or Alt+Enter switched the display here: the full screen line, which
// shows the display, is the setting saved on the way out.
void _follow_display(void)
{
    bool full = display_fullscreen();
    if (full != full_seen)
        settings.fullscreen = full ? 1 : 0;
    full_seen = full;
}

// One look at the keys and the pad; true when the player leaves.
bool _advance(void)
{
    _follow_display();
    int scancode = _key_pressed();
    int button = _pad_button_pressed();
    int pad = _pad_pressed();
    bool leave = false;
    WAIT waited = waiting;
    if (waiting == WAIT_KEY)
        _take_key(scancode, pad);
    else if (waiting == WAIT_PAD)
        _take_pad(scancode, button);
    if (waited != WAIT_NONE) {
        if (waiting == WAIT_NONE)
            _forget_held(); // the button just bound may now pick or leave: only its next press counts
    } else if (scancode)
        _act(_key_action(scancode), &leave);
    else if (pad)
        _act(_pad_action(pad), &leave);
    return leave;
}

// ---- drawing

// The text a line's value shows.
std::string _value_text(const SETUP_LINE &line, bool waits)
{
    char text[32] = "";
    int value = line.field ? settings.*line.field : 0;
    if (waits && line.kind == LINE_KEY)
        return "press a key";
    if (waits) {
        snprintf(text, sizeof text, "press (%d)", _pad_wait_left()); // the help says what to press
        return text;
    }
    switch (line.kind) {
    case LINE_KEY:
        return settings_key_name(value);
    case LINE_PAD:
        snprintf(text, sizeof text, "button %d", value);
        break;
    case LINE_MUSIC:
    case LINE_EFFECTS:
    case LINE_SPEED:
        snprintf(text, sizeof text, "%d %%", value);
        break;
    case LINE_SCALE:
        snprintf(text, sizeof text, "%dx", value);
        break;
    case LINE_FULL:
        return display_fullscreen() ? "on" : "off";
    case LINE_SWITCH:
        return value ? "on" : "off";
    default:
        break;
    }
    return text;
}

// The title picture darkened so far that its big title stays behind the lines.
void _display_backdrop(void)
{
    blit(asset_bitmap(TITLE1), buffer, 0, 0, 0, 0, BUFFER_W, BUFFER_H);
    set_trans_blender(0, 0, 0, 224);
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    rectfill(buffer, 0, 0, BUFFER_W - 1, BUFFER_H - 1, makecol(0, 0, 0));
    solid_mode();
}

void _display_line(int index, FONT *f)
{
    const SETUP_LINE &line = setup_lines[index];
    int y = FIRST_LINE_Y + index * LINE_STEP;
    bool chosen = index == selected;
    if (chosen)
        rectfill(buffer, LABEL_X - 6, y - 2, BUFFER_W - LABEL_X + 6, y + 9, makecol(44, 54, 108));
    int colour = chosen ? makecol(255, 248, 160) : makecol(210, 210, 210);
    textout_ex(buffer, f, line.label, LABEL_X, y, colour, -1);
    if (line.field)
        textout_ex(buffer, f, _value_text(line, chosen && waiting != WAIT_NONE).c_str(), VALUE_X, y, colour,
                   -1);
}

// The keys that work here, by the names in use.
void _display_help(FONT *f)
{
    char help[96];
    if (waiting == WAIT_KEY)
        snprintf(help, sizeof help, "Press the new key; Esc cancels");
    else if (waiting == WAIT_PAD)
        snprintf(help, sizeof help, "Press the new pad button; wait or Esc cancels");
    else if (settings.key_back == KEY_ESC)
        snprintf(help, sizeof help, "Enter or %s: change   Esc: leave", settings_key_name(settings.key_jump));
    else
        snprintf(help, sizeof help, "Enter or %s: change   Esc or %s: leave",
                 settings_key_name(settings.key_jump), settings_key_name(settings.key_back));
    textout_centre_ex(buffer, f, help, BUFFER_W / 2, HELP_Y, makecol(150, 150, 150), -1);
}

void _display(void)
{
    FONT *f = asset_font(FONT_MAIN);
    _display_backdrop();
    textout_centre_ex(buffer, f, "Options", BUFFER_W / 2, TITLE_Y, makecol(255, 255, 255), -1);
    for (int i = 0; i < LINE_COUNT; i++)
        _display_line(i, f);
    _display_help(f);
    textout_centre_ex(buffer, f, message, BUFFER_W / 2, MESSAGE_Y, makecol(255, 160, 100), -1);
}

} // namespace

void setup_screen(void)
{
    _log("Displaying options screen...\n");
    SETTINGS before = settings;
    selected = 0;
    waiting = WAIT_NONE;
    full_seen = display_fullscreen();
    message[0] = '\0';
    leave_unsaved = false;
    _forget_held();
    for (;;) {
        bool closing = controls_closing() || quit_signal();
        if ((_advance() || closing) && (leave_unsaved || _save(before) || closing))
            break;
        _display();
        music_buffer_refill();
        flip_screen();
        rest(SLICE_MS);
    }
    clear_keybuf(); // the keys typed here wait for no later screen
}
