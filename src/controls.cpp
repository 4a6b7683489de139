// The keyboard and the first gamepad read as a handheld's buttons, and two thin key-buffer wrappers.
#include "controls.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <atomic>

#include "platform.h"
#include "settings.h"

// Pad button numbers as Linux reports pads of the common (Xbox-style)
// layout: 0 A, 1 B, 6 Back, 7 Start. Jump and back are the settings'
// buttons; while one is at its default (A, Back) its partner (B, Start)
// does the same, unless the other action has it.
static const int PAD_JUMP_DEFAULT = 0, PAD_JUMP_PARTNER = 1;
static const int PAD_BACK_DEFAULT = 6, PAD_BACK_PARTNER = 7;

// The sticks that walk: 0 is the left stick (or the d-pad of pads that
// report it first), 3 holds axes 6 and 7, the d-pad of Xbox-style and
// PlayStation pads. Sticks 1 and 2 hold the triggers, which rest at one end.
static const int pad_walk_sticks[] = {0, 3};

static int pad_found;       // 1 when install_joystick found a pad at start-up
static int pad_cleared;     // BUTTON_ bits held at clear_buttons, read as released until let go
static unsigned pad_waited; // pad buttons down at keypressed2's last look, one bit each

static int tick_buttons = -1; // the tick's sample (BUTTON_ bits) while a tick is played, -1 between ticks
static std::atomic<int> stand_in{
    -1}; // the stand-in's buttons (BUTTON_ bits), -1 for the keyboard and pad; set from any thread
static int stand_in_cleared; // stand-in bits held at clear_buttons, read as released until let go
static std::atomic<bool> window_closed{false}; // set once by the close button, in the X input handler

// Each key is one entry of the library's key-state table, which the
// keyboard handler keeps up to date; nonzero while the key is held. The
// table holds plain chars, so the entry is widened with its sign whatever
// the platform's char is. Alt+Enter switches the display, whatever Enter
// is bound to.
static int _held(int scancode)
{
    bool enter = scancode == KEY_ENTER || scancode == KEY_ENTER_PAD;
    if (enter && (key[KEY_ALT] || key[KEY_ALTGR]))
        return 0;
    return static_cast<signed char>(key[scancode]);
}

// The first pad, freshly read; null without one or when its driver fails
// (a pad unplugged), so that nothing it held last stays held.
static const JOYSTICK_INFO *_pad(void)
{
    if (!pad_found || num_joysticks < 1 || poll_joystick() != 0)
        return nullptr;
    return &joy[0];
}

// 1 while the pad holds button.
static int _pad_holds(const JOYSTICK_INFO *pad, int button)
{
    return button >= 0 && button < pad->num_buttons && pad->button[button].b;
}

// 1 while the pad holds an action's button (button, from the settings), or
// its partner while button is the default and other (the other action's
// button) is not the partner.
static int _pad_action(const JOYSTICK_INFO *pad, int button, int fallback, int partner, int other)
{
    if (_pad_holds(pad, button))
        return 1;
    return button == fallback && other != partner && _pad_holds(pad, partner);
}

// The pad's game buttons held now, as BUTTON_ bits.
static int _pad_state(const JOYSTICK_INFO *pad)
{
    int state = 0;
    for (int stick : pad_walk_sticks) {
        if (stick >= pad->num_sticks || pad->stick[stick].num_axis < 1)
            continue;
        if (pad->stick[stick].axis[0].d1)
            state |= BUTTON_LEFT;
        if (pad->stick[stick].axis[0].d2)
            state |= BUTTON_RIGHT;
    }
    if (_pad_action(pad, settings.pad_jump, PAD_JUMP_DEFAULT, PAD_JUMP_PARTNER, settings.pad_back))
        state |= BUTTON_JUMP;
    if (_pad_action(pad, settings.pad_back, PAD_BACK_DEFAULT, PAD_BACK_PARTNER, settings.pad_jump))
        state |= BUTTON_EXIT;
    return state;
}

// Nonzero while the pad holds bit; a bit held since clear_buttons reads as
// released until it is let go.
static int _pad_held(int bit)
{
    const JOYSTICK_INFO *pad = _pad();
    int state = pad ? _pad_state(pad) : 0;
    pad_cleared &= state;
    return (state & bit & ~pad_cleared) != 0;
}

// A key read with its sign, or else the pad's button.
static int _button(int scancode, int bit)
{
    int held = _held(scancode);
    return held ? held : _pad_held(bit);
}

// One of the four game buttons as given: from the tick's sample during a
// tick, else from the stand-in when there is one, else -1 to read the
// keyboard and pad.
static int _given(int bit)
{
    if (tick_buttons >= 0 && bit != BUTTON_EXIT)
        return (tick_buttons & bit) != 0;
    int standing_in = stand_in;
    if (standing_in >= 0) {
        stand_in_cleared &= standing_in;
        return (standing_in & bit & ~stand_in_cleared) != 0;
    }
    stand_in_cleared = 0;
    return -1;
}

// One of the four game buttons: as given, or else its key (read with its
// sign) or its pad button.
static int _game_button(int bit, int scancode)
{
    int given = _given(bit);
    return given >= 0 ? given : _button(scancode, bit);
}

