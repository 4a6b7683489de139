// Checks of the built data.dat: every object of the right kind and size, cells
// cut where the game cuts them, the mask colour where the game draws masked,
// a complete legible font and six levelled, click-free samples.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "allegro_fixture.h"
#include "assets.h"

namespace
{

// Side in pixels of one square sprite or tile cell; strips hold their cells side by side, so cell
// c covers columns c * 30 to c * 30 + 29.
const int CELL = 30;

// makecol packs for the colour depth in force at the call, so the value is worked out on each use;
// a constant initialised before the display is set up could hold the wrong bits.
int mask_colour()
{
    return makecol(255, 0, 255);
}

// Counts the mask-coloured pixels of a rectangle of a bitmap.
int mask_pixels(BITMAP *b, int x0, int y0, int w, int h)
{
    int n = 0;
    // getpixel gives -1 outside the bitmap, which never equals the mask colour, so the part of a
    // rectangle beyond an edge adds nothing to the count.
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            n += getpixel(b, x, y) == mask_colour();
    return n;
}

// Brightness 0..255 of a 16-bit pixel.
int luma(int c)
{
    // The weights add up to 10, so white gives 255 and pure green 153; the division rounds down.
    return (getr(c) * 3 + getg(c) * 6 + getb(c)) / 10;
}

struct Kind {
    int index;
    int type;
};

struct Size {
    const char *name;
    int index, w, h;
};

} // namespace

// Adds nothing to AllegroTest; the separate name groups these tests, and GoogleTest builds a fresh
// fixture for each one.
class ArtData : public AllegroTest
{
};

TEST_F(ArtData, HoldsThe32ObjectsInCatalogueOrderAndKind)
{
    int count = 0;
    // The DAT_END entry closes the array and is the only sign of its length; it is not counted
    // itself.
    while (data[count].type != DAT_END)
        count++;
    EXPECT_EQ(count, ASSET_COUNT);
    for (int i = 0; i < ASSET_COUNT; i++) {
        int want = DAT_BITMAP;
        // Relies on the samples having consecutive indices, as the sample test does when it steps
        // from SND_DEATH.
        if (i >= SND_DEATH && i <= SND_POWERUP)
            want = DAT_SAMPLE;
        if (i == FONT_MAIN)
            want = DAT_FONT;
        EXPECT_EQ(data[i].type, want) << "object " << i;
    }
}

