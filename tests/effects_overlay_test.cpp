// The parallax background and the HUD, checked on the pixels of buffer.
#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

#include "allegro_fixture.h"
#include "assets.h"
#include "background.h"
#include "hud.h"
#include "map.h"
#include "player.h"

namespace
{

constexpr int SENTINEL_RGB[3] = {1, 250, 3};
constexpr int HUD_ICON_X = 5; // the emblem and its plate are drawn masked from here
constexpr int HUD_ICON_Y = 5;

// Pixels of buffer (0,0)-(319,239) that do not show picture at (x + sx, y);
// pixels whose source lies outside the picture must keep `untouched`.
int background_mismatches(BITMAP *picture, int sx, int untouched)
{
    int bad = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            int src = x + sx;
            bool inside = src >= 0 && src < picture->w && y < picture->h;
            int want = inside ? getpixel(picture, src, y) : untouched;
            bad += getpixel(buffer, x, y) != want;
        }
    return bad;
}

// The pixel the HUD's emblem, drawn masked at (5, 5) over `under`, leaves at (x, y).
int hud_icon_at(int x, int y, int under)
{
    BITMAP *icon = asset_bitmap(HUD_ICON);
    int c = getpixel(icon, x - HUD_ICON_X, y - HUD_ICON_Y); // -1 outside the picture
    return c < 0 || c == bitmap_mask_color(icon) ? under : c;
}

} // namespace

TEST_F(AllegroTest, BackgroundParallaxSourceX)
{
    const struct {
        int width, column, offset, sx;
    } cases[] = {
        {100, 0, 0, 0},     // the level's start
        {100, 50, 0, 160},  // half way
        {100, 50, 15, 161}, // 1515 * 320 / 3000 = 161.6, truncated
        {40, 20, 0, 160},   // 600 px into 40 columns moves as far as 1500 px into 100
        {100, 90, 29, 291}, // 2729 * 320 / 3000 = 291.1
        {10, 0, -15, -16},  // left of the start: truncated toward zero, the library clips
        {0, 3, 0, 0},       // a map without columns has no length to scroll over
    };
    int untouched = makecol(SENTINEL_RGB[0], SENTINEL_RGB[1], SENTINEL_RGB[2]);
    for (const auto &c : cases) {
        MAP map{};
        map.width = c.width;
        map.scroll_column = c.column;
        map.scroll_offset = c.offset;
        clear_to_color(buffer, untouched);
        background_display(&map, 1);
        EXPECT_EQ(background_mismatches(asset_bitmap(BACKGROUND1), c.sx, untouched), 0)
            << "width " << c.width << " view " << c.column << "/" << c.offset;
    }
}

TEST_F(AllegroTest, BackgroundPerLevel)
{
    const struct {
        int level, picture;
    } cases[] = {{0, -1},          {1, BACKGROUND1}, {2, BACKGROUND1}, {3, BACKGROUND2},
                 {4, BACKGROUND2}, {5, BACKGROUND3}, {6, -1}};
    int untouched = makecol(SENTINEL_RGB[0], SENTINEL_RGB[1], SENTINEL_RGB[2]);
    MAP map{};
    map.width = 100;
    map.scroll_column = 25; // sx 80
    for (const auto &c : cases) {
        clear_to_color(buffer, untouched);
        background_display(&map, c.level);
        if (c.picture < 0) {
            BITMAP *blank = create_bitmap(1, 1);
            clear_to_color(blank, untouched);
            // A picture nothing reaches: every pixel must keep the previous frame.
            EXPECT_EQ(background_mismatches(blank, 1000, untouched), 0) << "level " << c.level;
            destroy_bitmap(blank);
        } else {
            EXPECT_EQ(background_mismatches(asset_bitmap(c.picture), 80, untouched), 0)
                << "level " << c.level;
        }
    }
}

