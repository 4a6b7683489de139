// Does the real game loop keep 60 ticks a second, with no tick lost or run
// twice? Starts the game's display, sound and timer as the game does, plays
// level 1 through the real game() with no key held (the snowman stands at
// the start; level 1 has nothing that kills it), and watches from a second
// thread, every millisecond:
//  - the ticks due, counted by a callback of its own at the game's rate;
//  - timer_ticks, the game's backlog of due ticks not yet run (never below 0,
//    or a tick ran twice);
//  - the ticks actually run, counted from the snowman's animation clock,
//    which steps once per tick, 0..5 (exact while under 6 ticks run between
//    two looks).
// At the end Esc makes game() return, and ticks run must equal ticks due
// minus the backlog left.
//   tick_probe <seconds>     (run in the runnable folder, under X)
#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "map.h"
#include "music.h"
#include "player.h"
#include "shell.h"

static std::atomic<long> probe_due{0}; // callbacks at the game's rate since the game began

static void probe_callback(void)
{
    probe_due++;
}

struct WATCH {
    PLAYER *player = nullptr;
    std::atomic<bool> in_game{false};
    double seconds = 0;
    // Results.
    long samples = 0;
    long ticks_run = 0;      // from the animation clock
    int max_backlog = 0;     // the most due ticks waiting at one look
    int min_backlog = 0;     // below 0 would be a tick run twice
    long aliasing_risk = 0;  // looks at which 6 or more ticks could have run unseen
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
    int last_clock = w->player->anim_delay;
    long second_start_ticks = 0;
    int second = 0;
    while (now_seconds() - start < w->seconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        int backlog = timer_ticks.load();
        int clock = w->player->anim_delay;
        int step = (clock - last_clock + 6) % 6;
        last_clock = clock;
        w->ticks_run += step;
        w->samples++;
        w->max_backlog = std::max(w->max_backlog, backlog);
        w->min_backlog = std::min(w->min_backlog, backlog);
        if (backlog >= 5)
            w->aliasing_risk++;
        int now_second = static_cast<int>(now_seconds() - start);
        if (now_second > second) {
            w->per_second.push_back(w->ticks_run - second_start_ticks);
            second_start_ticks = w->ticks_run;
            second = now_second;
        }
    }
    key[KEY_ESC] = 1; // game() returns at its next frame
}

int main(int argc, char **argv)
{
    WATCH w;
    w.seconds = argc > 1 ? atof(argv[1]) : 600;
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
    if (!data || !shell_datafile_ok(data)) {
        fprintf(stderr, "tick_probe: run me in the runnable folder\n");
        return 1;
    }
    PLAYER player{};
    MAP *map = get_map(1); // starts the level's music, as a game does
    if (!map)
        return 1;
    player_init(&player, map);
    player_reset(&player, map);
    w.player = &player;

    install_int_ex(timer_callback, BPS_TO_TIMER(60));
    std::thread watcher(watch, &w);
    // The game resets timer_ticks on entry; the probe's own count starts with it.
    probe_due = 0;
    install_int_ex(probe_callback, BPS_TO_TIMER(60));
    w.in_game = true;
    double start = now_seconds();
    int result = game(&player, map, 1);
    double wall = now_seconds() - start;
    remove_int(probe_callback);
    watcher.join();
    long due = probe_due.load();
    int left = timer_ticks.load();

    long low = w.per_second.empty() ? 0 : *std::min_element(w.per_second.begin(), w.per_second.end());
    long high = w.per_second.empty() ? 0 : *std::max_element(w.per_second.begin(), w.per_second.end());
    printf("tick_probe seconds=%.1f game_result=%d ticks_due=%ld ticks_run=%ld backlog_left=%d "
           "ticks_per_second=%.3f seconds_min=%ld seconds_max=%ld max_backlog=%d min_backlog=%d "
           "looks=%ld looks_at_risk=%ld\n",
           wall, result, due, w.ticks_run, left, w.ticks_run / w.seconds, low, high, w.max_backlog,
           w.min_backlog, w.samples, w.aliasing_risk);
    // The animation clock was counted up to the watcher's last look, the
    // due ticks up to game()'s return, and the two callbacks began a moment
    // apart: a tick or two either way is that, not a lost or doubled tick.
    long unexplained = due - left - w.ticks_run;
    printf("tick_probe %s: ticks due - backlog - ticks run = %ld\n",
           (w.min_backlog >= 0 && unexplained >= -2 && unexplained <= 2) ? "OK" : "MISMATCH", unexplained);
    music_stop();
    return 0;
}
END_OF_MAIN()
