// Opening and saving the level being edited.
#include "edit_file.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "edit.h"
#include "level_text.h"
#include "platform.h"
#include "map.h"
#include "safefile.h"

namespace
{

constexpr size_t EDIT_READ_MAX = 1024 * 1024; // bytes: beyond any level text or table
std::string text_path; // the level text written on save; "" for a level opened from a .map
std::string map_path;  // the .map written on save

bool _ends_with(const std::string &s, const std::string &end)
{
    // The length test comes first because the unsigned subtraction would wrap for a string shorter
    // than the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool _exists(const std::string &path)
{
    // A folder or any other kind that isn't missing counts as existing too, so a save has to get
    // past _may_replace for it.
    return platform_file_kind(path) != PLATFORM_MISSING;
}

// "name.txt" -> "name.map"; a name without an extension gets one.
std::string _map_beside(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    // A dot counts only after the last slash: "packs.v1/evil" has its dot at 5 and its slash at 8,
    // so it becomes "packs.v1/evil.map", not "packs.map".
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".map";
    return path.substr(0, dot) + ".map";
}

std::vector<std::string> _new_level_rows(void)
{
    std::vector<std::string> rows(MAP_ROWS, std::string(EDIT_NEW_WIDTH, EDIT_EMPTY));
    rows[MAP_ROWS - 2] = rows[MAP_ROWS - 1] = std::string(EDIT_NEW_WIDTH, EDIT_SOLID);
    return rows;
}

bool _open_map(const std::string &path, std::string *error)
{
    if (!_exists(path)) {
        *error = "no map '" + path + "'; a new level starts as a text file";
        return false;
    }
    MAP *map = map_load(path.c_str());
    if (!map)
        return false; // the loader has said why
    // The map is turned into level text to reach its rows. A warning refuses the opening, since
    // only the rows go on to the editor and a save would build the map from them alone.
    std::vector<std::string> warnings;
    std::string text = level_print(map, &warnings);
    map_destroy(&map);
    if (!warnings.empty()) {
        *error = "'" + path + "': " + warnings[0] + "; not opened, saving would lose it";
        return false;
    }
    LEVEL_TEXT level;
    level_parse(path.c_str(), text, &level);
    edit_load_rows(level.rows);
    return true;
}

bool _open_text(const std::string &path, std::string *error)
{
    if (!_exists(path)) {
        // Nothing is written here; the file first appears on disk when the level is saved.
        edit_load_rows(_new_level_rows());
        return true;
    }
    std::string text;
    if (!edit_file_read(path, &text, error))
        return false;
    return edit_load_text(path.c_str(), text); // the parser says why not
}

// A file in the way may be replaced only when it is a level of its kind.
bool _may_replace(const std::string &path, bool is_map, std::string *message)
{
    if (!_exists(path))
        return true;
    bool level = false;
    if (is_map) {
        MAP *map = map_load(path.c_str());
        level = map != nullptr;
        map_destroy(&map);
    } else {
        std::string text;
        LEVEL_TEXT parsed;
        // Parsed into a scratch LEVEL_TEXT, so checking the file in the way leaves the level being
        // edited untouched.
        level = edit_file_read(path, &text) && level_parse(path.c_str(), text, &parsed);
    }
    if (!level)
        *message = "'" + path + "' is not a level " + (is_map ? "map" : "text") + "; not overwritten";
    return level;
}

// Through a temporary file (safefile.h), moved into place once it reads
// back as the text meant.
bool _save_text(const std::string &path, const std::string &text, std::string *message)
{
    SAFE_FILE file;
    if (!safefile_begin(&file, path.c_str(), message))
        return false;
    // A write that failed (a full disk) is named by the commit.
    if (fwrite(text.data(), 1, text.size(), file.out) != text.size() || fflush(file.out) != 0)
        return safefile_commit(&file, message);
    // The flush above matters here: the file is still open, and bytes left in its buffer would be
    // missing from this read.
    std::string back;
    if (!edit_file_read(file.temporary, &back) || back != text) {
        safefile_abandon(&file);
        *message = "couldn't write '" + path + "' (it did not read back as written)";
        return false;
    }
    return safefile_commit(&file, message);
}

} // namespace

bool edit_file_open(const char *path, std::string *error)
{
    error->clear();
    std::string name = path;
    // The match is case-sensitive: "a.MAP" is taken as level text, with "a.map" as its map.
    if (_ends_with(name, ".map")) {
        text_path.clear();
        map_path = name;
        return _open_map(name, error);
    }
    text_path = name;
    map_path = _map_beside(name);
    return _open_text(name, error);
}

bool edit_file_save(std::string *message)
{
    // Built before any file is touched, so a level that cannot become a map leaves the disk as it
    // was.
    MAP *map = edit_map();
    if (!map) {
        *message = "the level cannot be built into a map";
        return false;
    }
    std::string text = edit_text();
    // Both targets are checked before either is written, so a foreign file at the map's path also
    // keeps the text from being replaced.
    bool ok = (text_path.empty() || _may_replace(text_path, false, message)) &&
              _may_replace(map_path, true, message);
    // The text goes first. If the map then fails, the new text stays on disk, but edit_mark_saved
    // is not reached and the level still counts as modified.
    ok = ok && (text_path.empty() || _save_text(text_path, text, message));
    if (ok && !level_save_map(map, map_path.c_str(), message))
        ok = false;
    map_destroy(&map);
    if (!ok)
        return false;
    edit_mark_saved();
    *message = "saved " + (text_path.empty() ? "" : text_path + " and ") + map_path;
    return true;
}

const std::string &edit_file_text_path(void)
{
    return text_path;
}

const std::string &edit_file_map_path(void)
{
    return map_path;
}

int edit_file_slot_guess(const char *path)
{
    std::string name = path;
    size_t slash = name.find_last_of('/');
    // Without the folders cut off, "levels/level12.txt" would match in "levels" and give 0 instead
    // of 12.
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    size_t at = name.find("level");
    if (at == std::string::npos)
        return 0;
    int slot = 0;
    // The bound is tested before each digit, so slot ends at 9999 at most and cannot overflow:
    // "level12345" stops at 1234.
    for (size_t i = at + 5; i < name.size() && isdigit(static_cast<unsigned char>(name[i])) && slot < 1000;
         i++)
        slot = slot * 10 + (name[i] - '0');
    return slot;
}

bool edit_file_read(const std::string &path, std::string *text, std::string *reason)
{
    // Gathers the reason locally because reason may be null; *reason is changed only on failure.
    std::string why;
    bool read = safefile_read(path.c_str(), EDIT_READ_MAX, text, &why);
    if (!read && reason)
        *reason = why;
    return read;
}
