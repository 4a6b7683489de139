// Test levels and play for tests and benchmarks: the one map builder of the
// tests (a map from level text rows), a map whose columns sit between guard
// bytes, one attempt at a level played tick by tick with given buttons, and
// the "run right and jump at walls" guide that gets the snowman deep into a
// level.
#ifndef SNOW_TEST_PLAY_H
#define SNOW_TEST_PLAY_H

#include <cstdint>
#include <string>
#include <vector>

#include "controls.h"
#include "game.h"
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

    // Whether jump is held this tick (right always is); a new jump takes
    // length() ticks, asked only when one starts.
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
    // The buttons of one tick: right held, jump as jump() says.
    int buttons(const PLAYER &p, const MAP *map) { return BUTTON_RIGHT | (jump(p, map) ? BUTTON_JUMP : 0); }

    static bool obstacle_ahead(const PLAYER &p, const MAP *map);
};

// One attempt at a level, started, ticked and drawn by the game itself
// (game_start, game_tick, game_draw), as the game loop does it, and the
// attempts after it as the screen flow starts them. map is null when the
// level's map cannot be loaded.
struct TEST_ATTEMPT {
    int level = 0;
    MAP *map = nullptr;
    PLAYER player{};
    int ticks = 0;           // ticks run so far, over every attempt
    int attempts = 0;        // attempts started, this one included
    GUARDED_MAP guarded_map; // holds map when the attempt was made guarded

    // The map of the level's row in the table in use.
    explicit TEST_ATTEMPT(int number);
    // The map of map_path, with its columns between guard bytes when guarded
    // (guarded_map.check() then tells whether anything wrote beyond them).
    TEST_ATTEMPT(int number, const std::string &map_path, bool guarded);
    ~TEST_ATTEMPT();
    TEST_ATTEMPT(const TEST_ATTEMPT &) = delete;
    TEST_ATTEMPT &operator=(const TEST_ATTEMPT &) = delete;

    // The next attempt at the level on its map loaded afresh: lives and
    // score carry over, or with new_game a new game starts (3 lives, score
    // 0). False, with map null, when the map cannot be loaded again.
    bool restart(bool new_game);

    // One tick with buttons (BUTTON_ bits); the GAME_ result.
    int tick(int buttons);

    // Runs right, jumping at walls and pits ahead, until done() holds; false
    // when the attempt ended first or max_ticks passed.
    template <typename DONE> bool run_right_until(DONE done, int max_ticks)
    {
        RUN_RIGHT guide;
        for (int t = 0; t < max_ticks; t++) {
            if (done())
                return true;
            if (tick(guide.buttons(player, map)) != GAME_GOES_ON)
                return false;
        }
        return done();
    }

    void draw();

  private:
    std::string map_path;       // the map every attempt loads
    bool guarded = false;       // loaded into guarded_map
    bool _load();               // map_path loaded afresh into map; false when it cannot be
    void _start(bool new_game); // game_start on map, after player_init for a new game
};

#endif
