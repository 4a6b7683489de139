// The game's five levels.
#include "levels.h"

#include "assets.h"

namespace
{

const LEVEL_SPAWN level2_spawns[] = {{7, 2},  {9, 2},  {11, 2}, {16, 2}, {20, 2},
                                     {28, 2}, {47, 2}, {55, 2}, {60, 2}, {93, 2}};
const LEVEL_SPAWN level4_spawns[] = {{4, 1},  {9, 2},  {35, 2},  {57, 2},  {70, 2},  {79, 2}, {80, 2},
                                     {81, 2}, {90, 2}, {113, 2}, {118, 2}, {125, 2}, {142, 2}};
const LEVEL_SPAWN level5_spawns[] = {{3, 2}};

// A spawn list and its length, as a row takes them.
#define SPAWNS(list) list, static_cast<int>(sizeof list / sizeof list[0])

} // namespace

// Level 4's last two hurdles lie at column 0, behind the collapse from its
// first move: they never act.
const LEVEL game_levels[] = {
    {"The Beginning", "maps/level1.map", "music/breeze.xm", BACKGROUND1, nullptr, 0, 0, {}, -1},
    {"Enemy Territory", "maps/level2.map", "music/breeze.xm", BACKGROUND1, SPAWNS(level2_spawns), 0, {}, -1},
    {"Run!", "maps/level3.map", "music/terror.xm", BACKGROUND2, nullptr, 0, 1,
     {{21, 0}, {33, 1}, {48, 2}, {70, 3}, {84, 4}}, -1},
    {"Jump'n'Run!", "maps/level4.map", "music/terror.xm", BACKGROUND2, SPAWNS(level4_spawns), 1,
     {{45, 0}, {88, 1}, {92, 3}, {0, 4}, {0, 4}}, -1},
    // The battle starts its own music.
    {"The End", "maps/level5.map", nullptr, BACKGROUND3, SPAWNS(level5_spawns), 0, {}, 30},
};
const int game_level_count = sizeof game_levels / sizeof game_levels[0];

static const LEVEL *table = game_levels;
static int table_count = game_level_count;

const LEVEL *levels_get(int level)
{
    if (level < 1 || level > table_count)
        return nullptr;
    return &table[level - 1];
}

int levels_count(void)
{
    return table_count;
}

void levels_use(const LEVEL *levels, int count)
{
    table = levels ? levels : game_levels;
    table_count = levels ? count : game_level_count;
}