TEST_F(ArtData, BitmapsHaveTheirFixedSizesAndCellCounts)
{
    // Strip widths are written as cells times CELL, so BOSS must be 240 by 30. PLAYER_LEFT has two
    // cells fewer than PLAYER_RIGHT, which the mirror test allows for.
    const Size sizes[] = {
        {"BACKGROUND1", BACKGROUND1, 640, 240},
        {"BACKGROUND2", BACKGROUND2, 640, 240},
        {"BACKGROUND3", BACKGROUND3, 640, 240},
        {"CLOSEUP1", CLOSEUP1, 320, 240},
        {"CLOSEUP2", CLOSEUP2, 320, 240},
        {"BOSS", BOSS, 8 * CELL, CELL},
        {"ENEMY_STILL", ENEMY_STILL, CELL, CELL},
        {"ENEMY_LEFT", ENEMY_LEFT, CELL, CELL},
        {"ENEMY_RIGHT", ENEMY_RIGHT, CELL, CELL},
        {"ENEMY_DEAD", ENEMY_DEAD, CELL, CELL},
        {"INTRO1", INTRO1, 320, 240},
        {"INTRO2", INTRO2, 320, 240},
        {"INTRO3", INTRO3, 320, 240},
        {"LIVES", LIVES, 32, 16},
        {"OUTRO", OUTRO, 320, 240},
        {"POWERUPS", POWERUPS, 4 * CELL, CELL},
        {"PLAYER_RIGHT", PLAYER_RIGHT, 8 * CELL, CELL},
        {"PLAYER_LEFT", PLAYER_LEFT, 6 * CELL, CELL},
        {"PLAYER_DIE_RIGHT", PLAYER_DIE_RIGHT, 8 * CELL, CELL},
        {"PLAYER_DIE_LEFT", PLAYER_DIE_LEFT, 8 * CELL, CELL},
        {"TILES", TILES, 16 * CELL, CELL},
        {"TITLE1", TITLE1, 320, 240},
        {"TITLE2", TITLE2, 320, 240},
    };
    for (const Size &s : sizes) {
        BITMAP *b = asset_bitmap(s.index);
        EXPECT_EQ(b->w, s.w) << s.name;
        EXPECT_EQ(b->h, s.h) << s.name;
        // The other tests compare raw pixels with makecol values, which only works when the
        // pictures have the depth those values are packed for.
        EXPECT_EQ(bitmap_color_depth(b), 16) << s.name;
    }
    // Sprites drawn whole. The HUD emblem, drawn at (5, 5), stands on a dark
    // plate behind the score (48, 7), the timer (48, 20) and the life cells
    // (50..101, 32..47): every pixel there is opaque and dark, and the
    // emblem's own figure keeps left of the score.
    BITMAP *icon = asset_bitmap(HUD_ICON);
    // These two checks are fatal because the loop below reads the emblem up to its pixel (98, 42);
    // outside the bitmap getpixel would return -1, not a plate colour.
    ASSERT_GE(5 + icon->w, 104);
    ASSERT_GE(5 + icon->h, 49);
    int not_plate = 0;
    // x and y are screen positions; taking off the emblem's place (5, 5) turns screen columns
    // 46..103 into its own columns 41..98.
    for (int y = 7; y < 48; y++)
        for (int x = 46; x < 104; x++) {
            int c = getpixel(icon, x - 5, y - 5);
            // Dark means the three channels average at most 60: (12, 16, 40) adds up to 68 and
            // passes, while anything above 180 counts as a fault.
            not_plate += c == bitmap_mask_color(icon) || getr(c) + getg(c) + getb(c) > 3 * 60;
        }
    EXPECT_EQ(not_plate, 0) << "pixels behind the score, the timer or the cells that are not the dark plate";
    BITMAP *carrot = asset_bitmap(CARROT);
    EXPECT_LE(carrot->w, CELL);
    EXPECT_LE(carrot->h, CELL);
}

TEST_F(ArtData, MaskedCellsShowTheirFigureOnTheMaskColour)
{
    // Cells first to first + cells - 1 are checked. The dying strips, with 1 and 7, leave out
    // their cell 0, and TILES checks just cell 15, the shape open on all four sides.
    struct Strip {
        const char *name;
        int index, first, cells;
    } strips[] = {
        {"BOSS", BOSS, 0, 8},
        {"PLAYER_RIGHT", PLAYER_RIGHT, 0, 8},
        {"PLAYER_LEFT", PLAYER_LEFT, 0, 6},
        {"PLAYER_DIE_RIGHT", PLAYER_DIE_RIGHT, 1, 7},
        {"PLAYER_DIE_LEFT", PLAYER_DIE_LEFT, 1, 7},
        {"POWERUPS", POWERUPS, 0, 4},
        {"ENEMY_STILL", ENEMY_STILL, 0, 1},
        {"ENEMY_LEFT", ENEMY_LEFT, 0, 1},
        {"ENEMY_RIGHT", ENEMY_RIGHT, 0, 1},
        {"ENEMY_DEAD", ENEMY_DEAD, 0, 1},
        {"TILES", TILES, 15, 1},
    };
    for (const Strip &s : strips)
        for (int c = s.first; c < s.first + s.cells; c++) {
            int masked = mask_pixels(asset_bitmap(s.index), c * CELL, 0, CELL, CELL);
            EXPECT_GT(masked, 0) << s.name << " cell " << c << " has no transparent pixel";
            // A cell has 900 pixels, so fewer than 860 masked ones means at least 41 belong to the
            // figure.
            EXPECT_LT(masked, CELL * CELL - 40) << s.name << " cell " << c << " is nearly empty";
        }
    for (int index : {CARROT, HUD_ICON}) {
        BITMAP *b = asset_bitmap(index);
        int masked = mask_pixels(b, 0, 0, b->w, b->h);
        EXPECT_GT(masked, 0) << "object " << index;
        EXPECT_LT(masked, b->w * b->h) << "object " << index;
    }
    // The life cells are 16 pixels wide, not CELL: the 32-pixel picture holds two, and each needs
    // at least 21 opaque pixels.
    for (int cell = 0; cell < 2; cell++) {
        int masked = mask_pixels(asset_bitmap(LIVES), cell * 16, 0, 16, 16);
        EXPECT_GT(masked, 0);
        EXPECT_LT(masked, 16 * 16 - 20);
    }
}

