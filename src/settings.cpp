// The player's settings from the [snowgame] section of allegro.cfg: read, checked, defaulted.
#include "settings.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform.h"
#include "safefile.h"

static const SETTINGS SETTINGS_DEFAULT = {KEY_LEFT, KEY_RIGHT, KEY_S, KEY_ESC, 2, 100, 100, 0,
                                          6,        -1,        100,   0,       0, 0,   0,   0};

SETTINGS settings = SETTINGS_DEFAULT; // what the game plays with; see settings.h for each field

static const char *const SECTION = "snowgame";

// The four remappable actions in the order they are read; a key may serve one only.
struct KEY_SETTING {
    const char *name;
    int SETTINGS::*field;
};
static const KEY_SETTING key_settings[] = {
    {"key_left", &SETTINGS::key_left},
    {"key_right", &SETTINGS::key_right},
    {"key_jump", &SETTINGS::key_jump},
    {"key_back", &SETTINGS::key_back},
};
static const int KEY_SETTING_COUNT = sizeof key_settings / sizeof key_settings[0];

// The numeric settings and the values each allows.
struct NUMBER_SETTING {
    const char *name;
    int SETTINGS::*field;
    int low, high;      // allowed range, inclusive
    int step;           // allowed values are low, low + step, ...
    const char *allows; // the range in words, for the warning
};
static const NUMBER_SETTING number_settings[] = {
    {"scale", &SETTINGS::scale, 2, 4, 1, "2, 3 or 4"},
    {"music_volume", &SETTINGS::music_volume, 0, 100, 1, "a whole number from 0 to 100"},
    {"effects_volume", &SETTINGS::effects_volume, 0, 100, 1, "a whole number from 0 to 100"},
    {"pad_jump", &SETTINGS::pad_jump, 0, 31, 1, "a pad button from 0 to 31"},
    {"pad_back", &SETTINGS::pad_back, 0, 31, 1, "a pad button from 0 to 31"},
    {"game_speed", &SETTINGS::game_speed, 50, 100, 10, "50, 60, 70, 80, 90 or 100"},
};
static const int NUMBER_SETTING_COUNT = sizeof number_settings / sizeof number_settings[0];

// The settings that are on or off.
struct SWITCH_SETTING {
    const char *name;
    int SETTINGS::*field;
};
static const SWITCH_SETTING switch_settings[] = {
    {"fullscreen", &SETTINGS::fullscreen}, {"endless_lives", &SETTINGS::endless_lives},
    {"no_shake", &SETTINGS::no_shake},     {"records", &SETTINGS::records},
    {"timer", &SETTINGS::timer},           {"ghost", &SETTINGS::ghost},
};

// Longest part of a bad value quoted in a warning, so that it stays one short line.
static const int QUOTE_MAX = 32;

