// Fuzz target: the level text compiler on arbitrary text. A text it accepts
// must build a map whose printed text compiles back to the same map.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "level_text.h"
#include "map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    std::string text(reinterpret_cast<const char *>(bytes), size);
    LEVEL_TEXT level;
    if (!level_parse("fuzz.txt", text, &level))
        return 0;
    if (level.rows.size() != MAP_ROWS || level.row_lines.size() != MAP_ROWS)
        abort();
    MAP *map = level_build("fuzz.txt", level);
    if (!map)
        return 0;
    if (map->width != static_cast<int32_t>(level.rows[0].size()))
        abort();

    // What the compiler writes, the printer shows without a warning, and
    // that text compiles to the same map.
    std::vector<std::string> warnings;
    std::string printed = level_print(map, &warnings);
    if (!warnings.empty()) {
        fprintf(stderr, "the printer warns about a compiled map: %s\n", warnings[0].c_str());
        abort();
    }
    LEVEL_TEXT again;
    if (!level_parse("printed.txt", printed, &again))
        abort();
    MAP *back = level_build("printed.txt", again);
    if (!back || !level_maps_equal(map, back))
        abort();
    map_destroy(&back);
    map_destroy(&map);
    return 0;
}
