// The level map: map files, cell queries, autotiled drawing and power-ups.
#include "map.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets.h"
#include "gamelog.h"
#include "safefile.h"
#include "screen.h"

namespace
{

constexpr int MAP_MAX_WIDTH = 100000;    // columns; far beyond any level, small enough to be sane
constexpr long POWERUP_RECORD_SIZE = 16; // bytes of one slot in the file
constexpr long MAP_FIXED_SIZE = 4 + MAX_POWERUPS * POWERUP_RECORD_SIZE; // 804: all but the columns

// Little-endian fields, independent of the machine's byte order.
void put_le(uint8_t *out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t get_le(const uint8_t *in, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; i++)
        value |= static_cast<uint32_t>(in[i]) << (8 * i);
    return value;
}

void powerup_decode(POWERUP *slot, const uint8_t *record)
{
    slot->x = static_cast<int32_t>(get_le(record, 4));
    slot->y = static_cast<int32_t>(get_le(record + 4, 4));
    slot->type = static_cast<int16_t>(get_le(record + 8, 2));
    slot->reserved[0] = record[10];
    slot->reserved[1] = record[11];
    slot->empty = static_cast<int32_t>(get_le(record + 12, 4));
}

void powerup_encode(const POWERUP *slot, uint8_t *record)
{
    put_le(record, static_cast<uint32_t>(slot->x), 4);
    put_le(record + 4, static_cast<uint32_t>(slot->y), 4);
    put_le(record + 8, static_cast<uint16_t>(slot->type), 2);
    record[10] = slot->reserved[0];
    record[11] = slot->reserved[1];
    put_le(record + 12, static_cast<uint32_t>(slot->empty), 4);
}

// Size of an open file in bytes, or -1; leaves the position at the start.
long file_size(FILE *f)
{
    if (fseek(f, 0, SEEK_END) != 0)
        return -1;
    long size = ftell(f);
    if (fseek(f, 0, SEEK_SET) != 0)
        return -1;
    return size;
}

// Reads the whole map from an open file whose size has been checked.
// Returns null, with why in *why, when a read fails or memory runs out.
MAP *map_read(FILE *f, const char *path, int32_t width, std::string *why)
{
    MAP *map = static_cast<MAP *>(calloc(1, sizeof(MAP)));
    uint8_t *tiles = static_cast<uint8_t *>(malloc(width));
    if (!map || !tiles) {
        *why = std::string("Out of memory loading '") + path + "'";
        free(map);
        free(tiles);
        return nullptr;
    }
    map->width = width;
    map->tiles = tiles;
    map->scroll_column = 0;
    map->scroll_offset = 0;

    uint8_t records[MAX_POWERUPS * POWERUP_RECORD_SIZE];
    if (fread(tiles, 1, width, f) != static_cast<size_t>(width) ||
        fread(records, 1, sizeof records, f) != sizeof records) {
        *why = std::string("Couldn't read '") + path + "'";
        map_destroy(&map);
        return nullptr;
    }
    for (int i = 0; i < MAX_POWERUPS; i++)
        powerup_decode(&map->powerups[i], records + i * POWERUP_RECORD_SIZE);
    return map;
}

// A map's width field and length checked against each other: its width,
// or 0 with why in *why.
int32_t map_checked_width(FILE *f, const char *path, std::string *why)
{
    // Check the width and the length before trusting either.
    long size = file_size(f);
    uint8_t width_bytes[4];
    bool readable = size >= 0 && (size < 4 || fread(width_bytes, 1, 4, f) == 4);
    if (!readable) {
        // A directory or a pipe opens, but has no length or cannot be read.
        *why = std::string("Couldn't read '") + path + "' as a map";
        return 0;
    }
    if (size < 4) {
        *why = std::string("Map '") + path + "' is too short to hold its width";
        return 0;
    }
    int32_t width = static_cast<int32_t>(get_le(width_bytes, 4));
    char detail[96];
    if (width <= 0 || width > MAP_MAX_WIDTH) {
        snprintf(detail, sizeof detail, "' has width %d; a map has 1 to %d columns", width, MAP_MAX_WIDTH);
        *why = std::string("Map '") + path + detail;
        return 0;
    }
    long expected = MAP_FIXED_SIZE + width;
    if (size != expected) {
        snprintf(detail, sizeof detail, "' is %ld bytes long; width %d needs exactly %ld", size, width,
                 expected);
        *why = std::string("Map '") + path + detail;
        return 0;
    }
    return width;
}

// The raw test: the column byte masked with the row's bit; no range checks.
int _map_tile_solid(const MAP *map, int column, int row)
{
    return map->tiles[column] & (1 << row);
}

// Autotile shape by open sides: bit 0 left, 1 right, 2 top, 3 bottom.
const int16_t tile_shape_by_open_sides[16] = {0, 1, 2, 9, 3, 5, 6, 13, 4, 7, 8, 14, 10, 11, 12, 15};

// Shape of a solid cell from its four neighbours; the map's edges count as
// solid on the left, top and bottom and as empty on the right.
int16_t tile_shape(const MAP *map, int column, int row)
{
    bool left = column == 0 || _map_tile_solid(map, column - 1, row);
    bool right = column + 1 < map->width && _map_tile_solid(map, column + 1, row);
    bool above = row == 0 || _map_tile_solid(map, column, row - 1);
    bool below = row == MAP_ROWS - 1 || _map_tile_solid(map, column, row + 1);
    int open = (left ? 0 : 1) | (right ? 0 : 2) | (above ? 0 : 4) | (below ? 0 : 8);
    return tile_shape_by_open_sides[open];
}

void _map_draw_tile(int16_t shape, int screen_column, int row, int scroll_offset)
{
    if (shape < 0)
        return;
    masked_blit(asset_bitmap(TILES), buffer, shape * TILESIZE, 0, screen_column * TILESIZE - scroll_offset,
                row * TILESIZE, TILESIZE, TILESIZE);
}

void _map_draw_powerup(const POWERUP *slot, int scroll_column, int scroll_offset)
{
    if (slot->empty != 0)
        return;
    // A file may place a slot anywhere; one wholly outside the buffer would be
    // clipped away, so it is skipped before its position can overflow.
    int64_t x = (static_cast<int64_t>(slot->x) - scroll_column) * TILESIZE - scroll_offset;
    int64_t y = static_cast<int64_t>(slot->y) * TILESIZE;
    if (x <= -TILESIZE || x >= buffer->w || y <= -TILESIZE || y >= buffer->h)
        return;
    masked_blit(asset_bitmap(POWERUPS), buffer, slot->type * TILESIZE, 0, static_cast<int>(x),
                static_cast<int>(y), TILESIZE, TILESIZE);
}

} // namespace

