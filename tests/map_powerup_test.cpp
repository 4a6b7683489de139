// Power-ups: removal from the slot list and the pickup by the snowman.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "allegro_fixture.h"
#include "explosion.h"
#include "player.h"
#include "test_play.h"

namespace
{

class PowerupTest : public AllegroTest
{
  protected:
    PLAYER player{};

    void SetUp() override
    {
        AllegroTest::SetUp();
        // The index is global and doubles as the number of bursts stored, so a count left by
        // another test would shift every check on explosions.
        explosion_index = 0;
        controls_stand_in(0); // player_advance: no button held
    }
    void TearDown() override { controls_stand_in(-1); }

    // Fills slots 0 .. count - 1 with power-ups in cells (i, 1), each with
    // its own reserved bytes so that a moved slot can be recognised.
    static void fill_slots(MAP *map, int count)
    {
        // Column and first reserved byte both equal the slot number, so a moved slot shows where
        // it came from. The map must be wider than count for the cells to lie inside it.
        for (int i = 0; i < count; i++)
            map->powerups[i] = {i, 1, static_cast<int16_t>(i % 4), {static_cast<uint8_t>(i), 0xA0}, 0};
    }

    // Starts from a blank player, so score and motion from an earlier case are gone. x and y are
    // pixels in the view, not in the world; a scrolled map has to be allowed for by the caller.
    void place(int x, int y, int state)
    {
        player = PLAYER{};
        player.x = x;
        player.y = y;
        player.state = state;
        player.direction = FACING_RIGHT;
        player.lives = 3;
    }

