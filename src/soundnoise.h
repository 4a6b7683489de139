// The sound library's complaints while the game looks for a sound device.
// On a machine without one, ALSA writes a screenful of lines to stderr
// before the game learns there is none and plays silently; the game's own
// line in the log says so instead. Lines that come while a device is found,
// and every line after the search, reach stderr as before. Used by the
// shell around install_sound.
#ifndef SNOW_SOUNDNOISE_H
#define SNOW_SOUNDNOISE_H

// Before install_sound: ALSA's lines are held from here on (when the
// machine has ALSA at all).
void soundnoise_hold(void);

// After it: the held lines are written to stderr when show, else dropped;
// ALSA's lines go to stderr again from here on.
void soundnoise_release(bool show);

#endif
