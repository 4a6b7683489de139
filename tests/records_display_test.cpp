// The records as the player sees them in play: the timer on the HUD and a
// level's best time on its level screen, checked on the pixels of buffer.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "allegro_fixture.h"
#include "controls.h"
#include "flow.h"
#include "game.h"
#include "hud.h"
#include "levels.h"
#include "music.h"
#include "player.h"
#include "settings.h"
#include "test_play.h"

namespace
{

const int TIMER_X = 48, TIMER_Y = 20; // the timer's text on the HUD's plate, buffer pixels
const int BEST_Y = 150;               // the best time's line on the level screen

int timer_colour()
{
    return makecol(170, 200, 240);
}

int differing_pixels(BITMAP *a, BITMAP *b)
{
    int count = 0;
    for (int y = 0; y < BUFFER_H; y++)
        for (int x = 0; x < BUFFER_W; x++)
            count += getpixel(a, x, y) != getpixel(b, x, y);
    return count;
}

BITMAP *copy_of_buffer()
{
    BITMAP *copy = create_bitmap(BUFFER_W, BUFFER_H);
    blit(buffer, copy, 0, 0, 0, 0, BUFFER_W, BUFFER_H);
    return copy;
}

// The HUD alone, drawn on black with the timer setting as given.
BITMAP *hud_with_timer(const PLAYER &player, bool timer)
{
    settings.timer = timer;
    clear_to_color(buffer, 0);
    hud_display(&player, false);
    return copy_of_buffer();
}

TIMER_DRIVER virtual_timer;
int rests; // rest() calls since the level screen came up

// S is let go at the screen's first rest and pressed at its second.
void press_s_at_second_rest(unsigned int, void (*)(void))
{
    controls_stand_in(++rests >= 2 ? BUTTON_JUMP : 0);
}

} // namespace

// A flat level with no foe, no collapse and no battle: the snowman stands
// still while the ticks go by, and the HUD shows them as m:ss.cc in the
// plate's free row. With the timer off the HUD is the same at every tick.
TEST_F(AllegroTest, HudTimerShowsTheAttemptsTicks)
{
    LEVEL row = game_levels[0];
    row.spawns = nullptr, row.spawn_count = 0, row.collapses = 0, row.battle_column = -1;
    levels_use(&row, 1);
    TEST_LEVEL flat(rows_with_floor(40, 6));
    ASSERT_NE(flat.map, nullptr);
    PLAYER player{};
    player_init(&player, flat.map);
    game_start(&player, flat.map, 1);
    settings_reset();

    const struct {
        int ticks;
        const char *text;
    } cases[] = {
        {0, "0:00.00"}, {59, "0:00.98"}, {60, "0:01.00"}, {3599, "0:59.98"}, {3600 * 10 + 1, "10:00.01"}};
    BITMAP *timerless = nullptr;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        while (game_attempt_ticks() < c.ticks)
            ASSERT_EQ(game_tick(&player, flat.map, 1, 0), GAME_GOES_ON);
        ASSERT_EQ(game_attempt_ticks(), c.ticks);
        BITMAP *on = hud_with_timer(player, true);
        BITMAP *off = hud_with_timer(player, false);
        if (!timerless)
            timerless = copy_of_buffer();
        EXPECT_EQ(differing_pixels(off, timerless), 0) << "the HUD with the timer off changed with the time";
        textout_ex(off, asset_font(FONT_MAIN), c.text, TIMER_X, TIMER_Y, timer_colour(), -1);
        EXPECT_EQ(differing_pixels(on, off), 0) << "the timer is not " << c.text << " at its place";
        EXPECT_GT(differing_pixels(on, timerless), 20) << "the timer's letters";
        destroy_bitmap(on);
        destroy_bitmap(off);
    }
    destroy_bitmap(timerless);
    EXPECT_EQ(flat.check(), "");
    settings_reset();
    levels_use(nullptr, 0);
}

// With a records file that holds a best time for level 1, its level screen
// shows it under the title; with the records off the same file is not read
// and the screen is the plain one.
TEST_F(AllegroTest, LevelScreenShowsTheBestTimeOnlyWithRecordsOn)
{
    snow_test_start_display();
    music_init();
    std::string folder = testing::TempDir() + "snow_level_best_" + std::to_string(getpid());
    mkdir(folder.c_str(), 0777);
    std::ofstream(folder + "/allegro.cfg") << "[snowgame]\n";
    std::ofstream(folder + "/records.txt") << "snowgame records 1\nreached 2\nlevel 1 2345\nend\n";
    setenv("ALLEGRO", folder.c_str(), 1);
    virtual_timer.rest = press_s_at_second_rest;
    timer_driver = &virtual_timer;

    FONT *f = asset_font(FONT_MAIN);
    BITMAP *expected = create_bitmap(BUFFER_W, BUFFER_H);
    for (int records : {0, 1}) {
        SCOPED_TRACE(records ? "records on" : "records off");
        settings_reset();
        settings.records = records;
        rests = 0;
        controls_stand_in(0);
        ASSERT_EQ(level_screen(1), 0);
        EXPECT_EQ(rests, 2) << "S did not start the level at once";
        clear_to_color(expected, 0);
        textout_centre_ex(expected, f, "Level 1", BUFFER_W / 2, 100, makecol(255, 255, 255), -1);
        textout_centre_ex(expected, f, levels_get(1)->title, BUFFER_W / 2, 120, makecol(150, 150, 150), -1);
        if (records) // 2345 ticks: 39 seconds and 5 ticks, 8 hundredths cut
            textout_centre_ex(expected, f, "Best 0:39.08", BUFFER_W / 2, BEST_Y, timer_colour(), -1);
        EXPECT_EQ(differing_pixels(buffer, expected), 0);
    }
    destroy_bitmap(expected);

    timer_driver = nullptr; // the library must not shut a stand-in down
    controls_stand_in(-1);
    settings_reset();
    unsetenv("ALLEGRO");
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(system(command.c_str()), 0);
}
