// Test-playing the level being edited in the game, and solving it.
#include "edit_play.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "edit.h"
#include "edit_pack.h"
#include "level_text.h"
#include "quit.h"
#include "search.h"
#include "sim.h"

extern char **environ;

namespace
{

constexpr int TICKS_PER_SECOND = 60;
constexpr int WAIT_SLICE_US = 10000; // how often the wait for the game looks for a signal

std::string game_program; // the game test-play starts; empty: game_dir's snowgame_windowed

// A fresh file name for the level's map while the game plays it.
bool _temporary_map(std::string *path)
{
    char name[] = "/tmp/snow-editor-XXXXXX.map";
    int fd = mkstemps(name, 4);
    if (fd < 0)
        return false;
    close(fd);
    *path = name;
    return true;
}

// How the game's process ended, in words.
std::string _ending(int status)
{
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "was ended by signal " + std::to_string(WTERMSIG(status));
    return "ended";
}

// The editor's environment for the game, with the records off: trying a
// level out earns the player nothing and leaves no records behind.
std::vector<char *> _game_environment(void)
{
    static char records_off[] = "SNOWGAME_RECORDS=off";
    std::vector<char *> env;
    for (char **entry = environ; *entry; entry++)
        if (strncmp(*entry, "SNOWGAME_RECORDS=", 17) != 0)
            env.push_back(*entry);
    env.push_back(records_off);
    env.push_back(nullptr);
    return env;
}

// Starts the game in game_dir and waits for it; false with the reason.
bool _run_game(const char *game_dir, const std::vector<std::string> &args, int *status, std::string *why)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (game_program.empty())
        posix_spawn_file_actions_addchdir_np(&actions, game_dir);
    pid_t pid;
    std::vector<char *> env = _game_environment();
    int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        *why = "couldn't start " +
               (game_program.empty() ? std::string(game_dir) + "/" + EDIT_GAME_PROGRAM : game_program) +
               ": " + strerror(error);
        return false;
    }
    // A signal that ends the editor ends the game too, which then leaves as on Esc.
    bool passed_on = false;
    for (;;) {
        pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR) {
            *why = std::string("lost the game's process: ") + strerror(errno);
            return false;
        }
        if (quit_signal() && !passed_on) {
            kill(pid, quit_signal());
            passed_on = true;
        }
        usleep(WAIT_SLICE_US);
    }
}

// The snowman's place after every tick of the run, from a fresh attempt.
void _trace(int slot, const std::vector<uint8_t> &ticks, std::vector<EDIT_PATH_POINT> *path)
{
    SIM_GAME game;
    sim_begin_map(&game, slot, edit_map());
    path->clear();
    for (uint8_t buttons : ticks) {
        if (sim_tick(&game, buttons) != SIM_GO_ON)
            break;
        path->push_back({sim_player_world_x(&game), game.player.y});
    }
    sim_end(&game);
}

int _furthest_column(const std::vector<EDIT_PATH_POINT> &path)
{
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
            std::remove(place->c_str());
    }
    map_destroy(&map);
    return written;
}

void _remove_level(const std::string &place)
{
    if (edit_pack_active())
        edit_pack_play_remove(place);
    else
        std::remove(place.c_str());
}

} // namespace

void edit_play_use_game(const std::string &program)
{
    game_program = program;
}

bool edit_play_launch(const char *game_dir, int slot, std::string *message)
{
    std::vector<std::string> args = {game_program.empty() ? std::string("./") + EDIT_GAME_PROGRAM
                                                          : game_program};
    std::string place, reason = "couldn't write the level's map to /tmp";
    if (!_write_level(&args, &place, &reason)) {
        *message = "test-play failed: " + reason;
        return false;
    }
    args.insert(args.end(), {"-warp", std::to_string(slot)});
    int status = 0;
    std::string why;
    bool ran = _run_game(game_dir, args, &status, &why);
    _remove_level(place);
    if (!ran) {
        *message = "test-play failed: " + why;
        return false;
    }
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::string program = args[0].substr(args[0].find_last_of('/') + 1);
    *message = (ok ? "test-play over: " : "test-play failed: ") + program + " -warp " + std::to_string(slot) +
               " " + _ending(status);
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
    if (found)
        snprintf(line, sizeof line, "solver: beaten in %zu ticks (%.1f s); its way in orange", ticks.size(),
                 ticks.size() / double(TICKS_PER_SECOND));
    else
        snprintf(line, sizeof line, "solver: no way found; the furthest way, to column %d, in red",
                 _furthest_column(*path));
    *message = line;
    return found;
}
