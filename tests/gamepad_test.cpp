// Tests of the gamepad behind the button functions: a stand-in joystick
// driver is given to the library through the system driver's joystick
// driver list, so no device is needed.
#include <allegro.h>
#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "controls.h"
#include "settings.h"

namespace
{

// What the stand-in pad holds: the x of each of its four sticks (-1 left,
// 0 centre, 1 right), its ten buttons as bits, whether it still answers,
// and the y of each stick (-1 up, 0 centre, 1 down).
struct PadHeld {
    int x[4];
    unsigned buttons;
    bool unplugged;
    int y[4] = {0, 0, 0, 0};
};
PadHeld pad;

const int PAD_STICKS = 4;
const int PAD_BUTTONS = 10;

int stand_in_init(void)
{
    num_joysticks = 1;
    joy[0].flags = JOYFLAG_DIGITAL | JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
    joy[0].num_sticks = PAD_STICKS;
    for (int s = 0; s < PAD_STICKS; s++) {
        joy[0].stick[s].flags = joy[0].flags;
        joy[0].stick[s].num_axis = 2;
    }
    joy[0].num_buttons = PAD_BUTTONS;
    return 0;
}

void stand_in_exit(void) {}

// Like a real driver, the last state stays in joy[] when the device is gone.
int stand_in_poll(void)
{
    if (pad.unplugged)
        return -1;
    for (int s = 0; s < PAD_STICKS; s++) {
        JOYSTICK_AXIS_INFO &axis = joy[0].stick[s].axis[0];
        axis.pos = pad.x[s] * 127;
        axis.d1 = pad.x[s] < 0;
        axis.d2 = pad.x[s] > 0;
        JOYSTICK_AXIS_INFO &vertical = joy[0].stick[s].axis[1];
        vertical.pos = pad.y[s] * 127;
        vertical.d1 = pad.y[s] < 0;
        vertical.d2 = pad.y[s] > 0;
    }
    for (int b = 0; b < PAD_BUTTONS; b++)
        joy[0].button[b].b = (pad.buttons >> b) & 1;
    return 0;
}

JOYSTICK_DRIVER stand_in_pad = {
    AL_ID('S', 'T', 'N', 'D'),
    "stand-in pad",
    "stand-in pad",
    "stand-in pad",
    stand_in_init,
    stand_in_exit,
    stand_in_poll,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

_DRIVER_INFO pad_drivers[] = {
    {AL_ID('S', 'T', 'N', 'D'), &stand_in_pad, TRUE},
    {JOY_TYPE_NONE, &joystick_none, TRUE},
    {0, nullptr, 0},
};
_DRIVER_INFO no_pad_drivers[] = {
    {JOY_TYPE_NONE, &joystick_none, TRUE},
    {0, nullptr, 0},
};

_DRIVER_INFO *with_pad(void)
{
    return pad_drivers;
}
_DRIVER_INFO *without_pad(void)
{
    return no_pad_drivers;
}

void release_all_keys()
{
    for (int i = 0; i < KEY_MAX; i++)
        key[i] = 0;
}

// The controls started over with the given driver list.
class Gamepad : public ::testing::Test
{
  protected:
    void start(_DRIVER_INFO *(*drivers)(void))
    {
        snow_test_start_allegro();
        settings_reset();
        release_all_keys();
        pad = PadHeld{};
        remove_joystick();
        saved = system_driver->joystick_drivers;
        system_driver->joystick_drivers = drivers;
        controls_init();
    }
    void TearDown() override
    {
        remove_joystick();
        if (saved)
            system_driver->joystick_drivers = saved;
        pad = PadHeld{};
        controls_init(); // no pad again: the saved list has none
        release_all_keys();
    }
    _DRIVER_INFO *(*saved)(void) = nullptr;
};

struct PadCase {
    const char *what;
    PadHeld held;
    int left, right, jump, exit; // d_left, d_right, button_B, button_Exit
};

const PadCase pad_cases[] = {
    {"nothing", {{0, 0, 0, 0}, 0, false}, 0, 0, 0, 0},
    {"left stick left", {{-1, 0, 0, 0}, 0, false}, 1, 0, 0, 0},
    {"left stick right", {{1, 0, 0, 0}, 0, false}, 0, 1, 0, 0},
    {"d-pad (stick 3) left", {{0, 0, 0, -1}, 0, false}, 1, 0, 0, 0},
    {"d-pad (stick 3) right", {{0, 0, 0, 1}, 0, false}, 0, 1, 0, 0},
    {"a trigger at rest (stick 1 at one end)", {{0, -1, 0, 0}, 0, false}, 0, 0, 0, 0},
    {"the right stick (stick 2)", {{0, 0, 1, 0}, 0, false}, 0, 0, 0, 0},
    {"button 0 (A)", {{0, 0, 0, 0}, 1u << 0, false}, 0, 0, 1, 0},
    {"button 1 (B)", {{0, 0, 0, 0}, 1u << 1, false}, 0, 0, 1, 0},
    {"button 2 (X)", {{0, 0, 0, 0}, 1u << 2, false}, 0, 0, 0, 0},
    {"button 6 (Back)", {{0, 0, 0, 0}, 1u << 6, false}, 0, 0, 0, 1},
    {"button 7 (Start)", {{0, 0, 0, 0}, 1u << 7, false}, 0, 0, 0, 1},
    {"right and jump together", {{1, 0, 0, 0}, 1u << 0, false}, 0, 1, 1, 0},
    {"unplugged while holding left and jump", {{-1, 0, 0, 0}, 1u << 0, true}, 0, 0, 0, 0},
};

} // namespace

TEST_F(Gamepad, EachPadInputActsAsItsButton)
{
    start(with_pad);
    for (const PadCase &c : pad_cases) {
        pad = c.held;
        EXPECT_EQ(d_left() != 0, c.left != 0) << c.what;
        EXPECT_EQ(d_right() != 0, c.right != 0) << c.what;
        EXPECT_EQ(button_B() != 0, c.jump != 0) << c.what;
        EXPECT_EQ(button_Exit() != 0, c.exit != 0) << c.what;
    }
}

TEST_F(Gamepad, TheKeyboardWorksBesideThePadAndAfterItIsUnplugged)
{
    start(with_pad);
    key[KEY_RIGHT] = -1;
    EXPECT_EQ(d_right(), -1); // the key's own value, sign kept
    pad.unplugged = true;
    key[KEY_S] = -1;
    EXPECT_NE(button_B(), 0);
    EXPECT_NE(d_right(), 0);
    EXPECT_EQ(d_left(), 0);
}

TEST_F(Gamepad, WithoutAPadEveryButtonIsTheKeyboardAlone)
{
    start(without_pad);
    EXPECT_EQ(num_joysticks, 0);
    pad.x[0] = -1;
    pad.buttons = ~0u;
    EXPECT_EQ(d_left(), 0);
    EXPECT_EQ(button_B(), 0);
    EXPECT_EQ(keypressed2(), 0);
    key[KEY_LEFT] = -1;
    EXPECT_EQ(d_left(), -1);
}

TEST_F(Gamepad, AButtonHeldFromTheScreenBeforeWaitsToBeLetGo)
{
    start(with_pad);
    pad.buttons = 1u << 0 | 1u << 7; // jump and Start held into the next screen
    pad.x[0] = 1;
    clear_buttons();
    EXPECT_EQ(button_B(), 0);
    EXPECT_EQ(button_Exit(), 0);
    EXPECT_NE(d_right(), 0) << "the direction is left alone";
    pad.buttons = 0;
    EXPECT_EQ(button_B(), 0);
    pad.buttons = 1u << 0;
    EXPECT_NE(button_B(), 0) << "pressed again after letting go";
}

TEST_F(Gamepad, AnyButtonCountsOnceAsAKeyWhereTheGameWaitsForOne)
{
    start(with_pad);
    clear_keybuf();
    EXPECT_EQ(keypressed2(), 0);
    pad.x[0] = 1; // walking is no key
    EXPECT_EQ(keypressed2(), 0);
    for (int button = 0; button < PAD_BUTTONS; button++) {
        pad.buttons = 1u << button;
        EXPECT_NE(keypressed2(), 0) << "button " << button;
        EXPECT_EQ(keypressed2(), 0) << "button " << button << " held is no second key";
        pad.buttons = 0;
        EXPECT_EQ(keypressed2(), 0);
    }
}

// The pad's jump and back are the settings' buttons; the default ones keep
// their partners (B, Start) unless the other action took the partner.
TEST_F(Gamepad, JumpAndBackAreTheSettingsButtons)
{
    const struct {
        const char *what;
        int pad_jump, pad_back;
        unsigned jumps, backs; // the buttons 0..9 that act as each, one bit each
    } cases[] = {
        {"the defaults: A and B jump, Back and Start leave", 0, 6, 1u << 0 | 1u << 1, 1u << 6 | 1u << 7},
        {"X jumps, Y leaves: no partners", 2, 3, 1u << 2, 1u << 3},
        {"A jumps, B leaves: B is no partner", 0, 1, 1u << 0, 1u << 1},
        {"Start jumps, Back leaves", 7, 6, 1u << 7, 1u << 6},
        {"swapped: Back jumps, A leaves", 6, 0, 1u << 6, 1u << 0},
    };
    start(with_pad);
    for (const auto &c : cases) {
        settings.pad_jump = c.pad_jump;
        settings.pad_back = c.pad_back;
        for (int button = 0; button < PAD_BUTTONS; button++) {
            pad.buttons = 1u << button;
            EXPECT_EQ(button_B() != 0, (c.jumps >> button & 1) != 0) << c.what << ", button " << button;
            EXPECT_EQ(button_Exit() != 0, (c.backs >> button & 1) != 0) << c.what << ", button " << button;
        }
    }
}

// The menus read up and down from the left stick and the d-pad; the game's
// buttons still read only left and right.
TEST_F(Gamepad, TheMenusReadUpAndDownBesideLeftAndRight)
{
    const struct {
        const char *what;
        PadHeld held;
        int directions;
    } cases[] = {
        {"nothing", {{0, 0, 0, 0}, 0, false, {0, 0, 0, 0}}, 0},
        {"left stick up", {{0, 0, 0, 0}, 0, false, {-1, 0, 0, 0}}, PAD_UP},
        {"d-pad (stick 3) down", {{0, 0, 0, 0}, 0, false, {0, 0, 0, 1}}, PAD_DOWN},
        {"d-pad down and left", {{0, 0, 0, -1}, 0, false, {0, 0, 0, 1}}, PAD_DOWN | PAD_LEFT},
        {"left stick right", {{1, 0, 0, 0}, 0, false, {0, 0, 0, 0}}, PAD_RIGHT},
        {"a trigger (stick 1) and the right stick", {{0, -1, 1, 0}, 0, false, {0, 1, -1, 0}}, 0},
        {"unplugged while holding up", {{0, 0, 0, 0}, 0, true, {-1, 0, 0, 0}}, 0},
    };
    start(with_pad);
    for (const auto &c : cases) {
        pad = c.held;
        EXPECT_EQ(controls_pad_directions(), c.directions) << c.what;
        EXPECT_EQ(d_left() != 0, (c.directions & PAD_LEFT) != 0) << c.what;
        EXPECT_EQ(controls_sample() & (BUTTON_JUMP | BUTTON_EXIT), 0) << c.what;
    }
}
