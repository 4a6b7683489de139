// The keyboard read as a handheld's buttons (four of its keys from the settings), and two thin key-buffer wrappers.
#include "controls.h"

#include <allegro.h>

#include "settings.h"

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
    return _held(settings.key_jump);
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
    return _held(settings.key_back);
}
int d_left(void)
{
    return _held(settings.key_left);
}
int d_right(void)
{
    return _held(settings.key_right);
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
    key[settings.key_jump] = 0; // B
    key[KEY_Z] = 0;   // A
    key[KEY_X] = 0;   // X
    key[KEY_Q] = 0;   // L
    key[KEY_W] = 0;   // R
    key[settings.key_back] = 0; // Exit
}

int keypressed2(void)
{
    return keypressed();
}

int readkey2(void)
{
    clear_keybuf();
    return readkey();
}
