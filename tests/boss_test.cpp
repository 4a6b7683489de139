// Boss battle: the trigger, the approach, the cinema's timeline as the
// player sees it (view, snowman, boss, close-ups, carrot, letterbox) and
// the end with the outro.
#include <allegro.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "allegro_fixture.h"
#include "assets.h"
#include "boss.h"
#include "controls.h"
#include "map.h"
#include "player.h"
#include "test_play.h"

namespace
{

constexpr int FLOOR_ROW = 7;    // the solid row: standing y 180, boss row 6
constexpr int NONE = INT_MIN;   // no close-up shown

std::vector<std::string> music_played; // paths given to music_play (wrapped at link time)

// Nonzero pixels of a cell of src (mask colour skipped) all found in
// buffer at (dx, dy), as far as the buffer shows them; at least one.
bool sprite_drawn_at(BITMAP *src, int sx, int sy, int w, int h, int dx, int dy)
{
    int compared = 0;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            int colour = getpixel(src, sx + i, sy + j);
            int x = dx + i, y = dy + j;
            if (colour == bitmap_mask_color(src) || x < 0 || x >= 320 || y < 0 || y >= 240)
                continue;
            if (getpixel(buffer, x, y) != colour)
                return false;
            compared++;
        }
    return compared > 0;
}

} // namespace

class BossBattle : public AllegroTest
{
  protected:
    TEST_LEVEL level{rows_with_floor(60, FLOOR_ROW)};
    PLAYER player{};
    int steps_done = 0; // battle steps of the cinema run so far

    // The snowman stands at rest in world column 31, mid-view: the example
    // position, whose boss stands in column 36.
    void SetUp() override
    {
        AllegroTest::SetUp();
        boss_reset();
        controls_stand_in(0); // no button held in the approach or the outro
        level.map->scroll_column = 26;
        level.map->scroll_offset = 0;
        player.x = 160;
        player.y = 180;
        player.state = PLAYER_STANDING;
        player.frame = 0;
        player.direction = FACING_LEFT;
        player.lives = 3;
    }
    void TearDown() override
    {
        controls_stand_in(-1);
        boss_reset();
    }

    // The battle's part of one tick of the game loop.
    int tick()
    {
        boss_try_battle(&player, level.map, 5);
        if (boss_battle_running())
            return boss_battle_advance(&player, level.map);
        return 0;
    }

    void trigger()
    {
        ASSERT_EQ(tick(), 0);
        ASSERT_EQ(boss_battle_running(), 1);
    }

    // Runs from the trigger tick on to the end of battle step n: the first
    // step comes on the fourth tick after the trigger, then one every six.
    int run_to_step(int n)
    {
        int result = 0;
        while (steps_done < n) {
            int ticks = steps_done == 0 ? 4 : 6;
            for (int t = 0; t < ticks; t++) {
                EXPECT_EQ(result, 0) << "battle over before step " << n;
                result = tick();
            }
            steps_done++;
        }
        return result;
    }

    void draw_scene()
    {
        clear_to_color(buffer, 0);
        boss_display(&player, level.map);
    }

    // Rows 0-149 (clear of the snowman and the boss) show the close-ups at
    // the given x positions over black, and nothing else.
    void expect_closeups(int x1, int x2)
    {
        BITMAP *expected = create_bitmap(320, 240);
        clear_to_color(expected, 0);
        if (x1 != NONE)
            masked_blit(asset_bitmap(CLOSEUP1), expected, 0, 0, x1, 0, 320, 240);
        if (x2 != NONE)
            masked_blit(asset_bitmap(CLOSEUP2), expected, 0, 0, x2, 0, 320, 240);
        int differing = 0, shown = 0;
        for (int y = 0; y < 150; y++)
            for (int x = 0; x < 320; x++) {
                differing += getpixel(expected, x, y) != pixel(x, y);
                shown += getpixel(expected, x, y) != 0;
            }
        destroy_bitmap(expected);
        EXPECT_EQ(differing, 0);
        auto on_screen = [](int x) { return x != NONE && x > -320 && x < 320; };
        if (on_screen(x1) || on_screen(x2)) {
            EXPECT_GT(shown, 0) << "the close-up pictures show nothing in rows 0-149";
        }
    }

