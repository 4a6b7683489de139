// The snowman's tick: start position, jumps, walls, ledges, ceiling
// corners, deaths, animation and the scrolling view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "allegro_fixture.h"
#include "player.h"
#include "test_play.h"

namespace
{

// Runs player_advance tick by tick on small hand-made levels and compares position, state, frame
// and scrolling with worked-out values. A test builds a TEST_LEVEL, places the snowman, sets the
// held buttons and then ticks; stand() wipes the whole PLAYER, so special fields are set after it.
// The buttons live outside the fixture and stay held until changed, which is why SetUp and
// TearDown both set them. player_advance returns 0 while play goes on, 1 past the right edge and
// -1 when a death is over. Steps are 3 pixels on cells of 30, and y 180 stands on a row 7 floor.
class PlayerTest : public AllegroTest
{
  protected:
    PLAYER player{};

    // player_advance reads the buttons as the stand-in holds them: none
    // unless a test holds some.
    void SetUp() override
    {
        AllegroTest::SetUp();
        controls_stand_in(0);
    }
    void TearDown() override { controls_stand_in(-1); }

    // A living player standing at (x, y), at the start of an animation step.
    void stand(int x, int y)
    {
        // Zeroing the rest matters for timing: with anim_delay 0 the next tick is an animation
        // step, and a leftover dying value would make it ignore the buttons.
        player = PLAYER{};
        player.x = x;
        player.y = y;
        player.state = PLAYER_STANDING;
        player.direction = FACING_RIGHT;
        player.lives = 3;
    }
};

TEST_F(PlayerTest, ResetDropsTheSnowmanOntoColumnZero)
{
    TEST_LEVEL level(rows_with_floor(20, 7));
    // The animation clock must survive player_init, while score and scrolling are cleared.
    player.anim_delay = 4;
    player.score = 77;
    level.map->scroll_column = 3;
    level.map->scroll_offset = -5;
    player_init(&player, level.map);
    EXPECT_EQ(player.lives, 3);
    EXPECT_EQ(player.score, 0);
    EXPECT_EQ(player.anim_delay, 4);
    EXPECT_EQ(player.x, 0);
    EXPECT_EQ(player.y, 150);
    EXPECT_EQ(player.state, PLAYER_STANDING);
    EXPECT_EQ(player.direction, FACING_RIGHT);
    EXPECT_EQ(level.map->scroll_column, 0);
    EXPECT_EQ(level.map->scroll_offset, 0);

    // The start is one cell above the standing height, 150 against 180, so the drop takes 10 ticks
    // of 3 pixels. The state reads standing at first, falling from tick 1, and standing again on
    // the very tick that lands.
    for (int tick = 1; tick <= 10; tick++) {
        EXPECT_EQ(player_advance(&player, level.map), 0);
        EXPECT_EQ(player.y, 150 + 3 * tick);
        EXPECT_EQ(player.state, tick == 10 ? PLAYER_STANDING : PLAYER_FALLING) << "tick " << tick;
    }
    player_advance(&player, level.map);
    EXPECT_EQ(player.y, 180);
}

TEST_F(PlayerTest, StartHeightUnderALowCeilingAndWithoutGround)
{
    // Columns 0 to 2 as given, then a floor in row 7 up to column 11.
    struct Case {
        const char *name;
        uint8_t columns[3];
        int x, y;
    };
    // Bit n of a column byte is row n: 0xA0 has rows 5 and 7 solid, and the one free row between
    // them gives y 180. With more room the start is two cells above the ground's top: 0xC0 is
    // solid from row 6, at y 180, which gives y 120 over column 2, at x 60.
    const Case cases[] = {
        {"one free row under a ceiling: starts standing", {0xA0, 0x80, 0x80}, 0, 180},
        {"floor in row 7", {0x80, 0x80, 0x80}, 0, 150},
        {"column 0 empty: over the first ground", {0x00, 0x00, 0xC0}, 60, 120},
        {"column 0 solid to the top: beside it", {0xFF, 0x80, 0x80}, 30, 150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TEST_LEVEL level(rows_with_floor(12, 7));
        for (int column = 0; column < 3; column++)
            level.map->tiles[column] = c.columns[column];
        player_reset(&player, level.map);
        EXPECT_EQ(player.x, c.x);
        EXPECT_EQ(player.y, c.y);
        EXPECT_EQ(player.state, PLAYER_STANDING);
        for (int tick = 0; tick < 20; tick++)
            EXPECT_EQ(player_advance(&player, level.map), 0);
        EXPECT_EQ(player.dying, 0) << "lands on the ground, alive";
        EXPECT_EQ(player.state, PLAYER_STANDING);
    }

    // No ground anywhere in the opening view: the top of column 0.
    TEST_LEVEL pit({"..........#", "...........", "...........", "...........", "...........", "...........",
               "...........", "..........#"});
    player_reset(&player, pit.map);
    EXPECT_EQ(player.x, 0);
    EXPECT_EQ(player.y, 0);
}

TEST_F(PlayerTest, NothingMovesOncePastTheRightEdge)
{
    TEST_LEVEL level(rows_with_floor(20, 7));
    stand(321, 100);
    // Falling, a held button and a part-run clock would each change the player in a normal tick,
    // so the byte comparison shows that the return comes before any of that work.
    player.state = PLAYER_FALLING;
    player.frame = 2;
    player.anim_delay = 3;
    level.map->scroll_column = 9;
    level.map->scroll_offset = 4;
    controls_stand_in(BUTTON_RIGHT);
    PLAYER before = player;
    EXPECT_EQ(player_advance(&player, level.map), 1);
    EXPECT_EQ(memcmp(&before, &player, sizeof player), 0);
    EXPECT_EQ(level.map->scroll_column, 9);
    EXPECT_EQ(level.map->scroll_offset, 4);
}

TEST_F(PlayerTest, HeldJumpRisesTwentyThreeTicksAndTakesOffAgainOnLanding)
{
    TEST_LEVEL level(rows_with_floor(20, 7));
    stand(60, 180);
    controls_stand_in(BUTTON_JUMP);
    std::vector<int> heights;
    for (int tick = 0; tick < 47; tick++) {
        player_advance(&player, level.map);
        heights.push_back(player.y);
        if (tick == 45) {
            EXPECT_EQ(player.state, PLAYER_STANDING) << "landed";
        }
    }
    // 23 rising ticks lead from 180 to 111 and 23 falling ones lead back, so the landing is index
    // 45, and the button still held starts a new jump at index 46.
    std::vector<int> expected;
    for (int y = 177; y >= 111; y -= 3)
        expected.push_back(y);
    for (int y = 114; y <= 180; y += 3)
        expected.push_back(y);
    expected.push_back(177); // a new take-off
    EXPECT_EQ(heights, expected);
    EXPECT_EQ(player.state, PLAYER_JUMPING);
    // One rising tick gives 3, so the count began afresh at the new take-off.
    EXPECT_EQ(player.jump, 3);
}

TEST_F(PlayerTest, ReleasingTheButtonEndsTheRise)
{
    TEST_LEVEL level(rows_with_floor(20, 7));
    stand(60, 180);
    controls_stand_in(BUTTON_JUMP);
    for (int tick = 0; tick < 5; tick++)
        player_advance(&player, level.map);
    EXPECT_EQ(player.y, 165);
    controls_stand_in(0);
    // The rise ends on the release tick itself: y goes from 165 straight to 168, with no tick at
    // rest between.
    player_advance(&player, level.map);
    EXPECT_EQ(player.y, 168);
    EXPECT_EQ(player.state, PLAYER_FALLING);
}

TEST_F(PlayerTest, RisingStopsAtTheTopOfTheView)
{
    // Standing on a floor in row 2: the rise meets the top after 10 ticks.
    std::vector<std::string> rows(MAP_ROWS, std::string(10, '.'));
    rows[2] = std::string(10, '#');
    TEST_LEVEL level(rows);
    stand(60, 30);
    controls_stand_in(BUTTON_JUMP);
    // The jump keeps its full 23 ticks even though y reaches 0 after 10; the snowman hangs there
    // for the other 13 and falls on tick 24.
    for (int tick = 1; tick <= 23; tick++) {
        player_advance(&player, level.map);
        ASSERT_EQ(player.y, tick <= 10 ? 30 - 3 * tick : 0) << "tick " << tick;
    }
    player_advance(&player, level.map);
    EXPECT_EQ(player.y, 3);
    EXPECT_EQ(player.state, PLAYER_FALLING);
}

TEST_F(PlayerTest, WallsStopTheBoxAtTheirSides)
{
    struct Case {
        const char *name;
        int wall_column;
        int start_x;
        int buttons;
        int stop_x;
    };
    // Column 5 begins at x 150, so a 30-pixel box stops at 120; column 1 ends at x 59, so it stops
    // at 60. Some starts miss those values in steps of 3: from 1 the walk reaches 118, and the
    // next step, to 121, must be cut to 120.
    const Case cases[] = {
        {"right into column 5", 5, 0, BUTTON_RIGHT, 120},
        {"right into column 5 from an odd x", 5, 1, BUTTON_RIGHT, 120},
        {"left into column 1", 1, 91, BUTTON_LEFT, 60},
        {"left into column 1 from x 90", 1, 90, BUTTON_LEFT, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows = rows_with_floor(20, 7);
        for (std::string &row : rows)
            row[c.wall_column] = '#';
        TEST_LEVEL level(rows);
        stand(c.start_x, 180);
        controls_stand_in(c.buttons);
        for (int tick = 0; tick < 60; tick++)
            player_advance(&player, level.map);
        EXPECT_EQ(player.x, c.stop_x);
        EXPECT_EQ(player.y, 180);
        EXPECT_EQ(level.map->scroll_offset, 0);
    }
}

TEST_F(PlayerTest, WallsStopTheBoxWhileTheViewScrolls)
{
    // The view starts at column 5 plus 7 pixels, so the box's world left
    // edge is 317; walls in columns 12 and 3 stop it at 330 and at 120.
    struct Case {
        int wall_column, buttons, world_stop;
    };
    for (const Case &c : {Case{12, BUTTON_RIGHT, 330}, Case{3, BUTTON_LEFT, 120}}) {
        SCOPED_TRACE(testing::Message() << "wall in column " << c.wall_column);
        std::vector<std::string> rows = rows_with_floor(40, 7);
        for (std::string &row : rows)
            row[c.wall_column] = '#';
        TEST_LEVEL level(rows);
        level.map->scroll_column = 5;
        level.map->scroll_offset = 7;
        stand(160, 180);
        controls_stand_in(c.buttons);
        // The left wall is 197 pixels away, or 66 steps, so 80 ticks reach it and then push
        // against it.
        for (int tick = 0; tick < 80; tick++)
            player_advance(&player, level.map);
        controls_stand_in(0);
        MAP *map = level.map;
        EXPECT_EQ(map->scroll_column * TILESIZE + map->scroll_offset + player.x, c.world_stop);
        EXPECT_EQ((player.x + map->scroll_offset + TILESIZE) % TILESIZE, 0);
        EXPECT_EQ(player.y, 180);
    }
}

TEST_F(PlayerTest, AStillPlayerInAColumnTurnedSolidIsNotPushedAside)
{
    // At the left end (x -27, its box mostly left of column 0) and inside
    // column 1, with the columns solid in the player's rows: alive or dying,
    // a player that does not walk keeps its x.
    for (int x : {-27, 40}) {
        for (int dying : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "x " << x << ", dying " << dying);
            TEST_LEVEL level(rows_with_floor(20, 7));
            level.map->tiles[0] = 0xFF;
            level.map->tiles[1] = 0xFF;
            stand(x, 180);
            player.dying = dying;
            player_advance(&player, level.map);
            EXPECT_EQ(player.x, x);
            EXPECT_EQ(player.y, 180);
        }
    }
}

TEST_F(PlayerTest, LeftEndStopsAtMinus27)
{
    TEST_LEVEL level(rows_with_floor(20, 7));
    stand(0, 180);
    controls_stand_in(BUTTON_LEFT);
    std::vector<int> xs;
    for (int tick = 0; tick < 12; tick++) {
        player_advance(&player, level.map);
        xs.push_back(player.x);
    }
    // At -27 the box still covers 3 pixels of column 0, enough for the floor to carry it; a step
    // to -30 would take it off the map and is refused.
    EXPECT_EQ(xs, (std::vector<int>{-3, -6, -9, -12, -15, -18, -21, -24, -27, -27, -27, -27}));
    EXPECT_EQ(player.direction, FACING_LEFT);
    EXPECT_EQ(player.state, PLAYER_STANDING);
}

TEST_F(PlayerTest, WalkingOffAFloorEndingAtX150)
{
    struct Tick {
        int x, y, state;
    };
    struct Case {
        int start_x;
        std::vector<Tick> ticks;
    };
    // The floor stops carrying the box when its left edge reaches 150. From 144 it keeps 3 pixels
    // of support at 147. From 147 the step arrives at 150, and the same tick ends at 153, already
    // 3 lower. From 146 a step to 149 would keep one pixel; x ends at 153 with y still 180, and
    // the fall comes a tick later.
    const Case cases[] = {
        {144, {{147, 180, PLAYER_STANDING}}},
        {147, {{153, 183, PLAYER_FALLING}}},
        {146, {{153, 180, PLAYER_STANDING}, {153, 183, PLAYER_FALLING}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "from x " << c.start_x);
        TEST_LEVEL level(
            {"........", "........", "........", "........", "........", "........", "........", "#####..."});
        stand(c.start_x, 180);
        controls_stand_in(BUTTON_RIGHT);
        for (const Tick &t : c.ticks) {
            player_advance(&player, level.map);
            EXPECT_EQ(player.x, t.x);
            EXPECT_EQ(player.y, t.y);
            EXPECT_EQ(player.state, t.state);
        }
    }
}

TEST_F(PlayerTest, FallingLandsExactlyOnTheFloor)
{
    // From 0 the fall meets 180 exactly, but from 1 it comes to 178 and would pass on to 181, so
    // the landing has to set y back to 180.
    for (int start_y : {0, 1, 2, 100, 148, 176, 179}) {
        SCOPED_TRACE(testing::Message() << "from y " << start_y);
        TEST_LEVEL level(rows_with_floor(10, 7));
        stand(60, start_y);
        player.state = PLAYER_FALLING;
        int ticks = 0;
        while (player.y < 180 && ticks < 100) {
            player_advance(&player, level.map);
            ticks++;
            if (player.y < 180) {
                EXPECT_EQ(player.state, PLAYER_FALLING);
            }
        }
        EXPECT_EQ(player.y, 180);
        EXPECT_EQ(player.state, PLAYER_STANDING);
        player_advance(&player, level.map);
        EXPECT_EQ(player.y, 180);
    }
}

TEST_F(PlayerTest, CeilingCornerShiftsAHeadUnderItByFivePixels)
{
    // One solid cell in column 2, row 3 over a floor in row 7.
    std::vector<std::string> rows = rows_with_floor(10, 7);
    rows[3][2] = '#';
    struct Tick {
        int x, y, state;
    };
    struct Case {
        int start_x;
        std::vector<Tick> after_tick_20;
    };
    // The cell spans x 60 to 89, with its underside at y 120. From 35 the box overlaps it by 5
    // pixels and is set to 30; that tick brings no rise, so the jump peaks at 114 instead of 111.
    // From 36 the overlap is 6 pixels, x stays, and the rise ends there.
    const Case cases[] = {
        {35,
         {{35, 120, PLAYER_JUMPING},
          {30, 120, PLAYER_JUMPING},
          {30, 117, PLAYER_JUMPING},
          {30, 114, PLAYER_JUMPING},
          {30, 117, PLAYER_FALLING}}},
        {36, {{36, 120, PLAYER_JUMPING}, {36, 120, PLAYER_FALLING}, {36, 123, PLAYER_FALLING}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "from x " << c.start_x);
        TEST_LEVEL level(rows);
        stand(c.start_x, 180);
        controls_stand_in(BUTTON_JUMP);
        // These ticks bring y to 123, so the first entry checked is tick 20, when the head touches
        // the cell.
        for (int tick = 0; tick < 19; tick++)
            player_advance(&player, level.map);
        for (const Tick &t : c.after_tick_20) {
            player_advance(&player, level.map);
            EXPECT_EQ(player.x, t.x);
            EXPECT_EQ(player.y, t.y);
            EXPECT_EQ(player.state, t.state);
        }
    }
}

TEST_F(PlayerTest, DyingPlayerIgnoresButtonsAndDropsOnlyOverAPit)
{
    TEST_LEVEL level({"......", "......", "......", "......", "......", "......", "......", "###..."});
    // The floor ends at x 89: at 30 it carries the snowman, while at 90 two ticks drop it 6 pixels
    // to 186.
    for (int x : {30, 90}) {
        SCOPED_TRACE(testing::Message() << "x " << x);
        stand(x, 180);
        player.dying = 1;
        controls_stand_in(BUTTON_JUMP | BUTTON_LEFT);
        player_advance(&player, level.map);
        player_advance(&player, level.map);
        EXPECT_EQ(player.x, x);
        EXPECT_EQ(player.y, x == 30 ? 180 : 186);
        EXPECT_EQ(player.direction, FACING_RIGHT);
    }
}

TEST_F(PlayerTest, DeathIsOverAfterTwentyAnimationSteps)
{
    // By the clock's phase at the contact (anim_delay 0..5): a death by
    // contact ends on tick 120..115; a fall out of the level, counting every
    // tick below y 210 as well, on tick 18, 23, 22, 21, 20 or 19.
    const int fall_ticks[] = {18, 23, 22, 21, 20, 19};
    for (int phase = 0; phase <= 5; phase++) {
        SCOPED_TRACE(testing::Message() << "anim_delay " << phase);
        TEST_LEVEL level({"......", "......", "......", "......", "......", "......", "......", "###..."});

        stand(30, 180);
        player.dying = 1;
        player.anim_delay = phase;
        // Starts at 1 so that the count includes the call that returns non-zero; the limit of 200
        // stops a death that never ends.
        int ticks = 1;
        while (player_advance(&player, level.map) == 0 && ticks < 200)
            ticks++;
        EXPECT_EQ(ticks, 120 - phase) << "contact";
        EXPECT_EQ(player.y, 180);

        // Already below y 210 and beside the floor, but with dying still 0, so the first tick has
        // to begin the death by itself.
        stand(120, 213);
        player.state = PLAYER_FALLING;
        player.anim_delay = phase;
        ticks = 1;
        int result;
        while ((result = player_advance(&player, level.map)) == 0 && ticks < 200) {
            EXPECT_NE(player.dying, 0);
            ticks++;
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(ticks, fall_ticks[phase]) << "fall";
    }
}

TEST_F(PlayerTest, FrameTable)
{
    struct Case {
        const char *name;
        bool standing; // on the floor, else in mid-air falling
        int buttons;   // 0: none held
        int frame;
        int anim_delay;
        int expected;
    };
    // A frame changes only when the tick starts with anim_delay 0. Walking cycles through 0, 1 and
    // 2. In mid-air the next frame depends on the old one and on whether a side button is held: 4
    // goes to 1 either way, but 2 goes to 0 or to 5.
    const Case cases[] = {
        {"walking 0", true, BUTTON_RIGHT, 0, 0, 1},
        {"walking 1", true, BUTTON_RIGHT, 1, 0, 2},
        {"walking 2 wraps", true, BUTTON_LEFT, 2, 0, 0},
        {"standing still", true, 0, 5, 0, 0},
        {"between steps", true, BUTTON_RIGHT, 1, 3, 1},
        {"falling still from 1", false, 0, 1, 0, 0},
        {"falling still from 2", false, 0, 2, 0, 0},
        {"falling still from 4", false, 0, 4, 0, 1},
        {"falling still from 5", false, 0, 5, 0, 2},
        {"falling still from 3", false, 0, 3, 0, 3},
        {"falling sideways from 0", false, BUTTON_RIGHT, 0, 0, 2},
        {"falling sideways from 1", false, BUTTON_LEFT, 1, 0, 0},
        {"falling sideways from 2", false, BUTTON_RIGHT, 2, 0, 5},
        {"falling sideways from 4", false, BUTTON_RIGHT, 4, 0, 1},
        {"falling sideways from 5", false, BUTTON_RIGHT, 5, 0, 5},
        {"falling sideways between steps", false, BUTTON_RIGHT, 0, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TEST_LEVEL level(rows_with_floor(20, 7));
        stand(120, c.standing ? 180 : 60);
        if (!c.standing)
            player.state = PLAYER_FALLING;
        player.frame = c.frame;
        player.anim_delay = c.anim_delay;
        controls_stand_in(c.buttons);
        player_advance(&player, level.map);
        EXPECT_EQ(player.frame, c.expected);
        // The clock runs from 0 to 5 and wraps, which makes every sixth tick an animation step.
        EXPECT_EQ(player.anim_delay, c.anim_delay == 5 ? 0 : c.anim_delay + 1);
    }
}

TEST_F(PlayerTest, JumpFramesChangeOnlyAtAnimationSteps)
{
    // Take-off at a step shows 3. At the next step the rise asks for 4; a
    // jump with no sideways step then turns 4 into 1 by the frame table,
    // while a jump to the side keeps 4.
    struct Case {
        int sideways;
        int rising_frame;
    };
    for (const Case &c : {Case{0, 1}, Case{BUTTON_RIGHT, 4}}) {
        SCOPED_TRACE(testing::Message() << "sideways " << c.sideways);
        TEST_LEVEL level(rows_with_floor(20, 7));
        stand(60, 180);
        controls_stand_in(BUTTON_JUMP | c.sideways);
        std::vector<int> frames;
        // Steps fall on ticks 1, 7 and 13, so the loop shows the take-off, the change and one more
        // step that keeps it, all within the 23 rising ticks.
        for (int tick = 0; tick < 13; tick++) {
            player_advance(&player, level.map);
            frames.push_back(player.frame);
        }
        int r = c.rising_frame;
        EXPECT_EQ(frames, (std::vector<int>{3, 3, 3, 3, 3, 3, r, r, r, r, r, r, r}));
    }
}

TEST_F(PlayerTest, ViewFollowsTheSnowman)
{
    struct Case {
        const char *name;
        int width, column, offset, x;
        int want_column, want_offset, want_x;
    };
    // The distance from x 160 moves into the offset and x returns to 160, so the world position
    // stays: 5 * 30 + 28 + 163 and 6 * 30 + 1 + 160 are both 341. An offset reaching 30 or -30
    // carries into the column. The view does not follow to the left in column 0, nor to the right
    // in column width - 11, which is 9 for width 20 and 0 for width 11.
    const Case cases[] = {
        {"carry into the next column", 40, 5, 28, 163, 6, 1, 160},
        {"negative offset", 40, 5, 0, 157, 5, -3, 160},
        {"left end, left of the middle", 40, 0, 0, 150, 0, 0, 150},
        {"left end, right of the middle", 40, 0, 0, 170, 0, 10, 160},
        {"right end, right of the middle", 20, 9, 0, 163, 9, 0, 163},
        {"right end, left of the middle", 20, 9, 0, 157, 9, -3, 160},
        {"narrow map", 11, 0, 0, 200, 0, 0, 200},
        {"last step onto the right bound", 20, 8, 28, 163, 9, 1, 160},
        {"at the right bound with an offset", 20, 9, 1, 163, 9, 1, 163},
        {"negative carry", 40, 5, -28, 157, 4, -1, 160},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TEST_LEVEL level(rows_with_floor(c.width, 7));
        level.map->scroll_column = c.column;
        level.map->scroll_offset = c.offset;
        stand(c.x, 180);
        // No button is held, so the view is corrected from x alone, within a single tick.
        player_advance(&player, level.map);
        EXPECT_EQ(level.map->scroll_column, c.want_column);
        EXPECT_EQ(level.map->scroll_offset, c.want_offset);
        EXPECT_EQ(player.x, c.want_x);
    }
}

TEST_F(PlayerTest, WalkingLeftScrollsWithNegativeOffsets)
{
    TEST_LEVEL level(rows_with_floor(40, 7));
    level.map->scroll_column = 5;
    stand(160, 180);
    controls_stand_in(BUTTON_LEFT);
    std::vector<int> offsets;
    for (int tick = 0; tick < 10; tick++) {
        player_advance(&player, level.map);
        offsets.push_back(level.map->scroll_offset);
        EXPECT_EQ(player.x, 160);
    }
    // The tenth step would make the offset -30, which becomes column 4 with offset 0, the same
    // view start of 120 pixels.
    EXPECT_EQ(offsets, (std::vector<int>{-3, -6, -9, -12, -15, -18, -21, -24, -27, 0}));
    EXPECT_EQ(level.map->scroll_column, 4);
}

TEST_F(PlayerTest, TurningBackAtTheLeftEndLeavesTheViewAndStopsAtMinus41)
{
    TEST_LEVEL level(rows_with_floor(40, 7));
    level.map->scroll_offset = 12;
    stand(148, 180);
    controls_stand_in(BUTTON_LEFT);
    for (int tick = 0; tick < 80; tick++)
        player_advance(&player, level.map);
    // With offset 12 the world position is -29, one pixel of the box still on column 0; another
    // step would reach -32. The walk from 148 takes 63 ticks, so the last of the 80 push against
    // the end.
    EXPECT_EQ(player.x, -41);
    EXPECT_EQ(level.map->scroll_column, 0);
    EXPECT_EQ(level.map->scroll_offset, 12);
}

} // namespace
