// The player's settings: the [snowgame] section of allegro.cfg beside the
// game, read once by the shell after the library starts. Keys, pad buttons,
// window scale, full screen, volumes and the assists, each checked, with the
// default kept for a missing or bad value. Read by the controls, the
// display, the music, the sound effects and the game loop.
#ifndef SNOW_SETTINGS_H
#define SNOW_SETTINGS_H

#include <cstdio>

struct SETTINGS {
    int key_left; // scancodes of the four remappable actions
    int key_right;
    int key_jump;
    int key_back;
    int scale;          // display pixels per picture pixel: 2, 3 or 4
    int music_volume;   // 0..100, percent of the full volume
    int effects_volume; // 0..100
    int pad_jump;       // pad button numbers (0..31) of jump and back
    int pad_back;
    int fullscreen;    // 1 full screen, 0 a window, -1 as the program starts (the default)
    int game_speed;    // 50..100 in steps of 10: percent of the 60 ticks a second
    int endless_lives; // 1: a death never ends the game
    int no_shake;      // 1: the picture stays still while the ground collapses
};

extern SETTINGS settings; // the defaults until settings_load, then what it read

// Before allegro_init: the library reads allegro.cfg byte by byte from then
// on. Its UTF-8 reader loops for ever on some runs of bytes that a damaged
// file may hold, and every text of the game is plain ASCII.
void settings_before_library(void);

// Reads the [snowgame] section of the library's current configuration
// (allegro.cfg, or whatever set_config_file/set_config_data gave it) into
// settings. Each missing value keeps its default; each bad one keeps its
// default and gets one line on warnings naming the setting and the default.
// Needs allegro_init (or install_allegro) first.
void settings_load(FILE *warnings);

// Puts every setting back to its default.
void settings_reset(void);

// The library's own name of a key ("LEFT", "S", "ESC"), as the settings take it.
const char *settings_key_name(int scancode);

// The volume (0..255) a sound effect is played at: its own volume scaled by
// the effects volume.
int settings_effect_volume(int volume);

#endif