    bool boss_drawn(int frame, int x, int y)
    {
        return sprite_drawn_at(asset_bitmap(BOSS), frame * TILESIZE, 0, TILESIZE, TILESIZE, x, y);
    }
    bool snowman_drawn(int frame)
    {
        return sprite_drawn_at(asset_bitmap(PLAYER_RIGHT), frame * TILESIZE, 0, TILESIZE, TILESIZE, player.x,
                               player.y + 2);
    }
    bool carrot_drawn(int x, int y)
    {
        BITMAP *carrot = asset_bitmap(CARROT);
        return sprite_drawn_at(carrot, 0, 0, carrot->w, carrot->h, x, y);
    }
};

// The battle begins on level 5 only, once the snowman's world column,
// (scroll_offset + x) / 30 + scroll_column, is beyond 30.
TEST_F(BossBattle, TriggerColumn)
{
    struct Case {
        int level;
        int scroll_offset;
        int x;
        int running;
    } cases[] = {
        {5, 0, 149, 0}, {5, 0, 150, 1}, {5, -7, 156, 0}, {5, -7, 157, 1}, {5, 20, 280, 1},
        {1, 0, 280, 0}, {2, 0, 280, 0}, {3, 0, 280, 0},  {4, 0, 280, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.level << ", offset " << c.scroll_offset << ", x " << c.x);
        boss_reset();
        level.map->scroll_offset = c.scroll_offset;
        player.x = c.x;
        player.direction = FACING_LEFT;
        music_played.clear();
        boss_try_battle(&player, level.map, c.level);
        EXPECT_EQ(boss_battle_running(), c.running);
        EXPECT_EQ(player.direction, c.running ? FACING_RIGHT : FACING_LEFT);
        EXPECT_EQ(music_played, c.running ? std::vector<std::string>{"music/battle.xm"} : std::vector<std::string>{});
    }
}

// boss_try_battle already counts one tick; the loop's own advance a second,
// so the first battle step (the view slides by 5) is the fourth tick after.
TEST_F(BossBattle, FirstStepOnFourthTickAfterTrigger)
{
    trigger();
    for (int t = 1; t <= 3; t++) {
        EXPECT_EQ(tick(), 0);
        EXPECT_EQ(level.map->scroll_offset, 0) << "tick " << t;
        EXPECT_EQ(boss_battle_running(), 1);
    }
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(boss_battle_running(), 2);
    EXPECT_EQ(level.map->scroll_offset, 5);
    EXPECT_EQ(player.x, 155);
}

// In the approach the snowman moves as two of its own ticks in every battle
// step, a third of its speed: a fall here.
TEST_F(BossBattle, ApproachAdvancesTheSnowmanTwicePerStep)
{
    player.y = 60;
    player.state = PLAYER_FALLING;
    trigger();
    PLAYER expected = player;
    MAP view = *level.map;
    for (int step = 1; step <= 3; step++) {
        player_advance(&expected, &view);
        player_advance(&expected, &view);
        run_to_step(step);
        SCOPED_TRACE(step);
        EXPECT_EQ(boss_battle_running(), 1);
        EXPECT_EQ(player.y, expected.y);
    }
    EXPECT_GT(player.y, 60);
}

// A snowman in mid walk cycle holds the cinema back until its frame is 0.
TEST_F(BossBattle, CinemaStartsOnlyOnRestingFrame)
{
    player.frame = 1;
    player.anim_delay = 1; // the walk's frame does not change in the first steps
    trigger();
    run_to_step(3);
    EXPECT_EQ(boss_battle_running(), 1);
    EXPECT_EQ(level.map->scroll_offset, 0);
    EXPECT_EQ(player.x, 160);
    player.frame = 0; // where the snowman's own animation has brought it by now
    run_to_step(4);
    EXPECT_EQ(boss_battle_running(), 2);
    EXPECT_EQ(level.map->scroll_offset, 5);
}

// A snowman that falls out of the level during the approach: the battle
// gives way so that the ordinary ticks run the death and take the life,
// and a dying snowman does not start it again.
TEST_F(BossBattle, DeathDuringApproachEndsBattle)
{
    player.state = PLAYER_FALLING;
    trigger();
    player.y = 231;
    player.dying = 1;
    run_to_step(1);
    EXPECT_EQ(boss_battle_running(), 0);
    for (int t = 0; t < 12; t++)
        tick();
    EXPECT_EQ(boss_battle_running(), 0);
    EXPECT_EQ(level.map->scroll_offset, 0);
}

