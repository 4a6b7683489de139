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
#include "background.h"
#include "boss.h"
#include "collapse.h"
#include "enemy.h"
#include "explosion.h"
#include "hud.h"
#include "map.h"
#include "music.h"
#include "player.h"
#include "shell.h"

static double seconds_now(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static MAP *_attempt(int level, PLAYER *player, MAP *old)
{
    char path[32];
    snprintf(path, sizeof path, "maps/level%d.map", level);
    if (old)
        map_destroy(&old);
    MAP *map = map_load(path);
    if (!map) {
        fprintf(stderr, "headless_ticks: no %s here\n", path);
        exit(1);
    }
    player_reset(player, map);
    boss_reset();
    enemies_create(map, level);
    collapse_start(level, 10, 1);
    return map;
}

// Runs right and jumps at walls and pits ahead: the snowman gets through
// most of each level, meeting its enemies and hurdles.
static void _guide(const PLAYER *p, const MAP *map, int *jump_left)
{
    int px = p->x + map->scroll_offset;
    int column = (px >= 0 ? px / TILESIZE : -1) + map->scroll_column;
    int row = p->y / TILESIZE;
    bool obstacle = false;
    for (int ahead = 1; ahead <= 2; ahead++)
        obstacle = obstacle || map_tile_solid(map, column + ahead, row) || !map_tile_solid(map, column + ahead, row + 1);
    if (obstacle && p->state == PLAYER_STANDING && *jump_left <= 0)
        *jump_left = 16;
    key[KEY_RIGHT] = 1;
    key[KEY_S] = (*jump_left)-- > 0;
}

static void _draw(PLAYER *player, MAP *map, int level)
{
    game_draw_scene(player, map, level);
}

// Ticks per second over `ticks` ticks of the level.
static double _run(int level, long ticks, bool draw)
{
    PLAYER player{};
    MAP *map = _attempt(level, &player, nullptr);
    player_init(&player, map);
    int jump_left = 0;
    double start = seconds_now();
    for (long t = 0; t < ticks; t++) {
        _guide(&player, map, &jump_left);
        key[KEY_ESC] = boss_battle_running() ? 1 : 0; // the outro returns at once
        bool again = false;
        boss_try_battle(&player, map, level);
        if (boss_battle_running()) {
            again = boss_battle_advance(&player, map) == -1;
        } else {
            int result = player_advance(&player, map);
            again = result != 0;
            if (!again) {
                enemies_advance(map, &player);
                collapse_advance(&player, map);
            }
        }
        explosions_advance();
        music_buffer_refill();
        if (draw)
            _draw(&player, map, level);
        if (again) {
            player.lives = 3;
            map = _attempt(level, &player, map);
        }
    }
    double rate = ticks / (seconds_now() - start);
    boss_reset();
    map_destroy(&map);
    return rate;
}

int main(int argc, char **argv)
{
    long ticks = argc > 1 ? atol(argv[1]) : 60000;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    set_color_depth(16);
    buffer = create_bitmap(320, 240);
    data = load_datafile("data.dat");
    if (!data || !shell_datafile_ok(data)) {
        fprintf(stderr, "headless_ticks: run me in the runnable folder (no usable data.dat here)\n");
        return 1;
    }
    music_init();
    srand(1);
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
