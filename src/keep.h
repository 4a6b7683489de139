// Where what a player earns is kept: the folder of the records and the
// ghosts of the levels in play. The game's own levels keep theirs beside
// allegro.cfg; a level pack in play keeps its own in a folder there named
// by the pack's name and its levels' hash, so that changed levels start
// afresh; a table with a map of the player's (-map) keeps nothing. Read by
// the records in play and by the ghost.
#ifndef SNOW_KEEP_H
#define SNOW_KEEP_H

#include <cstdint>
#include <string>

// The folder beside allegro.cfg that holds a folder of each pack's records.
constexpr const char *KEEP_PACKS = "pack-records";

// The levels in play keep records: the game's own, or a pack in play whole.
bool keep_levels(void);

// The folder of the levels in play's records.txt and ghosts/: the settings'
// folder for the game's own levels, KEEP_PACKS/keep_pack_key there for a
// pack; "" when they keep nothing.
std::string keep_folder(void);

// A pack's folder of records: its name with every character but letters,
// digits, '-' and '_' read as '_', then '-' and the levels' hash in eight
// hex digits ("Quick_Ones-1a2b3c4d").
std::string keep_pack_key(const std::string &name, uint32_t levels_hash);

// Makes keep_folder() where it is missing (a pack's first record). False
// with one line in *reason.
bool keep_make_folder(std::string *reason);

// Makes keep_folder() and the folder name in it ("ghosts") where they are
// missing. False with one line in *reason: the folder that could not be
// made and why.
bool keep_make_subfolder(const char *name, std::string *reason);

#endif
