// Enemies: spawn tables, patrol timings, contact and stomp, removal, drawing.
#include <allegro.h>
#include <gtest/gtest.h>

#include <vector>

#include "allegro_fixture.h"
#include "assets.h"
#include "enemy.h"
#include "explosion.h"
#include "map.h"
#include "player.h"
#include "sound_recorder.h"
#include "test_play.h"

namespace
{

constexpr int FLOOR_ROW = 7;    // the solid row: enemies stand in row 6, y 180
constexpr uint8_t WALL = 0xC0;  // rows 6 and 7 solid
constexpr int GROUND_Y = 180;

void place_enemies(const std::vector<ENEMY> &list)
{
    enemy_index = 0;
    for (const ENEMY &e : list)
        enemies[enemy_index++] = e;
}

ENEMY enemy_at(int x, int y, int direction, int dead = 0, int timer = 0)
{
    ENEMY e{};
    e.x = x;
    e.y = y;
    e.direction = static_cast<int16_t>(direction);
    e.dead = dead;
    e.timer = timer;
    return e;
}

// A player whose top is far above any enemy on the ground: never touches one.
PLAYER distant_player()
{
    PLAYER p{};
    p.state = PLAYER_STANDING;
    return p;
}

} // namespace

TEST(EnemySpawn, EachLevelPlacesItsTable)
{
    snow_test_start_allegro();
    TEST_LEVEL level(rows_with_floor(150, FLOOR_ROW));
    level.map->tiles[10] = 0xE0; // rows 5-7 solid: an enemy placed there stands in row 4, y 120
    struct Case {
        int level;
        std::vector<int> columns;
        std::vector<int> directions;
    } cases[] = {
        {1, {}, {}},
        {2, {12, 21, 22, 32, 36, 44, 63, 71, 76, 109}, {1, 1, 2, 2, 2, 1, 2, 2, 2, 2}},
        {3, {}, {}},
        {4, {4, 10, 38, 60, 73, 82, 83, 84, 93, 116, 121, 128, 145}, {1, 1, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1}},
        {5, {3}, {2}},
        {0, {}, {}},
        {6, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        enemy_index = 7; // a table left from the last attempt
        enemies_create(level.map, c.level);
        ASSERT_EQ(enemy_index, static_cast<int>(c.columns.size()));
        for (int i = 0; i < enemy_index; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(enemies[i].x, c.columns[i] * TILESIZE);
            EXPECT_EQ(enemies[i].y, c.columns[i] == 10 ? 120 : GROUND_Y);
            EXPECT_EQ(enemies[i].dead, 0);
            EXPECT_EQ(enemies[i].timer, 0);
            EXPECT_EQ(enemies[i].direction, c.directions[i]);
        }
    }
}

// Halt position at walls, gaps and both map ends; then 30 still ticks, the
// turn in the 30th and the first step back in the 31st.
TEST(EnemyPatrol, HaltsWaitsAndTurns)
{
    snow_test_start_allegro();
    struct Case {
        const char *what;
        int width;
        int blocked_column; // -1: none
        uint8_t blocked_bits;
        int direction;
        int halt_x;
    } cases[] = {
        {"wall ahead right", 10, 6, WALL, 2, 150}, {"gap ahead right", 10, 6, 0, 2, 150},
        {"map end right", 6, -1, 0, 2, 150},       {"wall ahead left", 10, 1, WALL, 1, 59},
        {"gap ahead left", 10, 1, 0, 1, 59},       {"map start left", 10, -1, 0, 1, -30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TEST_LEVEL level(rows_with_floor(c.width, FLOOR_ROW));
        if (c.blocked_column >= 0)
            level.map->tiles[c.blocked_column] = c.blocked_bits;
        place_enemies({enemy_at(90, GROUND_Y, c.direction)});
        PLAYER player = distant_player();
        int halted = c.direction == 2 ? 3 : 0;
        int ticks = 0;
        while (enemies[0].direction == c.direction && ticks < 400) {
            enemies_advance(level.map, &player);
            ticks++;
        }
        ASSERT_EQ(enemies[0].direction, halted);
        EXPECT_EQ(enemies[0].x, c.halt_x);
        EXPECT_EQ(ticks, c.direction == 2 ? c.halt_x - 90 : 90 - c.halt_x);

        for (int t = 1; t <= 30; t++) {
            enemies_advance(level.map, &player);
            ASSERT_EQ(enemies[0].x, c.halt_x) << "still tick " << t;
            ASSERT_EQ(enemies[0].direction, t < 30 ? halted : 3 - c.direction) << "still tick " << t;
        }
        enemies_advance(level.map, &player);
        EXPECT_EQ(enemies[0].x, c.halt_x + (c.direction == 2 ? -1 : 1));
        EXPECT_EQ(player.dying, 0);
    }
}

TEST(EnemyPatrol, WalkingTimerWrapsAfterThirty)
{
    snow_test_start_allegro();
    TEST_LEVEL level(rows_with_floor(40, FLOOR_ROW));
    place_enemies({enemy_at(90, GROUND_Y, 2)});
    PLAYER player = distant_player();
    for (int t = 1; t <= 30; t++)
        enemies_advance(level.map, &player);
    EXPECT_EQ(enemies[0].timer, 30);
    enemies_advance(level.map, &player);
    EXPECT_EQ(enemies[0].timer, 0);
    EXPECT_EQ(enemies[0].direction, 2);
    EXPECT_EQ(enemies[0].x, 121);
}

class EnemyContact : public AllegroTest
{
  protected:
    TEST_LEVEL level{rows_with_floor(20, FLOOR_ROW)};
    PLAYER player{};

    // The view is scrolled so that screen and world positions differ; the
    // player's world left edge is at 200.
    void SetUp() override
    {
        AllegroTest::SetUp();
        level.map->scroll_column = 2;
        level.map->scroll_offset = -7;
        player.x = 200 - 60 + 7;
        player.lives = 3;
        explosion_index = 0;
    }
};

// The contact box: 25 px either side, the enemy's top level with the
// player's or up to 15 px lower. Falling stomps, anything else kills.
TEST_F(EnemyContact, BoxAndOutcomeByPlayerState)
{
    struct Case {
        const char *what;
        int dx; // enemy x - player world x
        int dy; // enemy y - player y
        int state;
        int dying;
        bool kills;
        bool stomps;
    } cases[] = {
        {"standing, overlap 5 px on the right", 25, 0, PLAYER_STANDING, 0, true, false},
        {"standing, overlap 5 px on the left", -25, 0, PLAYER_STANDING, 0, true, false},
        {"standing, overlap 4 px on the right", 26, 0, PLAYER_STANDING, 0, false, false},
        {"standing, overlap 4 px on the left", -26, 0, PLAYER_STANDING, 0, false, false},
        {"rising into it", 0, 10, PLAYER_JUMPING, 0, true, false},
        {"already dying", 0, 0, PLAYER_STANDING, 7, false, false},
        {"falling, tops level", 0, 0, PLAYER_FALLING, 0, false, true},
        {"falling, 15 px above", 25, 15, PLAYER_FALLING, 0, false, true},
        {"falling, 16 px above", 0, 16, PLAYER_FALLING, 0, false, false},
        {"falling, 1 px below", 0, -1, PLAYER_FALLING, 0, false, false},
        {"falling while dying", -25, 5, PLAYER_FALLING, 4, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        place_enemies({enemy_at(200 + c.dx, GROUND_Y, 3)}); // halted: does not move
        player.y = GROUND_Y - c.dy;
        player.state = c.state;
        player.dying = c.dying;
        player.score = 1000;
        player.jump = 30;
        sounds_played.clear();
        enemies_advance(level.map, &player);
        EXPECT_EQ(player.dying, c.kills ? 1 : c.dying);
        EXPECT_EQ(enemies[0].dead, c.stomps ? 1 : 0);
        EXPECT_EQ(player.score, c.stomps ? 1100 : 1000);
        EXPECT_EQ(player.y, GROUND_Y - c.dy - (c.stomps ? 5 : 0));
        EXPECT_EQ(player.state, c.stomps ? PLAYER_JUMPING : c.state);
        EXPECT_EQ(player.jump, c.stomps ? 0 : 30);
        std::vector<PLAYED_SOUND> sounds;
        if (c.kills)
            sounds.push_back({asset_sample(SND_DEATH), 255, 127, 1000, 0});
        if (c.stomps)
            sounds.push_back({asset_sample(SND_STOMP), 150, 127, 1000, 0});
        EXPECT_TRUE(sounds == sounds_played) << sounds_played.size() << " sounds played";
    }
}

TEST_F(EnemyContact, StompShowsRedBurstAtEnemyCentre)
{
    place_enemies({enemy_at(210, GROUND_Y, 3)});
    player.y = GROUND_Y - 10;
    player.state = PLAYER_FALLING;
    enemies_advance(level.map, &player);
    ASSERT_EQ(explosion_index, 1);
    EXPECT_EQ(explosions[0].x, 210 + 15); // world coordinates
    EXPECT_EQ(explosions[0].y, GROUND_Y + 15);
    EXPECT_EQ(explosions[0].color, makecol(200, 0, 0));
    EXPECT_EQ(explosions[0].points, 100);
}

// The lower slot is flattened first and sets the player rising; the second
// enemy then kills unless the 5 px bounce lifted the player out of reach.
TEST_F(EnemyContact, TwoEnemiesInOneTick)
{
    struct Case {
        int dy;
        bool second_kills;
    } cases[] = {{0, true}, {10, true}, {11, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dy);
        place_enemies({enemy_at(195, GROUND_Y, 3), enemy_at(205, GROUND_Y, 3)});
        player.y = GROUND_Y - c.dy;
        player.state = PLAYER_FALLING;
        player.dying = 0;
        player.score = 0;
        enemies_advance(level.map, &player);
        EXPECT_EQ(enemies[0].dead, 1);
        EXPECT_EQ(enemies[1].dead, 0);
        EXPECT_EQ(player.score, 100);
        EXPECT_EQ(player.state, PLAYER_JUMPING);
        EXPECT_EQ(player.dying, c.second_kills ? 1 : 0);
    }
}

// A flattened enemy lasts 50 ticks; whoever moves into its slot is still
// advanced in that tick, so every enemy moves exactly once per tick.
TEST(EnemyRemoval, EveryEnemyAdvancedOncePerTick)
{
    snow_test_start_allegro();
    TEST_LEVEL level(rows_with_floor(40, FLOOR_ROW));
    PLAYER player = distant_player();
    struct Case {
        const char *what;
        int dead[3];
        std::vector<int> after_x; // x of the enemies left, in slot order
        int first_dead_after;
    } cases[] = {
        {"first removed", {50, 0, 0}, {301, 401}, 0},    {"last removed", {0, 0, 50}, {201, 301}, 0},
        {"two removed in a row", {50, 50, 0}, {401}, 0}, {"all removed", {50, 50, 50}, {}, 0},
        {"not yet", {49, 0, 0}, {200, 301, 401}, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        place_enemies({enemy_at(200, GROUND_Y, 2, c.dead[0]), enemy_at(300, GROUND_Y, 2, c.dead[1]),
                       enemy_at(400, GROUND_Y, 2, c.dead[2])});
        enemies_advance(level.map, &player);
        ASSERT_EQ(enemy_index, static_cast<int>(c.after_x.size()));
        for (int i = 0; i < enemy_index; i++)
            EXPECT_EQ(enemies[i].x, c.after_x[i]) << "slot " << i;
        if (enemy_index > 0) {
            EXPECT_EQ(enemies[0].dead, c.first_dead_after);
        }
    }
}

class EnemyDrawing : public AllegroTest
{
  protected:
    static constexpr int RED = 0, GREEN = 1;
    TEST_LEVEL level{rows_with_floor(40, FLOOR_ROW)};
    BITMAP *sprite = nullptr;
    void *saved[4] = {};
    int colour[2] = {};

    // Every enemy image is replaced by one 30x30 test sprite: red in rows
    // 0-9, green below, so that position and turn can be read off the buffer.
    void SetUp() override
    {
        AllegroTest::SetUp();
        colour[RED] = makecol(255, 0, 0);
        colour[GREEN] = makecol(0, 255, 0);
        sprite = create_bitmap(30, 30);
        clear_to_color(sprite, colour[GREEN]);
        rectfill(sprite, 0, 0, 29, 9, colour[RED]);
        for (int i = 0; i < 4; i++) {
            saved[i] = data[ENEMY_STILL + i].dat;
            data[ENEMY_STILL + i].dat = sprite;
        }
        level.map->scroll_column = 1;
        level.map->scroll_offset = 5;
    }
    void TearDown() override
    {
        for (int i = 0; i < 4; i++)
            data[ENEMY_STILL + i].dat = saved[i];
        destroy_bitmap(sprite);
    }
    bool buffer_black()
    {
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                if (pixel(x, y) != 0)
                    return false;
        return true;
    }
};

TEST_F(EnemyDrawing, DrawnOnlyWhileLeftEdgeOnScreen)
{
    place_enemies({enemy_at(35 - 1, GROUND_Y, 3)}); // sx -1
    enemies_display(level.map);
    EXPECT_TRUE(buffer_black());

    place_enemies({enemy_at(35 + 319, GROUND_Y, 3)});
    enemies_display(level.map);
    EXPECT_EQ(pixel(319, GROUND_Y + 2), colour[RED]);
    EXPECT_EQ(pixel(319, GROUND_Y + 2 + 29), colour[GREEN]);
    EXPECT_EQ(pixel(319, GROUND_Y + 1), 0);
}

TEST_F(EnemyDrawing, FlattenedEnemyDrawnThreePixelsLower)
{
    place_enemies({enemy_at(135, GROUND_Y, 2, 10, 12)});
    enemies_display(level.map);
    EXPECT_EQ(pixel(100, GROUND_Y + 2), 0);
    EXPECT_EQ(pixel(100, GROUND_Y + 3), colour[RED]);
    EXPECT_EQ(pixel(129, GROUND_Y + 32), colour[GREEN]);
    EXPECT_EQ(pixel(130, GROUND_Y + 32), 0);
    EXPECT_EQ(pixel(100, GROUND_Y + 33), 0);
}

// Walking right turns clockwise by timer/30 of a turn, walking left the
// other way; a halted enemy stands upright.
TEST_F(EnemyDrawing, RollAngleFollowsTimer)
{
    struct Case {
        const char *what;
        int direction;
        int timer;
        int red_x, red_y;     // where the top stripe lies after the turn
        int green_x, green_y; // the opposite side
    } cases[] = {
        {"halted", 0, 20, 15, 3, 15, 26},
        {"walking left, full turn", 1, 0, 15, 3, 15, 26},
        {"walking right, quarter", 2, 8, 26, 15, 3, 15},
        {"walking left, quarter", 1, 8, 3, 15, 26, 15},
        {"walking right, half", 2, 15, 15, 26, 15, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_to_color(buffer, 0);
        place_enemies({enemy_at(135, GROUND_Y, c.direction, 0, c.timer)}); // sx 100
        enemies_display(level.map);
        EXPECT_EQ(pixel(100 + c.red_x, GROUND_Y + 2 + c.red_y), colour[RED]);
        EXPECT_EQ(pixel(100 + c.green_x, GROUND_Y + 2 + c.green_y), colour[GREEN]);
    }
}
