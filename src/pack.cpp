// Level packs: their table read line by line, checked against the files it names, and put in play.
#include "pack.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets.h"
#include "enemy.h"
#include "level_text.h"
#include "map.h"
#include "platform.h"
#include "safefile.h"
#include "statehash.h"

static const char *const PACK_HEADER = "snowgame levels 1";
static const char *const PACK_TABLE = "levels.txt";
static const int FILE_NAME_MAX = 64;           // characters of a map or module name
static const int COLUMN_LAST = 99999;          // the last column of the widest map (100000 columns)
static const int FOE_COLUMN_LAST = INT16_MAX;  // a foe's column is kept in 16 bits
static const int HURDLE_STAGE_LAST = 5;
static const long PACK_TABLE_MAX = 256 * 1024; // bytes of a table: far beyond 32 levels

static PACK own;                  // the game's own levels, once pack_use_own read them
static bool own_read;             // own holds the table read from maps/levels.txt
static const PACK *in_play;       // the pack pack_use was given last
static const LEVEL *in_play_rows; // its rows then, to tell whether they are still in play
static int in_play_count;         // and how many

// The game's backgrounds by the names a table gives them.
struct BACKGROUND_NAME {
    const char *name;
    int picture;
};
static const BACKGROUND_NAME background_names[] = {
    {"background1", BACKGROUND1},
    {"background2", BACKGROUND2},
    {"background3", BACKGROUND3},
    {"none", -1},
};

namespace
{

// The table being read: where, and what is wrong so far.
struct READING {
    const char *table;
    const char *folder;
    int line;
    std::string *error;
};

bool _refuse(const READING &reading, int line, const std::string &what)
{
    *reading.error = std::string(reading.table) + ":" + std::to_string(line) + ": " + what;
    return false;
}

// text as a message may quote it: printable ASCII, cut to 24 characters.
std::string _quoted(const std::string &text)
{
    std::string shown = text.substr(0, 24);
    for (char &c : shown)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127)
            c = '?';
    return "'" + shown + (text.size() > 24 ? "...'" : "'");
}

bool _printable(const std::string &text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127)
            return false;
    return true;
}

// A name of a file in a folder, never a path: letters, digits, '.', '-'
// and '_', not starting with '.'.
bool _file_name(const std::string &name)
{
    if (name.empty() || name.size() > FILE_NAME_MAX || name[0] == '.')
        return false;
    for (char c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            return false;
    return true;
}

bool _digits(const std::string &text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Digits as a whole number in 0..highest, read before it is narrowed to its
// field (65546 is refused, not taken as 10). False with *wrong saying so,
// the number as written: "a foe's column is 0 to 32767, not '65546'".
bool _number(const std::string &text, int highest, const char *what, int *number, std::string *wrong)
{
    long long value = 0;
    for (size_t i = 0; i < text.size() && value <= highest; i++)
        value = value * 10 + (text[i] - '0');
    if (!_digits(text) || value > highest) {
        *wrong = std::string(what) + " is 0 to " + std::to_string(highest) + ", not " + _quoted(text);
        return false;
    }
    *number = static_cast<int>(value);
    return true;
}

// The words of a line, split at single spaces.
std::vector<std::string> _words(const std::string &text)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at <= text.size()) {
        size_t space = text.find(' ', at);
        if (space == std::string::npos)
            space = text.size();
        words.push_back(text.substr(at, space - at));
        at = space + 1;
    }
    return words;
}

bool _read_foe(const READING &reading, const std::string &value, PACK_LEVEL *level)
{
    std::vector<std::string> words = _words(value);
    int column = 0;
    std::string wrong;
    if (words.size() != 2 || !_digits(words[0]) || (words[1] != "left" && words[1] != "right"))
        return _refuse(reading, reading.line, "a foe is a column and a way, left or right (\"foe 12 left\")");
    if (!_number(words[0], FOE_COLUMN_LAST, "a foe's column", &column, &wrong))
        return _refuse(reading, reading.line, wrong);
    if (static_cast<int>(level->spawns.size()) == MAX_ENEMIES)
        return _refuse(reading, reading.line,
                       "more than " + std::to_string(MAX_ENEMIES) + " foes on one level");
    level->spawns.push_back({static_cast<int16_t>(column), static_cast<int16_t>(words[1] == "left" ? 1 : 2)});
    return true;
}

