// The game shell: start-up in its fixed order (log, library, sound, music,
// display, buffer, data, timer), the screen flow, and shutdown in reverse.
// Called by main() alone.
#ifndef SNOW_SHELL_H
#define SNOW_SHELL_H

// The whole run: the command line (see options.h), start-up, the title
// screens (or the demo or the one level the options ask for), shutdown.
// gfx_card is GFX_AUTODETECT or GFX_AUTODETECT_WINDOWED. Returns the exit
// status: 0, also when SIGTERM, SIGINT or SIGHUP ended the run and after
// --help or --version (which start nothing); 1 for a bad
// command line, a demo that went astray or could not be saved; -1 when
// start-up failed. A lost display ends the process at once, with status 1.
int shell_run(int gfx_card, int argc, char **argv);

#endif
