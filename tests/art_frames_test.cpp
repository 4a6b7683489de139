// Every screen of the game drawn by its own code over the real data.dat, on a
// virtual clock: the titles, the story, the level screens, a stretch of every
// level, a game over and the boss battle with its close-ups and the outro.
// Each frame presented is searched for the mask colour, which must never
// reach the player's eyes: a masked picture drawn opaque shows it.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "allegro_fixture.h"
#include "boss.h"
#include "controls.h"
#include "intro.h"
#include "map.h"
#include "music.h"
#include "flow.h"
#include "game.h"
#include "gamelog.h"
#include "player.h"
#include "random.h"
#include "settings.h"
#include "test_play.h"

namespace
{

TIMER_DRIVER virtual_timer;
int clock_ms;                  // the virtual clock
int ticks_given;               // game ticks the virtual timer has counted so far
std::function<void()> on_tick; // runs when a tick comes due, before the game takes it
uintptr_t (*real_write_bank)(BITMAP *, int);

// What the presented frames showed.
struct Seen {
    int frames = 0;        // frames presented
    int masked_frames = 0; // frames with the mask colour somewhere
    int cinema_frames = 0; // frames of the battle's close-ups
    std::string first_masked;
} seen;

int mask_pixels_in_buffer(int *first_x, int *first_y)
{
    const uint16_t mask = static_cast<uint16_t>(makecol(255, 0, 255));
    int n = 0;
    for (int y = 0; y < buffer->h; y++) {
        const uint16_t *row = reinterpret_cast<const uint16_t *>(buffer->line[y]);
        for (int x = 0; x < buffer->w; x++)
            if (row[x] == mask && n++ == 0) {
                *first_x = x;
                *first_y = y;
            }
    }
    return n;
}

// flip_screen stretches buffer over the display from its top line: the
// moment a frame is presented.
uintptr_t checking_write_bank(BITMAP *bmp, int line)
{
    if (line == 0) {
        seen.frames++;
        seen.cinema_frames += boss_battle_running() >= 2;
        int x = 0, y = 0, n = mask_pixels_in_buffer(&x, &y);
        if (n > 0 && seen.masked_frames++ == 0)
            seen.first_masked = std::to_string(n) + " mask pixels, the first at (" + std::to_string(x) +
                                ", " + std::to_string(y) + ") in frame " + std::to_string(seen.frames);
    }
    return real_write_bank(bmp, line);
}

// rest() only moves the clock on; the 60 Hz timer counts along with it, and
// a key waits in the key buffer at every pause, for the story screens.
void virtual_rest(unsigned int ms, void (*)(void))
{
    clock_ms += ms;
    while (ticks_given < clock_ms * 60 / 1000) {
        ticks_given++;
        if (on_tick)
            on_tick();
        timer_ticks++;
    }
    if (!keypressed())
        simulate_keypress(KEY_SPACE << 8 | ' ');
}

class ArtFrames : public AllegroTest
{
  protected:
    void SetUp() override
    {
        AllegroTest::SetUp();
        snow_test_start_display();
        music_init();
        virtual_timer.rest = virtual_rest;
        timer_driver = &virtual_timer;
        real_write_bank = reinterpret_cast<uintptr_t (*)(BITMAP *, int)>(screen->write_bank);
        screen->write_bank = reinterpret_cast<void *>(checking_write_bank);
        log_file = tmpfile();
        f_log = log_file;
        clock_ms = ticks_given = 0;
        on_tick = nullptr;
        release_buttons();
        random_seed(7);
    }

    void TearDown() override
    {
        screen->write_bank = reinterpret_cast<void *>(real_write_bank);
        timer_driver = nullptr; // the library must not shut a stand-in down
        on_tick = nullptr;
        controls_stand_in(-1);
        clear_keybuf();
        screen_shake = 0;
        boss_reset();
        music_stop();
        f_log = nullptr;
        fclose(log_file);
    }

    // The game's buttons come from the controls' stand-in, none held yet.
    static void release_buttons()
    {
        controls_stand_in(0);
        clear_keybuf();
        screen_shake = 0;
    }

    // Runs one screen and expects it to present frames, none with the mask colour.
    void expect_clean(const std::string &name, const std::function<void()> &run)
    {
        SCOPED_TRACE(name);
        seen = Seen();
        run();
        EXPECT_GT(seen.frames, 0) << name << " presented nothing";
        EXPECT_EQ(seen.masked_frames, 0) << name << ": " << seen.first_masked;
    }

    FILE *log_file = nullptr;
};

} // namespace

TEST_F(ArtFrames, TitlesAndStoryShowNoMaskColour)
{
    expect_clean("title1", [] {
        clear_keybuf();
        EXPECT_EQ(0, title1());
    });
    expect_clean("intro", [] { EXPECT_EQ(0, intro()); });
    expect_clean("title2", [] {
        on_tick = [] { controls_stand_in(ticks_given > 5 ? BUTTON_JUMP : 0); };
        EXPECT_EQ(0, title2());
    });
    on_tick = nullptr;
    controls_stand_in(0);
    expect_clean("outro", [] { EXPECT_EQ(0, outro()); });
}

