// Tests of the game loop and the screen flow. Every module the shell drives
// is replaced here by a scripted stand-in that records its calls, and the
// clock is simulated: rest() (wrapped at link time) advances a millisecond
// counter and fires timer_callback 60 times a simulated second.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "allegro_fixture.h"
#include "assets.h"
#include "background.h"
#include "boss.h"
#include "collapse.h"
#include "controls.h"
#include "enemy.h"
#include "explosion.h"
#include "hud.h"
#include "intro.h"
#include "map.h"
#include "music.h"
#include "flow.h"
#include "game.h"
#include "ghost.h"
#include "player.h"
#include "screen.h"
#include "sound_recorder.h"

namespace
{

// ---- The world around the shell, scripted ----

std::vector<std::string> calls; // stand-ins called, in order (music_buffer_refill left out)
long clock_ms = 0;              // simulated milliseconds
int rests = 0;                  // rest() calls

std::function<int(PLAYER *)> on_player_advance; // result of player_advance
std::function<void(long)> on_rest;              // after each simulated millisecond
std::function<void()> on_frame;                 // at the start of every drawn frame
int boss_running = 0;                           // what boss_battle_running reports
std::function<int()> on_boss_battle_advance;
std::vector<int> title1_results, title2_results; // consumed front to back
std::set<std::string> missing_maps;              // level_load fails for these
std::vector<std::string> music_played;           // "stop" for music_stop
std::vector<std::string> maps_loaded;
int maps_alive = 0;
std::vector<int> shake_at_level_screen; // screen_shake as each level screen starts
bool esc_pressed = false;               // Esc goes down in the level (start_every_level)

bool fail_calloc = false;

void record(const char *name)
{
    calls.push_back(name);
}

int pop_front(std::vector<int> &results)
{
    if (results.empty())
        return -1; // an unscripted screen leaves
    int r = results.front();
    results.erase(results.begin());
    return r;
}

// Time passes without a rest: a stalled main thread.
void stall(long ms)
{
    for (long i = 0; i < ms; i++) {
        clock_ms++;
        if (clock_ms * 60 / 1000 != (clock_ms - 1) * 60 / 1000)
            timer_callback();
    }
}

// Calls of name, or only those before the given call of boss_reset (the
// start of a game, counted from 0).
int count(const std::string &name, size_t before_game = SIZE_MAX)
{
    int n = 0;
    size_t games = 0;
    for (const std::string &c : calls) {
        if (c == "boss_reset" && games++ == before_game)
            break;
        n += c == name;
    }
    return n;
}

} // namespace

// ---- Link-time wraps of the library and the runtime ----

extern "C" {
void __real_rest(unsigned int);
void __wrap_rest(unsigned int ms)
{
    rests++;
    for (unsigned i = 0; i < ms; i++) {
        stall(1);
        if (on_rest)
            on_rest(clock_ms);
    }
}
void *__real_calloc(size_t, size_t);
void *__wrap_calloc(size_t n, size_t size)
{
    return fail_calloc ? nullptr : __real_calloc(n, size);
}
}

// ---- Stand-ins of the other modules ----