    // Lists the points of the stored bursts in the order they were added, which shows the order of
    // pickup.
    static std::vector<int> burst_points()
    {
        std::vector<int> points;
        for (int i = 0; i < explosion_index; i++)
            points.push_back(explosions[i].points);
        return points;
    }
};

TEST_F(PowerupTest, EatingMovesLaterSlotsDownWithTheirReservedBytes)
{
    TEST_LEVEL level(rows_with_floor(60, 7));
    MAP *map = level.map;
    fill_slots(map, 10);
    map_eat_powerup(map, 3);
    // Slots 4 to 9 have moved to 3 to 8, so slot k now holds what was in k + 1, and the old last
    // slot becomes empty.
    for (int k = 3; k <= 8; k++) {
        EXPECT_EQ(map->powerups[k].x, k + 1);
        EXPECT_EQ(map->powerups[k].reserved[0], k + 1);
        EXPECT_EQ(map->powerups[k].empty, 0);
    }
    EXPECT_EQ(map->powerups[9].empty, -1);
    EXPECT_EQ(map->powerups[2].x, 2);
    EXPECT_EQ(map_powerup(map, 4, 1), 3);
    EXPECT_EQ(map_powerup(map, 3, 1), -1);
    EXPECT_EQ(map_powerup(map, 9, 1), 8);

    POWERUP before[MAX_POWERUPS];
    memcpy(before, map->powerups, sizeof before);
    // -1 is also what map_powerup returns when it finds nothing, so that result can be passed on
    // without harm to the table.
    map_eat_powerup(map, -1);
    map_eat_powerup(map, MAX_POWERUPS); // past the table: ignored as well
    EXPECT_EQ(memcmp(before, map->powerups, sizeof before), 0);
}

TEST_F(PowerupTest, EatingWithAllFiftySlotsInUse)
{
    TEST_LEVEL level(rows_with_floor(60, 7));
    MAP *map = level.map;
    fill_slots(map, MAX_POWERUPS);
    // With a full table there is no empty slot behind the last one to move down, so slot 49 has to
    // be marked empty separately.
    map_eat_powerup(map, 0);
    for (int k = 0; k < MAX_POWERUPS - 1; k++)
        EXPECT_EQ(map_powerup(map, k + 1, 1), k);
    EXPECT_EQ(map_powerup(map, 0, 1), -1);
    EXPECT_EQ(map->powerups[49].empty, -1);

    // The first removal shifted everything, so the table is filled again before the last slot,
    // which has nothing behind it, is removed.
    fill_slots(map, MAX_POWERUPS);
    map_eat_powerup(map, 49);
    EXPECT_EQ(map->powerups[49].empty, -1);
    EXPECT_EQ(map_powerup(map, 49, 1), -1);
    EXPECT_EQ(map_powerup(map, 48, 1), 48);
}

TEST_F(PowerupTest, TheBoxPicksUpEveryCellItOverlapsInOrder)
{
    // Falling 3 pixels in the tick, to y 150 (one row) or 151 (two rows);
    // x 60 covers column 2 alone, x 65 columns 2 and 3.
    struct Case {
        int x, start_y;
        std::vector<int> points;
        int score, lives;
    };
    // From 148 the box falls to 151 and reaches rows 5 and 6. At x 65 it takes (2, 5), (2, 6), (3,
    // 5) and (3, 6), column by column from the top, for 10, 50, 500 and 1. The 1 is a life and not
    // score, hence 560 points and 4 lives.
    const Case cases[] = {
        {60, 147, {10}, 10, 3},
        {65, 147, {10, 500}, 510, 3},
        {60, 148, {10, 50}, 60, 3},
        {65, 148, {10, 50, 500, 1}, 560, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << ", y " << c.start_y);
        TEST_LEVEL level(rows_with_floor(20, 7));
        MAP *map = level.map;
        // The slots are listed in the reverse of the pickup order, so the expected sequence can
        // only come from walking the cells.
        map->powerups[0] = {3, 6, 1, {0, 0}, 0};
        map->powerups[1] = {2, 6, 2, {0, 0}, 0};
        map->powerups[2] = {3, 5, 3, {0, 0}, 0};
        map->powerups[3] = {2, 5, 0, {0, 0}, 0};
        explosion_index = 0;
        place(c.x, c.start_y, PLAYER_FALLING);
        player_advance(&player, map);
        EXPECT_EQ(burst_points(), c.points);
        EXPECT_EQ(player.score, c.score);
        EXPECT_EQ(player.lives, c.lives);
        int left = 0;
        for (const POWERUP &slot : map->powerups)
            left += slot.empty == 0;
        EXPECT_EQ(left, 4 - static_cast<int>(c.points.size()));
    }
}

TEST_F(PowerupTest, BurstCentresOnTheCellWhileTheViewIsScrolled)
{
    // Type 3 in column 12, row 5, the view at column 10 plus 7 pixels.
    TEST_LEVEL level(rows_with_floor(30, 6));
    MAP *map = level.map;
    map->powerups[0] = {12, 5, 3, {0, 0}, 0};
    map->scroll_column = 10;
    map->scroll_offset = 7;
    // The view starts at world x 10 * 30 + 7 = 307, so screen x 53 is world x 360, the left edge
    // of column 12.
    place(53, 150, PLAYER_STANDING);
    player_advance(&player, map);
    EXPECT_EQ(player.score, 500);
    ASSERT_EQ(explosion_index, 1);
    // The cell's centre is 53 + 15 = 68 on screen and 375 in the world. World coordinates keep the
    // burst in place when the view scrolls on.
    EXPECT_EQ(explosions[0].x, 68 + 10 * TILESIZE + 7) << "screen x 68 stored in the world";
    EXPECT_EQ(explosions[0].y, 165);
    EXPECT_EQ(explosions[0].color, makecol(0, 255, 0));
    EXPECT_EQ(explosions[0].points, 500);
    EXPECT_EQ(map_powerup(map, 12, 5), -1);
}

TEST_F(PowerupTest, TwoPowerupsInOneCellAreTakenOnSuccessiveTicks)
{
    TEST_LEVEL level(rows_with_floor(20, 7));
    MAP *map = level.map;
    map->powerups[0] = {2, 6, 0, {0, 0}, 0};
    map->powerups[1] = {2, 6, 2, {0, 0}, 0};
    place(60, 180, PLAYER_STANDING);
    player_advance(&player, map);
    EXPECT_EQ(player.score, 10);
    // One tick takes one power-up per cell. Removing slot 0 moved the second one down into it, so
    // the lookup gives 0 again.
    EXPECT_EQ(map_powerup(map, 2, 6), 0);
    player_advance(&player, map);
    EXPECT_EQ(player.score, 60);
    EXPECT_EQ(map_powerup(map, 2, 6), -1);
    player_advance(&player, map);
    EXPECT_EQ(player.score, 60);
    EXPECT_EQ(burst_points(), (std::vector<int>{10, 50}));
    EXPECT_EQ(explosions[0].color, makecol(255, 255, 0));
    EXPECT_EQ(explosions[1].color, makecol(100, 100, 255));
}

TEST_F(PowerupTest, UnknownTypeGivesNothingButIsStillTaken)
{
    TEST_LEVEL level(rows_with_floor(20, 7));
    MAP *map = level.map;
    map->powerups[0] = {2, 6, 7, {0, 0}, 0};
    // The box at x 60 covers pixels 60 to 89 and column 3 starts at 90, so this one stays and
    // moves from slot 1 to slot 0.
    map->powerups[1] = {3, 6, -1, {0, 0}, 0};
    map->powerups[2] = {2, 5, 1, {0, 0}, 0}; // a life, above the box: not touched
    place(60, 180, PLAYER_STANDING);
    player_advance(&player, map);
    EXPECT_EQ(player.score, 0);
    EXPECT_EQ(player.lives, 3);
    ASSERT_EQ(explosion_index, 1);
    EXPECT_EQ(explosions[0].color, makecol(255, 255, 255));
    EXPECT_EQ(explosions[0].points, 0);
    EXPECT_EQ(map_powerup(map, 2, 6), -1);
    EXPECT_EQ(map_powerup(map, 3, 6), 0);
    EXPECT_EQ(map_powerup(map, 2, 5), 1);
}

} // namespace