MAP *map_read_file(const char *path, std::string *why)
{
    std::string reason;
    FILE *f = safefile_open_read(path, &reason);
    if (!f) {
        *why = errno == EINVAL ? reason : std::string("Couldn't open '") + path + "'";
        return nullptr;
    }
    int32_t width = map_checked_width(f, path, why);
    MAP *map = width ? map_read(f, path, width, why) : nullptr;
    fclose(f);
    return map;
}

MAP *map_load(const char *path)
{
    std::string why;
    MAP *map = map_read_file(path, &why);
    if (!map)
        gamelog_print(stderr, "ERROR: " + why);
    return map;
}

bool map_write(const MAP *map, FILE *out)
{
    uint8_t width_bytes[4];
    put_le(width_bytes, static_cast<uint32_t>(map->width), 4);
    uint8_t records[MAX_POWERUPS * POWERUP_RECORD_SIZE];
    for (int i = 0; i < MAX_POWERUPS; i++)
        powerup_encode(&map->powerups[i], records + i * POWERUP_RECORD_SIZE);
    bool ok = fwrite(width_bytes, 1, 4, out) == 4;
    ok = ok && fwrite(map->tiles, 1, map->width, out) == static_cast<size_t>(map->width);
    return ok && fwrite(records, 1, sizeof records, out) == sizeof records;
}