void background_display(const MAP *, int)
{
    if (on_frame)
        on_frame();
    record("background_display");
    clear_to_color(buffer, makecol(255, 255, 255));
}
void boss_reset(void)
{
    record("boss_reset");
}
int boss_battle_running(void)
{
    return boss_running;
}
int boss_try_battle(PLAYER *, MAP *, int)
{
    record("boss_try_battle");
    return 0;
}
int boss_battle_advance(PLAYER *, MAP *)
{
    record("boss_battle_advance");
    return on_boss_battle_advance ? on_boss_battle_advance() : 0;
}
void boss_display(PLAYER *, MAP *)
{
    record("boss_display");
}
void boss_cinema_display(void)
{
    record("boss_cinema_display");
}
void collapse_start(int, int init_delay, int delay)
{
    record(init_delay == 10 && delay == 1 ? "collapse_start" : "collapse_start(wrong delays)");
}
void collapse_reset(void)
{
    record("collapse_reset");
}
void collapse_advance(PLAYER *, MAP *)
{
    record("collapse_advance");
    screen_shake = 2; // the collapse shakes the screen
}
// What the demo's state hashes read (no demo is recorded or played here).
int32_t col_running, col_position, col_progress, col_step, col_init_delay, col_delay;
HURDLE col_hurdles[MAX_HURDLES];
ENEMY enemies[MAX_ENEMIES];
int32_t enemy_index;
void boss_state(int numbers[BOSS_STATE_COUNT])
{
    for (int i = 0; i < BOSS_STATE_COUNT; i++)
        numbers[i] = 0;
}
void enemies_create(MAP *, int)
{
    record("enemies_create");
}
void enemies_advance(MAP *, PLAYER *)
{
    record("enemies_advance");
}
void enemies_display(const MAP *)
{
    record("enemies_display");
}
void explosions_clear(void)
{
    record("explosions_clear");
}
void explosions_advance(void)
{
    record("explosions_advance");
}
void explosions_display(const MAP *)
{
    record("explosions_display");
}
void hud_display(const PLAYER *, bool)
{
    record("hud_display");
}
// The ghost keeps and draws nothing here: the records are off.
void ghost_attempt_begin(const MAP *, int) {}
void ghost_tick_end(const PLAYER *, const MAP *, int, int) {}
void ghost_display(const MAP *) {}
int title1(void)
{
    record("title1");
    return pop_front(title1_results);
}
int intro(void)
{
    record("intro");
    return -1; // cut short: the flow goes on all the same
}
int title2(void)
{
    record("title2");
    return pop_front(title2_results);
}
int outro(void)
{
    return 0;
}
MAP *level_load(const char *path)
{
    record("level_load");
    maps_loaded.push_back(path);
    if (missing_maps.count(path)) {
        fprintf(stderr, "ERROR: Couldn't open '%s'\n", path);
        return nullptr;
    }
    maps_alive++;
    return static_cast<MAP *>(__real_calloc(1, sizeof(MAP)));
}
void map_destroy(MAP **map)
{
    record("map_destroy");
    if (*map)
        maps_alive--;
    free(*map);
    *map = nullptr;
}
void map_display(const MAP *)
{
    record("map_display");
}
int music_init(void)
{
    return 0;
}
int music_play(const char *path)
{
    music_played.push_back(path);
    return 0;
}
void music_buffer_refill(void) {}
int music_stop(void)
{
    record("music_stop");
    music_played.push_back("stop");
    return 0;
}
int music_quit(void)
{
    return 0;
}
void music_pause(void)
{
    record("music_pause");
}
void music_resume(void)
{
    record("music_resume");
}
void player_init(PLAYER *player, MAP *)
{
    record("player_init");
    player->lives = 3;
    player->score = 0;
}
void player_reset(PLAYER *, MAP *)
{
    record("player_reset");
}
int player_advance(PLAYER *player, MAP *)
{
    record("player_advance");
    return on_player_advance ? on_player_advance(player) : 0;
}
void player_mark_assisted(void) {}
bool player_game_assisted(void)
{
    return false;
}
void player_display(PLAYER *, const MAP *)
{
    record("player_display");
}

namespace
{

class ShellFlow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        snow_test_start_allegro();
        data = snow_test_make_catalogue();
        calls.clear();
        clock_ms = 0;
        rests = 0;
        on_player_advance = nullptr;
        on_rest = nullptr;
        on_frame = nullptr;
        boss_running = 0;
        on_boss_battle_advance = nullptr;
        title1_results.clear();
        title2_results.clear();
        missing_maps.clear();
        music_played.clear();
        maps_loaded.clear();
        sounds_played.clear();
        shake_at_level_screen.clear();
        fail_calloc = false;
        screen_shake = 0;
        esc_pressed = false;
        for (int i = 0; i < KEY_MAX; i++)
            key[i] = 0;
        controls_stand_in(0); // the game's buttons: none held unless a test holds them
    }
    void TearDown() override
    {
        for (int i = 0; i < KEY_MAX; i++)
            key[i] = 0;
        controls_stand_in(-1);
        screen_shake = 0;
        on_rest = nullptr;
    }

    // Holds Esc from the given simulated time on, and no button before it.
    static void esc_at(long ms)
    {
        on_rest = [ms](long now) { controls_stand_in(now >= ms ? BUTTON_EXIT : 0); };
    }

    // The calls between the n-th and the (n+1)-th call of name (n from 0).
    static std::vector<std::string> between(const std::string &name, int n)
    {
        std::vector<std::string> out;
        int seen = -1;
        for (const std::string &c : calls) {
            if (c == name) {
                if (++seen > n)
                    break;
                continue;
            }
            if (seen == n)
                out.push_back(c);
        }
        return out;
    }

    static int played(int index)
    {
        int n = 0;
        for (const PLAYED_SOUND &p : sounds_played)
            n += p.sample == asset_sample(index);
        return n;
    }

    PLAYER player{};
    MAP map{};
};

