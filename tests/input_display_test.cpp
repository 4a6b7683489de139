// The buttons against a real X display: a key that reached the display
// before a tick is in that tick's sample, without waiting for the library's
// input thread. Runs under an Xvfb of its own (tests/e2e/under_xvfb.py).
#include <gtest/gtest.h> // before Xlib, whose None and Bool would clash with it

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h> // DISABLE and ENABLE hold off the library's input thread

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "controls.h"

namespace
{

Display *keyboard; // a second client of the display, which presses the keys as a player would

// The game's window under X, and the pointer over it so that it has the
// keyboard (an Xvfb has no window manager: the keyboard follows the pointer).
class DisplayInputTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(allegro_init(), 0) << "no X display: run under tests/e2e/under_xvfb.py";
        ASSERT_EQ(system_driver->id, SYSTEM_XWINDOWS);
        ASSERT_EQ(install_timer(), 0);
        ASSERT_EQ(install_keyboard(), 0);
        set_color_depth(16);
        ASSERT_EQ(set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0), 0) << allegro_error;
        keyboard = XOpenDisplay(nullptr);
        ASSERT_NE(keyboard, nullptr);
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(keyboard, &event, &error, &major, &minor));
        XTestFakeMotionEvent(keyboard, 0, 320, 240, CurrentTime);
        XSync(keyboard, False);
    }

    static void TearDownTestSuite()
    {
        if (keyboard)
            XCloseDisplay(keyboard);
        allegro_exit();
    }

    // The key goes down or up at the display, which has sent the game its
    // event when this returns.
    static void send_key(KeySym key, bool down)
    {
        XTestFakeKeyEvent(keyboard, XKeysymToKeycode(keyboard, key), down, CurrentTime);
        XSync(keyboard, False);
    }
};

// The default keys of the four buttons a tick samples.
struct BUTTON_KEY {
    KeySym key;
    int button; // BUTTON_ bit
};
const BUTTON_KEY button_keys[] = {
    {XK_Left, BUTTON_LEFT}, {XK_Right, BUTTON_RIGHT}, {XK_s, BUTTON_JUMP}, {XK_Escape, BUTTON_EXIT}};

// With the library's input thread held off, a key pressed (and then let go)
// at the display is not yet in the sample: it waits for the thread's next
// look. Taking the input in, as the game loop does before each sample, puts
// it in that very sample.
TEST_F(DisplayInputTest, KeyThatReachedTheDisplayIsInTheNextSample)
{
    for (const BUTTON_KEY &b : button_keys) {
        SCOPED_TRACE(XKeysymToString(b.key));
        DISABLE();
        controls_take_input();
        ASSERT_EQ(controls_sample() & b.button, 0);

        send_key(b.key, true);
        EXPECT_EQ(controls_sample() & b.button, 0) << "the key counted before the input was taken in";
        controls_take_input();
        EXPECT_EQ(controls_sample(), b.button);

        send_key(b.key, false);
        EXPECT_EQ(controls_sample(), b.button) << "the key's release counted before the input was taken in";
        controls_take_input();
        EXPECT_EQ(controls_sample(), 0);
        ENABLE();
    }
}

// The library's thread goes on taking the input in beside the game's loop:
// a key held is seen by both, and the thread alone takes in its release.
TEST_F(DisplayInputTest, LibrarysThreadStillTakesTheInputIn)
{
    send_key(XK_Right, true);
    controls_take_input();
    EXPECT_EQ(controls_sample(), BUTTON_RIGHT);
    send_key(XK_Right, false);
    for (int waited = 0; waited < 1000 && controls_sample() != 0; waited++)
        rest(1);
    EXPECT_EQ(controls_sample(), 0) << "the library's thread did not take the release in within a second";
}

} // namespace
