// The time allegro.cfg takes to read: files of junk lines in the [snowgame]
// section (each a name that is no setting, about 80 bytes), read as text by
// settings_load whatever their size, then as the game reads them, from the
// file (refused past SETTINGS_FILE_MAX), and by the library's own reader
// alone, which allegro_init runs on the same file. Seconds, the best of
// three.
//   bench_settings_read [lines...]     (default: 2000 32000 350000)
#include <allegro.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "settings.h"

static double seconds_now(void)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static std::string _junk(int lines)
{
    std::string text = "[snowgame]\nscale = 3\n";
    char line[128];
    for (int i = 0; i < lines; i++) {
        snprintf(line, sizeof line,
                 "unknown_setting_%07d = some value of junk text to make the line about eighty b\n", i);
        text += line;
    }
    return text;
}

// The best of three runs of read, in seconds.
template <typename READ> static double _best(READ read)
{
    double best = 1e9;
    for (int run = 0; run < 3; run++) {
        double start = seconds_now();
        read();
        double took = seconds_now() - start;
        best = took < best ? took : best;
    }
    return best;
}

int main(int argc, char **argv)
{
    settings_before_library();
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    char path[] = "/tmp/bench-settings-XXXXXX";
    if (!mkdtemp(path))
        return 1;
    std::string file = std::string(path) + "/allegro.cfg";
    FILE *nowhere = fopen("/dev/null", "w");
    int sizes[] = {2000, 32000, 350000};
    int count = argc > 1 ? argc - 1 : 3;
    printf("%8s %10s %14s %14s %14s\n", "lines", "bytes", "settings_load", "from the file", "library alone");
    for (int i = 0; i < count; i++) {
        int lines = argc > 1 ? atoi(argv[i + 1]) : sizes[i];
        std::string text = _junk(lines);
        FILE *out = fopen(file.c_str(), "wb");
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);
        double text_time = _best([&] { settings_load(text, nowhere); });
        double file_time = _best([&] { settings_load_file(file.c_str(), nowhere); });
        double library_time = _best([&] { set_config_file(file.c_str()); });
        printf("%8d %10zu %14.4f %14.4f %14.4f\n", lines, text.size(), text_time, file_time, library_time);
        fflush(stdout);
    }
    fclose(nowhere);
    set_config_data("", 0); // the file is not the library's when it goes
    unlink(file.c_str());
    rmdir(path);
    return 0;
}
