// Fuzz target: the options screen's save read back. An allegro.cfg is
// read, the settings changed as the options screen changes them, the file
// rewritten and read again by the library: it must read as the settings the
// screen showed, with no warning but for names that are no setting; saved
// again unchanged it must stay as it is; and (for a short file) every other
// section and every unknown name must read as before.
//
// The input: its first byte holds the number of changes (0 to 7, its low
// three bits), two bytes each follow (which change, its value), and the rest
// is the file.
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "settings.h"

namespace
{

// The lines a short file may hold for the check of what else it says: the
// library's listing of names is slow on long ones.
const int OTHERS_CHECKED_LINES = 200;

// One change as the options screen makes it: a key or pad button bound
// (refused ones too), a value stepped, a switch flipped, or everything reset.
void change(uint8_t what, uint8_t value)
{
    static int SETTINGS::*const keys[] = {&SETTINGS::key_left, &SETTINGS::key_right, &SETTINGS::key_jump,
                                          &SETTINGS::key_back};
    static int SETTINGS::*const switches[] = {&SETTINGS::endless_lives, &SETTINGS::no_shake,
                                              &SETTINGS::records, &SETTINGS::timer, &SETTINGS::ghost};
    switch (what % 18) {
    case 0:
    case 1:
    case 2:
    case 3:
        settings_bind_key(keys[what % 18], value % KEY_MAX);
        break;
    case 4:
        settings_bind_pad(&SETTINGS::pad_jump, value % 40);
        break;
    case 5:
        settings_bind_pad(&SETTINGS::pad_back, value % 40);
        break;
    case 6:
        settings.scale = 2 + value % 3;
        break;
    case 7:
        settings.music_volume = value % 11 * 10;
        break;
    case 8:
        settings.effects_volume = value % 11 * 10;
        break;
    case 9:
        settings.game_speed = 50 + value % 6 * 10;
        break;
    case 10:
        settings.fullscreen = value % 3 - 1;
        break;
    case 16:
        settings_reset();
        break;
    case 17:
        break;
    default:
        settings.*switches[what % 18 - 11] = value & 1;
        break;
    }
}

// settings_load over text; its warnings as one string.
std::string load(const std::string &text)
{
    char *warnings = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&warnings, &size);
    settings_load(text, out);
    fclose(out);
    std::string said(warnings, size);
    free(warnings);
    return said;
}

// Every warning names a setting that is not one, or counts the rest.
void check_only_unknown_names(const std::string &warnings)
{
    size_t start = 0;
    while (start < warnings.size()) {
        size_t end = warnings.find('\n', start);
        std::string line = warnings.substr(start, end - start);
        if (line.find("\" is not a setting; ignored") == std::string::npos &&
            line.find(" more like these") == std::string::npos) {
            fprintf(stderr, "read back with a warning: %s\n", line.c_str());
            abort();
        }
        start = end + 1;
    }
}

bool ours(const char *name)
{
    static const char *const names[] = {"key_left", "key_right",    "key_jump",       "key_back",
                                        "scale",    "music_volume", "effects_volume", "pad_jump",
                                        "pad_back", "game_speed",   "fullscreen",     "endless_lives",
                                        "no_shake", "records",      "timer",          "ghost"};
    for (const char *own : names)
        if (strcasecmp(own, name) == 0)
            return true;
    return false;
}

// What the library's configuration says outside our settings: each
// section's names and the value each gives, the unknown names of ours.
std::vector<std::string> others(const std::string &text)
{
    settings_load(text, nullptr);
    std::vector<std::string> said;
    const char **sections = nullptr;
    int section_count = list_config_sections(&sections);
    std::vector<std::string> section_names(1, "");
    for (int i = 0; i < section_count; i++)
        section_names.push_back(sections[i]);
    if (sections)
        free_config_entries(&sections);
    for (const std::string &section : section_names) {
        const char **names = nullptr;
        int count = list_config_entries(section.empty() ? nullptr : section.c_str(), &names);
        for (int i = 0; i < count; i++) {
            if (strcasecmp(section.c_str(), "[snowgame]") == 0 && ours(names[i]))
                continue;
            const char *value = get_config_string(section.empty() ? nullptr : section.c_str(), names[i], "");
            said.push_back(section + " " + names[i] + " = " + value);
        }
        if (names)
            free_config_entries(&names);
    }
    return said;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    settings_before_library(); // as the game starts
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        abort();
    unsetenv("SNOWGAME_RECORDS");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 1)
        return 0;
    size_t changes = bytes[0] & 7;
    if (size < 1 + 2 * changes)
        changes = (size - 1) / 2;
    const std::string text(reinterpret_cast<const char *>(bytes) + 1 + 2 * changes, size - 1 - 2 * changes);

    settings_load(text, nullptr);
    const SETTINGS before = settings;
    for (size_t i = 0; i < changes; i++)
        change(bytes[1 + 2 * i], bytes[2 + 2 * i]);
    const SETTINGS shown = settings;

    const std::string saved = settings_rewrite(text, before);
    check_only_unknown_names(load(saved));
    if (memcmp(&settings, &shown, sizeof shown) != 0) {
        fprintf(stderr, "the saved file reads otherwise than the screen showed\n");
        abort();
    }
    if (settings_rewrite(saved, shown) != saved) {
        fprintf(stderr, "saved again with nothing changed, the file changed\n");
        abort();
    }
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n' || c == '\r';
    if (lines <= OTHERS_CHECKED_LINES && others(text) != others(saved)) {
        fprintf(stderr, "the other sections or unknown names read otherwise\n");
        abort();
    }
    return 0;
}
