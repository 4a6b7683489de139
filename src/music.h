// Plays one tracker module at a time through DUMB. Started by the shell,
// played by the screen flow, the story and the battle; every loop that
// waits feeds it.
#ifndef SNOW_MUSIC_H
#define SNOW_MUSIC_H

int music_init(void);             // once, after the sound driver is installed
int music_play(const char *path); // 0 playing, -1 no loader accepted the file

// Reads the module at path and gets ready to check, in the background, that
// it can be loaded without ending or freezing the game: the checking
// process is made now, while the game is small, and held until the module
// is asked for, so that it takes no CPU from the library's start. The next
// music_play(path) plays the bytes read here, lets the check go and does
// not wait for it: it returns 0, and the module starts on the first
// music_buffer_refill after the check passed ("Failed to load" is reported
// then when it did not). A file already checked in this run, and not
// changed since, is not checked again. Called by the shell at start-up for
// the first title screen's module, so that the screen shows at once.
void music_probe_start(const char *path);
void music_buffer_refill(void);   // feeds the stream (and starts a module whose check ended); call often
int music_stop(void);
void music_pause(void);  // holds the playing module where it is; nothing when nothing plays
void music_resume(void); // goes on from where music_pause held it
int music_quit(void);

// The guard music_play puts before DUMB, whose loaders may end the
// process, crash or spin for ever on a damaged file.
// music_file_would_exit: 1 when path is an IT module with a sample that
// DUMB's IT loader would answer with exit(37); such a file is refused
// before any loader sees it.
// music_file_safe: 1 when music_play would load path: it passes that check
// and a loader accepts it in a child process within the time limit (2 s;
// music_probe_limit changes it for tools, 0 puts it back) without writing
// any file (DUMB's IT reader leaves notes in the current folder on some).
// A verdict is kept for the run while the file's bytes stay the same.
int music_file_would_exit(const char *path);
int music_file_safe(const char *path);
void music_probe_limit(int ms);

// Position of the playing module in 1/65536 s, as far as the stream has
// been fed; -1 when nothing plays or the stream could not start.
long music_position(void);

#endif