bool _read_collapse(const READING &reading, const std::string &value, PACK_LEVEL *level)
{
    if (level->collapses)
        return _refuse(reading, reading.line, "a second collapse line");
    level->collapses = 1;
    if (value.empty())
        return true;
    std::vector<std::string> words = _words(value);
    if (static_cast<int>(words.size()) > LEVEL_HURDLES)
        return _refuse(reading, reading.line, "more than " + std::to_string(LEVEL_HURDLES) + " hurdles");
    for (size_t i = 0; i < words.size(); i++) {
        size_t slash = words[i].find('/');
        std::string column = words[i].substr(0, slash);
        std::string stage = slash == std::string::npos ? "" : words[i].substr(slash + 1);
        int position = 0, progress = 0;
        std::string wrong;
        if (!_digits(column) || !_digits(stage))
            return _refuse(reading, reading.line,
                           "a hurdle is a column and a stage 0 to 5 (\"21/0\"), not " + _quoted(words[i]));
        if (!_number(column, COLUMN_LAST, "a hurdle's column", &position, &wrong) ||
            !_number(stage, HURDLE_STAGE_LAST, "a hurdle's stage", &progress, &wrong))
            return _refuse(reading, reading.line, wrong);
        level->hurdles[i] = {position, progress};
    }
    return true;
}

bool _read_background(const READING &reading, const std::string &value, PACK_LEVEL *level)
{
    for (const BACKGROUND_NAME &entry : background_names)
        if (value == entry.name)
            return level->background = entry.picture, true;
    return _refuse(reading, reading.line,
                   "the background is background1, background2, background3 or none, not " + _quoted(value));
}

// One line of a level's description; seen counts the map, music,
// background and battle lines, which a level has once each.
bool _read_level_line(const READING &reading, const std::string &key, const std::string &value,
                      PACK_LEVEL *level, unsigned *seen)
{
    static const char *const once[] = {"map", "music", "background", "battle"};
    for (int i = 0; i < 4; i++) {
        if (key != once[i])
            continue;
        if (*seen & (1u << i))
            return _refuse(reading, reading.line, std::string("a second ") + key + " line");
        *seen |= 1u << i;
    }
    if (key == "map") {
        if (!_file_name(value) || value.size() < 5 ||
            (value.compare(value.size() - 4, 4, ".map") != 0 &&
             value.compare(value.size() - 4, 4, ".txt") != 0))
            return _refuse(reading, reading.line,
                           "the map is a file name in the pack's folder ending in .map or .txt, not " +
                               _quoted(value));
        level->map = std::string(reading.folder) + "/" + value;
    } else if (key == "music") {
        if (value != "none" && !_file_name(value))
            return _refuse(reading, reading.line,
                           "the music is a module of the game's, by its name, or none, not " +
                               _quoted(value));
        level->music = value == "none" ? "" : "music/" + value;
    } else if (key == "background") {
        return _read_background(reading, value, level);
    } else if (key == "foe") {
        return _read_foe(reading, value, level);
    } else if (key == "collapse") {
        return _read_collapse(reading, value, level);
    } else if (key == "battle") {
        std::string wrong;
        if (!_digits(value))
            return _refuse(reading, reading.line,
                           "the battle is the column it starts beyond, not " + _quoted(value));
        if (!_number(value, COLUMN_LAST, "the battle's column", &level->battle_column, &wrong))
            return _refuse(reading, reading.line, wrong);
    } else {
        return _refuse(reading, reading.line, _quoted(key) + " is not part of a level");
    }
    return true;
}

