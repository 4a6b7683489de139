// The display's mode at the player's keys, and screenshots.
#include "display.h"

static bool fullscreen_now; // the mode the game shows in now

void display_init(bool fullscreen)
{
    fullscreen_now = fullscreen;
}

bool display_fullscreen(void)
{
    return fullscreen_now;
}

bool display_set_fullscreen(bool fullscreen)
{
    return fullscreen == fullscreen_now;
}

bool display_set_scale(int scale)
{
    return scale == 2;
}

void display_hotkeys(void)
{
}
