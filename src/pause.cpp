// The pause of a level: its requests, its picture and its wait.
#include "pause.h"

#include <allegro.h>

#include <atomic>
#include <cstdio>

#include "assets.h"
#include "controls.h"
#include "music.h"
#include "screen.h"
#include "settings.h"

static std::atomic<bool> focus_lost{false}; // set in the library's X input handler, taken here
static bool pause_key_down;                 // P or Pause held at the last look, for presses only

// How long the paused picture waits between two looks at the keys, ms.
static const int PAUSE_SLICE_MS = 10;

// Runs in the library's input handler (on its own thread, or in the game
// loop's controls_take_input) when the window loses the focus: only notes it.
static void _pause_switch_out(void)
{
    focus_lost = true;
}

static bool _pause_key_held(void)
{
    return key[KEY_P] || key[KEY_PAUSE];
}

// True once per press of P or Pause.
static bool _pause_key_pressed(void)
{
    bool held = _pause_key_held();
    bool pressed = held && !pause_key_down;
    pause_key_down = held;
    return pressed;
}

// The frame in buffer at half its brightness, "Paused" and the keys over it.
static void _pause_display(void)
{
    set_trans_blender(0, 0, 0, 128);
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    rectfill(buffer, 0, 0, BUFFER_W - 1, BUFFER_H - 1, makecol(0, 0, 0));
    solid_mode();

    char keys[64];
    const char *back = settings.key_back == KEY_ESC ? "Esc" : settings_key_name(settings.key_back);
    snprintf(keys, sizeof keys, "P: go on   %s: leave the level", back);
    FONT *f = asset_font(FONT_MAIN);
    textout_centre_ex(buffer, f, "Paused", BUFFER_W / 2, 100, makecol(255, 255, 255), -1);
    textout_centre_ex(buffer, f, keys, BUFFER_W / 2, 120, makecol(150, 150, 150), -1);
}

void pause_init(void)
{
    // The window keeps running in the background; the callback only tells.
    if (set_display_switch_mode(SWITCH_BACKGROUND) == 0)
        set_display_switch_callback(SWITCH_OUT, _pause_switch_out);
}

void pause_forget(void)
{
    focus_lost = false;
    pause_key_down = _pause_key_held();
}

int pause_requested(void)
{
    bool pressed = _pause_key_pressed();
    return focus_lost.exchange(false) || pressed;
}

int pause_hold(void)
{
    music_pause();
    _pause_display();
    for (;;) {
        if (button_Exit())
            return -1;
        if (_pause_key_pressed())
            break;
        flip_screen();
        rest(PAUSE_SLICE_MS);
    }
    focus_lost = false; // the focus lost again while paused asks for no second pause
    music_resume();
    return 0;
}