// ---- game ----

TEST_F(ShellFlow, TickAndFrameRunInTheirOrder)
{
    player.lives = 3;
    esc_at(100);
    EXPECT_EQ(game(&player, &map, 1), -1);
    std::vector<std::string> setup(calls.begin(), calls.begin() + 5);
    EXPECT_EQ(setup, (std::vector<std::string>{"player_reset", "boss_reset", "enemies_create",
                                               "collapse_start", "explosions_clear"}));
    // The first frame runs no tick (the count starts at 0); every later one
    // runs the one tick that came due while it waited.
    std::vector<std::string> frame = {
        "map_display",     "enemies_display", "player_display",  "explosions_display", "hud_display",
        "boss_try_battle", "player_advance",  "enemies_advance", "collapse_advance",   "explosions_advance"};
    EXPECT_EQ(between("background_display", 0), frame);
    EXPECT_EQ(between("background_display", 3), frame);
    EXPECT_EQ(count("background_display"), count("player_advance") + 1);
    EXPECT_NEAR(count("player_advance"), 6, 1) << "60 ticks a second over 100 ms";
}

TEST_F(ShellFlow, EscHeldFromTheScreenBeforeIsForgottenButEscLaterLeaves)
{
    player.lives = 3;
    controls_stand_in(BUTTON_EXIT); // still held from the level screen
    esc_at(200);
    EXPECT_EQ(game(&player, &map, 1), -1);
    EXPECT_GE(count("player_advance"), 11);
    EXPECT_GE(clock_ms, 200);
    EXPECT_EQ(calls.back(), "hud_display") << "the frame that sees Esc runs no tick";
}

TEST_F(ShellFlow, StalledFrameRunsAllDueTicksBeforeItDraws)
{
    player.lives = 3;
    int frames = 0;
    on_frame = [&] {
        if (++frames == 3)
            stall(500); // the main thread stops for half a second while drawing
    };
    esc_at(800);
    EXPECT_EQ(game(&player, &map, 1), -1);
    // The third frame's drawing, then all 30 due ticks, then the fourth frame.
    std::vector<std::string> after_stall = between("background_display", 2);
    int ticks = 0;
    for (const std::string &c : after_stall)
        ticks += c == "player_advance";
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(after_stall.size(), 5 + 30 * 5u);
    EXPECT_EQ(between("background_display", 1).size(), 5 + 5u) << "before the stall: one tick per frame";
}

TEST_F(ShellFlow, LeavingToTheRightPlaysLevelDoneAndReturnsAtOnce)
{
    player.lives = 2;
    int ticks = 0;
    on_player_advance = [&](PLAYER *) { return ++ticks == 5 ? 1 : 0; };
    EXPECT_EQ(game(&player, &map, 2), 0);
    EXPECT_EQ(calls.back(), "player_advance") << "no enemies, collapse or explosions in that tick";
    ASSERT_EQ(sounds_played.size(), 1u);
    EXPECT_EQ(sounds_played[0].sample, asset_sample(SND_LEVEL_DONE));
    EXPECT_EQ(sounds_played[0].volume, 255);
    EXPECT_EQ(sounds_played[0].pan, 127);
    EXPECT_EQ(sounds_played[0].frequency, 1000);
    EXPECT_EQ(sounds_played[0].loop, 0);
    EXPECT_EQ(player.lives, 2);
}