// A level's description is whole: its map, music and background given.
bool _level_whole(const READING &reading, const PACK_LEVEL &level, unsigned seen)
{
    if ((seen & 7u) == 7u)
        return true;
    const char *missing = !(seen & 1u) ? "map" : !(seen & 2u) ? "music" : "background";
    return _refuse(reading, level.line, _quoted(level.title) + " has no " + missing + " line");
}

bool _start_level(const READING &reading, const std::string &title, PACK *pack)
{
    if (pack->name.empty())
        return _refuse(reading, reading.line, "the pack's name comes before its levels (\"name ...\")");
    if (static_cast<int>(pack->levels.size()) == PACK_LEVELS_MAX)
        return _refuse(reading, reading.line, "more than " + std::to_string(PACK_LEVELS_MAX) + " levels");
    if (title.empty() || title.size() > PACK_TEXT_MAX || !_printable(title))
        return _refuse(reading, reading.line, "a level's title is 1 to 40 plain characters");
    PACK_LEVEL level = {};
    level.title = title;
    level.background = -1;
    level.battle_column = -1;
    level.line = reading.line;
    pack->levels.push_back(level);
    return true;
}

// The next line of text from *at without its line end (a CR before the LF
// is dropped too); false at the end of text.
bool _next_line(const std::string &text, size_t *at, std::string *line)
{
    if (*at >= text.size())
        return false;
    size_t end = text.find('\n', *at);
    if (end == std::string::npos)
        end = text.size();
    *line = text.substr(*at, end - *at);
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    *at = end + 1;
    return true;
}

bool _skipped(const std::string &line)
{
    size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

void _make_rows(PACK *pack)
{
    pack->rows.clear();
    for (const PACK_LEVEL &level : pack->levels) {
        LEVEL row = {};
        row.title = level.title.c_str();
        row.map = level.map.c_str();
        row.music = level.music.empty() ? nullptr : level.music.c_str();
        row.background = level.background;
        row.spawns = level.spawns.empty() ? nullptr : level.spawns.data();
        row.spawn_count = static_cast<int>(level.spawns.size());
        row.collapses = level.collapses;
        memcpy(row.hurdles, level.hurdles, sizeof row.hurdles);
        row.battle_column = level.battle_column;
        pack->rows.push_back(row);
    }
}

// What of the level lies beyond its map's width columns; empty when nothing.
std::string _beyond_map(const PACK_LEVEL &level, int width)
{
    for (const LEVEL_SPAWN &spawn : level.spawns)
        if (spawn.column >= width)
            return "a foe at column " + std::to_string(spawn.column);
    for (const LEVEL_HURDLE &hurdle : level.hurdles)
        if (hurdle.position >= width)
            return "a hurdle at column " + std::to_string(hurdle.position);
    if (level.battle_column >= width)
        return "the battle at column " + std::to_string(level.battle_column);
    return "";
}

bool _regular_file(const std::string &path)
{
    return platform_file_kind(path) == PLATFORM_FILE;
}

// One line after the header: the pack's name, a level's start, or a line
// of the level begun; seen as _read_level_line takes it.
bool _read_pack_line(const READING &reading, const std::string &line, PACK *pack, unsigned *seen)
{
    size_t space = line.find(' ');
    std::string key = line.substr(0, space);
    std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "name") {
        if (!pack->name.empty() || !pack->levels.empty())
            return _refuse(reading, reading.line, "the name is given once, before the levels");
        if (value.empty() || value.size() > PACK_TEXT_MAX || !_printable(value))
            return _refuse(reading, reading.line, "the pack's name is 1 to 40 plain characters");
        pack->name = value;
        return true;
    }
    if (key == "level") {
        if (!pack->levels.empty() && !_level_whole(reading, pack->levels.back(), *seen))
            return false;
        *seen = 0;
        return _start_level(reading, value, pack);
    }
    if (pack->levels.empty())
        return _refuse(reading, reading.line, _quoted(key) + " before the first level");
    return _read_level_line(reading, key, value, &pack->levels.back(), seen);
}

