// Level compiler: turns a level text into a .map file.
// Usage: snow_level_compile <level.txt> <out.map>
#include <cerrno>
#include <cstdio>
#include <string>

#include "level_text.h"
#include "safefile.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s <level.txt> <out.map>\n", argv[0]);
        return 2;
    }
    const char *source = argv[1];
    const char *output = argv[2];

    // Only a regular file, and never far larger than any level's text.
    std::string text, refusal;
    if (!safefile_read(source, 1024 * 1024, &text, &refusal)) {
        if (errno == EINVAL || errno == EFBIG)
            fprintf(stderr, "ERROR: %s\n", refusal.c_str());
        else
            fprintf(stderr, "ERROR: Couldn't open '%s'\n", source);
        return 1;
    }

    LEVEL_TEXT level;
    if (!level_parse(source, text, &level))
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