namespace
{

// The colours of buffer's pixels inside a box (corners excluded, as the
// picture's plates cut them), one each.
std::set<int> colours_in(int x0, int y0, int x1, int y1)
{
    std::set<int> colours;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            if ((x != x0 && x != x1) || (y != y0 && y != y1))
                colours.insert(getpixel(buffer, x, y));
    return colours;
}

// Rows of buffer that differ from the picture's, outside rows top..bottom.
int rows_changed_outside(BITMAP *picture, int top, int bottom)
{
    int changed = 0;
    for (int y = 0; y < BUFFER_H; y++) {
        bool same = true;
        for (int x = 0; x < BUFFER_W && same; x++)
            same = getpixel(buffer, x, y) == getpixel(picture, x, y);
        changed += !same && (y < top || y > bottom);
    }
    return changed;
}

} // namespace

// The second title screen's prompts name the keys in use: the picture
// itself with the default keys; a remapped key's name on a plate like the
// picture's, centred at the same place in the same colours.
TEST_F(ArtFrames, TheSecondTitleScreenNamesTheKeysInUse)
{
    const int night0 = makecol(12, 16, 40), night2 = makecol(44, 54, 108);
    const struct {
        const char *what;
        int jump, back;
        const char *start, *quit; // the prompts drawn anew, or null for the picture's
    } cases[] = {
        {"the default keys", KEY_S, KEY_ESC, nullptr, nullptr},
        {"jump on Space, back on Q", KEY_SPACE, KEY_Q, "Press SPACE to start", "Q to quit"},
        {"back on Backspace only", KEY_S, KEY_BACKSPACE, nullptr, "BACKSPACE to quit"},
    };
    FONT *f = asset_font(FONT_MAIN);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        settings.key_jump = c.jump;
        settings.key_back = c.back;
        on_tick = [] { controls_stand_in(ticks_given > 5 ? BUTTON_JUMP : 0); };
        EXPECT_EQ(0, title2());
        on_tick = nullptr;
        controls_stand_in(0);
        // Only the rows of the two prompts' plates change; "O for options" below stays.
        EXPECT_EQ(rows_changed_outside(asset_bitmap(TITLE2), c.start ? 147 : 163, c.quit ? 176 : 160), 0);
        struct {
            const char *text;
            int y, colour;
        } prompts[] = {{c.start, 150, makecol(255, 248, 160)}, {c.quit, 166, makecol(255, 255, 255)}};
        for (const auto &p : prompts) {
            if (!p.text)
                continue;
            int w = text_length(f, p.text), x = 104 - w / 2;
            EXPECT_EQ(colours_in(x - 5, p.y - 3, x + w + 3, p.y + 10),
                      (std::set<int>{night0, night2, p.colour}))
                << p.text;
            EXPECT_EQ(getpixel(buffer, x - 6, p.y), getpixel(asset_bitmap(TITLE1), x - 6, p.y)) << p.text;
        }
    }
    settings_reset();
}

TEST_F(ArtFrames, LevelScreensShowNoMaskColour)
{
    for (int level = 1; level <= 5; level++)
        expect_clean("level screen " + std::to_string(level), [level] {
            int start = ticks_given;
            on_tick = [start] { controls_stand_in(ticks_given > start + 5 ? BUTTON_JUMP : 0); };
            EXPECT_EQ(0, level_screen(level));
            controls_stand_in(0);
        });
}

TEST_F(ArtFrames, EveryLevelAndAGameOverShowNoMaskColour)
{
    // Ten seconds of running through each level, then Esc.
    for (int level = 1; level <= 5; level++)
        expect_clean("level " + std::to_string(level), [level] {
            PLAYER player{};
            MAP *map = get_map(level);
            ASSERT_NE(nullptr, map);
            player_init(&player, map);
            RUN_RIGHT runner;
            int start = ticks_given;
            on_tick = [&] {
                controls_stand_in(runner.buttons(player, map) |
                                  (ticks_given > start + 600 ? BUTTON_EXIT : 0));
            };
            game(&player, map, level);
            controls_stand_in(0);
        });
    // The last life lost in the chase: standing still, the collapse overtakes
    // the snowman and "Game Over" shows over the level until Esc.
    expect_clean("game over", [] {
        PLAYER player{};
        MAP *map = get_map(3);
        ASSERT_NE(nullptr, map);
        player_init(&player, map);
        player.lives = 0;
        int over_at = -1;
        on_tick = [&] {
            if (player.lives < 0 && over_at < 0)
                over_at = ticks_given;
            bool leave = over_at >= 0 ? ticks_given > over_at + 60 : ticks_given > 20000;
            controls_stand_in(leave ? BUTTON_EXIT : 0);
        };
        EXPECT_EQ(-1, game(&player, map, 3));
        controls_stand_in(0);
        EXPECT_GE(over_at, 0) << "the game never ended";
    });
}

TEST_F(ArtFrames, BossBattleCloseUpsAndOutroShowNoMaskColour)
{
    expect_clean("level 5 to the end of the battle", [] {
        PLAYER player{};
        MAP *map = get_map(5);
        ASSERT_NE(nullptr, map);
        player_init(&player, map);
        int result = 1;
        for (int attempt = 0; attempt < 3 && result == 1; attempt++) {
            map = get_map(5);
            RUN_RIGHT runner;
            int start = ticks_given;
            on_tick = [&] {
                int buttons = boss_battle_running() ? 0 : runner.buttons(player, map);
                if (ticks_given > start + 30000) // stuck: give up
                    buttons |= BUTTON_EXIT;
                controls_stand_in(buttons);
            };
            result = game(&player, map, 5);
            controls_stand_in(0);
        }
        EXPECT_EQ(-1, result) << "the battle did not end";
    });
    EXPECT_GT(seen.cinema_frames, 0) << "no close-up was shown";
}
