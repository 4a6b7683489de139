// Draws the frames of a recorded run (a demo of one attempt) with the
// game's own drawing code, in the order of the game's frame, into numbered
// BMP pictures; or the whole level in one picture with the path that the
// run takes through it.
//
//   snow_replay_render [--levels DIR] <demo> <out dir> [every n ticks] [first tick] [last tick]
//   snow_replay_render [--levels DIR] --map <demo> <out.bmp>
//
// --levels DIR: a demo of the pack in the folder DIR, played with it.
// Run it in the runnable folder (data.dat, maps/, levels/).
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "background.h"
#include "boss.h"
#include "enemy.h"
#include "game.h"
#include "screen.h"
#include "sim.h"

namespace
{

struct RENDER {
    std::string dir;
    int every;
    int first;
    int last;
    int written;
};

void _after_tick(SIM_GAME *game, void *context)
{
    RENDER *render = static_cast<RENDER *>(context);
    int tick = game->tick - 1;
    if (tick < render->first || tick > render->last || (tick - render->first) % render->every != 0)
        return;
    game_draw(&game->player, game->map, game->level);
    char path[1024];
    snprintf(path, sizeof path, "%s/frame_%05d.bmp", render->dir.c_str(), tick);
    std::string reason;
    if (!screen_save_bitmap(path, buffer, &reason))
        fprintf(stderr, "ERROR: %s\n", reason.c_str());
    else
        render->written++;
}

struct PATH_POINT {
    int x, y; // world position of the player's box
    bool dying;
};

void _record_path(SIM_GAME *game, void *context)
{
    std::vector<PATH_POINT> *path = static_cast<std::vector<PATH_POINT> *>(context);
    if (!boss_battle_running() || boss_battle_running() == 1)
        path->push_back({sim_player_world_x(game), game->player.y, game->player.dying != 0});
}

// The level as its first frame shows it, ten columns at a time side by side,
// with the foes where they start and a dotted line where the run goes.
int _draw_level_map(const DEMO_ATTEMPT &run, const char *out_path)
{
    std::vector<PATH_POINT> path;
    SIM_REPORT report = sim_play(run, sim_extra_ticks(run.level), _record_path, &path);
    SIM_GAME game;
    if (!sim_begin(&game, run.level)) {
        fprintf(stderr, "ERROR! No map for level %d!\n", run.level);
        return 1;
    }
    const int chunk = 10; // columns per slice: the view shows ten whole ones
    BITMAP *level = create_bitmap(game.map->width * TILESIZE, 240);
    for (int column = 0; column < game.map->width; column += chunk) {
        game.map->scroll_column = column;
        game.map->scroll_offset = 0;
        background_display(game.map, game.level);
        map_display(game.map);
        enemies_display(game.map);
        blit(buffer, level, 0, 0, column * TILESIZE, 0, chunk * TILESIZE, 240);
    }
    for (size_t i = 0; i < path.size(); i += 4) {
        int colour = path[i].dying ? makecol(255, 0, 0) : makecol(255, 120, 0);
        circlefill(level, path[i].x + TILESIZE / 2, path[i].y + TILESIZE / 2, 1, colour);
    }
    sim_end(&game);
    std::string reason;
    bool saved = screen_save_bitmap(out_path, level, &reason);
    destroy_bitmap(level);
    if (!saved) {
        fprintf(stderr, "ERROR: %s\n", reason.c_str());
        return 1;
    }
    printf("level %d: %s; map in %s\n", run.level, sim_report_text(report).c_str(), out_path);
    return 0;
}

bool _read_run(const char *path, DEMO_ATTEMPT *run)
{
    std::string error;
    if (!sim_read_demo(path, run, &error)) {
        fprintf(stderr, "ERROR: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); // each line reaches a file or a pipe as it is printed
    std::string levels_folder, error;
    if (!sim_levels_option(&argc, argv, &levels_folder, &error)) {
        fprintf(stderr, "ERROR: %s\n", error.c_str());
        return 2;
    }
    if (argc == 4 && std::string(argv[1]) == "--map") {
        DEMO_ATTEMPT run;
        if (!_read_run(argv[2], &run) || !sim_start_headless())
            return 1;
        return _draw_level_map(run, argv[3]);
    }
    if (argc < 3) {
        fprintf(stderr,
                "usage: snow_replay_render [--levels DIR] <demo> <out dir> [every n ticks] [first tick] "
                "[last tick]\n"
                "       snow_replay_render [--levels DIR] --map <demo> <out.bmp>\n");
        return 2;
    }
    RENDER render = {argv[2], argc > 3 ? atoi(argv[3]) : 1, argc > 4 ? atoi(argv[4]) : 0,
                     argc > 5 ? atoi(argv[5]) : 1 << 30, 0};
    if (render.every < 1)
        render.every = 1;
    DEMO_ATTEMPT run;
    if (!_read_run(argv[1], &run))
        return 1;
    if (!sim_start_headless())
        return 1;
    SIM_REPORT report = sim_play(run, sim_extra_ticks(run.level), _after_tick, &render);
    printf("level %d: %s; %d frames written\n", run.level, sim_report_text(report).c_str(), render.written);
    return 0;
}