// Where path really lies, every link and ".." followed; for a name that is
// not there (nor a link), its folder's real place and the name. "" when
// that cannot be told: a link leading nowhere, a folder that cannot be read.
std::string _resolve(const std::string &path)
{
    std::string real;
    int error = platform_resolve(path, &real);
    if (error == 0)
        return real;
    if (error != ENOENT || platform_file_kind(path, false) != PLATFORM_MISSING)
        return "";
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return "";
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string above = _resolve(folder);
    return above.empty() ? "" : (above == "/" ? "" : above) + "/" + name;
}

} // namespace

std::string pack_real_path(const std::string &path)
{
    return _resolve(path);
}

bool pack_lies_in(const std::string &path, const std::string &folder)
{
    std::string real = _resolve(path), within = _resolve(folder);
    if (real.empty() || within.empty())
        return false;
    if (within == "/")
        return true;
    return real == within || real.compare(0, within.size() + 1, within + "/") == 0;
}

namespace
{

// Why a file of the pack named by path is not read: it leads out of the
// pack's folder. Only its name in the pack is shown, never where it leads.
std::string _outside(const std::string &path)
{
    return "'" + path.substr(path.find_last_of('/') + 1) +
           "' leads out of the pack's folder (or nowhere); not read";
}

// The first level whose map leads out of the pack's folder, or null.
const PACK_LEVEL *_level_outside(const PACK &pack)
{
    for (const PACK_LEVEL &level : pack.levels)
        if (!pack_lies_in(level.map, pack.folder))
            return &level;
    return nullptr;
}

bool _has_entry(const std::string &path)
{
    return platform_file_kind(path, false) != PLATFORM_MISSING;
}

} // namespace

bool pack_parse(const char *table, const char *folder, const std::string &text, PACK *pack,
                std::string *error)
{
    *pack = PACK{};
    pack->table = table;
    pack->folder = folder;
    READING reading = {table, folder, 0, error};
    size_t at = 0;
    std::string line;
    bool header = false;
    unsigned seen = 0;
    if (text.find('\0') != std::string::npos)
        return _refuse(reading, 1, "not a level table (it holds a zero byte)");
    while (_next_line(text, &at, &line)) {
        reading.line++;
        if (_skipped(line))
            continue;
        if (!header) {
            if (line != PACK_HEADER)
                return _refuse(reading, reading.line,
                               std::string("not a level table (no \"") + PACK_HEADER + "\")");
            header = true;
            continue;
        }
        if (!_read_pack_line(reading, line, pack, &seen))
            return false;
    }
    if (!header)
        return _refuse(reading, 1, std::string("not a level table (no \"") + PACK_HEADER + "\")");
    if (pack->levels.empty())
        return _refuse(reading, reading.line, "the pack has no level");
    if (!_level_whole(reading, pack->levels.back(), seen))
        return false;
    _make_rows(pack);
    return true;
}

bool pack_check(const PACK &pack, std::string *error)
{
    READING reading = {pack.table.c_str(), "", 0, error};
    // Read only inside the pack: no byte of a file elsewhere reaches a message.
    if (const PACK_LEVEL *outside = _level_outside(pack))
        return _refuse(reading, outside->line, _outside(outside->map));
    for (const PACK_LEVEL &level : pack.levels) {
        std::string why;
        MAP *map = level_read_file(level.map.c_str(), &why);
        if (!map)
            return _refuse(reading, level.line, why);
        std::string beyond = _beyond_map(level, map->width);
        int width = map->width;
        map_destroy(&map);
        if (!beyond.empty())
            return _refuse(reading, level.line,
                           beyond + " lies beyond the map's " + std::to_string(width) + " columns");
        std::string refusal;
        if (!level.music.empty() && !safefile_check_read(level.music.c_str(), &refusal) && errno == EINVAL)
            return _refuse(reading, level.line, refusal);
        if (!level.music.empty() && !_regular_file(level.music))
            return _refuse(reading, level.line, "the game has no module '" + level.music + "'");
    }
    return true;
}