// The same through the whole tick of the game loop: a snowman that
// triggers the battle in mid-fall over a pit drops out of the level in slow
// motion, and the ordinary ticks then report the finished death once.
TEST_F(BossBattle, FallOutOfLevelDuringApproachCostsALife)
{
    for (int column = 29; column < 40; column++)
        level.map->tiles[column] = 0;
    player.y = 150;
    player.state = PLAYER_FALLING;
    trigger();
    int deaths = 0, ticks = 0;
    for (; ticks < 600 && deaths == 0; ticks++) {
        boss_try_battle(&player, level.map, 5);
        if (boss_battle_running()) {
            ASSERT_EQ(boss_battle_advance(&player, level.map), 0);
        } else if (player_advance(&player, level.map) == -1) {
            deaths++;
        }
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(boss_battle_running(), 0);
    EXPECT_LT(ticks, 200);
}

// A snowman that left the view at the level's right end during the approach
// never moves again; the cinema begins instead of waiting for ever.
TEST_F(BossBattle, LeavingViewDuringApproachStartsCinema)
{
    player.x = 321;
    player.state = PLAYER_FALLING;
    player.frame = 5;
    trigger();
    run_to_step(1);
    EXPECT_EQ(boss_battle_running(), 1);
    run_to_step(2);
    EXPECT_EQ(boss_battle_running(), 2);
    EXPECT_EQ(level.map->scroll_offset, 5);
    EXPECT_EQ(player.x, 316);
}

// Steps 1-20 slide the view by 100 px, the snowman keeping its world place;
// an offset of exactly 30 stays for one step and is drawn like the next
// column at offset 0.
TEST_F(BossBattle, ViewSlidesOnDuringStartingSequence)
{
    struct Case {
        int step;
        int scroll_column;
        int scroll_offset;
        int x;
    } cases[] = {{1, 26, 5, 155}, {6, 26, 30, 130}, {7, 27, 5, 125}, {20, 29, 10, 60}, {29, 29, 10, 60}};
    trigger();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        run_to_step(c.step);
        EXPECT_EQ(level.map->scroll_column, c.scroll_column);
        EXPECT_EQ(level.map->scroll_offset, c.scroll_offset);
        EXPECT_EQ(player.x, c.x);
        draw_scene();
        int boss_screen_x = (36 - c.scroll_column) * TILESIZE - c.scroll_offset;
        EXPECT_TRUE(boss_drawn(0, boss_screen_x, 182));
        EXPECT_TRUE(snowman_drawn(0));
    }
}

TEST_F(BossBattle, LetterboxBarsGrowWithTheSlide)
{
    trigger();
    for (int step : {1, 2, 10, 20, 25}) {
        SCOPED_TRACE(step);
        run_to_step(step);
        int width = step < 20 ? step : 20;
        clear_to_color(buffer, makecol(255, 255, 255));
        boss_cinema_display();
        EXPECT_EQ(pixel(0, 0), 0);
        EXPECT_EQ(pixel(319, width), 0);
        EXPECT_NE(pixel(319, width + 1), 0);
        EXPECT_NE(pixel(0, 239 - width), 0);
        EXPECT_EQ(pixel(0, 240 - width), 0);
        EXPECT_EQ(pixel(319, 239), 0);
    }
}

// The close-ups slide in and out 32 px per step; from step 100 on the
// scene shows through again.
TEST_F(BossBattle, CloseupsFollowTheTimeline)
{
    struct Case {
        int step;
        int x1, x2;
    } cases[] = {
        {29, NONE, NONE}, {30, -320, NONE}, {35, -160, NONE}, {39, -32, NONE},   {40, 0, NONE},
        {59, 0, NONE},    {60, 0, 320},     {65, 0, 160},     {70, 0, 0},        {89, 0, 0},
        {90, NONE, 0},    {95, NONE, -160}, {99, NONE, -288}, {100, NONE, NONE}, {107, NONE, NONE},
    };
    trigger();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        run_to_step(c.step);
        draw_scene();
        expect_closeups(c.x1, c.x2);
    }
}

