// Synthesised sound effects of the game, written as mono 16-bit WAV files.
#ifndef SNOW_ART_SOUND_H
#define SNOW_ART_SOUND_H

#include <string>
#include <vector>

const int SOUND_RATE = 22050; // samples per second

// Synthesises the named effect ("death", "stomp", "level_done", "game_over",
// "jump", "powerup"), levelled and faded; an unknown name ends the program.
std::vector<short> sound_make(const std::string &name);
// Writes samples as a mono 16-bit PCM WAV.
void wav_write(const std::vector<short> &samples, const std::string &path);

#endif
