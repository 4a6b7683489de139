// Plays one tracker module at a time through DUMB. Started by the shell,
// played by the screen flow, the story and the battle; every loop that
// waits feeds it.
#ifndef SNOW_MUSIC_H
#define SNOW_MUSIC_H

int music_init(void);             // once, after the sound driver is installed
int music_play(const char *path); // 0 playing, -1 no loader accepted the file

// Starts checking, in the background, that the module at path can be loaded
// without ending or freezing the game, so that music_play(path) later only
// waits for the verdict. A file already checked in this run, and not changed
// since, is not checked again. Called by the shell at start-up for the first
// title screen's module.
void music_probe_start(const char *path);
void music_buffer_refill(void);   // feeds the stream; call often
int music_stop(void);
void music_pause(void);  // holds the playing module where it is; nothing when nothing plays
void music_resume(void); // goes on from where music_pause held it
int music_quit(void);

// Position of the playing module in 1/65536 s, as far as the stream has
// been fed; -1 when nothing plays or the stream could not start.
long music_position(void);

#endif