// Every button of the pad held now, one bit each.
static unsigned _pad_buttons(void)
{
    const JOYSTICK_INFO *pad = _pad();
    unsigned down = 0;
    for (int i = 0; pad && i < pad->num_buttons && i < 32; i++)
        if (pad->button[i].b)
            down |= 1u << i;
    return down;
}

// 1 when a pad button went down since the last look.
static int _pad_pressed(void)
{
    unsigned down = _pad_buttons();
    unsigned pressed = down & ~pad_waited;
    pad_waited = down;
    return pressed != 0;
}

int controls_key_held(int scancode)
{
    return _held(scancode);
}

int button_A(void)
{
    return _held(KEY_Z);
}
int button_B(void)
{
    return _game_button(BUTTON_JUMP, settings.key_jump);
}
int button_X(void)
{
    return _held(KEY_X);
}
int button_Y(void)
{
    return _held(KEY_A);
}
int button_L(void)
{
    return _held(KEY_Q);
}
int button_R(void)
{
    return _held(KEY_W);
}
// In a tick the sample's Exit counts; nothing in a tick reads Exit but the
// outro, a screen typed inside the battle's last tick, which also hears an
// Esc pressed while it types.
int button_Exit(void)
{
    if (tick_buttons >= 0 && (tick_buttons & BUTTON_EXIT))
        return 1;
    if (window_closed)
        return 1;
    return _game_button(BUTTON_EXIT, settings.key_back);
}
int d_left(void)
{
    return _game_button(BUTTON_LEFT, settings.key_left);
}
int d_right(void)
{
    return _game_button(BUTTON_RIGHT, settings.key_right);
}
int d_up(void)
{
    return _held(KEY_UP);
}
int d_down(void)
{
    return _held(KEY_DOWN);
}

// A key still held from the screen before reads as released until the
// handler next records it pressed; a pad button until it is let go. The
// direction pad is left alone, so a direction held into a level moves the
// snowman at once.
void clear_buttons(void)
{
    key[KEY_A] = 0;             // Y
    key[settings.key_jump] = 0; // B
    key[KEY_Z] = 0;             // A
    key[KEY_X] = 0;             // X
    key[KEY_Q] = 0;             // L
    key[KEY_W] = 0;             // R
    key[settings.key_back] = 0; // Exit
    const JOYSTICK_INFO *pad = _pad();
    pad_cleared = pad ? _pad_state(pad) & (BUTTON_JUMP | BUTTON_EXIT) : 0;
    int standing_in = stand_in;
    stand_in_cleared = standing_in >= 0 ? standing_in & (BUTTON_JUMP | BUTTON_EXIT) : 0;
}

int keypressed2(void)
{
    if (window_closed)
        return 1;
    return keypressed() || _pad_pressed();
}

// A pad button reads as Enter; the window's close as Esc. Without a
// keyboard driver the library's readkey() returns at once.
int readkey2(void)
{
    clear_keybuf();
    if (pad_found)
        pad_waited = _pad_buttons(); // a button held now is no new press
    while (keyboard_driver && !keypressed()) {
        if (window_closed)
            return KEY_ESC << 8 | 27;
        if (pad_found && _pad_pressed())
            return KEY_ENTER << 8 | '\r';
        rest(1);
    }
    return readkey();
}

int controls_pad_directions(void)
{
    const JOYSTICK_INFO *pad = _pad();
    int held = 0;
    for (int stick : pad_walk_sticks) {
        if (!pad || stick >= pad->num_sticks)
            continue;
        const JOYSTICK_STICK_INFO &info = pad->stick[stick];
        if (info.num_axis >= 1)
            held |= (info.axis[0].d1 ? PAD_LEFT : 0) | (info.axis[0].d2 ? PAD_RIGHT : 0);
        if (info.num_axis >= 2)
            held |= (info.axis[1].d1 ? PAD_UP : 0) | (info.axis[1].d2 ? PAD_DOWN : 0);
    }
    return held;
}

int controls_pad_sample(void)
{
    const JOYSTICK_INFO *pad = _pad();
    return pad ? _pad_state(pad) : 0;
}

unsigned controls_pad_buttons(void)
{
    return _pad_buttons();
}

void controls_init(void)
{
    // No pad, or no driver for one, leaves the keyboard alone: not an error.
    pad_found = install_joystick(JOY_TYPE_AUTODETECT) == 0 && num_joysticks > 0;
}

void controls_take_input(void)
{
    // The library's own handler, as its input thread calls it every 10 ms
    // (under X: platform_take_input).
    platform_take_input();
}

int controls_sample(void)
{
    return (d_left() ? BUTTON_LEFT : 0) | (d_right() ? BUTTON_RIGHT : 0) | (button_B() ? BUTTON_JUMP : 0) |
           (button_Exit() ? BUTTON_EXIT : 0);
}

void controls_tick_begin(int buttons)
{
    tick_buttons = buttons;
}

void controls_tick_end(void)
{
    tick_buttons = -1;
}

void controls_stand_in(int buttons)
{
    stand_in = buttons;
}

void controls_window_closed(void)
{
    window_closed = true;
}

int controls_closing(void)
{
    return window_closed;
}
