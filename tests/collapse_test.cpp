// The collapse of levels 3 and 4: cadence, fills, hurdle moves, nudges and the death it deals.
#include <allegro.h>
#include <gtest/gtest.h>

#include <vector>

#include "allegro_fixture.h"
#include "assets.h"
#include "collapse.h"
#include "map.h"
#include "player.h"
#include "sound_recorder.h"
#include "test_play.h"

namespace
{

constexpr int FLOOR_ROW = 7;    // the solid row of the test levels
constexpr uint8_t FLOOR = 0x80; // a column solid in that row alone

// A silent datafile with just the death sample, so that the collapse can
// play SND_DEATH without the built data.dat.
void use_silent_datafile()
{
    snow_test_start_allegro();
    static DATAFILE objects[ASSET_COUNT + 1];
    if (!data) {
        for (DATAFILE &object : objects)
            object.type = DAT_END;
        objects[SND_DEATH].type = DAT_SAMPLE;
        objects[SND_DEATH].dat = create_sample(8, 0, 11025, 16);
        data = objects;
    }
}

// A live player whose left edge lies `into` pixels into `column`, with the view at
// scroll_column 15, offset 7 (columns below 15 need the view further left).
PLAYER player_at(MAP *map, int column, int into, int scroll_column = 15, int scroll_offset = 7)
{
    map->scroll_column = scroll_column;
    map->scroll_offset = scroll_offset;
    PLAYER player{};
    player.x = (column - scroll_column) * TILESIZE + into - scroll_offset;
    player.y = 200;
    player.state = PLAYER_STANDING;
    player.lives = 3;
    return player;
}

class CollapseTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        use_silent_datafile();
        sounds_played.clear();
        screen_shake = 0;
        for (HURDLE &hurdle : col_hurdles)
            hurdle = HURDLE{};
    }
};

} // namespace

// Ticks of the game's arguments (10, 1) on level 3, far ahead of the player.
TEST_F(CollapseTest, Level3TickTable)
{
    TEST_LEVEL level(rows_with_floor(100, FLOOR_ROW));
    PLAYER player = player_at(level.map, 60, 0, 55, 0);
    collapse_start(3, 10, 1);

    int filled[10] = {}, hurdle0_moved = 0, second_move = 0;
    std::vector<int> shake(400);
    for (int tick = 1; tick < 400; tick++) {
        collapse_advance(&player, level.map);
        shake[tick] = screen_shake;
        for (int c = 0; c < 10; c++)
            if (!filled[c] && level.map->tiles[c] == 0xFF)
                filled[c] = tick;
        if (!hurdle0_moved && level.map->tiles[21] != FLOOR)
            hurdle0_moved = tick;
        if (hurdle0_moved && !second_move && level.map->tiles[21] != 0xF3)
            second_move = tick;
        if (tick == 169) {
            // The five gaps after the first move stand at indexes 1..5: a wave.
            EXPECT_EQ(level.map->tiles[21], 0xF3);
            EXPECT_EQ(level.map->tiles[33], 0xE7);
            EXPECT_EQ(level.map->tiles[48], 0xCF);
            EXPECT_EQ(level.map->tiles[70], 0xE7);
            EXPECT_EQ(level.map->tiles[84], 0xF3);
            EXPECT_EQ(col_position, 2);
        }
    }
    EXPECT_EQ(filled[0], 143);
    for (int c = 1; c < 10; c++)
        EXPECT_EQ(filled[c], 143 + 26 * c) << "column " << c;
    EXPECT_EQ(col_position, 10);
    EXPECT_EQ(hurdle0_moved, 169);
    EXPECT_EQ(second_move, 169 + 52);

    const struct {
        int tick, shake;
    } shakes[] = {{12, 0},  {13, 2},  {25, 2},   {26, -2}, {39, 0},
                  {142, 0}, {156, 2}, {169, -2}, {182, 2}, {195, -2}};
    for (const auto &c : shakes)
        EXPECT_EQ(shake[c.tick], c.shake) << "tick " << c.tick;
    EXPECT_EQ(player.dying, 0);
}