TEST_F(ArtData, FiguresAreNotCutOffByTheirCells)
{
    // Every figure is ringed by its outline, so a figure that runs out of its
    // cell shows a colour other than the outline on the cell's top row or
    // side columns. (The melting snowman's puddle may run to the edges.)
    const int ink = makecol(22, 26, 46);
    // PLAYER_LEFT needs no row here: the mirror test ties its cells to those of PLAYER_RIGHT, and
    // mirroring keeps the top row and swaps the sides.
    struct Strip {
        const char *name;
        int index, cells;
    } strips[] = {
        {"PLAYER_RIGHT", PLAYER_RIGHT, 8}, {"BOSS", BOSS, 8},         {"POWERUPS", POWERUPS, 4},
        {"ENEMY_STILL", ENEMY_STILL, 1},   {"ENEMY_LEFT", ENEMY_LEFT, 1}, {"ENEMY_RIGHT", ENEMY_RIGHT, 1},
    };
    for (const Strip &s : strips) {
        BITMAP *b = asset_bitmap(s.index);
        for (int c = 0; c < s.cells; c++)
            for (int i = 0; i < CELL; i++) {
                // For each i, one point on the top row, one on the left column and one on the
                // right; the bottom row is left free.
                const int edge[3][2] = {{i, 0}, {0, i}, {CELL - 1, i}};
                for (const auto &p : edge) {
                    int colour = getpixel(b, c * CELL + p[0], p[1]);
                    EXPECT_TRUE(colour == mask_colour() || colour == ink)
                        << s.name << " cell " << c << " is cut at (" << p[0] << ", " << p[1] << ")";
                }
            }
    }
}

TEST_F(ArtData, LeftStripsMirrorTheRightOnes)
{
    for (int pair : {0, 1}) {
        BITMAP *right = asset_bitmap(pair ? PLAYER_DIE_RIGHT : PLAYER_RIGHT);
        BITMAP *left = asset_bitmap(pair ? PLAYER_DIE_LEFT : PLAYER_LEFT);
        // The left strip sets the number of cells: 180 / 30 = 6 for walking, so cells 6 and 7 of
        // PLAYER_RIGHT have no counterpart. Each cell is flipped in place, not the whole strip:
        // column 60 on the left matches column 89 on the right. The fatal check stops at the first
        // difference instead of reporting thousands.
        for (int c = 0; c < left->w / CELL; c++)
            for (int y = 0; y < CELL; y++)
                for (int x = 0; x < CELL; x++)
                    ASSERT_EQ(getpixel(left, c * CELL + x, y), getpixel(right, c * CELL + CELL - 1 - x, y))
                        << "strip pair " << pair << " cell " << c;
    }
}

TEST_F(ArtData, OpaquePicturesHaveNoMaskColour)
{
    // The close-ups are not in this list because they must carry the mask colour, as the next test
    // demands.
    for (int index : {BACKGROUND1, BACKGROUND2, BACKGROUND3, INTRO1, INTRO2, INTRO3, OUTRO, TITLE1, TITLE2}) {
        BITMAP *b = asset_bitmap(index);
        EXPECT_EQ(mask_pixels(b, 0, 0, b->w, b->h), 0) << "object " << index;
    }
}

TEST_F(ArtData, CloseUpsFillTheirOwnSideAndLetTheSceneThrough)
{
    // The snowman's face fills the left part, the kid's the right part.
    BITMAP *first = asset_bitmap(CLOSEUP1), *second = asset_bitmap(CLOSEUP2);
    // Only the outer 100 columns on each side are tested, fully opaque or fully masked; columns
    // 100..219, where a face may end, are free.
    EXPECT_EQ(mask_pixels(first, 0, 0, 100, 240), 0);
    EXPECT_EQ(mask_pixels(first, 220, 0, 100, 240), 100 * 240);
    EXPECT_EQ(mask_pixels(second, 220, 0, 100, 240), 0);
    EXPECT_EQ(mask_pixels(second, 0, 0, 100, 240), 100 * 240);
}

