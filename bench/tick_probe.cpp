// Does the real game loop keep 60 ticks a second, with no tick lost or run
// twice? Starts the game's display, sound and timer as the game does, plays
// level 1 through the real game() with no button held (the controls'
// stand-in holds none; the snowman stands at the start; level 1 has nothing
// that kills it), and counts:
//  - the ticks due, by a timer callback of its own at the game's rate;
//  - the ticks run, exactly: explosions_advance runs once in every tick of
//    level 1, and the link wraps it with a counter (--wrap);
//  - from a second thread, every millisecond: timer_ticks, the game's
//    backlog of due ticks not yet run (below 0 would be a tick run twice),
//    and the ticks run in each whole second.
// At the end Exit held by the stand-in makes game() return, and ticks run
// must equal ticks due minus the backlog left.
//   tick_probe <seconds> [game speed, percent]   (run in the runnable folder, under X)
// At a game speed below 100 the game's timer runs at its share of the 60
// ticks a second (game_set_speed), and so does the probe's.
#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "assets.h"
#include "controls.h"
#include "flow.h"
#include "game.h"
#include "map.h"
#include "music.h"
#include "player.h"
#include "screen.h"

static std::atomic<long> probe_due{0}; // callbacks at the game's rate since the game began
static std::atomic<long> ticks_run{0}; // game ticks run, counted by the wrap below

static void probe_callback(void)
{
    probe_due++;
}

extern "C" void __real__Z18explosions_advancev(void);
extern "C" void __wrap__Z18explosions_advancev(void)
{
    ticks_run++;
    __real__Z18explosions_advancev();
}

struct WATCH {
    std::atomic<bool> in_game{false};
    double seconds = 0;
    // Results.
    long samples = 0;
    int max_backlog = 0;          // the most due ticks waiting at one look
    int min_backlog = 0;          // below 0 would be a tick run twice
    std::vector<long> per_second; // ticks run in each whole second
};

static double now_seconds(void)
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

static void watch(WATCH *w)
{
    while (!w->in_game)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    double start = now_seconds();
    long second_start_ticks = ticks_run.load();
    int second = 0;
    while (now_seconds() - start < w->seconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        int backlog = timer_ticks.load();
        w->samples++;
        w->max_backlog = std::max(w->max_backlog, backlog);
        w->min_backlog = std::min(w->min_backlog, backlog);
        int now_second = static_cast<int>(now_seconds() - start);
        if (now_second > second) {
            long run = ticks_run.load();
            w->per_second.push_back(run - second_start_ticks);
            second_start_ticks = run;
            second = now_second;
        }
    }
    controls_stand_in(BUTTON_EXIT); // game() returns at its next frame
}

int main(int argc, char **argv)
{
    WATCH w;
    w.seconds = argc > 1 ? atof(argv[1]) : 600;
    int percent = argc > 2 ? atoi(argv[2]) : 100;
    long rate = 60 * percent / 100; // ticks a second due
    if (allegro_init() != 0 || install_timer() != 0 || install_keyboard() != 0)
        return 1;
    if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0)
        return 1;
    music_init();
    set_color_depth(16);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0)
        return 1;
    buffer = create_bitmap(SCREEN_W / 2, SCREEN_H / 2);
    data = load_datafile("data.dat");
    if (!data || !assets_match_catalogue(data)) {
        fprintf(stderr, "tick_probe: run me in the runnable folder\n");
        return 1;
    }
    PLAYER player{};
    MAP *map = get_map(1); // starts the level's music, as a game does
    if (!map)
        return 1;
    player_init(&player, map);
    controls_stand_in(0); // no button held, whatever the keyboard does

    game_set_speed(percent);
    std::thread watcher(watch, &w);
    // The game resets timer_ticks on entry; the probe's own count starts with it.
    probe_due = 0;
    install_int_ex(probe_callback, BPS_TO_TIMER(rate));
    w.in_game = true;
    double start = now_seconds();
    int result = game(&player, map, 1);
    double wall = now_seconds() - start;
    remove_int(probe_callback);
    watcher.join();
    long due = probe_due.load();
    int left = timer_ticks.load();

    long run = ticks_run.load();
    long low = w.per_second.empty() ? 0 : *std::min_element(w.per_second.begin(), w.per_second.end());
    long high = w.per_second.empty() ? 0 : *std::max_element(w.per_second.begin(), w.per_second.end());
    long off_by_more_than_one = std::count_if(w.per_second.begin(), w.per_second.end(),
                                              [rate](long n) { return n < rate - 1 || n > rate + 1; });
    printf(
        "tick_probe game_speed=%d%% seconds=%.1f game_result=%d ticks_due=%ld ticks_run=%ld backlog_left=%d "
        "ticks_per_second=%.3f seconds_min=%ld seconds_max=%ld seconds_off_by_more_than_1=%ld/%zu "
        "max_backlog=%d min_backlog=%d looks=%ld\n",
        percent, wall, result, due, run, left, run / wall, low, high, off_by_more_than_one,
        w.per_second.size(), w.max_backlog, w.min_backlog, w.samples);
    // The two callbacks began a moment apart: one tick either way is that,
    // not a lost or doubled tick.
    long unexplained = due - left - run;
    printf("tick_probe %s: ticks due - backlog - ticks run = %ld\n",
           (w.min_backlog >= 0 && unexplained >= -1 && unexplained <= 1) ? "OK" : "MISMATCH", unexplained);
    controls_stand_in(-1);
    music_stop();
    return 0;
}
END_OF_MAIN()
