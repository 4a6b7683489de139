// Test levels and play for tests and benchmarks: the one map builder of the
// tests (a map from level text rows), a map whose columns sit between guard
// bytes, and the "run right and jump at walls" guide that gets the snowman
// deep into a level.
#ifndef SNOW_TEST_PLAY_H
#define SNOW_TEST_PLAY_H

#include <cstdint>
#include <string>
#include <vector>

#include "map.h"
#include "player.h"

// A map with its columns moved between guard bytes, so that any write
// beyond either end of the columns shows.
struct GUARDED_MAP {
    MAP *map = nullptr;
    uint8_t *own_tiles = nullptr; // the map's own array, put back before map_destroy
    std::vector<uint8_t> guarded;
    int width = 0;

    bool load(const char *path); // a map file's map; false when it does not load
    bool guard(MAP *made);       // takes over a map made elsewhere; false when it is null
    void release();
    // Empty when everything is in place; otherwise what went wrong.
    std::string check() const;
};

// A map built from level text rows ('#' solid, '.' empty, 'a' to 'd' the
// power-ups), released when it goes; its columns sit between guard bytes
// (check). map is null when the rows are not a level.
struct TEST_LEVEL {
    MAP *map = nullptr;
    explicit TEST_LEVEL(const std::vector<std::string> &rows);
    ~TEST_LEVEL();
    TEST_LEVEL(const TEST_LEVEL &) = delete;
    TEST_LEVEL &operator=(const TEST_LEVEL &) = delete;
    // Empty when no byte beside the columns was written; otherwise what went wrong.
    std::string check() const { return guarded.check(); }

  private:
    GUARDED_MAP guarded;
};

// Rows of an empty level of the given width, solid from floor_row down.
std::vector<std::string> rows_with_floor(int width, int floor_row);

// Runs right and jumps at walls and pits ahead: a jump of some ticks starts
// when the snowman stands before a wall or a gap in the next two columns.
struct RUN_RIGHT {
    int jump_left = 0; // ticks the running jump still holds S

    // Whether S is held this tick (the cursor right always is); a new jump
    // takes length() ticks, asked only when one starts.
    template <typename LENGTH> bool jump(const PLAYER &p, const MAP *map, LENGTH length)
    {
        if (obstacle_ahead(p, map) && p.state == PLAYER_STANDING && jump_left <= 0)
            jump_left = length();
        return jump_left-- > 0;
    }
    bool jump(const PLAYER &p, const MAP *map)
    {
        return jump(p, map, [] { return 16; });
    }
    // Sets the keys of one tick: right held, S as jump() says.
    void press(const PLAYER &p, const MAP *map);

    static bool obstacle_ahead(const PLAYER &p, const MAP *map);
};

#endif
