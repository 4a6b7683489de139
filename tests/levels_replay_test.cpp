// Every level can be beaten: the recorded runs of assets/replays play
// through the real modules to the level's end with no life lost.
#include <gtest/gtest.h>

#include <string>

#include "allegro_fixture.h"
#include "map.h"
#include "sim.h"

namespace {

std::string replay_path(int level)
{
    return std::string(SNOW_SOURCE_DIR) + "/assets/replays/level" + std::to_string(level) + ".txt";
}

class LevelReplay : public AllegroTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        AllegroTest::SetUp();
        ASSERT_TRUE(sim_start_headless()) << "headless start failed";
    }
};

// Level 5 ends in the battle, which plays to its end with no buttons
// after the recorded approach; the others end when the player leaves the
// view on the right.
TEST_P(LevelReplay, RecordedRunFinishesWithoutDying)
{
    int level = GetParam();
    REPLAY replay;
    std::string error;
    ASSERT_TRUE(replay_read(replay_path(level), &replay, &error)) << error;
    ASSERT_EQ(replay.level, level);

    SIM_REPORT report = sim_play(replay, level == 5 ? 3000 : 0, nullptr, nullptr);
    SCOPED_TRACE(sim_report_text(report));
    EXPECT_EQ(report.result, level == 5 ? SIM_BATTLE_OVER : SIM_LEVEL_DONE);
    EXPECT_EQ(report.died, 0) << "the player started dying on the way";
    EXPECT_EQ(report.lives_end, report.lives_start + report.extra_lives) << "a life was lost";
    if (level == 5) {
        EXPECT_GE(report.trigger_tick, 0) << "the battle never began";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelReplay, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int> &info) { return "Level" + std::to_string(info.param); });

// What the levels must give the modules that place things on them.
class LevelMaps : public ::testing::Test {
protected:
    static MAP *load(int level)
    {
        return map_load(snow_game_path("maps/level" + std::to_string(level) + ".map").c_str());
    }
};

TEST_F(LevelMaps, EnemiesAndBossStandOnGround)
{
    struct SPAWNS {
        int level;
        std::vector<int> columns;
    };
    const SPAWNS spawns[] = {
        {2, {7, 9, 11, 16, 20, 28, 47, 55, 60, 93}},
        {4, {4, 9, 35, 57, 70, 79, 80, 81, 90, 113, 118, 125, 142}},
        {5, {3, 36}}, // the foe, and the kid five columns right of column 31
    };
    for (const SPAWNS &s : spawns) {
        MAP *map = load(s.level);
        ASSERT_NE(map, nullptr) << "level " << s.level;
        for (int column : s.columns)
            EXPECT_GE(map_ground_number(map, column), 0) << "level " << s.level << ", column " << column;
        map_destroy(&map);
    }
}

TEST_F(LevelMaps, ChasesReachBeyondTheirHurdles)
{
    const int last_hurdle[] = {0, 0, 0, 84, 92};
    for (int level : {3, 4}) {
        MAP *map = load(level);
        ASSERT_NE(map, nullptr) << "level " << level;
        EXPECT_GE(map->width, last_hurdle[level] + 10) << "level " << level;
        map_destroy(&map);
    }
}

TEST_F(LevelMaps, EveryLevelHasPowerUpsAndOneAnExtraLife)
{
    int extra_lives = 0;
    for (int level = 1; level <= 5; level++) {
        MAP *map = load(level);
        ASSERT_NE(map, nullptr) << "level " << level;
        int count = 0;
        for (const POWERUP &p : map->powerups) {
            if (p.empty == 0) {
                count++;
                extra_lives += p.type == 1;
            }
        }
        EXPECT_GT(count, 0) << "level " << level;
        map_destroy(&map);
    }
    EXPECT_GT(extra_lives, 0);
}

} // namespace
