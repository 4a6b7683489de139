// The tile grid: cell queries and the autotiled drawing of the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "allegro_fixture.h"
#include "assets.h"
#include "map.h"
#include "test_play.h"

namespace
{


const std::vector<std::string> ONE_EMPTY_COLUMN = {".", ".", ".", ".", ".", ".", ".", "."};

TEST(MapGrid, TileSolidOutsideTheMap)
{
    TEST_LEVEL level({"..", "..", "..", "..", "..", "..", "..", "##"});
    const MAP *map = level.map;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map_tile_solid(map, -1, 3), 1);
    EXPECT_EQ(map_tile_solid(map, 0, -1), 1);
    EXPECT_EQ(map_tile_solid(map, -1, 8), 1) << "left of the map wins over below it";
    EXPECT_EQ(map_tile_solid(map, 2, -1), 1) << "above the map wins over right of it";
    EXPECT_EQ(map_tile_solid(map, 2, 3), 0);
    EXPECT_EQ(map_tile_solid(map, 2, 7), 0);
    EXPECT_EQ(map_tile_solid(map, 0, 8), 0);
    EXPECT_EQ(map_tile_solid(map, 1, 7), 128);
    EXPECT_EQ(map_tile_solid(map, 1, 6), 0);
}

TEST(MapGrid, GroundNumber)
{
    struct Case {
        uint8_t byte;
        int ground;
    };
    const Case cases[] = {
        {0xC0, 5},  // rows 6 and 7
        {0x40, 5},  // row 6 only
        {0x70, 3},  // rows 4, 5 and 6, row 7 empty
        {0xFF, -1}, // solid to the top
        {0x00, -1}, // empty
        {0x90, 6},  // rows 7 and 4: the upper run does not matter
        {0xFE, 0},  // solid up to row 1
        {0x01, -1}, // only the top row: nothing free above it
    };
    for (const Case &c : cases) {
        TEST_LEVEL level(ONE_EMPTY_COLUMN);
        level.map->tiles[0] = c.byte;
        EXPECT_EQ(map_ground_number(level.map, 0), c.ground) << "column byte " << int(c.byte);
    }
    TEST_LEVEL level(ONE_EMPTY_COLUMN);
    level.map->tiles[0] = 0x80;
    EXPECT_EQ(map_ground_number(level.map, -1), -1);
    EXPECT_EQ(map_ground_number(level.map, 1), -1);
}

class MapDraw : public AllegroTest
{
  protected:
    // The TILES shape whose cell matches the buffer at (x, y), mask pixels
    // showing the black background; -1 for a blank cell, -2 for no match.
    static int drawn_shape(int x, int y)
    {
        BITMAP *tiles = asset_bitmap(TILES);
        int mask = bitmap_mask_color(tiles);
        bool blank = true;
        for (int j = 0; j < TILESIZE && blank; j++)
            for (int i = 0; i < TILESIZE && blank; i++)
                blank = getpixel(buffer, x + i, y + j) == 0;
        if (blank)
            return -1;
        for (int shape = 0; shape < 16; shape++) {
            bool same = true;
            for (int j = 0; j < TILESIZE && same; j++) {
                for (int i = 0; i < TILESIZE && same; i++) {
                    int source = getpixel(tiles, shape * TILESIZE + i, j);
                    same = getpixel(buffer, x + i, y + j) == (source == mask ? 0 : source);
                }
            }
            if (same)
                return shape;
        }
        return -2;
    }

    // The shape drawn for every cell of the view's first columns, as rows.
    static std::vector<std::vector<int>> drawn_shapes(int columns)
    {
        std::vector<std::vector<int>> shapes(MAP_ROWS);
        for (int row = 0; row < MAP_ROWS; row++)
            for (int column = 0; column < columns; column++)
                shapes[row].push_back(drawn_shape(column * TILESIZE, row * TILESIZE));
        return shapes;
    }
};

TEST_F(MapDraw, TileShapesAreDistinct)
{
    // The comparisons below rely on every shape having its own picture.
    BITMAP *tiles = asset_bitmap(TILES);
    ASSERT_GE(tiles->w, 16 * TILESIZE);
    for (int shape = 0; shape < 16; shape++) {
        masked_blit(tiles, buffer, shape * TILESIZE, 0, 0, 0, TILESIZE, TILESIZE);
        EXPECT_EQ(drawn_shape(0, 0), shape);
        clear_to_color(buffer, 0);
    }
}