namespace
{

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

void _warn(FILE *warnings, const char *name, const char *value, const char *why, const char *instead)
{
    char shown[QUOTE_MAX + 4];
    _quote(value, shown, sizeof shown);
    if (warnings)
        fprintf(warnings, "settings: [%s] %s = \"%s\" %s; using %s\n", SECTION, name, shown, why, instead);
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

// A whole decimal number of at most six digits, nothing else; false otherwise.
bool _parse_number(const char *value, int *number)
{
    char text[16];
    if (!_trimmed(value, text, sizeof text) || !text[0] || strlen(text) > 6)
        return false;
    int result = 0;
    for (const char *c = text; *c; c++) {
        if (!isdigit(static_cast<unsigned char>(*c)))
            return false;
        result = result * 10 + (*c - '0');
    }
    *number = result;
    return true;
}

// The library's own name of a key (scancode_to_name without a keyboard driver).
const char *_key_name(int scancode)
{
    return _keyboard_common_names[scancode];
}

// The scancode named name, by the library's own names or, with the keyboard
// installed, the names its driver gives (X: "Left", "s", "Escape"), in any
// case; 0 when no key has that name.
int _parse_key(const char *value)
{
    char name[32];
    if (!_trimmed(value, name, sizeof name) || !name[0])
        return 0;
    for (int scancode = 1; scancode < KEY_MAX; scancode++) {
        const char *own = _key_name(scancode);
        if (own && strcasecmp(own, name) == 0)
            return scancode;
        const char *driver = _keyboard_installed ? scancode_to_name(scancode) : nullptr;
        if (driver && strcasecmp(driver, name) == 0)
            return scancode;
    }
    return 0;
}

void _load_number(const NUMBER_SETTING &entry, FILE *warnings)
{
    const char *value = get_config_string(SECTION, entry.name, nullptr);
    if (!value)
        return;
    int number = 0;
    int fallback = SETTINGS_DEFAULT.*entry.field;
    if (_parse_number(value, &number) && number >= entry.low && number <= entry.high &&
        (number - entry.low) % entry.step == 0) {
        settings.*entry.field = number;
        return;
    }
    char instead[16];
    snprintf(instead, sizeof instead, "%d", fallback);
    char why[64];
    snprintf(why, sizeof why, "is not %s", entry.allows);
    _warn(warnings, entry.name, value, why, instead);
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

void _load_switch(const SWITCH_SETTING &entry, FILE *warnings)
{
    const char *value = get_config_string(SECTION, entry.name, nullptr);
    if (!value)
        return;
    int state = _parse_switch(value);
    if (state >= 0) {
        settings.*entry.field = state;
        return;
    }
    int fallback = SETTINGS_DEFAULT.*entry.field;
    _warn(warnings, entry.name, value, "is not on or off",
          fallback < 0 ? "the program's own"
          : fallback   ? "on"
                       : "off");
}

void _load_key(const KEY_SETTING &entry, FILE *warnings)
{
    const char *value = get_config_string(SECTION, entry.name, nullptr);
    if (!value)
        return;
    const char *fallback = _key_name(SETTINGS_DEFAULT.*entry.field);
    int scancode = _parse_key(value);
    if (!scancode)
        _warn(warnings, entry.name, value, "is not a key name", fallback);
    else if (scancode == KEY_P || scancode == KEY_PAUSE)
        _warn(warnings, entry.name, value, "pauses the game", fallback);
    else if (scancode == KEY_F11 || scancode == KEY_F12)
        _warn(warnings, entry.name, value, "is a key of the display (full screen, screenshot)", fallback);
    else
        settings.*entry.field = scancode;
}

// Two actions on one key would hide one of them: the first clash found puts
// all four keys back to their defaults, with one warning.
void _check_keys_apart(FILE *warnings)
{
    for (int later = 1; later < KEY_SETTING_COUNT; later++) {
        for (int earlier = 0; earlier < later; earlier++) {
            int key = settings.*key_settings[later].field;
            if (key != settings.*key_settings[earlier].field)
                continue;
            char why[48];
            snprintf(why, sizeof why, "is also the key of %s", key_settings[earlier].name);
            char instead[64];
            snprintf(instead, sizeof instead, "the default keys %s, %s, %s and %s",
                     _key_name(SETTINGS_DEFAULT.key_left), _key_name(SETTINGS_DEFAULT.key_right),
                     _key_name(SETTINGS_DEFAULT.key_jump), _key_name(SETTINGS_DEFAULT.key_back));
            _warn(warnings, key_settings[later].name, _key_name(key), why, instead);
            for (const KEY_SETTING &entry : key_settings)
                settings.*entry.field = SETTINGS_DEFAULT.*entry.field;
            return;
        }
    }
}

bool _known_setting(const char *name)
{
    for (const KEY_SETTING &entry : key_settings)
        if (strcmp(entry.name, name) == 0)
            return true;
    for (const NUMBER_SETTING &entry : number_settings)
        if (strcmp(entry.name, name) == 0)
            return true;
    for (const SWITCH_SETTING &entry : switch_settings)
        if (strcmp(entry.name, name) == 0)
            return true;
    return false;
}

// A misspelt setting would otherwise be ignored without a word.
void _warn_unknown(FILE *warnings)
{
    const char **names = nullptr;
    int count = list_config_entries(SECTION, &names);
    for (int i = 0; i < count; i++) {
        if (!names[i] || _known_setting(names[i]))
            continue;
        char shown[QUOTE_MAX + 4];
        _quote(names[i], shown, sizeof shown);
        if (warnings)
            fprintf(warnings, "settings: [%s] \"%s\" is not a setting; ignored\n", SECTION, shown);
    }
    if (names)
        free_config_entries(&names);
}

// One setting as the file holds it: its name and the text of its value;
// an empty text (full screen as the program starts) is no line at all.
struct SAVED_SETTING {
    const char *name;
    std::string value;
};

// The settings whose values differ between before and settings, in the
// order the section lists them.
std::vector<SAVED_SETTING> _changed(const SETTINGS &before)
{
    std::vector<SAVED_SETTING> changed;
    for (const KEY_SETTING &entry : key_settings)
        if (settings.*entry.field != before.*entry.field)
            changed.push_back({entry.name, _key_name(settings.*entry.field)});
    for (const NUMBER_SETTING &entry : number_settings)
        if (settings.*entry.field != before.*entry.field)
            changed.push_back({entry.name, std::to_string(settings.*entry.field)});
    for (const SWITCH_SETTING &entry : switch_settings) {
        int state = settings.*entry.field;
        if (state != before.*entry.field)
            changed.push_back({entry.name, state < 0 ? "" : state ? "on" : "off"});
    }
    return changed;
}

// line without the blanks (and a carriage return) around it.
std::string _trim(const std::string &line)
{
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The section a header line opens ("[name]"), or null for any other line.
bool _section_header(const std::string &trimmed, std::string *name)
{
    if (trimmed.empty() || trimmed[0] != '[')
        return false;
    size_t end = trimmed.find(']');
    *name = _trim(trimmed.substr(1, end == std::string::npos ? std::string::npos : end - 1));
    return true;
}

// The name a "name = value" line sets; empty for a comment or anything else.
std::string _entry_name(const std::string &trimmed)
{
    size_t equals = trimmed.find('=');
    if (trimmed.empty() || trimmed[0] == '#' || equals == std::string::npos)
        return "";
    return _trim(trimmed.substr(0, equals));
}

std::vector<std::string> _lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        if (!lines.back().empty() && lines.back().back() == '\r')
            lines.back().pop_back(); // a file saved with DOS line ends is written back with LF
        start = end + 1;
    }
    return lines;
}

// Stands for a line left out of the file: no line read holds a line feed.
const char *const DROPPED = "\n";

// Rewrites the lines of the [snowgame] section that set a changed setting,
// in place (or marks them DROPPED, for an empty value), marking each one written;
// returns the index after the section's last line that is not blank, or -1
// without the section.
int _rewrite_lines(std::vector<std::string> &lines, std::vector<SAVED_SETTING> &changed,
                   std::vector<bool> &written)
{
    bool inside = false;
    int end = -1;
    for (size_t i = 0; i < lines.size(); i++) {
        std::string trimmed = _trim(lines[i]), section;
        if (_section_header(trimmed, &section)) {
            inside = strcasecmp(section.c_str(), SECTION) == 0;
            if (inside)
                end = static_cast<int>(i) + 1;
            continue;
        }
        if (!inside || trimmed.empty())
            continue;
        end = static_cast<int>(i) + 1;
        std::string name = _entry_name(trimmed);
        for (size_t k = 0; k < changed.size(); k++) {
            if (name.empty() || strcasecmp(name.c_str(), changed[k].name) != 0)
                continue;
            lines[i] =
                changed[k].value.empty() ? DROPPED : std::string(changed[k].name) + " = " + changed[k].value;
            written[k] = true;
        }
    }
    return end;
}

// The whole file's text, or "" for a file that is not there; false with
// one line in *reason when it is there but cannot be read.
bool _read_text(const char *path, std::string *text, std::string *reason)
{
    FILE *in = platform_fopen(path, "rb");
    if (!in) {
        if (errno == ENOENT)
            return true;
        *reason = std::string("couldn't read '") + path + "' (" + strerror(errno) + ")";
        return false;
    }
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0)
        text->append(chunk, got);
    bool failed = ferror(in);
    fclose(in);
    if (failed)
        *reason = std::string("couldn't read '") + path + "'";
    return !failed;
}

} // namespace

