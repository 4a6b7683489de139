// Fuzz target: map_load on arbitrary bytes. A map it accepts must survive
// every cell query and its drawing at both ends of the level, and saving it
// must give back the very bytes it read.
#include <allegro.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <cerrno>

#include "assets.h"
#include "level_text.h"
#include "map.h"
#include "screen.h"

namespace
{

// An in-memory file that map_load and map_save open by name.
struct MEMORY_FILE {
    int fd = -1;
    std::string path;
};

MEMORY_FILE memory_file(const char *name)
{
    MEMORY_FILE file;
    file.fd = memfd_create(name, 0);
    if (file.fd < 0) {
        perror("memfd_create");
        abort();
    }
    file.path = "/proc/self/fd/" + std::to_string(file.fd);
    return file;
}

void memory_file_write(const MEMORY_FILE &file, const uint8_t *bytes, size_t size)
{
    if (ftruncate(file.fd, 0) != 0 || (size && pwrite(file.fd, bytes, size, 0) != static_cast<ssize_t>(size)))
        abort();
}

std::vector<uint8_t> memory_file_read(const MEMORY_FILE &file)
{
    off_t size = lseek(file.fd, 0, SEEK_END);
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (size > 0 && pread(file.fd, bytes.data(), bytes.size(), 0) != size)
        abort();
    return bytes;
}

// Every query the game makes of a map, over every column and one beyond each end.
void query_everything(const MAP *map)
{
    volatile int sink = 0;
    for (int column = -1; column <= map->width; column++) {
        for (int row = -1; row <= MAP_ROWS; row++)
            sink = sink + map_tile_solid(map, column, row);
        sink = sink + map_ground_number(map, column);
    }
    for (int i = 0; i < MAX_POWERUPS; i++)
        sink = sink + map_powerup(map, map->powerups[i].x, map->powerups[i].y);
}

// Draws the map at its left end (most negative offset), in its middle and
// at its right end (most positive offset).
void draw_everywhere(MAP *map)
{
    const int columns[] = {0, map->width / 2, map->width - 11};
    const int offsets[] = {-(TILESIZE - 1), 0, TILESIZE - 1};
    for (int i = 0; i < 3; i++) {
        map->scroll_column = columns[i];
        map->scroll_offset = offsets[i];
        map_display(map);
    }
    map->scroll_column = 0;
    map->scroll_offset = 0;
}

} // namespace

// Headless Allegro, the game's 320x240 buffer and plain pictures in the
// catalogue's places: all that map_display needs.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        abort();
    set_color_depth(16);
    buffer = create_bitmap(320, 240);
    static DATAFILE catalogue[ASSET_COUNT + 1];
    for (int i = 0; i < ASSET_COUNT; i++) {
        catalogue[i].type = DAT_BITMAP;
        catalogue[i].dat = create_bitmap(i == TILES ? 16 * TILESIZE : 4 * TILESIZE, TILESIZE);
        clear_to_color(static_cast<BITMAP *>(catalogue[i].dat), makecol(10 * i, 100, 200));
    }
    catalogue[ASSET_COUNT].type = DAT_END;
    data = catalogue;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    static MEMORY_FILE in = memory_file("snow-fuzz-in");
    static MEMORY_FILE out = memory_file("snow-fuzz-out");
    memory_file_write(in, bytes, size);

    MAP *map = map_load(in.path.c_str());
    if (!map)
        return 0;
    if (map->scroll_column != 0 || map->scroll_offset != 0)
        abort();
    query_everything(map);
    static const bool draw = !getenv("SNOW_FUZZ_NO_DRAW"); // to explore past a drawing fault
    if (draw)
        draw_everywhere(map);

    // Loaded and saved unchanged, a map is the file it came from.
    map_save(map, out.path.c_str());
    std::vector<uint8_t> saved = memory_file_read(out);
    if (saved.size() != size || memcmp(saved.data(), bytes, size) != 0) {
        fprintf(stderr, "map_save did not give back the bytes map_load read\n");
        abort();
    }

    // The level printer takes any loaded map.
    std::vector<std::string> warnings;
    std::string text = level_print(map, &warnings);
    if (text.size() != static_cast<size_t>(MAP_ROWS) * (map->width + 1))
        abort();

    map_destroy(&map);
    if (map)
        abort();
    return 0;
}
