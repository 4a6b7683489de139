// The levels screen: the packs found and listed, the one picked checked and put in play, and put back.
#include "levelmenu.h"

#include <cstdio>
#include <string>
#include <vector>

#include "demo.h"
#include "gamelog.h"
#include "levels.h"
#include "pack.h"
#include "progress.h"
#include "recordscreen.h"
#include "statehash.h"

namespace
{

PACK picked;        // the pack picked last, while in play and after; out of play when loaded again
bool moved;         // a pick put other levels in play
const PACK *before; // the pack in play before it, null for the built-in levels

// One line of the log; a pack's name, folder and error shown printable.
void _log(const std::string &line)
{
    gamelog_line(line);
}

// Puts pack in play (null: the built-in levels); the records and a demo
// being recorded follow.
void _use_levels(const PACK *pack)
{
    if (pack)
        pack_use(*pack);
    else
        levels_use(nullptr, 0);
    progress_levels_changed();
    demo_levels_changed();
}

// The levels picked in play, unless they are already.
void _use(const PACK *pack)
{
    const PACK *now = pack_in_play();
    if (now == pack)
        return;
    if (!moved)
        before = now;
    moved = true;
    _use_levels(pack);
}

// The screen's first line, the game's own levels, then every pack found.
std::vector<PACK_FOUND> _lines(void)
{
    const PACK *own = pack_own();
    std::vector<PACK_FOUND> lines;
    lines.push_back({own ? own->name : STATEHASH_OWN_LEVELS, "",
                     own ? static_cast<int>(own->rows.size()) : game_level_count});
    for (const PACK_FOUND &found : pack_find({LEVELMENU_GAME_PACKS, pack_data_folder()}))
        lines.push_back(found);
    return lines;
}

// With records kept and a level past the first reached: the level select
// of the levels in play. The level to start at, 0 on Esc (the levels of
// before in play again).
int _start_level(void)
{
    if (!progress_on() || progress_records().reached <= 1)
        return 1;
    _log("Displaying level select...");
    int level = recordscreen_level_select(progress_records());
    if (!level) {
        levelmenu_put_back();
        return 0;
    }
    _log("Starting at level " + std::to_string(level) + ", chosen in the level select");
    return level;
}

// A line's levels put in play: the game's own, or its pack read and
// checked whole; false with why it was refused in *message and the log.
bool _put_in_play(const PACK_FOUND &line, bool own, std::string *message)
{
    if (own) {
        _use(pack_own());
        return true;
    }
    std::string error;
    if (!pack_load(line.folder.c_str(), &picked, &error)) {
        _log("levels: " + error);
        *message = gamelog_printable(error); // a folder's name on one line on the screen too
        return false;
    }
    _use(&picked);
    return true;
}

// The line picked put in play: the level to start at, or 0 with why a pack
// was refused in *message (empty when the level select was left).
int _pick(const PACK_FOUND &line, bool own, std::string *message)
{
    if (!_put_in_play(line, own, message))
        return 0;
    _log(own ? std::string("Playing the game's own levels")
             : "Playing the level pack '" + picked.name + "' from " + line.folder);
    return _start_level();
}

// The records of a line's levels, shown while they are in play for a
// moment; a pack refused says why in *message.
void _show_records(const PACK_FOUND &line, bool own, std::string *message)
{
    if (!_put_in_play(line, own, message))
        return;
    _log("Displaying records of '" + line.name + "'...");
    recordscreen_show(progress_records());
    levelmenu_put_back();
    _log("Displaying levels...");
}

} // namespace

int levelmenu_run(void)
{
    levelmenu_put_back(); // the pack picked last is loaded anew only out of play
    std::vector<PACK_FOUND> lines = _lines();
    int selected = 0;
    std::string message;
    int asked;
    while ((asked = recordscreen_levels(lines, &selected, message, progress_on())) != LEVELS_BACK) {
        message.clear();
        if (asked == LEVELS_RECORDS) {
            _show_records(lines[selected], selected == 0, &message);
            continue;
        }
        int level = _pick(lines[selected], selected == 0, &message);
        if (level)
            return level;
        if (message.empty()) // back from the level select
            _log("Displaying levels...");
    }
    return 0;
}

void levelmenu_put_back(void)
{
    if (!moved)
        return;
    moved = false;
    _use_levels(before);
}
