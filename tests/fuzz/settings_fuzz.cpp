// Fuzz target: the [snowgame] settings on arbitrary configuration text.
// Whatever the text holds, every setting ends up in its range, the four
// keys stay apart and off the pause and display keys (and off Esc, but for
// back), and the warnings are at most six short printable lines naming the
// section.
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings.h"

namespace
{

// Longest warning: the prefix, a setting's name, a quoted value cut to 32
// characters and the longest reason and default.
const size_t WARNING_MAX = 200;

bool in_range(int value, int low, int high, int step)
{
    return value >= low && value <= high && (value - low) % step == 0;
}

void check_settings(void)
{
    const int keys[] = {settings.key_left, settings.key_right, settings.key_jump, settings.key_back};
    for (int i = 0; i < 4; i++) {
        if (keys[i] <= 0 || keys[i] >= KEY_MAX || keys[i] == KEY_P || keys[i] == KEY_PAUSE ||
            keys[i] == KEY_F11 || keys[i] == KEY_F12 || (keys[i] == KEY_ESC && i != 3))
            abort();
        for (int j = 0; j < i; j++)
            if (keys[i] == keys[j])
                abort();
    }
    const int switches[] = {settings.endless_lives, settings.no_shake, settings.records, settings.timer,
                            settings.ghost};
    for (int state : switches)
        if (state != 0 && state != 1)
            abort();
    if (!in_range(settings.scale, 2, 4, 1) || !in_range(settings.music_volume, 0, 100, 1) ||
        !in_range(settings.effects_volume, 0, 100, 1) || !in_range(settings.pad_jump, 0, 31, 1) ||
        !in_range(settings.pad_back, 0, 31, 1) || !in_range(settings.game_speed, 50, 100, 10) ||
        !in_range(settings.fullscreen, -1, 1, 1))
        abort();
}

void check_warnings(const char *text, size_t size)
{
    static const char prefix[] = "settings: [snowgame] ";
    size_t start = 0;
    int lines = 0;
    while (start < size) {
        const char *end = static_cast<const char *>(memchr(text + start, '\n', size - start));
        if (!end) {
            fprintf(stderr, "a warning without its line feed\n");
            abort();
        }
        size_t length = static_cast<size_t>(end - (text + start));
        if (length > WARNING_MAX || strncmp(text + start, prefix, sizeof prefix - 1) != 0) {
            fprintf(stderr, "a warning that is not one short line: %.*s\n", static_cast<int>(length),
                    text + start);
            abort();
        }
        for (size_t i = start; i < start + length; i++)
            if (static_cast<unsigned char>(text[i]) < 32 || static_cast<unsigned char>(text[i]) >= 127)
                abort();
        start += length + 1;
        // A handful, then one line counting the rest.
        if (++lines > 6)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    settings_before_library(); // as the game starts
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(bytes), size);
    char *warnings = nullptr;
    size_t warnings_size = 0;
    FILE *out = open_memstream(&warnings, &warnings_size);
    settings_load(text, out);
    fclose(out);
    check_settings();
    check_warnings(warnings, warnings_size);
    const SETTINGS first = settings;
    free(warnings);

    // Read again, the same text gives the same settings.
    settings_load(text, nullptr);
    if (memcmp(&first, &settings, sizeof first) != 0)
        abort();
    return 0;
}