// folder/levels.txt read and parsed, not checked: 1 when there is none,
// -1 with one line in *error.
static int _pack_read(const char *folder, PACK *pack, std::string *error)
{
    std::string table = std::string(folder) + "/" + PACK_TABLE;
    if (_has_entry(table) && !pack_lies_in(table, folder)) {
        *error = table + ": " + _outside(table);
        return -1;
    }
    std::string text;
    if (!safefile_read(table.c_str(), PACK_TABLE_MAX, &text, error)) {
        if (errno == ENOENT) {
            *error = table + ": " + strerror(errno);
            return 1;
        }
        if (errno == EFBIG)
            *error = table + ": longer than 256 KiB";
        return -1;
    }
    return pack_parse(table.c_str(), folder, text, pack, error) ? 0 : -1;
}

bool pack_load(const char *folder, PACK *pack, std::string *error)
{
    return _pack_read(folder, pack, error) == 0 && pack_check(*pack, error);
}

int pack_use_own(const char *folder, std::string *error)
{
    int read = _pack_read(folder, &own, error);
    own_read = read == 0;
    if (own_read)
        pack_use(own);
    return read;
}

const PACK *pack_own(void)
{
    return own_read ? &own : nullptr;
}

void pack_use(const PACK &pack)
{
    levels_use(pack.rows.data(), static_cast<int>(pack.rows.size()));
    statehash_name_levels(pack.rows.data(), pack.name);
    in_play = &pack;
    in_play_rows = pack.rows.data();
    in_play_count = static_cast<int>(pack.rows.size());
}

const PACK *pack_in_play(void)
{
    // The rows are compared before the pack is looked at: a pack that is
    // gone took its rows out of play first.
    bool whole =
        in_play_rows && in_play_count > 0 && levels_get(1) == in_play_rows && levels_count() == in_play_count;
    return whole ? in_play : nullptr;
}

std::string pack_data_folder(void)
{
    std::string base = platform_data_home();
    return base.empty() ? "" : base + "/snowgame/levels";
}

namespace
{

// The names in folder that may be packs, sorted: no hidden names.
std::vector<std::string> _folder_names(const std::string &folder)
{
    std::vector<std::string> all, names;
    platform_list_folder(folder, &all);
    for (const std::string &name : all)
        if (name[0] != '.')
            names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

bool _is_folder(const std::string &path)
{
    return platform_file_kind(path) == PLATFORM_FOLDER;
}

// Where path really lies, to meet a folder reached twice; path itself when unknown.
std::string _real(const std::string &path)
{
    std::string real;
    return platform_resolve(path, &real) == 0 ? real : path;
}

// The pack in folder as the list shows it; false when it holds no table.
bool _found(const std::string &folder, const std::string &name, PACK_FOUND *found)
{
    if (!_is_folder(folder))
        return false;
    PACK pack;
    std::string error;
    int read = _pack_read(folder.c_str(), &pack, &error);
    if (read == 1)
        return false;
    *found = read == 0 ? PACK_FOUND{pack.name, folder, static_cast<int>(pack.levels.size())}
                       : PACK_FOUND{name, folder, 0};
    return true;
}

bool _listed_before(const PACK_FOUND &a, const PACK_FOUND &b)
{
    int by_name = strcasecmp(a.name.c_str(), b.name.c_str());
    if (by_name != 0)
        return by_name < 0;
    return a.name != b.name ? a.name < b.name : false; // equal names keep the order found
}

} // namespace

std::vector<PACK_FOUND> pack_find(const std::vector<std::string> &places)
{
    std::vector<PACK_FOUND> found;
    std::vector<std::string> seen; // the real folders listed
    for (const std::string &place : places) {
        if (place.empty())
            continue;
        for (const std::string &name : _folder_names(place)) {
            if (static_cast<int>(found.size()) == PACK_FOUND_MAX)
                break;
            std::string folder = place + "/" + name;
            std::string real = _real(folder);
            PACK_FOUND pack;
            if (std::find(seen.begin(), seen.end(), real) != seen.end() || !_found(folder, name, &pack))
                continue;
            seen.push_back(real);
            found.push_back(pack);
        }
    }
    std::stable_sort(found.begin(), found.end(), _listed_before);
    return found;
}
