// The level map: a strip of 8-row tile columns with power-ups, its file
// format, cell queries and autotiled drawing. Loaded by the screen flow for
// every attempt; queried by every module that moves on it; written by the
// level tools.
#ifndef SNOW_MAP_H
#define SNOW_MAP_H

#include <cstdint>
#include <cstdio>
#include <string>

constexpr int TILESIZE = 30;     // a cell is 30x30 pixels
constexpr int MAP_ROWS = 8;      // rows 0 (top) .. 7 (bottom)
constexpr int MAX_POWERUPS = 50; // slots per map

struct POWERUP {
    int32_t x;           // column
    int32_t y;           // row
    int16_t type;        // 0..3: reward and frame of POWERUPS
    uint8_t reserved[2]; // kept from the file, written back unchanged
    int32_t empty;       // 0: holds a power-up; anything else: empty (-1 written)
};

struct MAP {
    int32_t width;         // number of columns
    uint8_t *tiles;        // width bytes; bit r set = row r solid
    int32_t scroll_column; // column at the view's left edge
    int32_t scroll_offset; // pixels from that column's left edge, -29..29
    POWERUP powerups[MAX_POWERUPS];
};

// File life cycle. map_load returns null (and says why on stderr) for a
// file that cannot be opened or is malformed.
MAP *map_load(const char *path);
// The same without a word: null with the one line that map_load would
// print (after its "ERROR: ") in *why.
MAP *map_read_file(const char *path, std::string *why);
void map_save(const MAP *map, const char *path);
// The file's bytes to an open stream; false when a write fails. For
// writers that go through a temporary file (safefile.h).
bool map_write(const MAP *map, FILE *out);
MAP *map_create(int width);
void map_destroy(MAP **map);

// Bounded cell test: solid left of the map and above row 0, empty right of
// the map and below row 7; nonzero for solid.
int map_tile_solid(const MAP *map, int column, int row);

// The free row on top of the column's lowest ground, or -1.
int map_ground_number(const MAP *map, int column);

// Draws the 13 columns of the view, then the power-ups, into buffer.
void map_display(const MAP *map);

// First slot holding a power-up at exactly (column, row), or -1.
int map_powerup(const MAP *map, int column, int row);

// Removes the power-up in slot i (later slots move down) and plays its sound.
void map_eat_powerup(MAP *map, int i);

#endif
