// The level table: every level is one row, read by the modules that make
// the level, so a new level is a row and a map file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "allegro_fixture.h"
#include "assets.h"
#include "boss.h"
#include "collapse.h"
#include "enemy.h"
#include "game.h"
#include "levels.h"
#include "map.h"
#include "music.h"
#include "player.h"
#include "test_play.h"

namespace
{

TEST(AssetCatalogue, EveryRowSitsAtItsOwnPosition)
{
    for (int i = 0; i < ASSET_COUNT; i++)
        EXPECT_EQ(asset_catalogue[i].position, i) << asset_catalogue[i].name;
}

TEST(LevelTable, FiveLevelsCountedFromOne)
{
    EXPECT_EQ(levels_count(), 5);
    EXPECT_EQ(levels_get(0), nullptr);
    EXPECT_EQ(levels_get(6), nullptr);
    EXPECT_STREQ(levels_get(1)->title, "The Beginning");
    EXPECT_STREQ(levels_get(5)->map, "maps/level5.map");
}

// A sixth level made of a row and a map: on a floor at row 6, a collapse
// with one hurdle, one foe walking left beyond the battle, which begins after column 12, the
// background of levels 3 and 4.
class SixthLevel : public AllegroTest
{
  protected:
    LEVEL table[6];
    std::string map_path = testing::TempDir() + "snow_level6_" + std::to_string(getpid()) + ".map";
    static constexpr LEVEL_SPAWN spawns[] = {{25, 1}};

    void SetUp() override
    {
        AllegroTest::SetUp();
        music_init();
        TEST_LEVEL level(rows_with_floor(40, 6));
        ASSERT_NE(level.map, nullptr);
        map_save(level.map, map_path.c_str());
        for (int i = 0; i < 5; i++)
            table[i] = game_levels[i];
        table[5] = {"Test Six", map_path.c_str(), nullptr, BACKGROUND2, spawns, 1, 1,
                    {{20, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, 12};
        levels_use(table, 6);
    }

    void TearDown() override
    {
        levels_use(nullptr, 0);
        remove(map_path.c_str());
    }
};

TEST_F(SixthLevel, IsOneRowPlusItsMap)
{
    ASSERT_EQ(levels_count(), 6);
    TEST_ATTEMPT attempt(6);
    ASSERT_NE(attempt.map, nullptr);

    ASSERT_EQ(enemy_index, 1);
    EXPECT_EQ(enemies[0].x, 25 * TILESIZE);
    EXPECT_EQ(enemies[0].direction, 1);
    EXPECT_EQ(col_running, 1);
    EXPECT_EQ(col_hurdles[0].position, 20);
    EXPECT_EQ(col_hurdles[0].progress, 2);

    attempt.draw();
    BITMAP *background = asset_bitmap(BACKGROUND2);
    EXPECT_EQ(getpixel(buffer, 300, 5), getpixel(background, 300, 5)) << "the row's background is drawn";

    EXPECT_TRUE(attempt.run_right_until([] { return boss_battle_running() != 0; }, 2000))
        << "the battle begins beyond the row's column";
}

} // namespace
