// The player's settings: the [snowgame] section of allegro.cfg beside the
// game, read once by the shell after the library starts. Keys, pad buttons,
// window scale, full screen, volumes and the assists, each checked, with the
// default kept for a missing or bad value. Read by the controls, the
// display, the music, the sound effects and the game loop.
#ifndef SNOW_SETTINGS_H
#define SNOW_SETTINGS_H

#include <cstddef>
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

// The most of allegro.cfg that is read; a larger file is refused whole.
// The library's own sample allegro.cfg is 15 KiB.
constexpr size_t SETTINGS_FILE_MAX = 256 * 1024;

// Reads text, a whole allegro.cfg, into settings, its [snowgame] section as
// the library reads it, and makes it the library's configuration for its
// own sections too (set_config_data). Each missing value keeps its default;
// each bad one keeps its default and gets one line on warnings naming the
// setting and the default, as does each name in the section that is no
// setting; past five lines, one more counts the rest ("and N more").
// Needs allegro_init (or install_allegro) first.
void settings_load(const std::string &text, FILE *warnings);

// settings_load over the file at path (the game's settings_path()): only a
// regular file of at most SETTINGS_FILE_MAX bytes, opened without blocking;
// a missing file is an empty one. Another (a larger file, a folder, a FIFO,
// a device, an unreadable file) is left untouched and refused in one line
// on warnings, and the defaults are used, by the library too.
void settings_load_file(const char *path, FILE *warnings);

// Puts every setting back to its default.
void settings_reset(void);

// The library's own name of a key ("LEFT", "S", "ESC"), as the settings take it.
const char *settings_key_name(int scancode);

// Gives an action (&SETTINGS::key_left .. key_back) the key scancode, as
// the options screen does: another action on that key takes the action's
// old key in exchange. False, nothing changed, for Esc (it cancels), P and
// Pause (they pause), F11 and F12 (the display's), for no key, and for a key
// in use when the action's old key is Esc, which no other action takes. The
// file refuses the same keys, but for Esc as back's key, its default.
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

// text, an allegro.cfg, rewritten so that it reads back as the settings in
// use. Every line that the library reads as one of the [snowgame] section's
// settings (under its own rules: any case, blanks, "name value" without
// '=', CR line ends) is rewritten when its value does not read as the
// setting should: as it is now when it changed since before (the four keys
// together), else as the file reads it, so a value the game refused or keys
// that clash are replaced by the values in use; each changed setting with
// no line gets one at the section's end, the section added at the end when
// there is none. Every other line (comments, other sections, unknown names)
// is kept byte for byte. *replaced (when given) names the settings whose
// lines were replaced though they did not change, "" for none.
std::string settings_rewrite(const std::string &text, const SETTINGS &before,
                             std::string *replaced = nullptr);

// Writes the settings changed since before into the file at path
// (settings_rewrite over its text, read as settings_load_file reads it; a
// missing file counts as empty) through a temporary file and a rename. True
// when written or when nothing differs (nothing written), with one line in
// *notice when lines that did not change were replaced, else "". False
// with one line in *reason, the old file whole.
bool settings_save(const char *path, const SETTINGS &before, std::string *reason, std::string *notice);

// The name in allegro.cfg of the index-th setting (0..) of the [snowgame]
// section, in the order they are read; null past the last. The manual
// pages are checked against it.
const char *settings_name(int index);

// The volume (0..255) a sound effect is played at: its own volume scaled by
// the effects volume.
int settings_effect_volume(int volume);

#endif