TEST_F(MapDraw, EveryShapeFromItsNeighbours)
{
    // A 3x3 block (shapes 0 to 8), a bar one row thick (11, 10, 12), a
    // column four rows tall (13, 9, 9, 14) and a lone cell (15).
    // clang-format off
    TEST_LEVEL level({"...........",
                 ".###.###.#.",
                 ".###.....#.",
                 ".###.....#.",
                 ".......#.#.",
                 "...........",
                 "...........",
                 "..........."});
    // clang-format on
    map_display(level.map);
    const std::vector<int> none(10, -1);
    const std::vector<std::vector<int>> expected = {
        none,
        {-1, 5, 3, 6, -1, 11, 10, 12, -1, 13},
        {-1, 1, 0, 2, -1, -1, -1, -1, -1, 9},
        {-1, 7, 4, 8, -1, -1, -1, -1, -1, 9},
        {-1, -1, -1, -1, -1, -1, -1, 15, -1, 14},
        none,
        none,
        none,
    };
    EXPECT_EQ(drawn_shapes(10), expected);
}

TEST_F(MapDraw, MapEdgesCountAsSolidExceptOnTheRight)
{
    // A floor in row 7 from column 0 to the last column, and a full column
    // in the middle: the floor is open only at the top, and to the right at
    // the map's end; the full column is open left and right in every row.
    // clang-format off
    TEST_LEVEL level({"...#......",
                 "...#......",
                 "...#......",
                 "...#......",
                 "...#......",
                 "...#......",
                 "...#......",
                 "##########"});
    // clang-format on
    map_display(level.map);
    std::vector<std::vector<int>> shapes = drawn_shapes(10);
    for (int row = 0; row < 7; row++)
        EXPECT_EQ(shapes[row][3], 9) << "row " << row;
    EXPECT_EQ(shapes[7], (std::vector<int>{3, 3, 3, 0, 3, 3, 3, 3, 3, 6}));
}

TEST_F(MapDraw, ChangedColumnShowsNewShapesInTheNextFrame)
{
    TEST_LEVEL level({"......", "......", "......", "......", "......", "......", ".#....", "######"});
    map_display(level.map);
    EXPECT_EQ(drawn_shape(30, 180), 13);
    EXPECT_EQ(drawn_shape(60, 180), -1);
    EXPECT_EQ(drawn_shape(60, 210), 3);
    level.map->tiles[2] |= 0x40; // row 6 of column 2 turns solid
    clear_to_color(buffer, 0);
    map_display(level.map);
    EXPECT_EQ(drawn_shape(60, 180), 6);
    EXPECT_EQ(drawn_shape(30, 180), 5) << "the neighbour on the left closes its right side";
    EXPECT_EQ(drawn_shape(60, 210), 0) << "the cell below closes its top";
}

// Draws what the view should show of a floor in row 7 (shape 3, last column 6).
void draw_expected_floor(BITMAP *target, const MAP *map, int first_column, int last_column)
{
    for (int c = first_column; c <= last_column; c++)
        masked_blit(asset_bitmap(TILES), target, (c == map->width - 1 ? 6 : 3) * TILESIZE, 0,
                    (c - map->scroll_column) * TILESIZE - map->scroll_offset, 7 * TILESIZE, TILESIZE,
                    TILESIZE);
}

TEST_F(MapDraw, ThirteenColumnsCoverEveryScrollPosition)
{
    TEST_LEVEL level({std::string(30, '.'), std::string(30, '.'), std::string(30, '.'), std::string(30, '.'),
                 std::string(30, '.'), std::string(30, '.'), std::string(30, '.'), std::string(30, '#')});
    MAP *map = level.map;
    BITMAP *expected = create_bitmap(320, 240);
    const int scrolls[][2] = {{0, 0}, {5, -29}, {5, 29}, {5, 11}, {19, 29}, {19, 0}};
    for (const auto &scroll : scrolls) {
        SCOPED_TRACE(testing::Message() << "scroll " << scroll[0] << "/" << scroll[1]);
        map->scroll_column = scroll[0];
        map->scroll_offset = scroll[1];
        clear_to_color(buffer, 0);
        clear_to_color(expected, 0);
        map_display(map);
        draw_expected_floor(expected, map, std::max(0, scroll[0] - 1), std::min(29, scroll[0] + 11));
        int differing = 0;
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                differing += getpixel(buffer, x, y) != getpixel(expected, x, y);
        EXPECT_EQ(differing, 0);
    }
    destroy_bitmap(expected);

    // At scroll 0 column 11 lies wholly right of the view and column -1 draws nothing.
    map->scroll_column = 0;
    map->scroll_offset = 0;
    clear_to_color(buffer, 0);
    map_display(map);
    EXPECT_EQ(drawn_shape(0, 210), 3);
    EXPECT_EQ(drawn_shape(270, 210), 3);
}

