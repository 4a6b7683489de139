// Ending the program from outside. SIGTERM, SIGINT and SIGHUP (a desktop's
// logout, Ctrl+C, a closed terminal; on Windows Ctrl+C and the user's
// logging off or shutting down) are only noted (platform.h); the program
// then leaves its screens as on Esc and shuts down in order. The library
// puts handlers of its own on these signals, which would shut it down from
// inside the signal, so ours go back over them. A lost display ends the
// program at once with one line. Used by the shell and the editor.
#ifndef SNOW_QUIT_H
#define SNOW_QUIT_H

// Once, first thing: the three signals are caught from here on. The
// handler only notes the signal; a second one of the same kind ends the
// program the usual way.
void quit_catch_signals(void);

// allegro_init with the signals held until ours are back over the
// library's own; SIGQUIT gets its default action back. Returns what
// allegro_init returns.
int quit_allegro_init(void);

// After install_timer: from a tenth of a second after a signal (or after
// the watch starts, for one caught before) leave is called every tenth of
// a second, on the library's timer thread. quit_watch_off before the
// library shuts down.
void quit_watch(void (*leave)(void));
void quit_watch_off(void);

// The signal that asked the program to end (SIGTERM, SIGINT or SIGHUP, or
// the platform's other requests), 0 while none has.
int quit_signal(void);

// Its name: "SIGTERM", "SIGINT" or "SIGHUP" (platform_end_name); "" for 0.
const char *quit_signal_name(int signal);

// After the display is set: when the display's connection breaks (the X
// server gone), line (ending in a line feed) goes to stderr and, when it
// is open, to the log, and the process ends at once with status.
void quit_on_display_lost(const char *line, int status);

#endif
