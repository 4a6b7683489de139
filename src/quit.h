// Ending the program from outside. SIGTERM, SIGINT and SIGHUP (a desktop's
// logout, Ctrl+C, a closed terminal; on Windows Ctrl+C and the user's
// logging off or shutting down) are only noted (platform.h); the
// program then leaves its screens as on Esc and shuts down in order. The
// library puts handlers of its own on these signals, which would shut it
// down from inside the signal, so ours go back over them. A program that
// has not ended within a second of the signal (held in a call that waits
// and will not be broken off, or in a loop) ends at once, with its last
// lines unless its shutdown wrote them, and so does one that gets a second
// signal; a signal while it ends so ends it there. A lost display ends the
// program at once with one line. Used by the shell and the editor.
#ifndef SNOW_QUIT_H
#define SNOW_QUIT_H

// Once, first thing, on the thread that runs the screens: the three
// signals are caught from here on. The handler only notes the first; no
// call is restarted after it, so a call that waits returns to the screens.
void quit_catch_signals(void);

// The lines an end at once leaves, made now from format, whose one %s is
// the signal's name ("Ending on %s...\n"); they go to the log (to_log) or
// to stderr. Written unless quit_ending was called before.
void quit_last_words(const char *format, bool to_log);

// The program's own shutdown has begun, and it writes its last lines
// itself: an end at once from here on leaves none.
void quit_ending(void);

// allegro_init with the signals held until ours are back over the
// library's own; SIGQUIT gets its default action back. Returns what
// allegro_init returns.
int quit_allegro_init(void);

// After install_timer: from a tenth of a second after a signal (or after
// the watch starts, for one caught before) leave is called every tenth of
// a second, on the library's timer thread, the screens' thread is nudged
// out of any call that waits, and the end at once comes when due.
// quit_watch_off before the library shuts down.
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