// P held from 100 to 150 ms pauses; held again from 1100 to 1150 ms it goes
// on; Esc at 1300 ms leaves. No tick runs in the pause and none is caught
// up after it; the music is held and goes on.
TEST_F(ShellFlow, PRunsNoTicksWhilePausedAndCatchesNoneUpAfter)
{
    player.lives = 3;
    long resumed_at = 0;
    on_rest = [&](long now) {
        key[KEY_P] = (now >= 100 && now < 150) || (now >= 1100 && now < 1150) ? -1 : 0;
        controls_stand_in(now >= 1300 ? BUTTON_EXIT : 0);
        if (!resumed_at && !calls.empty() && calls.back() == "music_resume")
            resumed_at = now;
    };
    EXPECT_EQ(game(&player, &map, 1), -1);
    int ticks_before = 0, ticks_after = 0;
    bool paused = false;
    for (const std::string &c : calls) {
        if (c == "music_pause")
            paused = true;
        if (c == "player_advance")
            (paused ? ticks_after : ticks_before)++;
    }
    EXPECT_EQ(count("music_pause"), 1);
    EXPECT_EQ(count("music_resume"), 1);
    EXPECT_NEAR(ticks_before, 6, 1) << "60 ticks a second until the pause at 100 ms";
    EXPECT_GE(resumed_at, 1100);
    EXPECT_NEAR(ticks_after, (1300 - resumed_at) * 60 / 1000, 2) << "only the ticks due after going on";
}

TEST_F(ShellFlow, EscInThePauseLeavesTheLevelWithTheMusicHeld)
{
    player.lives = 3;
    on_rest = [](long now) {
        key[KEY_PAUSE] = now >= 100 && now < 150 ? -1 : 0;
        controls_stand_in(now >= 500 ? BUTTON_EXIT : 0);
    };
    EXPECT_EQ(game(&player, &map, 1), -1);
    EXPECT_EQ(count("music_pause"), 1);
    EXPECT_EQ(count("music_resume"), 0);
    EXPECT_EQ(calls.back(), "music_pause") << "no tick or frame after the pause began";
}

// "Game Over" in FONT_MAIN, black, centred, drawn over the white scene.
BITMAP *expected_game_over()
{
    BITMAP *expected = create_bitmap(320, 240);
    clear_to_color(expected, makecol(255, 255, 255));
    FONT *f = asset_font(FONT_MAIN);
    textout_centre_ex(expected, f, "Game Over", 160, (240 - text_height(f)) / 2, 0, -1);
    return expected;
}

bool same_picture(BITMAP *a, BITMAP *b)
{
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (getpixel(a, x, y) != getpixel(b, x, y))
                return false;
    return true;
}

TEST_F(ShellFlow, FourthFinishedDeathIsGameOverUntilEsc)
{
    player.lives = 3;
    on_player_advance = [](PLAYER *) { return -1; }; // a death finishes at the first tick
    BITMAP *white = create_bitmap(320, 240);
    clear_to_color(white, makecol(255, 255, 255));
    for (int lives_left : {2, 1, 0}) {
        EXPECT_EQ(game(&player, &map, 1), 1);
        EXPECT_EQ(player.lives, lives_left);
        EXPECT_TRUE(same_picture(buffer, white)) << "no \"Game Over\" while lives are left";
    }
    EXPECT_TRUE(sounds_played.empty());

    // The fourth: the scene runs on behind the text, deaths keep counting,
    // the sample sounds once, and only Esc leaves.
    int deaths = 0;
    on_player_advance = [&](PLAYER *) { return ++deaths % 20 == 0 || deaths == 1 ? -1 : 0; };
    long start = clock_ms;
    esc_at(start + 2000);
    EXPECT_EQ(game(&player, &map, 1), -1);
    EXPECT_GE(clock_ms - start, 2000);
    EXPECT_EQ(player.lives, -1 - (deaths / 20));
    EXPECT_LT(player.lives, -2);
    EXPECT_EQ(played(SND_GAME_OVER), 1);
    EXPECT_EQ(sounds_played.size(), 1u);
    EXPECT_EQ(sounds_played[0].volume, 255);
    BITMAP *expected = expected_game_over();
    EXPECT_TRUE(same_picture(buffer, expected)) << "\"Game Over\" in black, centred";
    destroy_bitmap(expected);
    destroy_bitmap(white);

    // A new game over plays the sample again: the flag is per game.
    player.lives = 0;
    on_player_advance = [](PLAYER *) { return -1; };
    esc_at(clock_ms + 100);
    EXPECT_EQ(game(&player, &map, 1), -1);
    EXPECT_EQ(played(SND_GAME_OVER), 2);
}

