// The player's settings: the [snowgame] section of allegro.cfg beside the
// game, read once by the shell after the library starts. Keys, pad buttons,
// window scale, full screen, volumes and the assists, each checked, with the
// default kept for a missing or bad value. Read by the controls, the
// display, the music, the sound effects and the game loop.
#ifndef SNOW_SETTINGS_H
#define SNOW_SETTINGS_H

#include <cstdio>
#include <string>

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
    int records;       // 1: levels reached, best times and high scores are kept between runs
    int timer;         // 1: the HUD shows the level's time
    int ghost;         // 1: the best run of the level is replayed beside the player, see-through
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

// Gives an action (&SETTINGS::key_left .. key_back) the key scancode, as
// the options screen does: another action on that key takes the action's
// old key in exchange. False, nothing changed, for Esc (it cancels), P and
// Pause (they pause), F11 and F12 (the display's) and for no key.
bool settings_bind_key(int SETTINGS::*action, int scancode);

// Gives &SETTINGS::pad_jump or pad_back the pad button (0..31), swapping
// with the other when it held that button; false for a button out of range.
bool settings_bind_pad(int SETTINGS::*action, int button);

// The file the game's settings are read from and saved to: the allegro.cfg
// the library found (beside the program, then in $ALLEGRO), or where it
// would first look for one: $ALLEGRO when set, else beside the program.
std::string settings_path(void);

// --installed: allegro.cfg lives in folder (the player's state folder), and
// records are on unless it says records = off (or SNOWGAME_RECORDS=off).
// Before the library starts.
void settings_use_folder(const std::string &folder);

// Right after allegro_init: the library reads the settings from that
// folder's allegro.cfg (none there: the defaults), or, where the library
// cannot open every name (Windows), from settings_path(). True when there
// is nothing to read that way; false with one line in *reason when the
// file is there but cannot be read (the defaults then).
bool settings_read_own(std::string *reason);

// text, an allegro.cfg, with every setting that differs between before and
// settings written into its [snowgame] section: a changed line in place,
// a new one at the section's end, the section added at the end when there
// is none. Every other line (comments, other sections, unknown names) is
// kept as it was.
std::string settings_rewrite(const std::string &text, const SETTINGS &before);

// Writes the settings that differ from before into the file at path
// (settings_rewrite over its text; a missing file counts as empty) through
// a temporary file and a rename. True when written or when nothing
// differs (nothing written); false with one line in *reason, the old file
// whole.
bool settings_save(const char *path, const SETTINGS &before, std::string *reason);

// The volume (0..255) a sound effect is played at: its own volume scaled by
// the effects volume.
int settings_effect_volume(int volume);

#endif