void settings_before_library(void)
{
    set_uformat(U_ASCII);
}

static std::string own_folder; // settings_use_folder's: allegro.cfg's folder; empty for the library's choice

// SNOWGAME_RECORDS: "on" from the launcher, "off" from the editor's test-play.
static bool _records_env(const char *value)
{
    const char *records = getenv("SNOWGAME_RECORDS");
    return records && strcmp(records, value) == 0;
}

void settings_reset(void)
{
    settings = SETTINGS_DEFAULT;
    // The launcher's game, and an installed one, keeps records unless
    // allegro.cfg says records = off.
    if (_records_env("on") || !own_folder.empty())
        settings.records = 1;
}

void settings_load(FILE *warnings)
{
    settings_reset();
    for (const KEY_SETTING &entry : key_settings)
        _load_key(entry, warnings);
    _check_keys_apart(warnings);
    for (const NUMBER_SETTING &entry : number_settings)
        _load_number(entry, warnings);
    for (const SWITCH_SETTING &entry : switch_settings)
        _load_switch(entry, warnings);
    // A level tried out from the editor earns nothing, whatever the file says.
    if (_records_env("off"))
        settings.records = 0;
    _warn_unknown(warnings);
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
    for (const KEY_SETTING &entry : key_settings)
        if (settings.*entry.field == scancode)
            settings.*entry.field = settings.*action;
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

bool settings_read_own(std::string *reason)
{
    if (own_folder.empty() && platform_library_reads_names())
        return true;
    std::string text;
    bool read = _read_text(settings_path().c_str(), &text, reason);
    // Read by the game, not by the library: the folder's name may hold
    // letters the library's file names cannot (a player named Jürgen).
    set_config_data(text.data(), static_cast<int>(text.size()));
    return read;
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

std::string settings_rewrite(const std::string &text, const SETTINGS &before)
{
    std::vector<SAVED_SETTING> changed = _changed(before);
    std::vector<std::string> lines = _lines(text);
    std::vector<bool> written(changed.size(), false);
    int end = _rewrite_lines(lines, changed, written);
    std::vector<std::string> added;
    for (size_t k = 0; k < changed.size(); k++)
        if (!written[k] && !changed[k].value.empty())
            added.push_back(std::string(changed[k].name) + " = " + changed[k].value);
    if (end < 0 && !added.empty()) {
        if (!lines.empty() && !_trim(lines.back()).empty())
            lines.push_back("");
        lines.push_back(std::string("[") + SECTION + "]");
        end = static_cast<int>(lines.size());
    }
    lines.insert(lines.begin() + (end < 0 ? 0 : end), added.begin(), added.end());
    std::string result;
    for (const std::string &line : lines)
        if (line != DROPPED)
            result += line + "\n";
    return result;
}

bool settings_save(const char *path, const SETTINGS &before, std::string *reason)
{
    if (_changed(before).empty())
        return true;
    std::string text;
    if (!_read_text(path, &text, reason))
        return false;
    std::string rewritten = settings_rewrite(text, before);
    return safefile_write(path, rewritten.data(), rewritten.size(), reason);
}
