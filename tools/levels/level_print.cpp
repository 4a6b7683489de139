// Level printer: shows a .map file as level text, the compiler's input.
// Usage: snow_level_print <level.map> [out.txt]   (standard output without out.txt)
// Exits 1 when the map holds something the text cannot show.
#include <cstdio>
#include <string>
#include <vector>

#include "level_text.h"

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: %s <level.map> [out.txt]\n", argv[0]);
        return 2;
    }
    MAP *map = map_load(argv[1]);
    if (!map)
        return 1;
    std::vector<std::string> warnings;
    std::string text = level_print(map, &warnings);
    map_destroy(&map);

    FILE *out = argc == 3 ? fopen(argv[2], "wb") : stdout;
    if (!out) {
        fprintf(stderr, "ERROR: Couldn't write to '%s'\n", argv[2]);
        return 1;
    }
    bool written = fwrite(text.data(), 1, text.size(), out) == text.size();
    written = (out == stdout ? fflush(out) == 0 : fclose(out) == 0) && written;
    if (!written) {
        fprintf(stderr, "ERROR: Couldn't write to '%s'\n", argc == 3 ? argv[2] : "standard output");
        return 1;
    }
    for (const std::string &warning : warnings)
        fprintf(stderr, "%s: warning: %s\n", argv[1], warning.c_str());
    return warnings.empty() ? 0 : 1;
}
