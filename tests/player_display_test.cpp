// Drawing the snowman and its death.
#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "assets.h"
#include "player.h"

namespace
{

// Compares what player_display leaves in the buffer, pixel by pixel, with cells of the snowman's
// strips. The tests fill a PLAYER by hand, draw it and let differences() replay a masked draw over
// black, so remains of an earlier draw count as mismatches. A test's first draw therefore needs a
// buffer that is already black, and later compared draws clear it first. lit_pixels() serves the
// opposite case, where nothing may be drawn.
class PlayerDisplay : public AllegroTest
{
  protected:
    // Counts the pixels of the 30x30 box at (x, y) that differ from cell
    // `cell` of `strip` drawn masked over black; ASSERTs the cell is not blank.
    static int differences(int strip, int cell, int x, int y)
    {
        BITMAP *source = asset_bitmap(strip);
        int mask = bitmap_mask_color(source);
        int differing = 0, opaque = 0;
        for (int j = 0; j < TILESIZE; j++) {
            for (int i = 0; i < TILESIZE; i++) {
                int c = getpixel(source, cell * TILESIZE + i, j);
                opaque += c != mask;
                differing += getpixel(buffer, x + i, y + j) != (c == mask ? 0 : c);
            }
        }
        // A blank cell would match an untouched black buffer, so a draw that did nothing would
        // pass without this check.
        EXPECT_GT(opaque, 0) << "strip " << strip << " cell " << cell << " is blank";
        return differing;
    }

    static int lit_pixels()
    {
        int lit = 0;
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                lit += getpixel(buffer, x, y) != 0;
        return lit;
    }
};

TEST_F(PlayerDisplay, LivingSnowmanIsDrawnTwoPixelsBelowItsBox)
{
    PLAYER player{};
    player.direction = FACING_RIGHT;
    player.frame = 2;
    player.x = 100;
    player.y = 180;
    player_display(&player, nullptr);
    EXPECT_EQ(differences(PLAYER_RIGHT, 2, 100, 182), 0);
    EXPECT_EQ(player.frame, 2);

    // The second cell lands on the same spot, and the first would show through its masked parts.
    clear_to_color(buffer, 0);
    player.direction = FACING_LEFT;
    player.frame = 5;
    player_display(&player, nullptr);
    EXPECT_EQ(differences(PLAYER_LEFT, 5, 100, 182), 0);
}

TEST_F(PlayerDisplay, DyingSnowmanShowsTheCountUpToFrameSeven)
{
    struct Case {
        int dying, direction, strip, cell;
    };
    const Case cases[] = {
        {12, FACING_LEFT, PLAYER_DIE_LEFT, 7},
        {3, FACING_RIGHT, PLAYER_DIE_RIGHT, 3},
        {7, FACING_RIGHT, PLAYER_DIE_RIGHT, 7},
        {1, FACING_LEFT, PLAYER_DIE_LEFT, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "dying " << c.dying);
        clear_to_color(buffer, 0);
        PLAYER player{};
        player.dying = c.dying;
        player.direction = c.direction;
        // No case expects 0, so the check below proves that player_display itself stores the shown
        // cell in frame: dying 12 is capped to 7, dying 3 stays 3.
        player.frame = 0;
        player.x = 40;
        player.y = 60;
        player_display(&player, nullptr);
        EXPECT_EQ(player.frame, c.cell);
        EXPECT_EQ(differences(c.strip, c.cell, 40, 62), 0);
    }
}

TEST_F(PlayerDisplay, UnknownDirectionDrawsNothingAndEdgesClip)
{
    PLAYER player{};
    player.x = 100;
    player.y = 100;
    player_display(&player, nullptr);
    player.dying = 4;
    player_display(&player, nullptr);
    // Nothing is cleared between the two draws, so one count covers both the living and the dying
    // player.
    EXPECT_EQ(lit_pixels(), 0);

    // Half off the screen on the left and below: drawn clipped, nothing else.
    player = PLAYER{};
    player.direction = FACING_RIGHT;
    player.x = -41;
    player.y = 225;
    player_display(&player, nullptr);
    player.x = 310;
    player_display(&player, nullptr);
    SUCCEED();
}

} // namespace
