// Level packs: a folder holding "levels.txt", a text table of its levels
// (title, map, music, background, foes, collapse and hurdles, battle), and
// the maps it names. The game's own levels are one. Read here, checked
// against the files it names, and handed to the level table; a pack brings
// no code, and names only the game's own music and backgrounds.
#ifndef SNOW_PACK_H
#define SNOW_PACK_H

#include <string>
#include <vector>

#include "levels.h"

constexpr int PACK_LEVELS_MAX = 32; // levels a pack may hold
constexpr int PACK_TEXT_MAX = 40;   // characters of a pack's name or a level's title
constexpr int PACK_FOUND_MAX = 100; // packs pack_find lists; a full list takes no more

// One level as the table describes it; the strings the LEVEL row points at.
struct PACK_LEVEL {
    std::string title;               // on the level screen
    std::string map;                 // the map file: the pack's folder and the name the table gives
    std::string music;               // "music/NAME", or empty for silence
    int background;                  // datafile picture, -1 for none
    std::vector<LEVEL_SPAWN> spawns; // foes, in the table's order
    int collapses;                   // 1 when the level fills from its left end
    LEVEL_HURDLE hurdles[LEVEL_HURDLES];
    int battle_column; // -1 for none
    int line;          // the table's line that starts the level, for messages
};

struct PACK {
    std::string name;               // the pack's name, as its table gives it
    std::string table;              // the table's path, for messages
    std::string folder;             // the pack's folder, as it was given
    std::vector<PACK_LEVEL> levels; // in playing order
    std::vector<LEVEL> rows;        // the level table's rows, pointing into levels
};

// The table's text, read from the file table (named in messages), with the
// maps in folder. False with one line in *error: "TABLE:LINE: what is wrong".
bool pack_parse(const char *table, const char *folder, const std::string &text, PACK *pack,
                std::string *error);

// The files the pack names, from the game's folder: each map really lying
// in the pack's folder (a link leading out of it is refused before it is
// read, so no byte of a file elsewhere is quoted), readable, its
// foes, hurdles and battle on it, each module in music/. False with one
// line in *error, as pack_parse.
bool pack_check(const PACK &pack, std::string *error);

// folder/levels.txt read, parsed and checked; a table that is a link leading
// out of the folder is not read. The folder itself may be a link (a pack
// the player linked into a folder of packs): what it holds is read where
// the link leads. False with one line in *error.
bool pack_load(const char *folder, PACK *pack, std::string *error);

// The game plays the pack's levels from now on, named as the pack names
// them (statehash_levels_name); it must outlive its use.
void pack_use(const PACK &pack);

// The game's own levels from folder/levels.txt, read at start-up: 0 when
// they are in play, 1 when there is no table (the built-in levels stay in
// play), -1 with one line in *error when the table is malformed or is a
// link leading out of folder. Its maps
// and modules are met as each level is played, as they always were.
int pack_use_own(const char *folder, std::string *error);

// The game's own levels as pack_use_own read them, or null when they are
// the built-in ones (no table, or none read yet).
const PACK *pack_own(void);

// The pack whose levels are the table in play (the last one pack_use was
// given, the game's own included), or null: the built-in levels, or a
// table with a map of the player's in place of a level's (-map).
const PACK *pack_in_play(void);

// Where path really lies, every link and ".." followed (a name not there
// yet: its folder's real place and the name); "" when that cannot be told,
// as for a link that leads nowhere.
std::string pack_real_path(const std::string &path);

// True when path really lies in folder or is folder itself, both resolved
// as pack_real_path does; false when either cannot be resolved.
bool pack_lies_in(const std::string &path, const std::string &folder);

// A pack as the levels screen lists it.
struct PACK_FOUND {
    std::string name;   // its table's name; the folder's own name when the table does not read
    std::string folder; // where it lies: a place and the folder's name
    int levels;         // levels in its table; 0 when it does not read
};

// The player's folder of packs: $XDG_DATA_HOME/snowgame/levels, or
// ~/.local/share/snowgame/levels when XDG_DATA_HOME is unset, empty or
// relative; "" when HOME is not an absolute path either.
std::string pack_data_folder(void);

// The packs in places, each a folder of packs (a missing one holds none):
// every folder there holding a levels.txt, its table read but not checked
// (a table that does not read is listed all the same, for the player to
// hear why when picking it). Sorted by name, then by place and folder; a
// folder reached twice is listed once. The first PACK_FOUND_MAX folders by
// place and folder name are listed, and no more.
std::vector<PACK_FOUND> pack_find(const std::vector<std::string> &places);

#endif
