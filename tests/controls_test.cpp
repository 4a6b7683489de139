// The buttons of a tick, taken once at its start: what a recorded demo holds
// for a tick is what the tick was played with, even when a key changes while
// the tick runs.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "allegro_fixture.h"
#include "controls.h"
#include "demo.h"
#include "game.h"
#include "levels.h"
#include "map.h"
#include "music.h"
#include "player.h"
#include "settings.h"

namespace
{

constexpr int TICKS = 24; // ticks played before Esc

TIMER_DRIVER virtual_timer;
int ticks_given;          // ticks the virtual timer made due
std::vector<int> world_x; // the snowman's world x at the start of each tick, then at the end

int world_x_of(const PLAYER *p, const MAP *map)
{
    return map->scroll_column * TILESIZE + map->scroll_offset + p->x;
}

// Each rest makes the next tick due, with Right held at its start on every
// other tick; after TICKS ticks Esc is held instead, and the game leaves.
void virtual_rest(unsigned int, void (*)(void))
{
    bool done = ticks_given == TICKS;
    key[KEY_RIGHT] = !done && ticks_given % 2 == 0;
    key[KEY_ESC] = done;
    ticks_given++;
    timer_ticks++;
}

// The real game loop on level 1, with the keyboard read by the controls and
// the library's rest on a virtual clock.
class TickButtons : public AllegroTest
{
  protected:
    std::string path = testing::TempDir() + "snow_tick_buttons_" + std::to_string(getpid()) + ".dem";

    void SetUp() override
    {
        AllegroTest::SetUp();
        snow_test_start_display();
        music_init();
        settings_reset();
        controls_stand_in(-1);
        for (int k = 0; k < KEY_MAX; k++)
            key[k] = 0;
        virtual_timer.rest = virtual_rest;
        timer_driver = &virtual_timer;
        ticks_given = 0;
        world_x.clear();
    }
    void TearDown() override
    {
        timer_driver = nullptr; // the library must not shut a stand-in down
        key[KEY_RIGHT] = key[KEY_ESC] = 0;
        music_stop();
        remove(path.c_str());
    }
};

} // namespace

// The tick's first step, wrapped at link time: notes where the snowman
// stands, then turns Right over, as a key pressed or let go while the
// tick runs.
extern "C" int __real__Z15boss_try_battleP6PLAYERP3MAPi(PLAYER *player, MAP *map, int level);
extern "C" int __wrap__Z15boss_try_battleP6PLAYERP3MAPi(PLAYER *player, MAP *map, int level)
{
    world_x.push_back(world_x_of(player, map));
    key[KEY_RIGHT] = !key[KEY_RIGHT];
    return __real__Z15boss_try_battleP6PLAYERP3MAPi(player, map, level);
}

namespace
{

TEST_F(TickButtons, DemoRecordsTheButtonsEachTickWasPlayedWith)
{
    demo_record(path.c_str(), 1, 0, nullptr);
    MAP *map = map_load(levels_get(1)->map);
    ASSERT_NE(map, nullptr);
    PLAYER player{};
    player_init(&player, map);
    EXPECT_EQ(game(&player, map, 1), GAME_LEAVE);
    world_x.push_back(world_x_of(&player, map));
    map_destroy(&map);

    std::string error;
    ASSERT_EQ(demo_save(true, &error), 0) << error;
    DEMO demo;
    ASSERT_TRUE(demofile_read(path.c_str(), &demo, &error)) << error;
    ASSERT_EQ(demo.attempts.size(), 1u);
    const std::vector<uint8_t> &recorded = demo.attempts[0].ticks;
    ASSERT_EQ(recorded.size(), static_cast<size_t>(TICKS));
    ASSERT_EQ(world_x.size(), static_cast<size_t>(TICKS + 1)) << "Right turned over inside every tick";
    for (int t = 0; t < TICKS; t++) {
        SCOPED_TRACE(testing::Message() << "tick " << t);
        EXPECT_EQ(recorded[t], t % 2 == 0 ? BUTTON_RIGHT : 0) << "the buttons held at the tick's start";
        EXPECT_EQ(world_x[t + 1] > world_x[t], (recorded[t] & BUTTON_RIGHT) != 0)
            << "the snowman walks right exactly in the ticks recorded with Right";
    }
}

} // namespace
