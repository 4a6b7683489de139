// Test-playing the level being edited in the game, and solving it.
#include "edit_play.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "edit.h"
#include "edit_pack.h"
#include "level_text.h"
#include "platform.h"
#include "search.h"
#include "sim.h"

namespace
{

constexpr int TICKS_PER_SECOND = 60;

std::string game_program; // the game test-play starts; empty: game_dir's snowgame_windowed
bool game_installed;      // edit_play_installed: the game is started with --installed

// A fresh file name for the level's map while the game plays it.
bool _temporary_map(std::string *path)
{
    std::string name = platform_temp_folder() + "/snow-editor-XXXXXX.map";
    FILE *out = nullptr;
    if (platform_open_temporary(&name, 4, "", &out) != 0)
        return false;
    fclose(out);
    *path = name;
    return true;
}

// Starts the game in game_dir (or the -game program here) with the records
// off, since trying a level out earns the player nothing and leaves no
// records behind, and waits for it; false with the reason.
bool _run_game(const char *game_dir, const std::vector<std::string> &args, int *status, std::string *ending,
               std::string *why)
{
    if (platform_run_program(args, game_program.empty() ? game_dir : nullptr, status, ending, why))
        return true;
    *why = "couldn't start " +
           (game_program.empty() ? std::string(game_dir) + "/" + EDIT_GAME_PROGRAM : game_program) + ": " +
           *why;
    return false;
}

// The snowman's place after every tick of the run, from a fresh attempt.
void _trace(int slot, const std::vector<uint8_t> &ticks, std::vector<EDIT_PATH_POINT> *path)
{
    SIM_GAME game;
    sim_begin_map(&game, slot, edit_map());
    path->clear();
    for (uint8_t buttons : ticks) {
        // The tick that ends the attempt adds no point, so a run won on tick 300 gives 299 points.
        if (sim_tick(&game, buttons) != SIM_GO_ON)
            break;
        path->push_back({sim_player_world_x(&game), game.player.y});
    }
    sim_end(&game);
}

int _furthest_column(const std::vector<EDIT_PATH_POINT> &path)
{
    // An empty path gives column 0.
    int x = 0;
    for (const EDIT_PATH_POINT &p : path)
        x = std::max(x, p.x);
    return x / TILESIZE;
}

// Where the game finds the level: a temporary .map (-map) or a temporary
// copy of the pack (-levels), in *place; false with the reason.
bool _write_level(std::vector<std::string> *args, std::string *place, std::string *reason)
{
    MAP *map = edit_map();
    bool written = false;
    if (map && edit_pack_active()) {
        written = edit_pack_play_folder(map, place, reason);
        args->insert(args->end(), {"-levels", *place});
    } else if (map) {
        written = _temporary_map(place) && level_save_map(map, place->c_str(), reason);
        args->insert(args->end(), {"-map", *place});
        if (!written && !place->empty())
            platform_remove(*place);
    }
    map_destroy(&map);
    return written;
}

void _remove_level(const std::string &place)
{
    if (edit_pack_active())
        edit_pack_play_remove(place);
    else
        platform_remove(place);
}

} // namespace

void edit_play_use_game(const std::string &program)
{
    game_program = program;
}

void edit_play_installed(void)
{
    game_installed = true;
}

bool edit_play_launch(const char *game_dir, int slot, std::string *message)
{
    std::vector<std::string> args = {game_program.empty() ? std::string("./") + EDIT_GAME_PROGRAM
                                                          : game_program};
    std::string place, reason = "couldn't write the level's map to " + platform_temp_folder();
    if (!_write_level(&args, &place, &reason)) {
        *message = "test-play failed: " + reason;
        return false;
    }
    args.insert(args.end(), {"-warp", std::to_string(slot)});
    if (game_installed)
        args.push_back("--installed");
    int status = 0;
    std::string why, ending;
    bool ran = _run_game(game_dir, args, &status, &ending, &why);
    _remove_level(place);
    if (!ran) {
        *message = "test-play failed: " + why;
        return false;
    }
    bool ok = status == 0;
    std::string program = args[0].substr(args[0].find_last_of('/') + 1);
    *message = (ok ? "test-play over: " : "test-play failed: ") + program + " -warp " + std::to_string(slot) +
               " " + ending;
    return ok;
}

bool edit_play_solve(int slot, int beam, std::vector<EDIT_PATH_POINT> *path, std::string *message)
{
    SIM_GAME game;
    sim_begin_map(&game, slot, edit_map());
    std::vector<uint8_t> ticks;
    bool found = search_level(&game, beam, nullptr, &ticks);
    sim_end(&game);
    _trace(slot, ticks, path);
    char line[160];
    // At 60 ticks a second, 900 ticks read as 15.0 s.
    if (found)
        snprintf(line, sizeof line, "solver: beaten in %zu ticks (%.1f s); its way in orange", ticks.size(),
                 ticks.size() / double(TICKS_PER_SECOND));
    else
        snprintf(line, sizeof line, "solver: no way found; the furthest way, to column %d, in red",
                 _furthest_column(*path));
    *message = line;
    return found;
}
