// Draws the frames of a replay with the game's own drawing code, in the
// order of the game's frame, into numbered BMP pictures.
//
//   snow_replay_render <replay> <out dir> [every n ticks] [first tick] [last tick]
//
// Run it in the runnable folder (data.dat, maps/).
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "background.h"
#include "boss.h"
#include "enemy.h"
#include "explosion.h"
#include "hud.h"
#include "shell.h"
#include "sim.h"

namespace {

struct RENDER {
    std::string dir;
    int every;
    int first;
    int last;
    int written;
};

// One frame of the game: background, map, figures, explosions, overlays.
void _draw_frame(SIM_GAME *game)
{
    background_display(game->map, game->level);
    map_display(game->map);
    if (boss_battle_running()) {
        boss_display(&game->player, game->map);
    } else {
        enemies_display(game->map);
        player_display(&game->player, game->map);
    }
    explosions_display(game->map);
    if (boss_battle_running() >= 2)
        boss_cinema_display();
    else
        hud_display(&game->player);
}

void _after_tick(SIM_GAME *game, void *context)
{
    RENDER *render = static_cast<RENDER *>(context);
    int tick = game->tick - 1;
    if (tick < render->first || tick > render->last || (tick - render->first) % render->every != 0)
        return;
    _draw_frame(game);
    char path[1024];
    snprintf(path, sizeof path, "%s/frame_%05d.bmp", render->dir.c_str(), tick);
    if (save_bitmap(path, buffer, nullptr) != 0)
        fprintf(stderr, "ERROR: Couldn't write to '%s'\n", path);
    else
        render->written++;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: snow_replay_render <replay> <out dir> [every n ticks] [first tick] [last tick]\n");
        return 2;
    }
    RENDER render = {argv[2], argc > 3 ? atoi(argv[3]) : 1, argc > 4 ? atoi(argv[4]) : 0,
                     argc > 5 ? atoi(argv[5]) : 1 << 30, 0};
    if (render.every < 1)
        render.every = 1;
    REPLAY replay;
    std::string error;
    if (!replay_read(argv[1], &replay, &error)) {
        fprintf(stderr, "ERROR: %s\n", error.c_str());
        return 1;
    }
    if (!sim_start_headless())
        return 1;
    SIM_REPORT report = sim_play(replay, replay.level == 5 ? 3000 : 0, _after_tick, &render);
    printf("level %d: %s; %d frames written\n", replay.level, sim_report_text(report).c_str(), render.written);
    return 0;
}
