// The back buffer and its presentation.
#include "screen.h"

#include "platform.h"
#include "safefile.h"
#include "settings.h"

BITMAP *buffer = nullptr; // made at start-up, BUFFER_W x BUFFER_H = 320x240
int screen_shake = 0;     // display rows at scale 2 the picture stands lower, -2..2 (negative: higher)

// The display's keys, once the shell sets them.
bool (*screen_before_flip)(void) = nullptr;

// Under X the library queues the picture's rows for the display server and
// leaves the last of them queued until its input thread next looks, up to
// 10 ms later: sent now (platform_send_frame), the whole frame goes at once.
// Without X (no display, the console) nothing is queued.
static void _screen_send(void)
{
    platform_send_frame();
}

// buffer stretched over the display, sent at once.
static void _screen_present(void)
{
    // The display is BUFFER_W times some scale wide; the shake, half a
    // picture row per unit, keeps that share of a row at every scale.
    int shake = settings.no_shake ? 0 : screen_shake * SCREEN_W / (2 * BUFFER_W);
    stretch_blit(buffer, screen, 0, 0, BUFFER_W, BUFFER_H, 0, shake, SCREEN_W, SCREEN_H);
    _screen_send();
}

void screen_wait(void)
{
    // A display set anew is blank until it is shown the picture again.
    if (screen_before_flip && screen_before_flip())
        _screen_present();
}

void flip_screen(void)
{
    if (screen_before_flip)
        screen_before_flip();
    _screen_present();
}

bool screen_save_bitmap(const char *path, BITMAP *picture, std::string *reason)
{
    SAFE_FILE file;
    if (!safefile_begin(&file, path, reason))
        return false;
    // The library writes by name, into the temporary file the commit syncs and renames.
    if (save_bitmap(file.temporary.c_str(), picture, nullptr) != 0) {
        safefile_abandon(&file);
        *reason = std::string("couldn't write '") + path + "' (the picture could not be saved in its format)";
        return false;
    }
    return safefile_commit(&file, reason);
}

void screen_make_headless(void)
{
    // Only the size fields are read (SCREEN_W, SCREEN_H); nothing calls into it.
    static GFX_DRIVER stand_in;
    if (screen)
        return;
    stand_in.name = stand_in.desc = stand_in.ascii_name = "memory display";
    stand_in.w = DISPLAY_W;
    stand_in.h = DISPLAY_H;
    stand_in.windowed = TRUE;
    gfx_driver = &stand_in;
    screen = create_bitmap(DISPLAY_W, DISPLAY_H);
    clear_to_color(screen, 0);
}