// Level 4 has three working hurdles; its two at column 0 never write, not even
// over the filled column 0.
TEST_F(CollapseTest, Level4HurdlesAndInertEntries)
{
    TEST_LEVEL level(rows_with_floor(100, FLOOR_ROW));
    PLAYER player = player_at(level.map, 60, 0, 55, 0);
    collapse_start(4, 10, 1);
    for (int tick = 1; tick <= 169; tick++)
        collapse_advance(&player, level.map);
    EXPECT_EQ(level.map->tiles[48], 0xF3);
    EXPECT_EQ(level.map->tiles[91], 0xE7);
    EXPECT_EQ(level.map->tiles[95], 0xE7);
    for (int tick = 170; tick <= 700; tick++)
        collapse_advance(&player, level.map);
    EXPECT_EQ(level.map->tiles[0], 0xFF);
    EXPECT_EQ(col_hurdles[3].position, 0);
    EXPECT_EQ(col_hurdles[3].pattern, 0) << "an inert hurdle never records a byte";
}

// Levels without a collapse change nothing: no tiles, no shake, no death.
TEST_F(CollapseTest, OtherLevelsUnaffected)
{
    for (int lvl : {1, 2, 5}) {
        TEST_LEVEL level(rows_with_floor(40, FLOOR_ROW));
        PLAYER player = player_at(level.map, 0, 0, 0, 0);
        collapse_start(3, 10, 1); // a previous chase must not leak into this level
        collapse_start(lvl, 10, 1);
        screen_shake = 5;
        for (int tick = 1; tick <= 400; tick++)
            collapse_advance(&player, level.map);
        EXPECT_EQ(col_running, 0) << "level " << lvl;
        EXPECT_EQ(level.map->tiles[0], FLOOR) << "level " << lvl;
        EXPECT_EQ(screen_shake, 5) << "level " << lvl;
        EXPECT_EQ(player.dying, 0) << "level " << lvl;
    }
}

// The player starts dying in the tick its left edge's column fills, and only once.
TEST_F(CollapseTest, DeathTick)
{
    const struct {
        int column, into, death_tick;
    } cases[] = {
        {0, 0, 143},  // staying where the level starts
        {5, 15, 273}, // column 5 fills at 143 + 26 * 5
        {5, 29, 273},
        {6, 0, 299}, // exactly at the start of column 6: survives tick 273
    };
    for (const auto &c : cases) {
        TEST_LEVEL level(rows_with_floor(100, FLOOR_ROW));
        PLAYER player = player_at(level.map, c.column, c.into, 0, 0);
        collapse_start(3, 10, 1);
        collapse_reset();
        sounds_played.clear();
        int death = 0;
        for (int tick = 1; tick <= 400; tick++) {
            collapse_advance(&player, level.map);
            if (player.dying && !death)
                death = tick;
        }
        EXPECT_EQ(death, c.death_tick) << "column " << c.column << " +" << c.into;
        EXPECT_EQ(player.dying, 1);
        const PLAYED_SOUND death_sound{asset_sample(SND_DEATH), 255, 127, 1000, 0};
        EXPECT_EQ(sounds_played.size(), 1u) << "SND_DEATH once";
        EXPECT_TRUE(sounds_played.size() == 1 && sounds_played[0] == death_sound);
    }

    // A death already running is left alone.
    TEST_LEVEL level(rows_with_floor(100, FLOOR_ROW));
    PLAYER player = player_at(level.map, 0, 0, 0, 0);
    player.dying = 7;
    collapse_start(3, 10, 1);
    sounds_played.clear();
    for (int tick = 1; tick <= 200; tick++)
        collapse_advance(&player, level.map);
    EXPECT_EQ(player.dying, 7);
    EXPECT_TRUE(sounds_played.empty());
}

// The reset of a new attempt restarts the chase with a calm screen: the
// first column fills again after the whole grace time, while the level's
// hurdles and delays stay as they were set up.
TEST_F(CollapseTest, ResetRestartsTheChase)
{
    TEST_LEVEL level(rows_with_floor(100, FLOOR_ROW));
    PLAYER player = player_at(level.map, 60, 0, 55, 0);
    collapse_start(3, 10, 1);
    for (int tick = 1; tick <= 185; tick++) // two columns filled, a cadence step and 3 ticks since
        collapse_advance(&player, level.map);
    ASSERT_EQ(col_position, 2);
    ASSERT_EQ(screen_shake, 2);
    const int hurdle_progress = col_hurdles[0].progress;

    collapse_reset();
    EXPECT_EQ(screen_shake, 0);
    EXPECT_EQ(col_hurdles[0].position, 21);
    EXPECT_EQ(col_hurdles[0].progress, hurdle_progress);
    level.map->tiles[0] = level.map->tiles[1] = FLOOR; // the attempt's freshly loaded map
    int filled = 0;
    for (int tick = 1; tick <= 200 && !filled; tick++) {
        collapse_advance(&player, level.map);
        if (level.map->tiles[0] == 0xFF)
            filled = tick;
    }
    EXPECT_EQ(filled, 143);
    EXPECT_EQ(level.map->tiles[2], FLOOR);
}