TEST_F(ShellFlow, BossBattleReplacesPlayerAndHazardsAndEndsTheGame)
{
    player.lives = 3;
    int battle_ticks = 0;
    on_frame = [&] {
        if (boss_running == 0 && count("player_advance") == 3)
            boss_running = 1; // the battle has begun
    };
    on_boss_battle_advance = [&] {
        if (++battle_ticks == 4)
            boss_running = 2; // the letterbox comes down
        return battle_ticks == 8 ? -1 : 0;
    };
    EXPECT_EQ(game(&player, &map, 5), -1);
    EXPECT_EQ(count("player_advance"), 3);
    EXPECT_EQ(count("enemies_advance"), 3);
    EXPECT_EQ(count("collapse_advance"), 3);
    EXPECT_EQ(calls.back(), "boss_battle_advance") << "the rest of the tick is not run";
    EXPECT_EQ(between("background_display", 4),
              (std::vector<std::string>{"map_display", "boss_display", "explosions_display", "hud_display",
                                        "boss_try_battle", "boss_battle_advance", "explosions_advance"}));
    std::vector<std::string> last_frame = between("background_display", count("background_display") - 1);
    EXPECT_EQ(last_frame[2], "explosions_display");
    EXPECT_EQ(last_frame[3], "boss_cinema_display");
    EXPECT_EQ(count("enemies_display"), 3);
}

// ---- level screen ----

TEST_F(ShellFlow, LevelScreenIsSilentAndShowsLevelAndTitle)
{
    const char *titles[] = {"The Beginning", "Enemy Territory", "Run!", "Jump'n'Run!", "The End"};
    FONT *f = asset_font(FONT_MAIN);
    for (int level = 1; level <= 5; level++) {
        SCOPED_TRACE(level);
        music_played.clear();
        // S held from the screen before does not start at once: let go,
        // then pressed again at the next whole 50 ms.
        on_rest = [](long now) { controls_stand_in(now % 50 == 0 ? BUTTON_JUMP : 0); };
        controls_stand_in(BUTTON_JUMP);
        EXPECT_EQ(level_screen(level), 0);
        EXPECT_EQ(music_played, std::vector<std::string>{"stop"});
        BITMAP *expected = create_bitmap(320, 240);
        clear_to_color(expected, 0);
        textprintf_centre_ex(expected, f, 160, 100, makecol(255, 255, 255), -1, "Level %d", level);
        textprintf_centre_ex(expected, f, 160, 120, makecol(150, 150, 150), -1, "%s", titles[level - 1]);
        EXPECT_TRUE(same_picture(buffer, expected));
        destroy_bitmap(expected);
    }
}

TEST_F(ShellFlow, LevelScreenLeavesWithEscAndEscWinsOverS)
{
    struct {
        bool s, esc;
        int result;
    } cases[] = {{true, false, 0}, {false, true, -1}, {true, true, -1}};
    for (auto c : cases) {
        on_rest = [c](long now) {
            if (now >= 20)
                controls_stand_in((c.s ? BUTTON_JUMP : 0) | (c.esc ? BUTTON_EXIT : 0));
        };
        EXPECT_EQ(level_screen(1), c.result) << "S " << c.s << ", Esc " << c.esc;
        controls_stand_in(0);
    }
}

// ---- title: the flow of the run ----

// Presses S on every level screen, once the screen has been up a moment,
// and lets it go again in the level, where Esc is held once esc_pressed is
// set, until the next level screen.
void start_every_level()
{
    on_rest = [](long) {
        bool level_screen = !calls.empty() && calls.back() == "music_stop";
        if (level_screen) {
            shake_at_level_screen.push_back(screen_shake);
            esc_pressed = false;
        }
        controls_stand_in(level_screen ? BUTTON_JUMP : esc_pressed ? BUTTON_EXIT : 0);
    };
}