TEST_F(ArtData, StoryPicturesKeepTheTextBandDark)
{
    // White story text is typed over rows 185..225.
    for (int index : {INTRO1, INTRO2, INTRO3, OUTRO}) {
        BITMAP *b = asset_bitmap(index);
        int brightest = 0;
        // Both end rows are included, and the maximum is kept, so a single bright pixel is enough
        // to fail a picture.
        for (int y = 185; y <= 225; y++)
            for (int x = 0; x < 320; x++)
                brightest = std::max(brightest, luma(getpixel(b, x, y)));
        EXPECT_LT(brightest, 120) << "object " << index;
    }
}

// Open sides of the 16 tile shapes: left, right, top, bottom.
const bool tile_open[16][4] = {
    {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 1, 0},
    {0, 1, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 0}, {0, 0, 1, 1}, {1, 0, 1, 1},
    {0, 1, 1, 1}, {1, 1, 1, 0}, {1, 1, 0, 1}, {1, 1, 1, 1},
};

// Pixel (i, depth) of side `side` of tile shape s: i runs along the side, depth inward.
int tile_edge_pixel(int s, int side, int i, int depth)
{
    BITMAP *t = asset_bitmap(TILES);
    // Side numbers follow the columns of tile_open, and depth 0 is the outermost line. Shape 5,
    // side 1, i 4, depth 1 reads column 150 + 29 - 1 = 178 of row 4.
    switch (side) {
    case 0:
        return getpixel(t, s * CELL + depth, i);
    case 1:
        return getpixel(t, s * CELL + CELL - 1 - depth, i);
    case 2:
        return getpixel(t, s * CELL + i, depth);
    default:
        return getpixel(t, s * CELL + i, CELL - 1 - depth);
    }
}

TEST_F(ArtData, TileShapesDifferWhereTheirOpenSidesDiffer)
{
    for (int s = 0; s < 16; s++)
        for (int side = 0; side < 4; side++) {
            // The shape with only this side toggled.
            int other = -1;
            // The table holds each of the 16 combinations once, so exactly one shape fits: for
            // shape 5 (left and top open) and side 0 it is shape 3 (top only).
            for (int o = 0; o < 16; o++) {
                int same = 0;
                for (int k = 0; k < 4; k++)
                    same += tile_open[o][k] == tile_open[s][k];
                // Three equal sides plus a difference on this one mean that the other three are
                // the equal ones.
                if (same == 3 && tile_open[o][side] != tile_open[s][side])
                    other = o;
            }
            ASSERT_GE(other, 0);
            // Two lines of 30 pixels are compared, 60 in all, and at least 11 must differ, so a
            // few stray pixels do not pass for an edge.
            int differing = 0;
            for (int i = 0; i < CELL; i++)
                for (int depth = 0; depth < 2; depth++)
                    differing += tile_edge_pixel(s, side, i, depth) != tile_edge_pixel(other, side, i, depth);
            EXPECT_GT(differing, 10) << "shapes " << s << " and " << other << ", side " << side;
        }
}

TEST_F(ArtData, ClosedTileSidesAreSolidAndOpenTopsCarrySnow)
{
    for (int s = 0; s < 16; s++) {
        for (int side = 0; side < 4; side++) {
            if (tile_open[s][side])
                continue;
            // A closed side meets its neighbour along its whole length: no gap shows.
            for (int i = 0; i < CELL; i++)
                EXPECT_NE(tile_edge_pixel(s, side, i, 0), mask_colour())
                    << "shape " << s << " side " << side << " pixel " << i;
        }
        // Samples the tile's middle, two pixels below its top. The limits 200 and 160 leave a gap,
        // so a brightness between them fails for an open and a closed top alike.
        int top = tile_edge_pixel(s, 2, 15, 2);
        if (tile_open[s][2])
            EXPECT_GT(luma(top), 200) << "shape " << s << ": an open top shows snow";
        else
            EXPECT_LT(luma(top), 160) << "shape " << s << ": a closed top shows ground";
    }
}

