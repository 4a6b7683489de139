// The level pack being edited: its table read, one level's row changed, written back and copied for
// test-play.
#include "edit_pack.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets.h"
#include "edit_file.h"
#include "enemy.h"
#include "level_text.h"
#include "platform.h"
#include "levels.h"
#include "safefile.h"

namespace
{

const char *const TABLE_NAME = "levels.txt";
const char *const PLAY_MAP = "snow-editor-level.map"; // the level being edited, in the test-play copy
constexpr int HURDLE_STAGE_LAST = 5;
constexpr size_t LEVEL_FILE_MAX =
    1 << 20; // bytes of a map or level text copied for test-play; any level is less

std::string folder;     // the pack's folder
std::string table_path; // folder/levels.txt
std::string text;       // the table as it is now
std::string saved_text; // the table as it was opened or last saved; "" when there is none on disk
PACK pack;              // text parsed; in play once a level is chosen
int slot;               // the level being edited, from 1; 0 before one is chosen
bool active;

bool _exists(const std::string &path)
{
    return platform_file_kind(path) != PLATFORM_MISSING;
}

std::string _base_name(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder path lies in as written: "levels" for "levels/evil".
std::string _parent(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Why the pack's file at path is left alone: it leads out of the pack's
// folder. Only its name is shown, never where it leads.
std::string _outside(const std::string &path, const char *what)
{
    return "'" + _base_name(path) + "' leads out of the pack's folder (or nowhere); " + what;
}

// Nothing written lands outside the pack: its folder really lies in the
// folder it is reached from (a pack's folder that is a link leading out,
// levels/evil -> ~/Documents, is refused; a folder of packs that is a link
// is where it leads), and each file named in files really lies in the
// pack's folder. False with one line in *error.
bool _stays_inside(const std::vector<std::string> &files, const char *what, std::string *error)
{
    if (!pack_lies_in(folder, _parent(folder))) {
        *error = "'" + folder + "' leads out of the folder it lies in (or nowhere); " + what;
        return false;
    }
    for (const std::string &file : files)
        if (!pack_lies_in(file, folder)) {
            *error = _outside(file, what);
            return false;
        }
    return true;
}

// The files a save writes: the table, and the level's text and map.
std::vector<std::string> _written(const std::string &level_file)
{
    if (level_file.size() < 4)
        return {table_path};
    std::string stem = level_file.substr(0, level_file.size() - 4);
    return {table_path, stem + ".txt", stem + ".map"};
}

std::string _background_name(int picture)
{
    switch (picture) {
    case BACKGROUND1:
        return "background1";
    case BACKGROUND2:
        return "background2";
    case BACKGROUND3:
        return "background3";
    default:
        return "none";
    }
}

// The text cut into its lines, each with its line end.
std::vector<std::string> _lines(const std::string &all)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        end = end == std::string::npos ? all.size() : end + 1;
        lines.push_back(all.substr(at, end - at));
        at = end;
    }
    return lines;
}

bool _comment_or_blank(const std::string &line)
{
    size_t first = line.find_first_not_of(" \t\r\n");
    return first == std::string::npos || line[first] == '#';
}

// text parsed into pack and put in play; false (pack as before) with the parser's line.
bool _reparse(const std::string &next, std::string *error)
{
    PACK parsed;
    if (!pack_parse(table_path.c_str(), folder.c_str(), next, &parsed, error))
        return false;
    text = next;
    // Parsed again in place: the rows point into the levels' own strings.
    pack_parse(table_path.c_str(), folder.c_str(), text, &pack, error);
    if (slot)
        pack_use(pack);
    return true;
}

// The level being edited with change applied, the table written anew.
template <typename CHANGE> bool _change_level(CHANGE change, std::string *message)
{
    PACK_LEVEL level = pack.levels[slot - 1];
    if (!change(&level))
        return false;
    std::string error;
    if (!_reparse(edit_pack_rewrite(text, pack, slot - 1, level), &error)) {
        *message = error;
        return false;
    }
    return true;
}

bool _hurdle_empty(const LEVEL_HURDLE &hurdle)
{
    return hurdle.position == 0 && hurdle.progress == 0;
}

// The hurdles in column order, the empty slots after them.
void _sort_hurdles(PACK_LEVEL *level)
{
    std::stable_sort(level->hurdles, level->hurdles + LEVEL_HURDLES,
                     [](const LEVEL_HURDLE &a, const LEVEL_HURDLE &b) {
                         if (_hurdle_empty(a) != _hurdle_empty(b))
                             return !_hurdle_empty(a);
                         return a.position < b.position;
                     });
}

// A map name for a new level, used by no level and by no file in the folder.
std::string _new_map_name(int number)
{
    for (;; number++) {
        std::string stem = "level" + std::to_string(number);
        bool used = _exists(folder + "/" + stem + ".map") || _exists(folder + "/" + stem + ".txt");
        for (const PACK_LEVEL &level : pack.levels)
            used = used || _base_name(level.map) == stem + ".map" || _base_name(level.map) == stem + ".txt";
        if (!used)
            return stem + ".map";
    }
}

// A new level at the table's end, with the music and background of the
// pack's first level, or of the game's own first.
std::string _new_level_lines(void)
{
    PACK_LEVEL level = {};
    int number = static_cast<int>(pack.levels.size()) + 1;
    level.title = "Level " + std::to_string(number);
    level.map = folder + "/" + _new_map_name(number);
    if (!pack.levels.empty()) {
        level.music = pack.levels[0].music;
        level.background = pack.levels[0].background;
    } else {
        level.music = game_levels[0].music ? game_levels[0].music : "";
        level.background = game_levels[0].background;
    }
    level.battle_column = -1;
    return edit_pack_level_lines(level);
}

bool _make_folder(const std::string &path, std::string *message)
{
    std::string made;
    for (size_t at = 0; at != std::string::npos;) {
        at = path.find('/', at + 1);
        made = path.substr(0, at);
        int error = made.empty() ? 0 : platform_make_folder(made);
        if (error) {
            *message = "couldn't make the folder '" + made + "': " + strerror(error);
            return false;
        }
    }
    return true;
}

// A table in the way may be replaced only when it is a level table.
bool _may_replace(std::string *message)
{
    std::string there;
    if (!_exists(table_path))
        return true;
    PACK parsed;
    std::string error;
    if (edit_file_read(table_path, &there) &&
        pack_parse(table_path.c_str(), folder.c_str(), there, &parsed, &error))
        return true;
    *message = "'" + table_path + "' is not a level table; not overwritten";
    return false;
}

// A line of a level's description and its key ("" for a comment or a blank line).
struct KEYED_LINE {
    std::string key;
    std::string line;
};

const char *const LEVEL_KEYS[] = {"level", "map", "music", "background", "foe", "collapse", "battle"};
constexpr int LEVEL_KEY_COUNT = sizeof LEVEL_KEYS / sizeof LEVEL_KEYS[0];

std::string _key(const std::string &line)
{
    size_t end = line.find_first_of(" \r\n");
    return line.substr(0, end);
}

int _key_rank(const std::string &key)
{
    for (int i = 0; i < LEVEL_KEY_COUNT; i++)
        if (key == LEVEL_KEYS[i])
            return i;
    return LEVEL_KEY_COUNT;
}

std::vector<KEYED_LINE> _keyed_lines(const std::string &lines)
{
    std::vector<KEYED_LINE> keyed;
    for (const std::string &line : _lines(lines))
        keyed.push_back({_key(line), line});
    return keyed;
}

// The old block's lines with each key's lines replaced by its new ones
// where the key first stood, the comments and blank lines where they were;
// a key new to the block follows the last line of the keys before it.
std::vector<KEYED_LINE> _merge(const std::vector<KEYED_LINE> &old, const std::vector<KEYED_LINE> &fresh)
{
    std::vector<KEYED_LINE> out;
    bool met[LEVEL_KEY_COUNT + 1] = {};
    auto group = [&](int rank) {
        std::vector<KEYED_LINE> lines;
        for (const KEYED_LINE &line : fresh)
            if (_key_rank(line.key) == rank)
                lines.push_back(line);
        return lines;
    };
    for (const KEYED_LINE &line : old) {
        int rank = _key_rank(line.key);
        if (line.key.empty()) {
            out.push_back(line);
        } else if (!met[rank]) {
            met[rank] = true;
            std::vector<KEYED_LINE> lines = group(rank);
            out.insert(out.end(), lines.begin(), lines.end());
        }
    }
    for (int rank = 0; rank < LEVEL_KEY_COUNT; rank++) {
        if (met[rank])
            continue;
        size_t at = 0;
        for (size_t i = 0; i < out.size(); i++)
            if (!out[i].key.empty() && _key_rank(out[i].key) < rank)
                at = i + 1;
        std::vector<KEYED_LINE> lines = group(rank);
        out.insert(out.begin() + at, lines.begin(), lines.end());
    }
    return out;
}

} // namespace

