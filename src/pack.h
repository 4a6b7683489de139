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
    std::vector<PACK_LEVEL> levels; // in playing order
    std::vector<LEVEL> rows;        // the level table's rows, pointing into levels
};

// The table's text, read from the file table (named in messages), with the
// maps in folder. False with one line in *error: "TABLE:LINE: what is wrong".
bool pack_parse(const char *table, const char *folder, const std::string &text, PACK *pack,
                std::string *error);

// The files the pack names, from the game's folder: each map readable, its
// foes, hurdles and battle on it, each module in music/. False with one
// line in *error, as pack_parse.
bool pack_check(const PACK &pack, std::string *error);

// folder/levels.txt read, parsed and checked. False with one line in *error.
bool pack_load(const char *folder, PACK *pack, std::string *error);

// The game plays the pack's levels from now on, named as the pack names
// them (statehash_levels_name); it must outlive its use.
void pack_use(const PACK &pack);

// The game's own levels from folder/levels.txt, read at start-up: 0 when
// they are in play, 1 when there is no table (the built-in levels stay in
// play), -1 with one line in *error when the table is malformed. Its maps
// and modules are met as each level is played, as they always were.
int pack_use_own(const char *folder, std::string *error);

#endif
