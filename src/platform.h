// What differs between the systems the game runs on, in one place:
// platform_posix.cpp (Linux, X11) and platform_windows.cpp. Everything else
// of the game, its tools and tests calls these and holds no system's calls
// of its own. Paths are UTF-8 with '/' between folders on every system (the
// Windows side speaks UTF-16 to the system and gives '/' back). Errors are
// errno values (0: done).
#ifndef SNOW_PLATFORM_H
#define SNOW_PLATFORM_H

#include <cstdio>
#include <string>
#include <vector>

// ---- The player's folders ----
// Each is absolute, without a '/' at its end, or "" when the system has none.

// Where a program keeps what it learns (XDG_STATE_HOME, else ~/.local/state;
// on Windows the local application data folder). Read by the shell's
// --installed and the editor.
std::string platform_state_home(void);

// Where a player's data lies (XDG_DATA_HOME, else ~/.local/share; on Windows
// the local application data folder): the player's level packs are under it.
std::string platform_data_home(void);

// The player's pictures folder (`xdg-user-dir PICTURES`, unless that is the
// home folder itself; on Windows the Pictures known folder). For screenshots.
std::string platform_pictures_folder(void);

// The folder for short-lived files (TMPDIR when absolute, else /tmp; on
// Windows the user's temporary folder).
std::string platform_temp_folder(void);

// ---- Files and folders ----

enum { PLATFORM_MISSING, PLATFORM_FILE, PLATFORM_FOLDER, PLATFORM_OTHER };

// What lies at path: PLATFORM_MISSING, _FILE (a regular file), _FOLDER or
// _OTHER (a device, a FIFO...). follow: a link counts as what it points at.
int platform_file_kind(const std::string &path, bool follow = true);

// Opens a file as fopen does; on Windows always in binary mode, so that a
// file has the same bytes on both (line feeds, never CR LF).
FILE *platform_fopen(const std::string &path, const char *mode);

// A regular file opened for reading ("rb") without ever blocking on the
// open (a FIFO with no writer would wait for one for good) and never
// taking a terminal as the controlling one. Null with errno set: EINVAL for
// a file of another kind, *kind then naming it ("a FIFO", "a device", "a
// socket", "a folder", "not a regular file"); else *kind is null.
FILE *platform_open_regular(const std::string &path, const char **kind);

// The log, opened for writing (emptied) without blocking on a FIFO that no
// one reads (null then, errno ENXIO). Null with errno set when it cannot be.
FILE *platform_open_log(const std::string &path);

int platform_remove(const std::string &path);        // a file
int platform_remove_folder(const std::string &path); // an empty folder

// Makes one folder; 0 also when something of that name is there already.
int platform_make_folder(const std::string &path);

// Makes folder and the folders above it that are missing.
int platform_make_folders(const std::string &folder);

// The names in folder, "." and ".." left out, in no order; false when it
// cannot be read.
bool platform_list_folder(const std::string &folder, std::vector<std::string> *names);

// Makes a new folder from *name, whose last six characters 'X' are
// replaced. 0, or errno.
int platform_make_temporary_folder(std::string *name);

// Where path really lies, links and ".." resolved, in *real: 0, or errno
// (ENOENT when it is not there, or a link leads nowhere).
int platform_resolve(const std::string &path, std::string *real);

// The program's name as a message gives it: argv0 without its folder (on
// Windows without ".exe" too).
std::string platform_program_name(const char *argv0);

// The running program's own file; argv0 when the system cannot say.
std::string platform_program_path(const char *argv0);

// Each line written to out reaches the file as it is written (the C
// library on Windows has no line buffering: there, every write does).
void platform_line_buffered(FILE *out);

// A stream to write into and read back, gone when closed (start-up's
// warnings, held for the log); null when none can be made.
FILE *platform_scratch_stream(void);

// ---- Replacing a file safely (safefile) ----

// Makes a new file from *name, whose last suffix_length characters are kept
// and the six 'X' before them replaced, open for writing in *out (binary).
// Its permissions are those of the file at like when there is one, else a
// new file's. 0, or errno.
int platform_open_temporary(std::string *name, int suffix_length, const std::string &like, FILE **out);

// The stream's bytes flushed to the disk itself (fsync, FlushFileBuffers). 0, or errno.
int platform_flush(FILE *out);

// from renamed over to in one step, flushed to the disk. 0, or errno.
int platform_replace(const std::string &from, const std::string &to);

// from renamed to to only while no file has that name (EEXIST when one has). 0, or errno.
int platform_rename_new(const std::string &from, const std::string &to);

// ---- Ending cleanly ----
// A request from outside to end (a signal: SIGTERM, SIGINT, SIGHUP; on
// Windows Ctrl+C or the user's logging off or shutting down) is only
// noted; the program then leaves its screens as on Esc and shuts down in
// order. One that has not ended within a second of it (held in a call that
// waits, or in a loop) ends at once, with its last lines unless its
// shutdown wrote them, and so does one that gets a second request.