bool edit_pack_name_ok(const std::string &name)
{
    if (name.empty() || name.size() > static_cast<size_t>(PACK_TEXT_MAX) || name[0] == '.')
        return false;
    for (char c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            return false;
    return true;
}

bool edit_pack_open(const std::string &pack_folder, std::string *error)
{
    folder = pack_folder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    table_path = folder + "/" + TABLE_NAME;
    slot = 0;
    active = true;
    pack = PACK{};
    int kind = platform_file_kind(folder);
    if (kind != PLATFORM_MISSING && kind != PLATFORM_FOLDER) {
        *error = "'" + folder + "' is not a folder";
        return false;
    }
    if (!_stays_inside({table_path}, "not opened, as a save would write there", error))
        return false;
    if (!_exists(table_path)) {
        std::string name = _base_name(folder).substr(0, PACK_TEXT_MAX);
        text = "snowgame levels 1\n# A level pack made with snowgame-editor.\nname " + name + "\n";
        saved_text.clear();
        pack.name = name;
        pack.table = table_path;
        return true;
    }
    if (!edit_file_read(table_path, &text, error))
        return false;
    saved_text = text;
    return _reparse(text, error);
}

bool edit_pack_choose(int level, std::string *level_file, std::string *error)
{
    int count = static_cast<int>(pack.levels.size());
    if (level < 1 || level > count + 1) {
        *error = table_path + ": no level " + std::to_string(level) + " (the pack holds " +
                 std::to_string(count) + "; " + std::to_string(count + 1) + " adds one)";
        return false;
    }
    slot = level;
    std::string next = text;
    if (level == count + 1) {
        if (!next.empty() && next.back() != '\n')
            next += "\n";
        next += "\n" + _new_level_lines();
    }
    if (!_reparse(next, error))
        return false;
    std::string map = pack.levels[slot - 1].map;
    std::string stem = map.substr(0, map.size() - 4);
    bool is_map = map.compare(map.size() - 4, 4, ".map") == 0;
    *level_file = is_map && _exists(map) && !_exists(stem + ".txt") ? map : stem + ".txt";
    return _stays_inside(_written(*level_file), "not opened, as a save would write there", error);
}

void edit_pack_close(void)
{
    active = false;
    slot = 0;
    levels_use(nullptr, 0);
    pack = PACK{};
    text.clear();
    saved_text.clear();
}

bool edit_pack_active(void)
{
    return active;
}

int edit_pack_slot(void)
{
    return slot;
}

const PACK &edit_pack_get(void)
{
    return pack;
}

const std::string &edit_pack_folder(void)
{
    return folder;
}

bool edit_pack_modified(void)
{
    return active && text != saved_text;
}

const std::string &edit_pack_text(void)
{
    return text;
}

bool edit_pack_set_title(const std::string &title, std::string *message)
{
    return _change_level(
        [&](PACK_LEVEL *level) {
            if (level->title == title)
                return false;
            level->title = title;
            *message = "title \"" + title + "\"";
            return true;
        },
        message);
}

bool edit_pack_place_foe(int column, int way, std::string *message)
{
    return _change_level(
        [&](PACK_LEVEL *level) {
            for (size_t i = 0; i < level->spawns.size(); i++) {
                if (level->spawns[i].column != column)
                    continue;
                if (level->spawns[i].direction == way) {
                    level->spawns.erase(level->spawns.begin() + i);
                    *message = "foe on column " + std::to_string(column) + " taken away";
                } else {
                    level->spawns[i].direction = static_cast<int16_t>(way);
                    *message = "foe on column " + std::to_string(column) + " turned";
                }
                return true;
            }
            if (static_cast<int>(level->spawns.size()) >= MAX_ENEMIES) {
                *message = "a level holds no more than " + std::to_string(MAX_ENEMIES) + " foes";
                return false;
            }
            level->spawns.push_back({static_cast<int16_t>(column), static_cast<int16_t>(way)});
            *message =
                "foe on column " + std::to_string(column) + (way == 1 ? " going left" : " going right");
            return true;
        },
        message);
}

bool edit_pack_toggle_collapse(std::string *message)
{
    return _change_level(
        [&](PACK_LEVEL *level) {
            level->collapses = !level->collapses;
            if (!level->collapses)
                memset(level->hurdles, 0, sizeof level->hurdles);
            *message = level->collapses ? "the ground collapses from the left" : "no collapse, no hurdles";
            return true;
        },
        message);
}

bool edit_pack_cycle_hurdle(int column, std::string *message)
{
    return _change_level(
        [&](PACK_LEVEL *level) {
            if (!level->collapses) {
                *message = "the level does not collapse (C turns the collapse on)";
                return false;
            }
            if (column < 1) {
                *message = "column 0 lies behind the collapse from its first move";
                return false;
            }
            LEVEL_HURDLE *hurdle = nullptr;
            for (LEVEL_HURDLE &h : level->hurdles)
                if (!_hurdle_empty(h) && h.position == column)
                    hurdle = &h;
            for (LEVEL_HURDLE &h : level->hurdles)
                if (!hurdle && _hurdle_empty(h))
                    hurdle = &h, h.position = column, h.progress = -1;
            if (!hurdle) {
                *message = "a level holds no more than " + std::to_string(LEVEL_HURDLES) + " hurdles";
                return false;
            }
            if (hurdle->progress == HURDLE_STAGE_LAST) {
                *hurdle = {0, 0};
                *message = "hurdle on column " + std::to_string(column) + " taken away";
            } else {
                hurdle->progress++;
                *message = "hurdle on column " + std::to_string(column) + " at stage " +
                           std::to_string(hurdle->progress);
            }
            _sort_hurdles(level);
            return true;
        },
        message);
}

bool edit_pack_toggle_battle(int column, std::string *message)
{
    return _change_level(
        [&](PACK_LEVEL *level) {
            level->battle_column = level->battle_column == column ? -1 : column;
            *message = level->battle_column < 0 ? "no battle"
                                                : "the battle begins beyond column " + std::to_string(column);
            return true;
        },
        message);
}

std::string edit_pack_level_lines(const PACK_LEVEL &level)
{
    std::string lines = "level " + level.title + "\nmap " + _base_name(level.map) + "\nmusic " +
                        (level.music.empty() ? "none" : _base_name(level.music)) + "\nbackground " +
                        _background_name(level.background) + "\n";
    for (const LEVEL_SPAWN &spawn : level.spawns)
        lines += "foe " + std::to_string(spawn.column) + (spawn.direction == 1 ? " left\n" : " right\n");
    if (level.collapses) {
        lines += "collapse";
        for (const LEVEL_HURDLE &hurdle : level.hurdles)
            if (!_hurdle_empty(hurdle))
                lines += " " + std::to_string(hurdle.position) + "/" + std::to_string(hurdle.progress);
        lines += "\n";
    }
    if (level.battle_column >= 0)
        lines += "battle " + std::to_string(level.battle_column) + "\n";
    return lines;
}

std::string edit_pack_rewrite(const std::string &source, const PACK &parsed, int index,
                              const PACK_LEVEL &level)
{
    std::vector<std::string> lines = _lines(source);
    size_t first = parsed.levels[index].line - 1;
    size_t end =
        index + 1 < static_cast<int>(parsed.levels.size()) ? parsed.levels[index + 1].line - 1 : lines.size();
    std::vector<KEYED_LINE> block;
    for (size_t i = first; i < end; i++)
        block.push_back({_comment_or_blank(lines[i]) ? "" : _key(lines[i]), lines[i]});
    std::string out;
    for (size_t i = 0; i < first; i++)
        out += lines[i];
    if (!out.empty() && out.back() != '\n')
        out += "\n";
    for (const KEYED_LINE &line : _merge(block, _keyed_lines(edit_pack_level_lines(level))))
        out += line.line.back() == '\n' ? line.line : line.line + "\n";
    for (size_t i = end; i < lines.size(); i++)
        out += lines[i];
    return out;
}

bool edit_pack_save(std::string *message)
{
    // Looked at again: a link may have been made since the pack was opened.
    if (!_stays_inside(_written(slot ? pack.levels[slot - 1].map : ""), "not saved", message))
        return false;
    if (!_make_folder(folder, message) || !_may_replace(message) || !edit_file_save(message))
        return false;
    std::string level_saved = *message;
    SAFE_FILE file;
    if (!safefile_begin(&file, table_path.c_str(), message))
        return false;
    // A write that failed (a full disk) is named by the commit.
    if (fwrite(text.data(), 1, text.size(), file.out) != text.size() || fflush(file.out) != 0)
        return safefile_commit(&file, message);
    std::string back;
    PACK parsed;
    std::string error;
    if (!edit_file_read(file.temporary, &back) || back != text ||
        !pack_parse(table_path.c_str(), folder.c_str(), back, &parsed, &error)) {
        safefile_abandon(&file);
        *message = "couldn't write '" + table_path + "' (it did not read back as written)";
        return false;
    }
    if (!safefile_commit(&file, message))
        return false;
    saved_text = text;
    *message = level_saved + " and " + table_path;
    return true;
}

bool edit_pack_play_folder(const MAP *map, std::string *play_folder, std::string *error)
{
    std::string name = platform_temp_folder() + "/snow-editor-XXXXXX";
    if (int made = platform_make_temporary_folder(&name)) {
        *error = "couldn't make a folder in " + platform_temp_folder() + ": " + strerror(made);
        return false;
    }
    *play_folder = name;
    PACK_LEVEL level = pack.levels[slot - 1];
    level.map = *play_folder + "/" + PLAY_MAP;
    std::string table = edit_pack_rewrite(text, pack, slot - 1, level);
    bool ok = level_save_map(map, level.map.c_str(), error) &&
              safefile_write((*play_folder + "/" + TABLE_NAME).c_str(), table.data(), table.size(), error);
    // The other levels' files copied, not linked: the game reads nothing of
    // a pack that leads out of its folder.
    for (int i = 0; ok && i < static_cast<int>(pack.levels.size()); i++) {
        std::string copy = *play_folder + "/" + _base_name(pack.levels[i].map), bytes;
        if (i == slot - 1 || _exists(copy) || _base_name(copy) == PLAY_MAP || !_exists(pack.levels[i].map))
            continue;
        if (!pack_lies_in(pack.levels[i].map, folder)) {
            *error = _outside(pack.levels[i].map, "not copied for test-play");
            ok = false;
            break;
        }
        ok = safefile_read(pack.levels[i].map.c_str(), LEVEL_FILE_MAX, &bytes, error) &&
             safefile_write(copy.c_str(), bytes.data(), bytes.size(), error);
    }
    if (!ok)
        edit_pack_play_remove(*play_folder);
    return ok;
}

void edit_pack_play_remove(const std::string &play_folder)
{
    for (const PACK_LEVEL &level : pack.levels)
        platform_remove(play_folder + "/" + _base_name(level.map));
    platform_remove(play_folder + "/" + PLAY_MAP);
    platform_remove(play_folder + "/" + TABLE_NAME);
    platform_remove_folder(play_folder);
}
