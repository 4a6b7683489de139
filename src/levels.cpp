// The game's five levels.
#include "levels.h"

#include <cstring>

#include "assets.h"

namespace
{

// Each pair is a start column and a direction, so {12, 1} starts an enemy on column 12 walking
// left.
const LEVEL_SPAWN level2_spawns[] = {{12, 1}, {21, 1}, {22, 2}, {32, 2}, {36, 2},
                                     {44, 1}, {63, 2}, {71, 2}, {76, 2}, {109, 2}};
const LEVEL_SPAWN level4_spawns[] = {{4, 1},  {10, 1}, {38, 2},  {60, 2},  {73, 2},  {82, 2}, {83, 2},
                                     {84, 2}, {93, 1}, {116, 1}, {121, 1}, {128, 1}, {145, 1}};
const LEVEL_SPAWN level5_spawns[] = {{3, 2}};

// A spawn list and its length, as a row takes them.
#define SPAWNS(list) list, static_cast<int>(sizeof list / sizeof list[0])

} // namespace

// Level 4's last two hurdles lie at column 0, behind the collapse from its
// first move: they never act.
const LEVEL game_levels[] = {
    {"The Beginning", "maps/level1.map", "music/breeze.xm", BACKGROUND1, nullptr, 0, 0, {}, -1},
    {"Enemy Territory", "maps/level2.map", "music/breeze.xm", BACKGROUND1, SPAWNS(level2_spawns), 0, {}, -1},
    {"Run!",
     "maps/level3.map",
     "music/terror.xm",
     BACKGROUND2,
     nullptr,
     0,
     1,
     {{21, 0}, {33, 1}, {48, 2}, {70, 3}, {84, 4}},
     -1},
    {"Jump'n'Run!",
     "maps/level4.map",
     "music/terror.xm",
     BACKGROUND2,
     SPAWNS(level4_spawns),
     1,
     {{48, 0}, {91, 1}, {95, 3}, {0, 4}, {0, 4}},
     -1},
    // The battle starts its own music.
    {"The End", "maps/level5.map", nullptr, BACKGROUND3, SPAWNS(level5_spawns), 0, {}, 30},
};
// Counted from the rows, so a row added above raises it without another edit.
const int game_level_count = sizeof game_levels / sizeof game_levels[0];

// Set together with table_count, and only in levels_use, so the bounds check in levels_get always
// fits the rows pointed at.
static const LEVEL *table = game_levels;
static int table_count = game_level_count;

const LEVEL *levels_get(int level)
{
    // With five rows, 1 to 5 pass, while 0 and 6 give null.
    if (level < 1 || level > table_count)
        return nullptr;
    return &table[level - 1];
}

int levels_count(void)
{
    return table_count;
}

bool levels_own(int level)
{
    const LEVEL *row = levels_get(level);
    // The count is tested before game_levels is indexed, so a longer table cannot read past its
    // end. Paths are compared as text, so a copied row still matches; title and spawns are not
    // compared.
    return row && level <= game_level_count && row->map && strcmp(row->map, game_levels[level - 1].map) == 0;
}

bool levels_all_own(void)
{
    for (int level = 1; level <= table_count; level++)
        if (!levels_own(level))
            return false;
    // Catches a shorter table: the first three own levels pass the loop, but 3 is not 5.
    return table_count == game_level_count;
}

void levels_use(const LEVEL *levels, int count)
{
    // With null, count is ignored.
    table = levels ? levels : game_levels;
    table_count = levels ? count : game_level_count;
}
