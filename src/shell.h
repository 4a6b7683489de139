// The game shell: start-up in its fixed order (log, library, sound, music,
// display, buffer, data, timer), the screen flow, and shutdown in reverse.
// Called by main() alone.
#ifndef SNOW_SHELL_H
#define SNOW_SHELL_H

// The whole run: start-up, title(), shutdown. gfx_card is GFX_AUTODETECT or
// GFX_AUTODETECT_WINDOWED. Returns the exit status: 0, or -1 when start-up failed.
int shell_run(int gfx_card);

#endif
