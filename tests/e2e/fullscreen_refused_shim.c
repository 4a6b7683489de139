/* LD_PRELOAD shim for the end-to-end test of a refused full screen: Xvfb
 * grants every full-screen mode, so this stands in for a display that has
 * none. Asked for full screen, it does what the library does when a mode
 * fails: the mode in use is dropped (text mode, no screen) and set_gfx_mode
 * answers -1 with a reason in allegro_error. Every other mode is set as
 * asked. Only the test loads this; the game has no path to it. */
#define _GNU_SOURCE
#include <allegro.h>
#include <dlfcn.h>
#include <stdio.h>

int set_gfx_mode(int card, int w, int h, int v_w, int v_h)
{
    int (*library_set_gfx_mode)(int, int, int, int, int) =
        (int (*)(int, int, int, int, int))dlsym(RTLD_NEXT, "set_gfx_mode");
    if (card != GFX_AUTODETECT_FULLSCREEN)
        return library_set_gfx_mode(card, w, h, v_w, v_h);
    library_set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    snprintf(allegro_error, ALLEGRO_ERROR_SIZE, "the test's display has no full-screen mode");
    return -1;
}