// Once, first thing, on the thread that runs the screens: requests to end
// are caught from here on. No call is restarted after a signal, so a call
// that waits returns to the screens.
void platform_catch_end(void);

// The lines an end at once leaves, made now from format, whose one %s is
// the request's name ("Ending on %s...\n"); they go to *log (when open), or
// to stderr when log is null. Written unless platform_ending came first.
void platform_last_words(const char *format, FILE **log);

// The program's own shutdown has begun, and it writes its last lines
// itself: an end at once from here on leaves none.
void platform_ending(void);

// allegro_init with the requests held until ours are back over the
// library's own (POSIX; SIGQUIT gets its default action back), or with the
// window's end-of-session messages caught (Windows). Returns what
// allegro_init returns.
int platform_library_init(void);

// The watch, every tenth of a second on the library's timer thread once
// platform_watch_begin was called: after a request, leave is called and
// the screens' thread is nudged out of any call that waits; the end at
// once comes when due (counted from the request, or from the watch's
// beginning for one that came before).
void platform_watch_begin(void);
void platform_watch(void (*leave)(void));

// The request that asked the program to end, 0 while none has.
int platform_end_asked(void);

// Its name for the log ("SIGTERM", "SIGINT", "SIGHUP"; on Windows "the
// session's end" or "Ctrl+C"); "" for 0.
const char *platform_end_name(int request);

// The shell has saved what it had to and logged its last lines: a session
// that is ending may go on (Windows waits for this before it lets the
// session end; nothing elsewhere).
void platform_end_done(void);

// After the display is set: when its connection breaks (the X server
// gone), line goes to stderr and to *log when open, and the process ends
// at once with status. Nothing where the display cannot go away.
void platform_on_display_lost(const char *line, int status, FILE **log);

// ---- The module guard's child process ----
// probe(bytes) runs in a child process and its result is the child's exit
// status: POSIX forks; Windows starts the program itself again with a
// private argument naming a temporary file of the bytes.

using PLATFORM_PROBE = int (*)(const std::vector<char> &bytes);

// Starts the child: held, it waits until platform_probe_release. It ends
// itself when it runs longer than limit_ms and a little more. An id > 0,
// or -1 when no child could be started.
long platform_probe_start(const std::vector<char> &bytes, bool held, int limit_ms, PLATFORM_PROBE probe);

void platform_probe_release(long id);

// Waits up to wait_ms (0: only looks) for the child to end: 1 with its
// exit status in *status (-1 for a crash or a kill) once it ended, 0 while
// it runs. The child is gone after a 1.
int platform_probe_wait(long id, int wait_ms, int *status);

// Ends the child at once and forgets it.
void platform_probe_kill(long id);

// First thing in main: a child started by platform_probe_start runs probe
// here and ends; for any other command line this returns at once.
void platform_probe_main(int argc, char **argv, PLATFORM_PROBE probe);

// A child's folder of its own to work in, made and entered (*folder), and
// afterwards removed: true when nothing was left in it.
bool platform_scratch_enter(std::string *folder);
bool platform_scratch_leave(const std::string &folder);

// Milliseconds from some fixed moment, never going back.
long platform_milliseconds(void);

// ---- Other programs ----

// Runs args (args[0] the program's path) in folder dir (null: here) with
// SNOWGAME_RECORDS=off and waits for it; a request to end this program is
// passed on to it. True when it ran, with its exit status in *status (-1
// when ended otherwise) and how it ended in words in *ending; false with
// the reason in *why.
bool platform_run_program(const std::vector<std::string> &args, const char *dir, int *status,
                          std::string *ending, std::string *why);

// A function of a shared library, loaded when present (the sound system's
// error handler); null when it is not, or elsewhere than POSIX.
void *platform_library_function(const char *library, const char *function);

// ---- The display and the sound ----

// Before allegro_init: the icon the window is made with, as XPM lines (the
// library's X driver; a Windows program has its icon as a resource).
void platform_window_icon(char **xpm);

// Before allegro_init: the name and class the library's window gets (X11).
void platform_name_window(const char *name);

// The display's pending input events taken in now, through the library's
// own handler (X11; nothing elsewhere).
void platform_take_input(void);

// The picture's queued rows sent to the display at once (X11).
void platform_send_frame(void);

// Before a change of mode: what the display has queued is taken in.
void platform_settle_display(void);

// Whether each of the count keys (library scancodes) is held down now, as
// the keyboard itself says (held[i]); false when only the library's key
// table can tell.
bool platform_keys_held(const int *scancodes, int count, bool *held);

// Whether the library opens any file name the game gives it. Not on
// Windows: there it takes names in the game's text format (ASCII), so a
// folder named "Jürgen" is read by the game and handed to it.
bool platform_library_reads_names(void);

// install_sound with no MIDI. Where the system refuses the sound without a
// device (Windows), the game goes on without sound instead. *silent: no
// device found and the game plays silently.
int platform_install_sound(int card, bool *silent);

#endif
