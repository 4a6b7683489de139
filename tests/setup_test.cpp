// Tests of the options screen, headless on a virtual clock: each of its
// looks at the keys ends in one rest(), where the test sets the keys for the
// next look and reads the frame just drawn. What the screen says is checked
// letter for letter: the pixels of a text's colour on its row, against the
// same text drawn alone with the game's font.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "allegro_fixture.h"
#include "assets.h"
#include "screen.h"
#include "settings.h"
#include "setup.h"

namespace
{

// Where the screen writes its help and its message, and in which colours.
constexpr int HELP_Y = 208;
constexpr int MESSAGE_Y = 222;
constexpr int HELP_RGB[3] = {150, 150, 150};
constexpr int MESSAGE_RGB[3] = {255, 160, 100};

int looks;                        // rests so far: the screen's looks at the keys
std::function<void(int)> on_look; // runs at every rest with the look's number

void virtual_rest(unsigned int, void (*)(void))
{
    ++looks;
    if (on_look)
        on_look(looks);
}

// The game's timer asks for its rate anew when the game speed changes;
// here nothing ticks.
int virtual_install_int(void (*)(void), long)
{
    return 0;
}

void virtual_remove_int(void (*)(void)) {}

TIMER_DRIVER virtual_timer;

// Which pixels of buffer's rows y..y+height show colour, one flag each.
std::vector<bool> colour_mask(BITMAP *picture, int y, const int rgb[3])
{
    int colour = makecol(rgb[0], rgb[1], rgb[2]);
    std::vector<bool> mask;
    for (int row = y; row < y + text_height(asset_font(FONT_MAIN)); row++)
        for (int x = 0; x < BUFFER_W; x++)
            mask.push_back(getpixel(picture, x, row) == colour);
    return mask;
}

// The mask text makes, centred on the screen at y, drawn alone.
std::vector<bool> text_mask(const std::string &text, int y, const int rgb[3])
{
    BITMAP *alone = create_bitmap(BUFFER_W, BUFFER_H);
    clear_to_color(alone, 0);
    textout_centre_ex(alone, asset_font(FONT_MAIN), text.c_str(), BUFFER_W / 2, y,
                      makecol(rgb[0], rgb[1], rgb[2]), -1);
    std::vector<bool> mask = colour_mask(alone, y, rgb);
    destroy_bitmap(alone);
    return mask;
}

class OptionsScreen : public AllegroTest
{
  protected:
    void SetUp() override
    {
        AllegroTest::SetUp();
        settings_reset();
        for (int k = 0; k < KEY_MAX; k++)
            key[k] = 0;
        // A save, were anything changed, lands in a folder of the test's own.
        char folder[] = "/tmp/snow-setup-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        this->folder = folder;
        setenv("ALLEGRO", folder, 1);
        virtual_timer.rest = virtual_rest;
        virtual_timer.install_int = virtual_install_int;
        virtual_timer.remove_int = virtual_remove_int;
        timer_driver = &virtual_timer;
        frame = create_bitmap(BUFFER_W, BUFFER_H);
    }

    void TearDown() override
    {
        timer_driver = nullptr; // the library must not shut a stand-in down
        on_look = nullptr;
        unsetenv("ALLEGRO");
        std::string cfg = folder + "/allegro.cfg";
        remove(cfg.c_str());
        rmdir(folder.c_str());
        destroy_bitmap(frame);
        settings_reset();
    }

    // The screen opened with held[i] the keys held at its (i+1)-th look
    // (and no other), the frame after the last of them kept in frame, then
    // Esc pressed and let go until the screen is left. True when the screen
    // was still open for that frame.
    bool play(const std::vector<std::vector<int>> &held)
    {
        int shown = -1;
        std::vector<int> down;
        looks = 0;
        on_look = [&](int look) {
            for (int scancode : down)
                key[scancode] = 0;
            if (look <= static_cast<int>(held.size())) {
                down = held[look - 1];
                for (int scancode : down)
                    key[scancode] = 1;
                return;
            }
            down.clear();
            if (shown < 0) {
                shown = look;
                blit(buffer, frame, 0, 0, 0, 0, BUFFER_W, BUFFER_H);
            }
            key[KEY_ESC] = (look - shown) % 2 == 0;
        };
        setup_screen();
        on_look = nullptr;
        key[KEY_ESC] = 0;
        return shown >= 0;
    }

