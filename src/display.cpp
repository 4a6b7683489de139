// The display's mode at the player's keys, and screenshots.
#include "display.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "game.h" // timer_ticks: the time a switch takes is none of the game's
#include "gamelog.h"
#include "music.h"
#include "platform.h"
#include "screen.h"
#include "screenshot.h"

namespace
{

enum { ASK_SWITCH = 1, ASK_SHOT = 2 }; // what the display's keys ask for, one bit each

bool fullscreen_now;       // the mode the game shows in now
int scale_now = 2;         // display pixels per picture pixel now, 2..4
void (*redress)(void);     // the shell's dressing of a new display, or none
std::atomic<int> asked{0}; // ASK_ bits asked since the last look; set on the library's input thread
std::atomic<int> held{0};  // ASK_ bits whose key has not been let go since it asked: one request a press
int (*earlier_callback)(int, int *); // the key callback there was before ours, handed every other key

// The display's keys, with the request each makes (Enter only with Alt).
struct DISPLAY_KEY {
    int scancode;
    int request;
};
const DISPLAY_KEY display_keys[] = {
    {KEY_F11, ASK_SWITCH},
    {KEY_ENTER, ASK_SWITCH},
    {KEY_ENTER_PAD, ASK_SWITCH},
    {KEY_F12, ASK_SHOT},
};

void _log(const std::string &line)
{
    gamelog_line(line);
}

// The request a key makes: ASK_SWITCH for F11 and Alt+Enter, ASK_SHOT for F12, else 0.
int _request_of(int scancode)
{
    bool alt = key[KEY_ALT] || key[KEY_ALTGR];
    if (scancode == KEY_F11 || (alt && (scancode == KEY_ENTER || scancode == KEY_ENTER_PAD)))
        return ASK_SWITCH;
    return scancode == KEY_F12 ? ASK_SHOT : 0;
}

// The library's key callback, on its input thread: the display's keys are
// noted and kept out of the key buffer, so that no screen takes one for
// "any key"; every other key goes on as it came.
int _display_key_typed(int character, int *scancode)
{
    int request = _request_of(*scancode);
    if (!request)
        return earlier_callback ? earlier_callback(character, scancode) : character;
    if (!(held.fetch_or(request) & request)) // a key held down repeats: it asked already
        asked |= request;
    *scancode = 0;
    return 0;
}

// The ASK_ bits of the display's keys that the keyboard itself holds down
// now. Under X the display server is asked: the library's key table is
// wrong about them across a change of mode (the old window's lost focus
// lets every key go while F11 may still be held, and its repeats would read
// as new presses; a window set anew may never hear a key let go, and the
// next press would read as a repeat). Elsewhere the key table is all there is.
int _keys_down(void)
{
    constexpr int COUNT = sizeof display_keys / sizeof display_keys[0];
    int scancodes[COUNT];
    bool held_now[COUNT];
    for (int i = 0; i < COUNT; i++)
        scancodes[i] = display_keys[i].scancode;
    if (!platform_keys_held(scancodes, COUNT, held_now))
        for (int i = 0; i < COUNT; i++)
            held_now[i] = key[scancodes[i]];
    int down = 0;
    for (int i = 0; i < COUNT; i++) {
        const DISPLAY_KEY &k = display_keys[i];
        if (held_now[i])
            down |= k.request;
        else if (key[k.scancode])
            _handle_key_release(k.scancode); // let go in the library too, and its repeat stopped
    }
    return down;
}

// The requests whose keys are up again may be asked anew.
void _forget_released(void)
{
    if (held)
        held &= _keys_down();
}

// Before work that takes the game's time: the music fed, the ticks due noted.
int _time_stops(void)
{
    music_buffer_refill();
    return timer_ticks;
}

// After it: the ticks that came due meanwhile dropped (not caught up as a
// burst), those due before kept; the music fed again.
void _time_goes_on(int ticks)
{
    timer_ticks = ticks;
    music_buffer_refill();
}

// The focus that a window loses while the mode changes is no player's
// leaving the game (it would pause a level): the focus callbacks go before
// the mode set (the shell's redress puts them back after it), and the
// events the change brings are taken in before that.
void _take_in_the_change(void)
{
    platform_settle_display();
}

bool _set_mode(bool fullscreen, int scale)
{
    int card = fullscreen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
    set_display_switch_mode(SWITCH_BACKGROUND); // drops the focus callbacks
    bool done = set_gfx_mode(card, BUFFER_W * scale, BUFFER_H * scale, 0, 0) == 0;
    _take_in_the_change();
    return done;
}

std::string _mode_name(bool fullscreen, int scale)
{
    return std::string(fullscreen ? "full screen" : "a window") + " at scale " + std::to_string(scale) +
           " (" + std::to_string(BUFFER_W * scale) + "x" + std::to_string(BUFFER_H * scale) + ")";
}

// Without any display the game cannot go on: one line, and the end.
[[noreturn]] void _display_lost(const std::string &refused, const std::string &why)
{
    std::string line = "The display refused " + refused + " (" + why + ") and could not be set again: ending";
    _log(line);
    fprintf(stderr, "%s\n", line.c_str());
    exit(1);
}

// The display in a new mode; a mode refused leaves the one before, set again
// when the library dropped it. One log line either way.
bool _display_switch(bool fullscreen, int scale)
{
    std::string wanted = _mode_name(fullscreen, scale);
    bool done = _set_mode(fullscreen, scale);
    std::string why = allegro_error[0] ? allegro_error : "no reason given";
    if (!done && !screen && !_set_mode(fullscreen_now, scale_now))
        _display_lost(wanted, why);
    if (done) {
        fullscreen_now = fullscreen;
        scale_now = scale;
    }
    if (redress)
        redress();
    _log(done ? "Display: " + wanted : "The display refused " + wanted + " (" + why + "): left as it was");
    return done;
}

void _display_screenshot(void)
{
    std::string path, reason;
    if (screenshot_save(buffer, scale_now, screenshot_folder(), &path, &reason))
        _log("Screenshot saved: " + path);
    else
        _log("Screenshot not saved: " + reason);
}

// A mode set by the options screen, shown at once.
bool _display_switch_now(bool fullscreen, int scale)
{
    int ticks = _time_stops();
    bool done = _display_switch(fullscreen, scale);
    _time_goes_on(ticks);
    if (buffer)
        flip_screen();
    return done;
}

} // namespace

void display_init(void (*redress_display)(void))
{
    fullscreen_now = gfx_driver && !is_windowed_mode();
    scale_now = SCREEN_W / BUFFER_W;
    redress = redress_display;
    if (keyboard_ucallback != _display_key_typed) {
        earlier_callback = keyboard_ucallback;
        keyboard_ucallback = _display_key_typed;
    }
}

bool display_fullscreen(void)
{
    return fullscreen_now;
}

bool display_set_fullscreen(bool fullscreen)
{
    return fullscreen == fullscreen_now || _display_switch_now(fullscreen, scale_now);
}

bool display_set_scale(int scale)
{
    if (scale < 2 || scale > 4) {
        _log("The display refused scale " + std::to_string(scale) + " (2, 3 or 4): left as it was");
        return false;
    }
    return scale == scale_now || _display_switch_now(fullscreen_now, scale);
}

bool display_hotkeys(void)
{
    _forget_released();
    int request = asked.exchange(0);
    if (!request || !buffer)
        return false;
    int ticks = _time_stops();
    bool switched = request & ASK_SWITCH;
    if (switched)
        _display_switch(!fullscreen_now, scale_now);
    if (request & ASK_SHOT)
        _display_screenshot();
    _time_goes_on(ticks);
    return switched;
}
