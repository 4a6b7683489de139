// The level editor: opens a level text or .map, or a level of a level pack,
// edits it in a window and saves it, test-plays it in the game and solves it.
//
//   snow_editor [-level N] FILE
//   snow_editor -pack NAME|FOLDER [-level N] [-data DIR] [-game PROGRAM]
//   snow_editor --help
//
// For a FILE, N is the level table's row the level is drawn and played as
// (background, foes, collapse, battle); without it the file's name says it
// ("level3.txt" is level 3), and level 1 serves when it does not. For a
// pack, N is its level (1 by default; one past its last adds a level); a
// NAME is a pack in the player's data folder, a new one when there is none.
// -data names the folder of data.dat (this program's by default), -game the
// game test-play starts (the installed launcher).
#include <allegro.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "edit_file.h"
#include "gamelog.h"
#include "edit_pack.h"
#include "edit_play.h"
#include "editor.h"
#include "levels.h"
#include "platform.h"
#include "quit.h"

namespace
{

const char *const USAGE = "usage: snow_editor [-level N] FILE, or snow_editor -pack NAME|FOLDER [-level N]";

// Each option with its value and what it does, one line each, for --help.
const char *const OPTION_LINES[] = {
    "-pack NAME|FOLDER  edit the level pack NAME of the player's data folder, or the one in FOLDER",
    "-level N           edit the pack's level N (one past its last adds one); a FILE is played as level N",
    "-data DIR          the folder of the game's data.dat (this program's folder by default)",
    "-game PROGRAM      the game that test-play starts",
    "--installed        as the installed editor: the pack my-levels, test-play with the game's --installed",
    "--help             show these lines and end",
};

// --help's text, under the name the program was started as.
std::string _help(const char *argv0)
{
    const char *slash = argv0 ? strrchr(argv0, '/') : nullptr;
    std::string program = slash ? slash + 1 : argv0 && argv0[0] ? argv0 : "snow_editor";
    std::string text =
        "Usage: " + program + " [OPTION]... FILE\n   or: " + program + " -pack NAME|FOLDER [OPTION]...\n";
    for (const char *line : OPTION_LINES)
        text += std::string("  ") + line + "\n";
    return text;
}

// Whether --help is among the arguments: it is answered before anything else.
bool _help_asked(int argc, char **argv)
{
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "--help") == 0)
            return true;
    return false;
}

int _usage(const std::string &why)
{
    gamelog_print(stderr, "snow_editor: " + why + "; " + USAGE);
    return 2;
}

// What the command line asks for.
struct ARGS {
    const char *path = nullptr; // a level file
    const char *pack = nullptr; // a pack's name or folder
    const char *data = nullptr; // data.dat's folder
    const char *game = nullptr; // the game test-play starts
    int slot = 0;
    bool installed =
        false; // --installed: the game as installed (the player's folders); the pack my-levels by default
};

// The folder of this program: the runnable folder, with data.dat and the game.
std::string _program_dir(const char *argv0)
{
    std::string program = platform_program_path(argv0);
    size_t slash = program.find_last_of('/');
    return slash == std::string::npos ? "." : program.substr(0, slash);
}

// A whole decimal number in 1..highest, or 0.
int _number(const char *text, int highest)
{
    char *end = nullptr;
    long n = strtol(text, &end, 10);
    return (*text && *end == '\0' && n >= 1 && n <= highest) ? static_cast<int>(n) : 0;
}

// The options' values; "" when all is well, else what is wrong.
std::string _read_args(int argc, char **argv, ARGS *args)
{
    for (int i = 1; i < argc; i++) {
        std::string name = argv[i];
        const char **value = name == "-pack"   ? &args->pack
                             : name == "-data" ? &args->data
                             : name == "-game" ? &args->game
                                               : nullptr;
        if (name == "--installed") {
            args->installed = true;
        } else if (name == "-level") {
            if (i + 1 >= argc || !(args->slot = _number(argv[++i], PACK_LEVELS_MAX + 1)))
                return "-level needs a level number";
        } else if (value) {
            if (i + 1 >= argc || !argv[i + 1][0])
                return name + " needs a value";
            *value = argv[++i];
        } else if (argv[i][0] == '-' || args->path) {
            return "unexpected argument '" + name + "'";
        } else {
            args->path = argv[i];
        }
    }
    if (args->pack && args->path)
        return "a pack or a level file, not both";
    if (args->installed && !args->pack && !args->path)
        args->pack = "my-levels"; // as the installed game's menu opens the editor
    if (!args->pack && !args->path)
        return "no level file given";
    if (!args->pack && args->slot > levels_count())
        return "-level needs a level number";
    return "";
}

// The pack's level opened: its folder (a name stands for one in the
// player's data folder), its table, its level's file. False after one line.
bool _open_pack(const ARGS &args, std::string *note)
{
    std::string pack = args.pack, folder = pack;
    if (pack.find('/') == std::string::npos) {
        if (!edit_pack_name_ok(pack)) {
            gamelog_print(stderr, "snow_editor: -pack: '" + pack +
                                      "' is no pack name (1 to 40 letters, digits, '-', '_', '.')");
            return false;
        }
        std::string packs = pack_data_folder();
        folder = packs.empty() ? "" : packs + "/" + pack;
        if (folder.empty()) {
            fprintf(stderr, "snow_editor: -pack: no data folder (HOME is not set)\n");
            return false;
        }
    }
    std::string error, file;
    if (!edit_pack_open(folder, &error) || !edit_pack_choose(args.slot ? args.slot : 1, &file, &error) ||
        !edit_file_open(file.c_str(), &error)) {
        if (!error.empty())
            gamelog_print(stderr, "snow_editor: " + error);
        return false;
    }
    *note = "pack " + folder + ", level " + std::to_string(edit_pack_slot()) + " of " +
            std::to_string(edit_pack_get().levels.size());
    return true;
}

bool _open_file(const ARGS &args, int *slot, std::string *note)
{
    std::string error;
    if (!edit_file_open(args.path, &error)) {
        if (!error.empty())
            gamelog_print(stderr, "snow_editor: " + error);
        return false;
    }
    *note = "opened " + std::string(args.path);
    *slot = args.slot;
    if (!*slot) {
        int guess = edit_file_slot_guess(args.path);
        *slot = guess >= 1 && guess <= levels_count() ? guess : 1;
        if (*slot != guess)
            *note += "; drawn and played as level 1 (-level N chooses)";
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    quit_catch_signals(); // a signal ends the editor as Esc and Q would
    quit_last_words("snow_editor: ended by %s\n", false);
    if (_help_asked(argc, argv)) {
        fputs(_help(argv[0]).c_str(), stdout);
        return 0;
    }
    ARGS args;
    std::string wrong = _read_args(argc, argv, &args);
    if (!wrong.empty())
        return _usage(wrong);
    std::string note;
    int slot = args.slot;
    if (args.pack ? !_open_pack(args, &note) : !_open_file(args, &slot, &note))
        return 1;
    if (args.pack)
        slot = edit_pack_slot();
    if (args.game)
        edit_play_use_game(args.game);
    if (args.installed)
        edit_play_installed(); // the game tried out keeps its log in the player's folder too
    return editor_run(slot, args.data ? std::string(args.data) : _program_dir(argv[0]), note);
}
END_OF_MAIN()
