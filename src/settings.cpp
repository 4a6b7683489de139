// The player's settings from the [snowgame] section of allegro.cfg: read, checked, defaulted, saved.
#include "settings.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unordered_set>
#include <vector>

#include "gamelog.h"
#include "platform.h"
#include "safefile.h"

static const SETTINGS SETTINGS_DEFAULT = {KEY_LEFT, KEY_RIGHT, KEY_S, KEY_ESC, 2, 100, 100, 0,
                                          6,        -1,        100,   0,       0, 0,   0,   0};

SETTINGS settings = SETTINGS_DEFAULT; // what the game plays with; see settings.h for each field

static const char *const SECTION = "snowgame";
static const char *const SECTION_HEADER = "[snowgame]"; // the line that opens it, in any case

// What kind of value a setting takes.
enum SETTING_KIND {
    KIND_KEY,    // a key's name; the four keys stay apart
    KIND_NUMBER, // a whole number from low to high in steps of step
    KIND_SWITCH, // on or off
};

// The settings, in the order they are read and written: the four
// remappable actions first, a key serving one only.
struct SETTING_ROW {
    const char *name;
    int SETTINGS::*field;
    SETTING_KIND kind;
    int low, high;      // a number's allowed range, inclusive
    int step;           // allowed numbers are low, low + step, ...
    const char *allows; // a number's range in words, for the warning
};
static const SETTING_ROW setting_rows[] = {
    {"key_left", &SETTINGS::key_left, KIND_KEY, 0, 0, 0, nullptr},
    {"key_right", &SETTINGS::key_right, KIND_KEY, 0, 0, 0, nullptr},
    {"key_jump", &SETTINGS::key_jump, KIND_KEY, 0, 0, 0, nullptr},
    {"key_back", &SETTINGS::key_back, KIND_KEY, 0, 0, 0, nullptr},
    {"scale", &SETTINGS::scale, KIND_NUMBER, 2, 4, 1, "2, 3 or 4"},
    {"music_volume", &SETTINGS::music_volume, KIND_NUMBER, 0, 100, 1, "a whole number from 0 to 100"},
    {"effects_volume", &SETTINGS::effects_volume, KIND_NUMBER, 0, 100, 1, "a whole number from 0 to 100"},
    {"pad_jump", &SETTINGS::pad_jump, KIND_NUMBER, 0, 31, 1, "a pad button from 0 to 31"},
    {"pad_back", &SETTINGS::pad_back, KIND_NUMBER, 0, 31, 1, "a pad button from 0 to 31"},
    {"game_speed", &SETTINGS::game_speed, KIND_NUMBER, 50, 100, 10, "50, 60, 70, 80, 90 or 100"},
    {"fullscreen", &SETTINGS::fullscreen, KIND_SWITCH, 0, 0, 0, nullptr},
    {"endless_lives", &SETTINGS::endless_lives, KIND_SWITCH, 0, 0, 0, nullptr},
    {"no_shake", &SETTINGS::no_shake, KIND_SWITCH, 0, 0, 0, nullptr},
    {"records", &SETTINGS::records, KIND_SWITCH, 0, 0, 0, nullptr},
    {"timer", &SETTINGS::timer, KIND_SWITCH, 0, 0, 0, nullptr},
    {"ghost", &SETTINGS::ghost, KIND_SWITCH, 0, 0, 0, nullptr},
};
static const int SETTING_COUNT = sizeof setting_rows / sizeof setting_rows[0];
static const int KEY_SETTING_COUNT = 4; // the first rows

// Key names written otherwise than the library's own, so that they read
// back: the library takes the '=' that opens "= PAD" for part of the line's
// "name = value".
struct KEY_ALIAS {
    int scancode;
    const char *name;
};
static const KEY_ALIAS key_aliases[] = {{KEY_EQUALS_PAD, "EQUALS PAD"}};

// Longest part of a bad value quoted in a warning, so that it stays one short line.
static const int QUOTE_MAX = 32;

