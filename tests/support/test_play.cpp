// Test levels and play for tests and benchmarks.
#include "test_play.h"

#include <allegro.h>

#include <cstring>

#include "boss.h"
#include "level_text.h"
#include "levels.h"
#include "music.h"

namespace
{
// Makes maps from text rows or files and plays attempts on them through the game's own start, tick
// and draw calls. A guarded map has its column bytes copied between two runs of a known byte, and
// its pointer is aimed at the copy until release puts the first array back. An attempt loads its
// map before starting on it, and a restart repeats both steps.
constexpr int GUARD = 64; // guard bytes on each side of the columns
constexpr uint8_t GUARD_BYTE = 0xA5;
} // namespace

// Parsing, building and guarding run in that order, and a failure in any of them leaves map null.
TEST_LEVEL::TEST_LEVEL(const std::vector<std::string> &rows)
{
    std::string text;
    for (const std::string &row : rows)
        text += row + "\n";
    LEVEL_TEXT parsed;
    if (level_parse("test level", text, &parsed) && guarded.guard(level_build("test level", parsed)))
        map = guarded.map;
}

TEST_LEVEL::~TEST_LEVEL()
{
    guarded.release();
}

std::vector<std::string> rows_with_floor(int width, int floor_row)
{
    std::vector<std::string> rows(MAP_ROWS, std::string(width, '.'));
    // With floor_row at MAP_ROWS or more the loop does not run and the level has no floor.
    for (int row = floor_row; row < MAP_ROWS; row++)
        rows[row] = std::string(width, '#');
    return rows;
}

bool GUARDED_MAP::load(const char *path)
{
    return guard(map_load(path));
}

bool GUARDED_MAP::guard(MAP *made)
{
    map = made;
    if (!map)
        return false;
    width = map->width;
    // A width of 100 gives 64 + 100 + 64 = 228 bytes, with column 0 at index 64.
    guarded.assign(static_cast<size_t>(width) + 2 * GUARD, GUARD_BYTE);
    memcpy(guarded.data() + GUARD, map->tiles, width);
    own_tiles = map->tiles;
    map->tiles = guarded.data() + GUARD;
    return true;
}

void GUARDED_MAP::release()
{
    if (!map)
        return;
    // The map must get its own array back before it is destroyed, because the guarded columns are
    // memory of the vector.
    map->tiles = own_tiles;
    map_destroy(&map);
}

std::string GUARDED_MAP::check() const
{
    if (map->width != width)
        return "the map's width changed to " + std::to_string(map->width);
    if (map->tiles != guarded.data() + GUARD)
        return "the map's column pointer changed";
    for (int i = 0; i < GUARD; i++) {
        // The distance counts back from column 0: index 0 is 64 bytes before it and index 63 is 1
        // byte before it.
        if (guarded[i] != GUARD_BYTE)
            return "a byte " + std::to_string(GUARD - i) + " before column 0 was written";
        if (guarded[GUARD + width + i] != GUARD_BYTE)
            return "a byte " + std::to_string(i) + " after the last column was written";
    }
    return "";
}

bool RUN_RIGHT::obstacle_ahead(const PLAYER &p, const MAP *map)
{
    int px = p.x + map->scroll_offset;
    // Integer division rounds towards zero, so a px of -1 would count as column 0 without the
    // separate case.
    int column = (px >= 0 ? px / TILESIZE : -1) + map->scroll_column;
    int row = p.y / TILESIZE;
    // A solid tile in the snowman's row is a wall, and a tile that is not solid in the row below
    // is a gap.
    for (int ahead = 1; ahead <= 2; ahead++)
        if (map_tile_solid(map, column + ahead, row) || !map_tile_solid(map, column + ahead, row + 1))
            return true;
    return false;
}

TEST_ATTEMPT::TEST_ATTEMPT(int number) : level(number)
{
    const LEVEL *row = levels_get(level);
    if (row)
        map_path = row->map;
    if (row && _load())
        _start(true);
}

TEST_ATTEMPT::TEST_ATTEMPT(int number, const std::string &path, bool guard)
    : level(number), map_path(path), guarded(guard)
{
    if (_load())
        _start(true);
}

TEST_ATTEMPT::~TEST_ATTEMPT()
{
    boss_reset();
    music_stop();
    if (guarded)
        guarded_map.release();
    else
        map_destroy(&map);
}

// Loads map_path into map, guarded or not, releasing the map before.
bool TEST_ATTEMPT::_load()
{
    // The old map goes first, so a failed load leaves map null rather than pointing at the
    // previous attempt's map.
    if (guarded) {
        guarded_map.release();
        map = guarded_map.load(map_path.c_str()) ? guarded_map.map : nullptr;
    } else {
        map_destroy(&map);
        map = map_load(map_path.c_str());
    }
    return map != nullptr;
}

// Starts an attempt on map, with a new game first when asked.
void TEST_ATTEMPT::_start(bool new_game)
{
    // Skipping player_init is what lets lives and score carry over to the next attempt.
    if (new_game)
        player_init(&player, map);
    game_start(&player, map, level);
    attempts++;
}

bool TEST_ATTEMPT::restart(bool new_game)
{
    if (!_load())
        return false;
    _start(new_game);
    return true;
}

int TEST_ATTEMPT::tick(int buttons)
{
    ticks++;
    return game_tick(&player, map, level, buttons);
}

void TEST_ATTEMPT::draw()
{
    game_draw(&player, map, level);
}
