// Tests of the paused picture: the frame under it dimmed, "Paused" and the
// keys that work there, naming the back key in use.
#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allegro_fixture.h"
#include "assets.h"
#include "controls.h"
#include "pause.h"
#include "screen.h"
#include "settings.h"

namespace
{

constexpr int KEYS_Y = 120; // the row of the keys' line

// A frame with a different colour in nearly every pixel.
void draw_frame(BITMAP *picture)
{
    for (int y = 0; y < BUFFER_H; y++)
        for (int x = 0; x < BUFFER_W; x++)
            putpixel(picture, x, y,
                     makecol((x * 37) & 255, (y * 53) & 255, ((x % 7) * 30 + (y % 5) * 5) & 255));
}

// The paused picture as the game has always drawn it with Esc as the back
// key: the frame at half brightness, "Paused" in white, the keys in grey.
void draw_paused_with_esc(BITMAP *picture)
{
    draw_frame(picture);
    set_trans_blender(0, 0, 0, 128);
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    rectfill(picture, 0, 0, BUFFER_W - 1, BUFFER_H - 1, makecol(0, 0, 0));
    solid_mode();
    FONT *f = asset_font(FONT_MAIN);
    textout_centre_ex(picture, f, "Paused", BUFFER_W / 2, 100, makecol(255, 255, 255), -1);
    textout_centre_ex(picture, f, "P: go on   Esc: leave the level", BUFFER_W / 2, KEYS_Y,
                      makecol(150, 150, 150), -1);
}

// The paused picture over the frame in buffer, as pause_hold draws it
// before it waits (the back key held leaves it at once).
void draw_paused(void)
{
    draw_frame(buffer);
    controls_stand_in(BUTTON_EXIT);
    EXPECT_EQ(-1, pause_hold());
    controls_stand_in(-1);
}

// The pixels of rows y..y+height in the grey of the keys, one flag each.
std::vector<bool> grey_mask(BITMAP *picture, int y)
{
    int grey = makecol(150, 150, 150);
    std::vector<bool> mask;
    for (int row = y; row < y + text_height(asset_font(FONT_MAIN)); row++)
        for (int x = 0; x < BUFFER_W; x++)
            mask.push_back(getpixel(picture, x, row) == grey);
    return mask;
}

int differing_pixels(BITMAP *a, BITMAP *b, int top, int bottom)
{
    int differ = 0;
    for (int y = top; y < bottom; y++)
        for (int x = 0; x < BUFFER_W; x++)
            differ += getpixel(a, x, y) != getpixel(b, x, y);
    return differ;
}

} // namespace

TEST_F(AllegroTest, PausedPictureWithTheDefaultKeysIsAsEver)
{
    settings_reset();
    BITMAP *expected = create_bitmap(BUFFER_W, BUFFER_H);
    draw_paused_with_esc(expected);
    draw_paused();
    EXPECT_EQ(0, differing_pixels(buffer, expected, 0, BUFFER_H));
    destroy_bitmap(expected);
}

// Only the keys' line differs from the picture with Esc, and it names the key.
TEST_F(AllegroTest, PausedPictureNamesARemappedBackKey)
{
    const struct {
        int back;
        const char *keys;
    } cases[] = {
        {KEY_Q, "P: go on   Q: leave the level"},
        {KEY_BACKSPACE, "P: go on   BACKSPACE: leave the level"},
        {KEY_ENTER, "P: go on   ENTER: leave the level"},
    };
    BITMAP *with_esc = create_bitmap(BUFFER_W, BUFFER_H);
    draw_paused_with_esc(with_esc);
    BITMAP *alone = create_bitmap(BUFFER_W, BUFFER_H);
    int line_bottom = KEYS_Y + text_height(asset_font(FONT_MAIN));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        settings_reset();
        settings.key_back = c.back;
        draw_paused();
        EXPECT_EQ(0, differing_pixels(buffer, with_esc, 0, KEYS_Y));
        EXPECT_EQ(0, differing_pixels(buffer, with_esc, line_bottom, BUFFER_H));
        clear_to_color(alone, 0);
        textout_centre_ex(alone, asset_font(FONT_MAIN), c.keys, BUFFER_W / 2, KEYS_Y, makecol(150, 150, 150),
                          -1);
        EXPECT_EQ(grey_mask(alone, KEYS_Y), grey_mask(buffer, KEYS_Y));
    }
    settings_reset();
    destroy_bitmap(alone);
    destroy_bitmap(with_esc);
}