    std::string folder;
    BITMAP *frame = nullptr;
};

using LOOKS = std::vector<std::vector<int>>; // the keys held at each look

// Each key pressed for one look and let go for the next.
LOOKS keys(const std::vector<int> &scancodes)
{
    LOOKS looks;
    for (int scancode : scancodes) {
        looks.push_back({scancode});
        looks.push_back({});
    }
    return looks;
}

// Down n times from the first line.
std::vector<int> down(int lines)
{
    return std::vector<int>(lines, KEY_DOWN);
}

template <typename T> std::vector<T> operator+(std::vector<T> a, const std::vector<T> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(OptionsScreen, TheHelpNamesTheKeysInUseAndWhatAWaitTakes)
{
    const struct {
        const char *name;
        int jump, back;
        std::vector<int> presses;
        const char *help;
    } cases[] = {
        {"the default keys", KEY_S, KEY_ESC, {}, "Enter or S: change   Esc: leave"},
        {"jump on Space, back on Q", KEY_SPACE, KEY_Q, {}, "Enter or SPACE: change   Esc or Q: leave"},
        {"back on Backspace", KEY_S, KEY_BACKSPACE, down(1), "Enter or S: change   Esc or BACKSPACE: leave"},
        {"waiting for a key", KEY_S, KEY_ESC, {KEY_ENTER}, "Press the new key; Esc cancels"},
        {"waiting for a pad button", KEY_SPACE, KEY_Q, down(4) + std::vector<int>{KEY_SPACE},
         "Press the new pad button; wait or Esc cancels"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings_reset();
        settings.key_jump = c.jump;
        settings.key_back = c.back;
        ASSERT_TRUE(play(keys(c.presses)));
        EXPECT_EQ(text_mask(c.help, HELP_Y, HELP_RGB), colour_mask(frame, HELP_Y, HELP_RGB));
        EXPECT_EQ(c.jump, settings.key_jump) << "a key was bound";
        EXPECT_EQ(c.back, settings.key_back) << "a key was bound";
    }
}

TEST_F(OptionsScreen, ARefusedKeyIsNotBoundAndTheScreenSaysWhy)
{
    const struct {
        int scancode;
        const char *message;
    } cases[] = {
        {KEY_P, "P and Pause stay the pause"},
        {KEY_PAUSE, "P and Pause stay the pause"},
        {KEY_F11, "F11 and F12 stay the display's keys"},
        {KEY_F12, "F11 and F12 stay the display's keys"},
        {KEY_LEFT, "Esc stays Back's: that key is in use"}, // back on Esc: walk left would take it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(settings_key_name(c.scancode));
        settings_reset();
        ASSERT_TRUE(play(keys(down(3) + std::vector<int>{KEY_ENTER, c.scancode}))); // Back, picked
        EXPECT_EQ(text_mask(c.message, MESSAGE_Y, MESSAGE_RGB), colour_mask(frame, MESSAGE_Y, MESSAGE_RGB));
        EXPECT_EQ(KEY_ESC, settings.key_back);
        EXPECT_EQ(KEY_LEFT, settings.key_left);
        EXPECT_EQ(text_mask("Enter or S: change   Esc: leave", HELP_Y, HELP_RGB),
                  colour_mask(frame, HELP_Y, HELP_RGB))
            << "still waiting for a key";
    }
}

// Alt+Enter switches the display (display.h); on "Reset to defaults" it
// resets nothing, on "Leave" the screen stays, also when Alt goes up before
// Enter. Enter alone does both.
TEST_F(OptionsScreen, AltEnterPicksNoLine)
{
    const LOOKS reset = keys(down(16)), leave = keys({KEY_UP});
    const LOOKS alt_enter = {{KEY_ALT}, {KEY_ALT, KEY_ENTER}, {KEY_ALT}, {}};
    const struct {
        const char *name;
        LOOKS looks;
        bool stays;
        int music_volume;
    } cases[] = {
        {"Alt+Enter on reset", reset + alt_enter, true, 50},
        {"Alt+Enter on leave", leave + alt_enter, true, 50},
        {"AltGr+Enter on leave", leave + LOOKS{{KEY_ALTGR}, {KEY_ALTGR, KEY_ENTER_PAD}, {}}, true, 50},
        {"Alt let go before Enter on leave", leave + LOOKS{{KEY_ALT}, {KEY_ALT, KEY_ENTER}, {KEY_ENTER}, {}},
         true, 50},
        {"Enter on reset", reset + keys({KEY_ENTER}), true, 100},
        {"Enter on leave", leave + keys({KEY_ENTER}), false, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings_reset();
        settings.music_volume = 50;
        EXPECT_EQ(c.stays, play(c.looks));
        EXPECT_EQ(c.music_volume, settings.music_volume);
    }
}