TEST_F(ShellFlow, GamesAdvanceRetryAndReturnToTheSecondTitle)
{
    title1_results = {0};
    title2_results = {0, 0, -1};
    start_every_level();
    // Level 1 done; a life lost in level 2, then done; Esc in level 3.
    // The second game starts again at level 1, where Esc ends it too.
    // Each outcome comes at a game's second tick, after a first tick in
    // which the collapse has shaken the screen.
    std::vector<int> outcomes = {1, -1, 1};
    on_player_advance = [&](PLAYER *) -> int {
        size_t game_number = count("boss_reset") - 1;
        if (count("player_advance") - count("player_advance", game_number) < 2)
            return 0;
        if (game_number < outcomes.size())
            return outcomes[game_number];
        esc_pressed = true;
        return 0;
    };
    title();
    EXPECT_EQ(maps_loaded, (std::vector<std::string>{"maps/level1.map", "maps/level1.map", "maps/level2.map",
                                                     "maps/level2.map", "maps/level3.map", "maps/level1.map",
                                                     "maps/level1.map"}));
    EXPECT_EQ(music_played,
              (std::vector<std::string>{"music/breeze.xm", "stop", "music/breeze.xm", "stop",
                                        "music/breeze.xm", "stop", "music/breeze.xm", "stop",
                                        "music/terror.xm", "music/breeze.xm", "stop", "music/breeze.xm"}));
    EXPECT_EQ(count("player_init"), 2) << "every new game starts with 3 lives and score 0";
    EXPECT_EQ(count("player_reset"), 5);
    EXPECT_EQ(count("title2"), 3);
    EXPECT_EQ(count("intro"), 1);
    EXPECT_EQ(shake_at_level_screen, (std::vector<int>{0, 0, 0, 0, 0}))
        << "screen_shake is 0 after every game";
    EXPECT_EQ(screen_shake, 0);
    EXPECT_EQ(maps_alive, 0) << "every map released, the last one when title returns";
}

TEST_F(ShellFlow, LevelFiveCompletedEndsTheGameAtTheSecondTitle)
{
    title1_results = {0};
    title2_results = {0, -1};
    start_every_level();
    on_player_advance = [](PLAYER *) { return 1; }; // every level done at its first tick
    testing::internal::CaptureStderr();
    title();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(maps_loaded.back(), "maps/level5.map");
    EXPECT_EQ(maps_loaded.size(), 6u);
    EXPECT_EQ(count("title2"), 2);
    EXPECT_EQ(err, "") << "no level 6 is looked for";
    EXPECT_EQ(music_played.back(), "stop") << "level 5 is silent until its battle";
    EXPECT_EQ(maps_alive, 0);
}

TEST_F(ShellFlow, MissingMapNeverStartsAGame)
{
    struct {
        const char *missing;
        int level_screens;
    } cases[] = {{"maps/level1.map", 0}, {"maps/level2.map", 2}};
    for (auto c : cases) {
        SetUp();
        SCOPED_TRACE(c.missing);
        title1_results = {0};
        title2_results = {0, -1};
        missing_maps = {c.missing};
        start_every_level();
        on_player_advance = [](PLAYER *) { return 1; };
        testing::internal::CaptureStderr();
        title();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("ERROR: Couldn't open '") + c.missing + "'\n"), std::string::npos)
            << err;
        EXPECT_NE(err.find("ERROR! No map for level"), std::string::npos) << err;
        EXPECT_EQ(count("music_stop"), c.level_screens);
        EXPECT_EQ(count("player_reset"), c.level_screens == 0 ? 0 : 1) << "no attempt without a map";
        EXPECT_EQ(count("player_advance"), c.level_screens == 0 ? 0 : 1);
        EXPECT_EQ(count("title2"), 2) << "back to the second title screen";
        EXPECT_EQ(maps_alive, 0);
    }
}

TEST_F(ShellFlow, EscOnFirstTitleSkipsTheIntro)
{
    title1_results = {-1};
    title();
    EXPECT_EQ(calls, std::vector<std::string>{"title1"});
}

TEST_F(ShellFlow, EscOnLevelScreenLeadsBackToSecondTitle)
{
    title1_results = {0};
    title2_results = {0, -1};
    on_rest = [](long) {
        controls_stand_in(!calls.empty() && calls.back() == "music_stop" ? BUTTON_EXIT : 0);
    };
    title();
    EXPECT_EQ(count("title2"), 2);
    EXPECT_EQ(count("music_stop"), 1);
    EXPECT_EQ(count("player_reset"), 0);
    EXPECT_EQ(maps_alive, 0);
}

TEST_F(ShellFlow, NoMemoryForThePlayerEndsTheRun)
{
    fail_calloc = true;
    testing::internal::CaptureStderr();
    title();
    std::string err = testing::internal::GetCapturedStderr();
    fail_calloc = false;
    EXPECT_TRUE(calls.empty());
    EXPECT_NE(err, "");
}

} // namespace
