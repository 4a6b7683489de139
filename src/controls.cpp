// The keyboard read as a handheld's buttons, and two thin key-buffer wrappers.
#include "controls.h"

#include <allegro.h>

#include <atomic>

static int lent = -1;                          // the buttons a demo lends (LENT_ bits), -1 for none
static std::atomic<bool> window_closed{false}; // set once by the close button, from the library's thread

// Each button is one entry of the library's key-state table, which the
// keyboard handler keeps up to date; nonzero while the key is held. The
// table holds plain chars, so the entry is widened with its sign whatever
// the platform's char is.
static int _held(int scancode)
{
    return static_cast<signed char>(key[scancode]);
}

int button_A(void)
{
    return _held(KEY_Z);
}
int button_B(void)
{
    if (lent >= 0)
        return lent & LENT_B;
    return _held(KEY_S);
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
int button_Exit(void)
{
    if (lent >= 0)
        return lent & LENT_EXIT;
    if (window_closed)
        return 1;
    return _held(KEY_ESC);
}
int d_left(void)
{
    if (lent >= 0)
        return lent & LENT_LEFT;
    return _held(KEY_LEFT);
}
int d_right(void)
{
    if (lent >= 0)
        return lent & LENT_RIGHT;
    return _held(KEY_RIGHT);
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
// handler next records it pressed. The direction pad is left alone, so a
// cursor key held into a level moves the snowman at once.
void clear_buttons(void)
{
    key[KEY_A] = 0;   // Y
    key[KEY_S] = 0;   // B
    key[KEY_Z] = 0;   // A
    key[KEY_X] = 0;   // X
    key[KEY_Q] = 0;   // L
    key[KEY_W] = 0;   // R
    key[KEY_ESC] = 0; // Exit
}

int keypressed2(void)
{
    if (window_closed)
        return 1;
    return keypressed();
}

int readkey2(void)
{
    clear_keybuf();
    return readkey();
}

void controls_override(int buttons)
{
    lent = buttons;
}

void controls_override_off(void)
{
    lent = -1;
}

void controls_window_closed(void)
{
    window_closed = true;
}