void map_save(const MAP *map, const char *path)
{
    FILE *f = fopen(path, "wb");
    if (!f) {
        fprintf(stderr, "ERROR: Couldn't write to '%s'\n", path);
        return;
    }
    // A write that fails half way (a full disk) is reported like a failed open.
    bool ok = map_write(map, f);
    ok = (fclose(f) == 0) && ok;
    if (!ok)
        fprintf(stderr, "ERROR: Couldn't write to '%s'\n", path);
}

MAP *map_create(int width)
{
    if (width < 0 || width > MAP_MAX_WIDTH) {
        fprintf(stderr, "ERROR: A map cannot have %d columns\n", width);
        return nullptr;
    }
    MAP *map = static_cast<MAP *>(calloc(1, sizeof(MAP)));
    uint8_t *tiles = static_cast<uint8_t *>(calloc(width > 0 ? width : 1, 1));
    if (!map || !tiles) {
        fprintf(stderr, "ERROR: Out of memory creating a map of %d columns\n", width);
        free(map);
        free(tiles);
        return nullptr;
    }
    map->width = width;
    map->tiles = tiles;
    map->scroll_column = 0;
    map->scroll_offset = 0;
    for (int i = 0; i < MAX_POWERUPS; i++) {
        POWERUP *slot = &map->powerups[i];
        slot->x = -1;
        slot->y = -1;
        slot->type = -1;
        slot->reserved[0] = 0;
        slot->reserved[1] = 0;
        slot->empty = -1;
    }
    return map;
}

void map_destroy(MAP **map)
{
    if (!*map)
        return;
    free((*map)->tiles);
    free(*map);
    *map = nullptr;
}

int map_tile_solid(const MAP *map, int column, int row)
{
    if (column < 0 || row < 0)
        return 1;
    if (column >= map->width || row >= MAP_ROWS)
        return 0;
    return _map_tile_solid(map, column, row);
}

int map_ground_number(const MAP *map, int column)
{
    bool seen_solid = false;
    for (int row = MAP_ROWS - 1; row >= 0; row--) {
        if (map_tile_solid(map, column, row))
            seen_solid = true;
        else if (seen_solid)
            return row;
    }
    return -1;
}

void map_display(const MAP *map)
{
    // 13 columns: one left of the view for negative offsets, one right for offsets above 10.
    for (int column = map->scroll_column - 1; column <= map->scroll_column + 11; column++) {
        for (int row = 0; row < MAP_ROWS; row++) {
            int16_t shape = -1;
            if (column >= 0 && column < map->width && _map_tile_solid(map, column, row))
                shape = tile_shape(map, column, row);
            _map_draw_tile(shape, column - map->scroll_column, row, map->scroll_offset);
        }
    }
    for (int i = 0; i < MAX_POWERUPS; i++)
        _map_draw_powerup(&map->powerups[i], map->scroll_column, map->scroll_offset);
}

int map_powerup(const MAP *map, int column, int row)
{
    for (int i = 0; i < MAX_POWERUPS; i++) {
        const POWERUP *slot = &map->powerups[i];
        if (slot->x == column && slot->y == row && slot->empty == 0)
            return i;
    }
    return -1;
}

void map_eat_powerup(MAP *map, int i)
{
    if (i < 0 || i >= MAX_POWERUPS)
        return;
    // Later slots move down whole, reserved bytes included, keeping their order.
    for (int k = i; k < MAX_POWERUPS - 1; k++)
        map->powerups[k] = map->powerups[k + 1];
    map->powerups[MAX_POWERUPS - 1].empty = -1;
    asset_play(SND_POWERUP, 100);
}
