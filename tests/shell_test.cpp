// Tests of the button layer, frame presentation and the datafile check.
#include <allegro.h>
#include <gtest/gtest.h>

#include <vector>

#include "allegro_fixture.h"
#include "assets.h"
#include "controls.h"
#include "game.h"
#include "screen.h"

namespace
{

struct ButtonCase {
    const char *name;
    int (*read)(void);
    int scancode;
    bool cleared; // zeroed by clear_buttons
};

const ButtonCase button_cases[] = {
    {"A", button_A, KEY_Z, true},         {"B", button_B, KEY_S, true},
    {"X", button_X, KEY_X, true},         {"Y", button_Y, KEY_A, true},
    {"L", button_L, KEY_Q, true},         {"R", button_R, KEY_W, true},
    {"Exit", button_Exit, KEY_ESC, true}, {"left", d_left, KEY_LEFT, false},
    {"right", d_right, KEY_RIGHT, false}, {"up", d_up, KEY_UP, false},
    {"down", d_down, KEY_DOWN, false},
};

void release_all_keys()
{
    for (int i = 0; i < KEY_MAX; i++)
        key[i] = 0;
}

} // namespace

TEST(ShellButtons, EachReadsOnlyItsOwnKeyWithItsSign)
{
    snow_test_start_allegro();
    for (const ButtonCase &pressed : button_cases) {
        release_all_keys();
        key[pressed.scancode] = -1; // the keyboard handler marks a held key so
        for (const ButtonCase &c : button_cases)
            EXPECT_EQ(c.read(), c.scancode == pressed.scancode ? -1 : 0)
                << c.name << " while " << pressed.name << " is held";
    }
    release_all_keys();
}

TEST(ShellButtons, ClearButtonsForgetsFaceShoulderAndExitButNotThePad)
{
    snow_test_start_allegro();
    for (const ButtonCase &c : button_cases)
        key[c.scancode] = -1;
    key[KEY_D] = -1; // a key with no button keeps its state too
    clear_buttons();
    for (const ButtonCase &c : button_cases)
        EXPECT_EQ(c.read() != 0, !c.cleared) << c.name;
    EXPECT_NE(key[KEY_D], 0);
    release_all_keys();
}

TEST(ShellButtons, KeyBufferWrappers)
{
    snow_test_start_allegro(); // no keyboard driver: keys come from simulate_keypress
    clear_keybuf();
    EXPECT_EQ(keypressed2(), 0);
    simulate_keypress((KEY_A << 8) | 'a');
    EXPECT_NE(keypressed2(), 0);
    EXPECT_NE(keypressed2(), 0) << "keypressed2 must leave the key in the buffer";
    // Without a driver the library's readkey() returns at once instead of
    // waiting; what readkey2 adds is that the waiting key is dropped first.
    readkey2();
    EXPECT_EQ(keypressed2(), 0);
}

// Rows of the buffer in distinct colours, and a marker on the display, so
// every display row tells which buffer row (or nothing) it shows.
class ShellFlipScreen : public ::testing::Test
{
  protected:
    static constexpr int MARKER_R = 250, MARKER_G = 4, MARKER_B = 250;

    void SetUp() override
    {
        snow_test_start_allegro();
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                putpixel(buffer, x, y, row_colour(y, x));
        clear_to_color(screen, marker());
    }
    void TearDown() override { screen_shake = 0; }

    static int row_colour(int row, int column) { return makecol(row, (column * 3) & 255, 255 - row); }
    static int marker() { return makecol(MARKER_R, MARKER_G, MARKER_B); }
};

TEST_F(ShellFlipScreen, ShakeShiftsThePictureAndLeavesUncoveredRows)
{
    ASSERT_EQ(SCREEN_W, 640);
    ASSERT_EQ(SCREEN_H, 480);
    for (int shake : {0, 2, -2}) {
        SCOPED_TRACE(shake);
        SetUp();
        screen_shake = shake;
        flip_screen();
        for (int y = 0; y < 480; y++) {
            int source_row = y - shake; // display row of the picture, before halving
            for (int x : {0, 1, 2, 3, 320, 321, 638, 639}) {
                int expected =
                    source_row < 0 || source_row >= 480 ? marker() : row_colour(source_row / 2, x / 2);
                ASSERT_EQ(getpixel(screen, x, y), expected) << "display pixel " << x << "," << y;
            }
        }
    }
}

namespace
{

// A datafile case: the stand-in catalogue with one change.
struct DatafileCase {
    const char *name;
    int objects; // entries before DAT_END
    int changed; // position given another kind, or -1
    int kind;    // that kind
    bool expect_ok;
};

const DatafileCase datafile_cases[] = {
    {"the 32 objects of the catalogue", 32, -1, 0, true},
    {"extra objects after the 32nd", 34, -1, 0, true},
    {"31 objects", 31, -1, 0, false},
    {"no objects", 0, -1, 0, false},
    {"a sample where a bitmap belongs", 32, BACKGROUND1, DAT_SAMPLE, false},
    {"a bitmap where a sample belongs", 32, SND_GAME_OVER, DAT_BITMAP, false},
    {"a bitmap where the font belongs", 32, FONT_MAIN, DAT_BITMAP, false},
    {"a font where the last picture belongs", 32, TITLE2, DAT_FONT, false},
    {"a foreign kind of object", 32, TILES, DAT_ID('D', 'A', 'T', 'A'), false},
};

} // namespace

TEST(ShellDatafileCheck, CountAndKindOfEveryPosition)
{
    DATAFILE *catalogue = snow_test_make_catalogue();
    for (const DatafileCase &c : datafile_cases) {
        std::vector<DATAFILE> file(c.objects + 1);
        for (int i = 0; i < c.objects; i++)
            file[i] = catalogue[i < ASSET_COUNT ? i : BACKGROUND1];
        file[c.objects] = catalogue[ASSET_COUNT]; // DAT_END
        if (c.changed >= 0)
            file[c.changed].type = c.kind;
        EXPECT_EQ(assets_match_catalogue(file.data()) != 0, c.expect_ok) << c.name;
    }
    EXPECT_EQ(assets_match_catalogue(nullptr), 0);
}

TEST(ShellDatafileCheck, AnObjectWithNothingLoadedIsRefused)
{
    DATAFILE *catalogue = snow_test_make_catalogue();
    std::vector<DATAFILE> file(catalogue, catalogue + ASSET_COUNT + 1);
    file[CARROT].dat = nullptr;
    EXPECT_EQ(assets_match_catalogue(file.data()), 0);
}