// The life cells: a full cell per spare life, at most three, empty ones for
// the rest; with endless lives one full cell, and no second or third.
TEST_F(AllegroTest, HudLifeCells)
{
    BITMAP *lives = asset_bitmap(LIVES);
    const int mask = bitmap_mask_color(lives);
    int distinct = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            distinct += getpixel(lives, x, y) != getpixel(lives, 16 + x, y);
    ASSERT_GT(distinct, 0) << "full and empty cells look alike";

    const struct {
        int lives, full;
        bool endless;
    } cases[] = {{3, 3, false}, {1, 1, false}, {0, 0, false}, {-1, 0, false}, {5, 3, false}, {2, 1, true}};
    for (const auto &c : cases) {
        PLAYER player{};
        player.lives = c.lives;
        clear_to_color(buffer, 0);
        hud_display(&player, c.endless);
        for (int i = 0; i < (c.endless ? 1 : 3); i++) {
            int source_x = i < c.full ? 0 : 16;
            int bad = 0;
            for (int y = 0; y < 16; y++)
                for (int x = 0; x < 16; x++) {
                    int src = getpixel(lives, source_x + x, y);
                    int bx = 50 + 18 * i + x, by = 32 + y;
                    int want = src == mask ? hud_icon_at(bx, by, 0) : src; // masked pixels show the plate
                    bad += getpixel(buffer, bx, by) != want;
                }
            EXPECT_EQ(bad, 0) << "lives " << c.lives << " cell " << i;
        }
        if (!c.endless)
            continue;
        for (int i = 1; i < 3; i++) {
            int same = 0, figure = 0;
            for (int y = 0; y < 16; y++)
                for (int x = 0; x < 16; x++) {
                    int src = getpixel(lives, 16 + x, y);
                    figure += src != mask;
                    same += src != mask && getpixel(buffer, 50 + 18 * i + x, 32 + y) == src;
                }
            EXPECT_LT(same, figure / 4) << "an empty cell " << i << " beside the endless lives' mark";
        }
    }
}

// The score in pale yellow at (48, 7): at least five digits with leading zeros.
TEST_F(AllegroTest, HudScoreDigits)
{
    const int yellow = makecol(255, 255, 100);
    FONT *main_font = asset_font(FONT_MAIN);
    const int height = text_height(main_font);
    BITMAP *expected = create_bitmap(320, 240);
    const struct {
        int score;
        const char *text;
    } cases[] = {{1234, "01234"}, {123456, "123456"}, {0, "00000"}};
    for (const auto &c : cases) {
        PLAYER player{};
        player.score = c.score;
        player.lives = 3;
        clear_to_color(buffer, 0);
        hud_display(&player, false);
        clear_to_color(expected, 0);
        textout_ex(expected, main_font, c.text, 48, 7, yellow, -1);
        int yellow_pixels = 0, bad = 0;
        for (int y = 7; y < 7 + height; y++)
            for (int x = 48; x < 320; x++) {
                bool want = getpixel(expected, x, y) == yellow;
                yellow_pixels += want;
                bad += want != (getpixel(buffer, x, y) == yellow);
            }
        EXPECT_GT(yellow_pixels, 0);
        EXPECT_EQ(bad, 0) << "score " << c.score << " should read " << c.text;
    }
    destroy_bitmap(expected);
}

// The emblem and its plate are drawn masked at (5, 5), under the score and
// the cells; what its mask leaves shows the frame beneath.
TEST_F(AllegroTest, HudEmblem)
{
    BITMAP *icon = asset_bitmap(HUD_ICON);
    const int score_bottom = 7 + text_height(asset_font(FONT_MAIN));
    const int under = makecol(SENTINEL_RGB[0], SENTINEL_RGB[1], SENTINEL_RGB[2]);
    PLAYER player{};
    player.lives = 3;
    clear_to_color(buffer, under);
    hud_display(&player, false);
    int bad = 0, compared = 0;
    for (int y = -1; y <= icon->h; y++)
        for (int x = -1; x <= icon->w; x++) {
            int bx = HUD_ICON_X + x, by = HUD_ICON_Y + y;
            bool under_score = bx >= 48 && by >= 7 && by < score_bottom;
            bool under_cells = bx >= 50 && bx < 50 + 18 * 2 + 16 && by >= 32 && by < 48;
            if (under_score || under_cells)
                continue;
            bad += getpixel(buffer, bx, by) != hud_icon_at(bx, by, under);
            compared++;
        }
    EXPECT_GT(compared, 0);
    EXPECT_EQ(bad, 0);
}