// Warnings shown for one reading; the rest are counted on one last line.
static const int WARNINGS_SHOWN_MAX = 5;

namespace
{

// Where one reading's warnings go: at most WARNINGS_SHOWN_MAX lines on out
// (null: none), then one line counting the rest.
struct WARNINGS {
    FILE *out;
    int shown;
    int more;
};

// ---- allegro.cfg's lines, as the library reads them (get_line and
// find_config_string in its config.c): a line ends at a line feed or a
// carriage return, the pairs CR LF and LF CR being one line end; a NUL
// byte ends what is seen of a line. Blanks open it; its name runs to a
// blank, '=' or '#'; the blanks and '=' after the name are skipped, and
// the rest, blanks after it dropped, is the value. A line with no name is a
// comment; a name "[...]" opens a section. The first line in the section
// with a name, in any case, gives its value, an empty value being none.

struct CONFIG_LINE {
    size_t start;      // the line's first byte in the text
    size_t end;        // where its line end begins (the text's end for a last line without one)
    size_t next;       // past its line end: the next line's first byte
    std::string name;  // empty for a blank line or a comment
    std::string value; // the blanks around it taken off
    bool in_section;   // within [snowgame], its header excluded
};

bool _blank(char c)
{
    return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r' || c == '\n';
}

bool _header(const std::string &name)
{
    return !name.empty() && name[0] == '[' && name[name.size() - 1] == ']';
}

CONFIG_LINE _config_line(const std::string &text, size_t start)
{
    CONFIG_LINE line{start, start, start, "", "", false};
    size_t end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r')
        end++;
    line.end = line.next = end;
    if (end < text.size()) {
        line.next++;
        char second = line.next < text.size() ? text[line.next] : '\0';
        if ((second == '\n' || second == '\r') && second != text[end])
            line.next++;
    }
    size_t seen = start;
    while (seen < end && text[seen])
        seen++;
    size_t at = start;
    while (at < seen && _blank(text[at]))
        at++;
    size_t name = at;
    while (at < seen && !_blank(text[at]) && text[at] != '=' && text[at] != '#')
        at++;
    if (at == name)
        return line;
    line.name.assign(text, name, at - name);
    while (at < seen && (_blank(text[at]) || text[at] == '='))
        at++;
    while (seen > at && _blank(text[seen - 1]))
        seen--;
    line.value.assign(text, at, seen - at);
    return line;
}

// Every line of text, each marked in or out of the [snowgame] section.
std::vector<CONFIG_LINE> _config_lines(const std::string &text)
{
    std::vector<CONFIG_LINE> lines;
    bool inside = false;
    for (size_t start = 0; start < text.size();) {
        CONFIG_LINE line = _config_line(text, start);
        if (_header(line.name))
            inside = strcasecmp(line.name.c_str(), SECTION_HEADER) == 0;
        else
            line.in_section = inside;
        start = line.next;
        lines.push_back(line);
    }
    return lines;
}

// The row a name of the section sets, in any case; -1 for none.
int _row_of(const std::string &name)
{
    for (int row = 0; row < SETTING_COUNT; row++)
        if (strcasecmp(name.c_str(), setting_rows[row].name) == 0)
            return row;
    return -1;
}

// ---- values

// value as a warning may show it: printable ASCII only, cut to QUOTE_MAX.
void _quote(const char *value, char *out, int size)
{
    int n = 0;
    for (; value[n] && n < QUOTE_MAX && n < size - 4; n++) {
        unsigned char c = static_cast<unsigned char>(value[n]);
        out[n] = c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    if (value[n])
        out[n++] = '.', out[n++] = '.', out[n++] = '.';
    out[n] = '\0';
}

void _say(WARNINGS *warnings, const char *line)
{
    if (!warnings || !warnings->out)
        return;
    if (warnings->shown < WARNINGS_SHOWN_MAX) {
        fprintf(warnings->out, "settings: [%s] %s\n", SECTION, line);
        warnings->shown++;
    } else {
        warnings->more++;
    }
}

void _warn(WARNINGS *warnings, const char *name, const char *value, const char *why, const char *instead)
{
    char shown[QUOTE_MAX + 4], line[256];
    _quote(value, shown, sizeof shown);
    snprintf(line, sizeof line, "%s = \"%s\" %s; using %s", name, shown, why, instead);
    _say(warnings, line);
}

void _warnings_end(WARNINGS *warnings)
{
    if (warnings->out && warnings->more)
        fprintf(warnings->out, "settings: [%s] and %d more like these\n", SECTION, warnings->more);
}

// value without the blanks around it, into out; false when it does not fit.
bool _trimmed(const char *value, char *out, int size)
{
    while (isspace(static_cast<unsigned char>(*value)))
        value++;
    int length = static_cast<int>(strlen(value));
    while (length > 0 && isspace(static_cast<unsigned char>(value[length - 1])))
        length--;
    if (length >= size)
        return false;
    memcpy(out, value, length);
    out[length] = '\0';
    return true;
}

// A whole decimal number from row.low to row.high in row.step, nothing
// else. The digits are compared with the range as they come, so that no
// number of them can overflow.
bool _parse_number(const SETTING_ROW &row, const char *value, int *number)
{
    while (isspace(static_cast<unsigned char>(*value)))
        value++;
    const char *c = value;
    long result = 0;
    for (; isdigit(static_cast<unsigned char>(*c)); c++)
        if (result <= row.high)
            result = result * 10 + (*c - '0');
    while (isspace(static_cast<unsigned char>(*c)))
        c++;
    if (c == value || *c || result < row.low || result > row.high || (result - row.low) % row.step != 0)
        return false;
    *number = static_cast<int>(result);
    return true;
}

// The library's own name of a key (scancode_to_name without a keyboard driver).
const char *_key_name(int scancode)
{
    return _keyboard_common_names[scancode];
}

// The name a key is written under, one that reads back.
const char *_key_written(int scancode)
{
    for (const KEY_ALIAS &alias : key_aliases)
        if (alias.scancode == scancode)
            return alias.name;
    return _key_name(scancode);
}

// The scancode named name, in any case: by the library's own names and the
// written ones first, so that each key written reads back as itself, then,
// with the keyboard installed, by the names its driver gives (X: "Left",
// "s", "Escape"); 0 when no key has that name.
int _parse_key(const char *value)
{
    char name[32];
    if (!_trimmed(value, name, sizeof name) || !name[0])
        return 0;
    for (int scancode = 1; scancode < KEY_MAX; scancode++)
        if (strcasecmp(_key_name(scancode), name) == 0 || strcasecmp(_key_written(scancode), name) == 0)
            return scancode;
    for (int scancode = 1; _keyboard_installed && scancode < KEY_MAX; scancode++) {
        const char *driver = scancode_to_name(scancode);
        if (driver && strcasecmp(driver, name) == 0)
            return scancode;
    }
    return 0;
}

// "on" or "off", in any case, with blanks around: 1 or 0; -1 for anything else.
int _parse_switch(const char *value)
{
    char text[8];
    if (!_trimmed(value, text, sizeof text))
        return -1;
    if (strcasecmp(text, "on") == 0)
        return 1;
    if (strcasecmp(text, "off") == 0)
        return 0;
    return -1;
}

// The key a key setting's value names, refused (false, *why saying why) as
// the options screen refuses it: P and Pause pause, F11 and F12 are the
// display's, and Esc leaves every screen, back's own key by default.
bool _parse_key_setting(const SETTING_ROW &row, const char *value, int *scancode, const char **why)
{
    int key = _parse_key(value);
    if (!key)
        *why = "is not a key name";
    else if (key == KEY_P || key == KEY_PAUSE)
        *why = "pauses the game";
    else if (key == KEY_F11 || key == KEY_F12)
        *why = "is a key of the display (full screen, screenshot)";
    else if (key == KEY_ESC && row.field != &SETTINGS::key_back)
        *why = "is Esc, which leaves every screen";
    else {
        *scancode = key;
        return true;
    }
    return false;
}

// What value sets row to, or false with why it is refused.
bool _parse_value(const SETTING_ROW &row, const char *value, int *out, std::string *why)
{
    if (row.kind == KIND_KEY) {
        const char *reason = "";
        bool taken = _parse_key_setting(row, value, out, &reason);
        *why = reason;
        return taken;
    }
    if (row.kind == KIND_NUMBER) {
        *why = std::string("is not ") + row.allows;
        return _parse_number(row, value, out);
    }
    *why = "is not on or off";
    *out = _parse_switch(value);
    return *out >= 0;
}

// A setting's value in a warning's words.
std::string _shown(const SETTING_ROW &row, int value)
{
    if (row.kind == KIND_KEY)
        return _key_name(value);
    if (row.kind == KIND_NUMBER)
        return std::to_string(value);
    return value < 0 ? "the program's own" : value ? "on" : "off";
}

// A setting's value as written to the file: empty for none (full screen as
// the program starts).
std::string _written(const SETTING_ROW &row, int value)
{
    if (row.kind == KIND_KEY)
        return _key_written(value);
    if (row.kind == KIND_NUMBER)
        return std::to_string(value);
    return value < 0 ? "" : value ? "on" : "off";
}

// Two actions on one key would hide one of them: the first clash found puts
// all four keys back to their defaults, with one warning naming the setting
// the file gave (of two, the later).
void _keys_apart(SETTINGS *read, const bool *given, WARNINGS *warnings)
{
    for (int later = 1; later < KEY_SETTING_COUNT; later++) {
        for (int earlier = 0; earlier < later; earlier++) {
            int key = read->*setting_rows[later].field;
            if (key != read->*setting_rows[earlier].field)
                continue;
            int blamed = given[later] ? later : earlier, other = blamed == later ? earlier : later;
            char why[48];
            snprintf(why, sizeof why, "is also the key of %s", setting_rows[other].name);
            char instead[64];
            snprintf(instead, sizeof instead, "the default keys %s, %s, %s and %s",
                     _key_name(SETTINGS_DEFAULT.key_left), _key_name(SETTINGS_DEFAULT.key_right),
                     _key_name(SETTINGS_DEFAULT.key_jump), _key_name(SETTINGS_DEFAULT.key_back));
            _warn(warnings, setting_rows[blamed].name, _key_name(key), why, instead);
            for (int row = 0; row < KEY_SETTING_COUNT; row++)
                read->*setting_rows[row].field = SETTINGS_DEFAULT.*setting_rows[row].field;
            return;
        }
    }
}

// The settings that values (one a row, null for none) give over base, each
// bad one warned about and left as in base.
SETTINGS _settings_from(const SETTINGS &base, const char *const *values, WARNINGS *warnings)
{
    SETTINGS read = base;
    bool given[SETTING_COUNT] = {};
    for (int row = 0; row < SETTING_COUNT; row++) {
        const SETTING_ROW &entry = setting_rows[row];
        int value = 0;
        std::string why;
        if (values[row] && _parse_value(entry, values[row], &value, &why)) {
            read.*entry.field = value;
            given[row] = true;
        } else if (values[row]) {
            _warn(warnings, entry.name, values[row], why.c_str(), _shown(entry, base.*entry.field).c_str());
        }
        if (row == KEY_SETTING_COUNT - 1)
            _keys_apart(&read, given, warnings);
    }
    return read;
}

// The value of each row that lines give: the first line in the section
// naming it, none when that line's value is empty.
void _section_values(const std::vector<CONFIG_LINE> &lines, const char **values)
{
    bool seen[SETTING_COUNT] = {};
    for (int row = 0; row < SETTING_COUNT; row++)
        values[row] = nullptr;
    for (const CONFIG_LINE &line : lines) {
        int row = line.in_section ? _row_of(line.name) : -1;
        if (row < 0 || seen[row])
            continue;
        seen[row] = true;
        if (!line.value.empty())
            values[row] = line.value.c_str();
    }
}

// A misspelt setting would otherwise be ignored without a word: each name
// in the section that is none of ours, once.
void _warn_unknown(const std::vector<CONFIG_LINE> &lines, WARNINGS *warnings)
{
    std::unordered_set<std::string> named;
    for (const CONFIG_LINE &line : lines) {
        if (!line.in_section || line.name.empty() || _row_of(line.name) >= 0 ||
            !named.insert(line.name).second)
            continue;
        char shown[QUOTE_MAX + 4], text[QUOTE_MAX + 32];
        _quote(line.name.c_str(), shown, sizeof shown);
        snprintf(text, sizeof text, "\"%s\" is not a setting; ignored", shown);
        _say(warnings, text);
    }
}

// SNOWGAME_RECORDS: "on" from the launcher, "off" from the editor's test-play.
bool _records_env(const char *value)
{
    const char *records = getenv("SNOWGAME_RECORDS");
    return records && strcmp(records, value) == 0;
}

// The settings before the file is read: the defaults, with the records on
// for the launcher's game unless the file says records = off.
std::string own_folder; // settings_use_folder's: allegro.cfg's folder; empty for the library's choice

SETTINGS _reset_values(void)
{
    SETTINGS values = SETTINGS_DEFAULT;
    // The launcher's game, and an installed one, keeps records unless
    // allegro.cfg says records = off.
    if (_records_env("on") || !own_folder.empty())
        values.records = 1;
    return values;
}

// ---- writing back

// Whether a line's value reads as target: an empty one gives base.
bool _reads_as(const SETTING_ROW &row, const std::string &value, int target, int base)
{
    if (value.empty())
        return target == base;
    int read = 0;
    std::string why;
    return _parse_value(row, value.c_str(), &read, &why) && read == target;
}

// The values to be saved: the settings changed since before as they are
// now, the four keys together when one changed (they are kept apart as
// one), and every other as the file reads.
SETTINGS _target(const SETTINGS &read, const SETTINGS &before)
{
    SETTINGS target = read;
    bool keys_changed = false;
    for (int row = 0; row < KEY_SETTING_COUNT; row++)
        keys_changed |= settings.*setting_rows[row].field != before.*setting_rows[row].field;
    for (int row = 0; row < SETTING_COUNT; row++) {
        int SETTINGS::*field = setting_rows[row].field;
        bool changed = row < KEY_SETTING_COUNT ? keys_changed : settings.*field != before.*field;
        if (changed)
            target.*field = settings.*field;
    }
    return target;
}

// The text being rewritten, line by line.
struct REWRITTEN {
    std::string text;
    size_t section_end = std::string::npos; // after the section's last line that is not blank
    std::string section_line_end = "\n";    // that line's line end, for the lines added after it
    std::string last_line_end;              // the last line's line end ("" for none)
    bool last_blank = true;                 // the last line is blank (or there is none)
    bool present[SETTING_COUNT] = {};       // a line of the section names the setting
    bool rewritten[SETTING_COUNT] = {};     // ... and one was rewritten or left out
};

// Two line ends that the library would read as one, "\r" then "\n" or "\n" then "\r".
bool _one_line_end(const std::string &first, char next)
{
    return first.size() == 1 && (next == '\n' || next == '\r') && next != first[0];
}

// Adds line to out: as it was, or, when it is one of ours and does not read
// as target, rewritten (or left out, for no value to write).
void _rewrite_line(const std::string &text, const CONFIG_LINE &line, const SETTINGS &target,
                   const SETTINGS &base, REWRITTEN *out)
{
    int row = line.in_section ? _row_of(line.name) : -1;
    std::string line_end = text.substr(line.end, line.next - line.end);
    if (row >= 0)
        out->present[row] = true;
    const SETTING_ROW *entry = row >= 0 ? &setting_rows[row] : nullptr;
    if (entry && !_reads_as(*entry, line.value, target.*entry->field, base.*entry->field)) {
        out->rewritten[row] = true;
        std::string value = _written(*entry, target.*entry->field);
        if (value.empty()) {
            // No line for full screen as the program starts; its line end stays
            // where the one before it and the next would otherwise join.
            if (line.next < text.size() && _one_line_end(out->last_line_end, text[line.next])) {
                out->text += line_end;
                out->last_line_end = line_end;
                out->last_blank = true;
            }
            return;
        }
        out->text += std::string(entry->name) + " = " + value + (line_end.empty() ? "\n" : line_end);
    } else {
        out->text.append(text, line.start, line.next - line.start);
    }
    out->last_line_end = line_end;
    out->last_blank = text.find_first_not_of(" \t\f\v", line.start) >= line.end;
    if (!out->last_blank && (line.in_section || strcasecmp(line.name.c_str(), SECTION_HEADER) == 0)) {
        out->section_end = out->text.size();
        out->section_line_end = line_end.empty() ? "\n" : line_end;
    }
}

// Adds a line for each setting whose target no line gives, at the
// section's end, or in a section of its own at the end of the text.
void _add_missing(const SETTINGS &target, const SETTINGS &base, REWRITTEN *out)
{
    bool own_section = out->section_end == std::string::npos;
    const std::string line_end = own_section ? "\n" : out->section_line_end;
    std::string added;
    for (int row = 0; row < SETTING_COUNT; row++) {
        const SETTING_ROW &entry = setting_rows[row];
        std::string value = _written(entry, target.*entry.field);
        if (!out->present[row] && target.*entry.field != base.*entry.field && !value.empty())
            added += std::string(entry.name) + " = " + value + line_end;
    }
    if (added.empty())
        return;
    if (!out->text.empty() && out->last_line_end.empty()) {
        // The last line gets its line end before any line after it.
        if (out->section_end == out->text.size())
            out->section_end++;
        out->text += "\n";
    }
    if (own_section)
        out->text += std::string(out->last_blank ? "" : "\n") + SECTION_HEADER + "\n" + added;
    else
        out->text.insert(out->section_end, added);
}

// The settings whose lines were rewritten though they did not change.
std::string _replaced_names(const REWRITTEN &out, const SETTINGS &before)
{
    std::string names;
    for (int row = 0; row < SETTING_COUNT; row++) {
        int SETTINGS::*field = setting_rows[row].field;
        if (out.rewritten[row] && settings.*field == before.*field)
            names += (names.empty() ? "" : ", ") + std::string(setting_rows[row].name);
    }
    return names;
}

bool _any_changed(const SETTINGS &before)
{
    for (const SETTING_ROW &row : setting_rows)
        if (settings.*row.field != before.*row.field)
            return true;
    return false;
}

} // namespace

void settings_before_library(void)
{
    set_uformat(U_ASCII);
}

void settings_reset(void)
{
    settings = _reset_values();
}

void settings_load(const std::string &text, FILE *warnings)
{
    // The library reads these bytes too, for its own sections.
    set_config_data(text.data(), static_cast<int>(text.size()));
    WARNINGS said = {warnings, 0, 0};
    const char *values[SETTING_COUNT];
    for (int row = 0; row < SETTING_COUNT; row++)
        values[row] = get_config_string(SECTION, setting_rows[row].name, nullptr);
    settings = _settings_from(_reset_values(), values, &said);
    // A level tried out from the editor earns nothing, whatever the file says.
    if (_records_env("off"))
        settings.records = 0;
    _warn_unknown(_config_lines(text), &said);
    _warnings_end(&said);
}

void settings_load_file(const char *path, FILE *warnings)
{
    std::string text, reason;
    if (safefile_read(path, SETTINGS_FILE_MAX, &text, &reason) || errno == ENOENT) {
        settings_load(text, warnings);
        return;
    }
    if (warnings)
        fprintf(warnings, "settings: %s; using the default settings\n", gamelog_printable(reason).c_str());
    settings_load("", nullptr);
}

const char *settings_key_name(int scancode)
{
    return scancode > 0 && scancode < KEY_MAX ? _key_name(scancode) : "";
}

int settings_effect_volume(int volume)
{
    return volume * settings.effects_volume / 100;
}

bool settings_bind_key(int SETTINGS::*action, int scancode)
{
    if (scancode <= 0 || scancode >= KEY_MAX || scancode == KEY_ESC || scancode == KEY_P ||
        scancode == KEY_PAUSE || scancode == KEY_F11 || scancode == KEY_F12)
        return false;
    // Esc leaves every screen: it is given to no other action in exchange.
    for (int row = 0; row < KEY_SETTING_COUNT; row++)
        if (settings.*action == KEY_ESC && setting_rows[row].field != action &&
            settings.*setting_rows[row].field == scancode)
            return false;
    for (int row = 0; row < KEY_SETTING_COUNT; row++)
        if (settings.*setting_rows[row].field == scancode)
            settings.*setting_rows[row].field = settings.*action;
    settings.*action = scancode;
    return true;
}

bool settings_bind_pad(int SETTINGS::*action, int button)
{
    if (button < 0 || button > 31)
        return false;
    int SETTINGS::*other = action == &SETTINGS::pad_jump ? &SETTINGS::pad_back : &SETTINGS::pad_jump;
    if (settings.*other == button)
        settings.*other = settings.*action;
    settings.*action = button;
    return true;
}

void settings_use_folder(const std::string &folder)
{
    own_folder = folder;
}

std::string settings_path(void)
{
    if (!own_folder.empty())
        return own_folder + "/allegro.cfg";
    char path[1024];
    if (find_allegro_resource(path, "allegro.cfg", nullptr, nullptr, nullptr, nullptr, nullptr,
                              sizeof path) == 0)
        return path;
    const char *folder = getenv("ALLEGRO");
    if (folder && folder[0])
        return std::string(folder) + "/allegro.cfg";
    if (!platform_library_reads_names()) { // the program's folder as the system names it
        std::string program = platform_program_path("");
        return program.substr(0, program.find_last_of('/') + 1) + "allegro.cfg";
    }
    get_executable_name(path, sizeof path);
    *get_filename(path) = '\0';
    return std::string(path) + "allegro.cfg";
}

std::string settings_rewrite(const std::string &text, const SETTINGS &before, std::string *replaced)
{
    std::vector<CONFIG_LINE> lines = _config_lines(text);
    const char *values[SETTING_COUNT];
    _section_values(lines, values);
    SETTINGS base = _reset_values();
    SETTINGS target = _target(_settings_from(base, values, nullptr), before);
    REWRITTEN out;
    for (const CONFIG_LINE &line : lines)
        _rewrite_line(text, line, target, base, &out);
    _add_missing(target, base, &out);
    if (replaced)
        *replaced = _replaced_names(out, before);
    return out.text;
}

bool settings_save(const char *path, const SETTINGS &before, std::string *reason, std::string *notice)
{
    if (notice)
        notice->clear();
    if (!_any_changed(before))
        return true;
    std::string text;
    if (!safefile_read(path, SETTINGS_FILE_MAX, &text, reason)) {
        if (errno != ENOENT)
            return false;
        text.clear();
        reason->clear();
    }
    std::string replaced;
    std::string rewritten = settings_rewrite(text, before, &replaced);
    if (!safefile_write(path, rewritten.data(), rewritten.size(), reason))
        return false;
    if (notice && !replaced.empty())
        *notice = gamelog_printable(std::string("Settings saved to '") + path + "': " + replaced +
                                    " replaced by the values in use");
    return true;
}

const char *settings_name(int index)
{
    return index >= 0 && index < SETTING_COUNT ? setting_rows[index].name : nullptr;
}
