// Level printer: shows a .map file as level text, the compiler's input.
// Usage: snow_level_print <level.map> [out.txt]   (standard output without out.txt)
// Exits 1 when the map holds something the text cannot show.
#include <cstdio>
#include <string>
#include <vector>

#include "level_text.h"
#include "safefile.h"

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

    std::string reason;
    if (argc == 3 && !safefile_write(argv[2], text.data(), text.size(), &reason)) {
        fprintf(stderr, "ERROR: %s\n", reason.c_str());
        return 1;
    }
    if (argc != 3 && (fwrite(text.data(), 1, text.size(), stdout) != text.size() || fflush(stdout) != 0)) {
        fprintf(stderr, "ERROR: Couldn't write to 'standard output'\n");
        return 1;
    }
    for (const std::string &warning : warnings)
        fprintf(stderr, "%s: warning: %s\n", argv[1], warning.c_str());
    return warnings.empty() ? 0 : 1;
}
