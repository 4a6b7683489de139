// Headless speed of the game's logic: ticks per second of the full tick
// order (battle or player, enemies, collapse, then explosions and music)
// through the real modules, per level, with and without drawing a frame
// after every tick. Run in the runnable folder (data.dat, maps/).
//   headless_ticks [ticks per level]
#include <allegro.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "assets.h"
#include "boss.h"
#include "game.h"
#include "levels.h"
#include "map.h"
#include "music.h"
#include "player.h"
#include "random.h"
#include "screen.h"
#include "test_play.h"

static double seconds_now(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Ticks per second over `ticks` ticks of the level. The guide runs right and
// jumps at walls and pits ahead, so the snowman meets the level's enemies
// and hurdles; each attempt that ends starts again with a new game.
static double _run(int level, long ticks, bool draw)
{
    TEST_ATTEMPT attempt(level);
    if (!attempt.map) {
        fprintf(stderr, "headless_ticks: no %s here\n", levels_get(level)->map);
        exit(1);
    }
    RUN_RIGHT guide;
    double start = seconds_now();
    for (long t = 0; t < ticks; t++) {
        int buttons = guide.buttons(attempt.player, attempt.map);
        if (boss_battle_running())
            buttons |= BUTTON_EXIT; // the outro returns at once
        bool again = attempt.tick(buttons) != GAME_GOES_ON || attempt.player.lives < 0;
        if (draw)
            attempt.draw();
        if (again && !attempt.restart(true)) {
            fprintf(stderr, "headless_ticks: %s could not be loaded again\n", levels_get(level)->map);
            exit(1);
        }
    }
    return ticks / (seconds_now() - start);
}

int main(int argc, char **argv)
{
    long ticks = argc > 1 ? atol(argv[1]) : 60000;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    set_color_depth(16);
    buffer = create_bitmap(BUFFER_W, BUFFER_H);
    data = load_datafile("data.dat");
    if (!data || !assets_match_catalogue(data)) {
        fprintf(stderr, "headless_ticks: run me in the runnable folder (no usable data.dat here)\n");
        return 1;
    }
    music_init();
    random_seed(1);
    printf("(level 5 includes the outro's opening second of black after each battle)\n");
    for (int level = 1; level <= 5; level++) {
        double logic = _run(level, ticks, false);
        double with_frames = _run(level, ticks / 10, true);
        printf("level %d: %.0f ticks/s logic only, %.0f ticks/s with a frame drawn per tick\n", level, logic,
               with_frames);
    }
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("peak resident memory: %ld KiB\n", usage.ru_maxrss);
    return 0;
}
END_OF_MAIN()
