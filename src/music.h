// Plays one tracker module at a time through DUMB. Started by the shell,
// played by the screen flow, the story and the battle; every loop that
// waits feeds it.
#ifndef SNOW_MUSIC_H
#define SNOW_MUSIC_H

int music_init(void);             // once, after the sound driver is installed
int music_play(const char *path); // 0 playing, -1 no loader accepted the file

// Reads the module at path and gets ready to check, in the background, that
// it can be loaded without ending or freezing the game (the module guard,
// modguard.h): the checking process is made now, while the game is small,
// and held until the module is asked for, so that it takes no CPU from the
// library's start. The next music_play(path) plays the bytes read here,
// lets the check go and does not wait for it: it returns 0, and the module
// starts on the first music_buffer_refill after the check passed ("Failed
// to load" is reported then when it did not). A file already checked in
// this run, and not changed since, is not checked again. Called by the
// shell at start-up for the first title screen's module, so that the
// screen shows at once.
void music_probe_start(const char *path);
void music_buffer_refill(void); // feeds the stream (and starts a module whose check ended); call often
int music_stop(void);
void music_pause(void);  // holds the playing module where it is; nothing when nothing plays
void music_resume(void); // goes on from where music_pause held it
int music_quit(void);
void music_volume_changed(void); // the playing module goes on at the settings' music volume

// Position of the playing module in 1/65536 s, as far as the stream has
// been fed; -1 when nothing plays or the stream could not start.
long music_position(void);

#endif
