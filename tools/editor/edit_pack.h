// The level pack being edited: its table (levels.txt) read from its folder,
// or a new pack in the player's data folder; the row of the level being
// edited (title, foes, collapse and hurdles, battle) changed by the editor's
// window; the table written back through a temporary file with the other
// levels' lines and the comments kept; and a copy of the pack, with the
// level as it is now, for the game to test-play.
#ifndef SNOW_EDIT_PACK_H
#define SNOW_EDIT_PACK_H

#include <string>

#include "map.h"
#include "pack.h"

// A pack's name as a folder takes it (in the player's data folder,
// pack_data_folder): 1 to 40 letters, digits, '-', '_'
// or '.', not starting with '.'.
bool edit_pack_name_ok(const std::string &name);

// Opens the pack in folder: its table parsed (the maps are not checked, as
// the level being made may have none yet), or, with no table there, a new
// pack named after the folder holding no level. False with one line.
bool edit_pack_open(const std::string &folder, std::string *error);

// Chooses the level to edit, 1..levels, or levels + 1 for a new one at the
// end; puts the pack in play (pack_use) so the level table is the pack's.
// *level_file: the file edit_file_open opens for it (the level text beside
// the map when there is one, so comments are kept). False with one line.
bool edit_pack_choose(int slot, std::string *level_file, std::string *error);

// No pack edited any more; the game's own levels in play again.
void edit_pack_close(void);

bool edit_pack_active(void);     // a pack is being edited (not a lone level file)
int edit_pack_slot(void);        // the level being edited, from 1
const PACK &edit_pack_get(void); // the pack as it is now
const std::string &edit_pack_folder(void);
bool edit_pack_modified(void); // the table differs from what was opened or saved

// Changes to the level's row; each false when nothing changed, with the
// reason (if any) in *message.
bool edit_pack_set_title(const std::string &title, std::string *message);
// A foe on column going way 1 (left) or 2 (right); one there already turns
// that way, or, going that way already, is taken away.
bool edit_pack_place_foe(int column, int way, std::string *message);
bool edit_pack_toggle_collapse(std::string *message);
// The hurdle on column: none, then stages 0 to 5, then none again.
bool edit_pack_cycle_hurdle(int column, std::string *message);
// The battle beyond column; the same column again takes it away.
bool edit_pack_toggle_battle(int column, std::string *message);

// The table's text with level index's lines written anew from level: each
// setting where it stood (a new one after those before it in the documented
// order), the comment and blank lines where they were, every other line as
// it was. text must be what pack was parsed from.
std::string edit_pack_rewrite(const std::string &text, const PACK &pack, int index, const PACK_LEVEL &level);

// The lines of one level, in the documented order.
std::string edit_pack_level_lines(const PACK_LEVEL &level);

// The table as it is now.
const std::string &edit_pack_text(void);

// Saves the level (edit_file_save) and then the table into the pack's
// folder (made when new), through a temporary file that must read back as
// the same table; a file in the way that is no level table is left alone.
// False with one line in *message.
bool edit_pack_save(std::string *message);

// A temporary copy of the pack under /tmp for test-play: its table, with
// the level being edited played from map, and copies of the other levels'
// files (one leading out of the pack's folder is refused, not copied).
// False with one line in *error. edit_pack_play_remove takes it away.
bool edit_pack_play_folder(const MAP *map, std::string *folder, std::string *error);
void edit_pack_play_remove(const std::string &folder);

#endif