TEST_F(ArtData, FontCoversPrintableAsciiAndFitsTheStoryLines)
{
    FONT *f = asset_font(FONT_MAIN);
    int h = text_height(f);
    EXPECT_GE(h, 8);
    EXPECT_LE(h, 10);
    BITMAP *b = create_bitmap(32, 32);
    for (int c = 32; c <= 126; c++) {
        char s[2] = {(char)c, 0};
        EXPECT_GT(text_length(f, s), 0) << "character " << c;
        // Without clearing, the ink of the previous character would be counted again and hide one
        // that draws nothing.
        clear_to_color(b, 0);
        // Background -1 leaves the pixels around the glyph untouched, so every nonzero pixel is
        // ink.
        textout_ex(b, f, s, 0, 0, makecol(255, 255, 255), -1);
        int ink = 0;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
                ink += getpixel(b, x, y) != 0;
        // A space must have a width, checked above, but leave no ink.
        if (c == ' ')
            EXPECT_EQ(ink, 0);
        else
            EXPECT_GT(ink, 0) << "character " << c << " draws nothing";
    }
    // The checks in the loop are non-fatal, so a failing character cannot return early and skip
    // this release.
    destroy_bitmap(b);
    EXPECT_LT(text_length(f, "i"), text_length(f, "m")) << "the font is proportional";
    EXPECT_LE(text_length(f, "This stupid kid is going to pay!"), 300);
    EXPECT_LE(text_length(f, "Design, Code, GFX and Music"), 300);
}

TEST_F(ArtData, SamplesAreShortMonoLevelledDistinctAndStartAndEndQuietly)
{
    // Kept for all six samples, because the comparisons of level and distinctness need every
    // sample measured first.
    double loudness[6], length[6], pitch[6];
    for (int i = 0; i < 6; i++) {
        SAMPLE *s = asset_sample(SND_DEATH + i);
        // Fatal, because the value function below reads anything that is not 16-bit as single
        // bytes.
        ASSERT_TRUE(s->bits == 8 || s->bits == 16);
        EXPECT_EQ(s->stereo, 0);
        // Allegro counts len in samples, not bytes, so 11025 at 22050 Hz is 0.5 seconds; the cast
        // avoids integer division.
        double seconds = (double)s->len / s->freq;
        EXPECT_GT(seconds, 0.05) << "sample " << i;
        EXPECT_LT(seconds, 2.5) << "sample " << i;
        // Centred values in -1..1 (Allegro keeps samples unsigned).
        auto value = [&](unsigned long k) {
            // Silence lies at 32768, or at 128 for 8-bit data, and becomes 0; the lowest value
            // becomes -1 and the highest just under 1.
            if (s->bits == 16)
                return (((unsigned short *)s->data)[k] - 32768) / 32768.0;
            return (((unsigned char *)s->data)[k] - 128) / 128.0;
        };
        // Faded in and out: the first and last millisecond stay near silence.
        unsigned long ms = s->freq / 1000;
        // k walks inwards from both ends at once, 22 samples each at 22050 Hz. In 8-bit data the
        // limit of 0.05 allows 6 steps from the centre (0.047) but not 7.
        for (unsigned long k = 0; k < ms; k++) {
            EXPECT_LT(std::fabs(value(k)), 0.05) << "sample " << i << " clicks at its start";
            EXPECT_LT(std::fabs(value(s->len - 1 - k)), 0.05) << "sample " << i << " clicks at its end";
        }
        double sum = 0;
        int crossings = 0;
        for (unsigned long k = 0; k < s->len; k++) {
            sum += value(k) * value(k);
            // A crossing is a change of sign between neighbours, zero counting as positive. The k
            // > 0 test comes first because k - 1 would wrap round at the start.
            crossings += k > 0 && (value(k) < 0) != (value(k - 1) < 0);
        }
        // Root mean square: squaring keeps the positive and negative halves of the wave from
        // cancelling out.
        loudness[i] = std::sqrt(sum / s->len);
        length[i] = seconds;
        // A pure tone crosses zero twice per cycle, so 440 Hz gives about 880; the figure serves
        // only to compare samples.
        pitch[i] = crossings / seconds;
    }
    // Each sample is measured against sample 0 and must lie between 0.65 and 1.35 times its level.
    for (int i = 1; i < 6; i++)
        EXPECT_NEAR(loudness[i] / loudness[0], 1.0, 0.35) << "sample " << i << " is not levelled";
    // Distinct: no two alike in both length and pitch (zero crossings a second).
    for (int i = 0; i < 6; i++)
        for (int j = i + 1; j < 6; j++)
            EXPECT_TRUE(std::fabs(length[i] / length[j] - 1) > 0.1 || std::fabs(pitch[i] / pitch[j] - 1) > 0.2)
                << "samples " << i << " and " << j << " sound alike";
}