// Hurdle 0 of level 3 (column 21) moves to 0xF3, whose gap floor is y 90.
TEST_F(CollapseTest, NudgeByHurdle)
{
    const struct {
        const char *what;
        int column, into; // player's left edge
        int moved_x, y;   // expected change of x and resulting y
        int scroll_column = 15, scroll_offset = 7;
    } cases[] = {
        {"r 20, hurdle right: into its gap", 20, 20, +10, 90},
        {"r 15, hurdle right: pushed left", 20, 15, -15, 200},
        {"r 0, hurdle right: no overlap", 20, 0, 0, 200},
        {"r 10, in the hurdle: aligned", 21, 10, -10, 90},
        {"r 0, in the hurdle: onto the floor", 21, 0, 0, 90},
        {"r 15, in the hurdle: pushed right", 21, 15, +15, 200},
        {"two columns away: untouched", 19, 20, 0, 200},
        // Screen x 5 under a view at 20/-10: s = -5 truncates to column 20, r = -5.
        {"negative remainder: pushed by -r", 20, -5, +5, 200, 20, -10},
    };
    for (const auto &c : cases) {
        TEST_LEVEL level(rows_with_floor(100, FLOOR_ROW));
        PLAYER player = player_at(level.map, c.column, c.into, c.scroll_column, c.scroll_offset);
        int x = player.x;
        collapse_start(3, 10, 1);
        col_position = 1; // the next cadence step fills column 1 and moves the hurdles
        col_progress = 1;
        col_step = COL_OVERALL_DELAY;
        collapse_advance(&player, level.map);
        ASSERT_EQ(level.map->tiles[21], 0xF3) << c.what;
        EXPECT_EQ(player.x - x, c.moved_x) << c.what;
        EXPECT_EQ(player.y, c.y) << c.what;
        EXPECT_EQ(player.dying, 0) << c.what;
    }
}

// On a map narrower than the hurdle table, filling stops at the last column,
// hurdles beyond the width are skipped, and a reached hurdle ends solid.
TEST_F(CollapseTest, NeverWritesPastWidth)
{
    for (int width : {3, 33}) { // 33: hurdle 1 lies just past the last column
        TEST_LEVEL level(rows_with_floor(width, FLOOR_ROW));
        PLAYER player = player_at(level.map, 60, 0, 55, 0);
        collapse_start(3, 10, 1);
        for (int tick = 1; tick <= 143 + 26 * (width + 4); tick++)
            collapse_advance(&player, level.map);
        EXPECT_EQ(level.check(), "") << "width " << width;
        EXPECT_EQ(col_position, width);
        for (int c = 0; c < width; c++)
            EXPECT_EQ(level.map->tiles[c], 0xFF) << "width " << width << " column " << c;
        EXPECT_EQ(screen_shake, 0) << "the screen rests once the map is filled";
    }
}

// A hurdle the collapse has reached keeps its byte, though its progress runs
// on, until the next fill makes it solid.
TEST_F(CollapseTest, ReachedHurdleStopsMoving)
{
    TEST_LEVEL level(rows_with_floor(100, FLOOR_ROW));
    PLAYER player = player_at(level.map, 99, 0, 90, 0);
    collapse_start(3, 10, 1);
    const HURDLE &hurdle48 = col_hurdles[2];
    while (col_position < 48) {
        uint8_t before = level.map->tiles[48];
        int progress = hurdle48.progress;
        collapse_advance(&player, level.map);
        if (col_position == 48) {
            EXPECT_EQ(level.map->tiles[48], before);
            EXPECT_EQ(hurdle48.progress, (progress + 1) % 6);
        }
    }
    while (col_position < 49)
        collapse_advance(&player, level.map);
    EXPECT_EQ(level.map->tiles[48], 0xFF);
}