// The snowman leans back and returns; throws (frame 7 to the end); the
// carrot flies 97, 114, 131, 148, 165 at y 188 and vanishes as the boss
// plays its eight frames.
TEST_F(BossBattle, LeanBackThrowAndBossDeath)
{
    struct Case {
        int step;
        int x;
        int frame;
        int carrot_x; // -1: no carrot
        int boss_frame;
    } cases[] = {
        {100, 60, 2, -1, 0},  {101, 60, 2, -1, 0},  {102, 59, 5, -1, 0},  {103, 58, 5, -1, 0},
        {104, 59, 2, -1, 0},  {105, 60, 2, -1, 0},  {106, 60, 0, -1, 0},  {107, 60, 6, -1, 0},
        {108, 60, 7, 97, 0},  {109, 60, 7, 114, 0}, {110, 60, 7, 131, 0}, {111, 60, 7, 148, 0},
        {112, 60, 7, 165, 0}, {113, 60, 7, -1, 0},  {116, 60, 7, -1, 3},  {120, 60, 7, -1, 7},
        {171, 60, 7, -1, 7},
    };
    trigger();
    player.direction = FACING_LEFT; // steered left in the approach: still drawn facing right
    int last_carrot_x = -1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(run_to_step(c.step), 0);
        EXPECT_EQ(player.x, c.x);
        EXPECT_EQ(player.frame, c.frame);
        draw_scene();
        EXPECT_TRUE(snowman_drawn(c.frame));
        EXPECT_TRUE(boss_drawn(c.boss_frame, 200, 182));
        if (c.carrot_x >= 0) {
            EXPECT_TRUE(carrot_drawn(c.carrot_x, 188));
            last_carrot_x = c.carrot_x;
        } else if (last_carrot_x >= 0) {
            EXPECT_FALSE(carrot_drawn(last_carrot_x, 188));
        }
    }
    EXPECT_EQ(boss_battle_running(), 2);
}

TEST_F(BossBattle, OutroAtStep172EndsBattle)
{
    trigger();
    EXPECT_EQ(run_to_step(171), 0);
    clear_to_color(buffer, 0);
    controls_stand_in(BUTTON_EXIT); // the outro returns at its first letter
    EXPECT_EQ(run_to_step(172), -1);
    EXPECT_TRUE(sprite_drawn_at(asset_bitmap(OUTRO), 0, 0, 320, 240, 0, 0))
        << "the outro has not shown its picture";
}

// Overlays that cannot be created leave out their close-ups; the rest of
// the battle runs as usual.
TEST_F(BossBattle, BattleRunsWithoutOverlays)
{
    set_color_depth(12); // no bitmap of this depth can be created
    trigger();
    set_color_depth(16);
    for (int step : {35, 50, 65, 80, 95, 110}) {
        SCOPED_TRACE(step);
        run_to_step(step);
        draw_scene();
        expect_closeups(NONE, NONE);
    }
    EXPECT_TRUE(carrot_drawn(131, 188));
    EXPECT_EQ(run_to_step(171), 0);
}

// Over a column without ground the boss row is -1: drawn at y -28, two
// rows showing.
TEST_F(BossBattle, BossOverColumnWithoutGround)
{
    level.map->tiles[36] = 0;
    trigger();
    draw_scene();
    EXPECT_TRUE(boss_drawn(0, 300, -28));
    EXPECT_TRUE(snowman_drawn(0));
}

// boss_reset mid-throw: the next battle starts afresh, with no carrot, the
// boss at frame 0 and no close-ups left over.
TEST_F(BossBattle, ResetStartsNextBattleAfresh)
{
    trigger();
    run_to_step(110);
    boss_reset();
    EXPECT_EQ(boss_battle_running(), 0);

    level.map->scroll_column = 26;
    level.map->scroll_offset = 0;
    player.x = 160;
    player.frame = 0;
    steps_done = 0;
    trigger();
    draw_scene();
    EXPECT_FALSE(carrot_drawn(131, 188));
    EXPECT_TRUE(boss_drawn(0, 300, 182));
    expect_closeups(NONE, NONE);
    run_to_step(1);
    EXPECT_EQ(level.map->scroll_offset, 5);
}

// music_play(const char *), observed through its mangled name.
extern "C" int __wrap__Z10music_playPKc(const char *path)
{
    music_played.push_back(path);
    return 0;
}
