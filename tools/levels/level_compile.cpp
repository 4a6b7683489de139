// Level compiler: turns a level text into a .map file.
// Usage: snow_level_compile <level.txt> <out.map>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "level_text.h"

// Reads the whole level text, parses it into rows, builds a map from them and saves it; a failing
// step ends with status 1, a wrong argument count with 2. The binary read leaves line ends
// untouched, since level_parse drops a trailing '\r' itself.
int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s <level.txt> <out.map>\n", argv[0]);
        return 2;
    }
    const char *source = argv[1];
    const char *output = argv[2];

    std::ifstream in(source, std::ios::binary);
    if (!in) {
        fprintf(stderr, "ERROR: Couldn't open '%s'\n", source);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    LEVEL_TEXT level;
    if (!level_parse(source, text.str(), &level))
        return 1;
    MAP *map = level_build(source, level);
    if (!map)
        return 1;

    std::string reason;
    bool ok = level_save_map(map, output, &reason);
    if (!ok)
        fprintf(stderr, "ERROR: %s\n", reason.c_str());
    map_destroy(&map);
    return ok ? 0 : 1;
}