TEST_F(MapDraw, PowerupsAreDrawnOverTilesUnlessEmpty)
{
    TEST_LEVEL level({"......", "......", "......", "......", "......", "...#..", "......", "######"});
    MAP *map = level.map;
    POWERUP &shown = map->powerups[0];
    shown = {3, 5, 2, {0, 0}, 0}; // in the solid cell, so it must cover the tile
    map->powerups[1] = {1, 1, 1, {0, 0}, -1};
    map->powerups[2] = {2, 2, 0, {0, 0}, 7};
    map->scroll_column = 1;
    map->scroll_offset = 7;
    map_display(map);

    BITMAP *strip = asset_bitmap(POWERUPS);
    int mask = bitmap_mask_color(strip);
    int x0 = (3 - 1) * TILESIZE - 7, y0 = 5 * TILESIZE;
    int covered = 0;
    for (int j = 0; j < TILESIZE; j++) {
        for (int i = 0; i < TILESIZE; i++) {
            int source = getpixel(strip, 2 * TILESIZE + i, j);
            if (source != mask) {
                EXPECT_EQ(getpixel(buffer, x0 + i, y0 + j), source) << i << "," << j;
                covered++;
            }
        }
    }
    EXPECT_GT(covered, 0);
    // The empty slots' cells show nothing (no tiles there either).
    int drawn = 0;
    for (int j = 0; j < TILESIZE; j++)
        for (int i = 0; i < TILESIZE; i++)
            drawn += getpixel(buffer, (2 - 1) * TILESIZE - 7 + i, 2 * TILESIZE + j) != 0;
    for (int j = 0; j < TILESIZE; j++)
        for (int i = 0; i < TILESIZE - 7; i++)
            drawn += getpixel(buffer, i, 1 * TILESIZE + j) != 0;
    EXPECT_EQ(drawn, 0);
}

TEST_F(MapDraw, PowerupFarOffTheMapDrawsNothing)
{
    // Column 143165577 is 4294967310 pixels away, which wraps to 14 in 32 bits.
    TEST_LEVEL level({"..", "..", "..", "..", "..", "..", "..", ".."});
    level.map->powerups[0] = {143165577, 0, 0, {0, 0}, 0};
    level.map->powerups[1] = {-143165577, 2, 1, {0, 0}, 0};
    level.map->powerups[2] = {1, 71582789, 2, {0, 0}, 0}; // 2147483670 pixels down
    level.map->powerups[3] = {0, 3, -1, {0, 0}, 0};       // types without a cell in the strip
    level.map->powerups[4] = {1, 3, 40, {0, 0}, 0};
    map_display(level.map);
    int lit = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            lit += getpixel(buffer, x, y) != 0;
    EXPECT_EQ(lit, 0);
}

TEST_F(MapDraw, PowerupsAtTheViewsEdgesAreDrawnClipped)
{
    // Slots reaching 1 or 15 pixels into the view on either side, and the
    // bottom row, each compared with a plain clipped blit of its cell.
    struct Case {
        int column, row, scroll_column, scroll_offset;
        int x; // where the cell's left edge lands
    };
    const Case cases[] = {
        {4, 2, 5, 0, -30},   {4, 2, 5, -1, -29},  {4, 2, 5, -15, -15},
        {15, 7, 5, 11, 289}, {16, 7, 5, 11, 319}, {16, 7, 5, 10, 320},
    };
    TEST_LEVEL level({"..", "..", "..", "..", "..", "..", "..", ".."});
    BITMAP *expected = create_bitmap(320, 240);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "cell at x " << c.x);
        level.map->powerups[0] = {c.column, c.row, 3, {0, 0}, 0};
        level.map->scroll_column = c.scroll_column;
        level.map->scroll_offset = c.scroll_offset;
        clear_to_color(buffer, 0);
        clear_to_color(expected, 0);
        map_display(level.map);
        masked_blit(asset_bitmap(POWERUPS), expected, 3 * TILESIZE, 0, c.x, c.row * TILESIZE, TILESIZE,
                    TILESIZE);
        int differing = 0, lit = 0;
        for (int y = 0; y < 240; y++) {
            for (int x = 0; x < 320; x++) {
                differing += getpixel(buffer, x, y) != getpixel(expected, x, y);
                lit += getpixel(buffer, x, y) != 0;
            }
        }
        EXPECT_EQ(differing, 0);
        if (c.x == -15 || c.x == 289) {
            EXPECT_GT(lit, 0) << "half a power-up shows";
        }
    }
    destroy_bitmap(expected);
}

} // namespace
