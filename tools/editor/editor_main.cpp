// The level editor: opens a level text or .map, edits it in a window and
// saves it, test-plays it in the game and solves it.
//
//   snow_editor [-level N] FILE
//
// N is the level table's row the level is drawn and played as (background,
// foes, collapse, battle); without it the file's name says it ("level3.txt"
// is level 3), and level 1 serves when it does not.
#include <allegro.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "edit_file.h"
#include "editor.h"
#include "levels.h"
#include "quit.h"

namespace
{

int _usage(const char *why)
{
    fprintf(stderr, "snow_editor: %s; usage: snow_editor [-level 1..%d] FILE\n", why, levels_count());
    return 2;
}

// The folder of this program: the runnable folder, with data.dat and the game.
std::string _program_dir(const char *argv0)
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string program = length > 0 ? std::string(path, length) : std::string(argv0);
    size_t slash = program.find_last_of('/');
    return slash == std::string::npos ? "." : program.substr(0, slash);
}

// A whole decimal number in 1..levels_count(), or 0.
int _slot_number(const char *text)
{
    char *end = nullptr;
    long n = strtol(text, &end, 10);
    return (*text && *end == '\0' && n >= 1 && n <= levels_count()) ? static_cast<int>(n) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    quit_catch_signals(); // a signal ends the editor as Esc and Q would
    const char *path = nullptr;
    int slot = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-level") == 0) {
            if (i + 1 >= argc || !(slot = _slot_number(argv[++i])))
                return _usage("-level needs a level number");
        } else if (argv[i][0] == '-' || path) {
            return _usage((std::string("unexpected argument '") + argv[i] + "'").c_str());
        } else {
            path = argv[i];
        }
    }
    if (!path)
        return _usage("no level file given");

    std::string error;
    if (!edit_file_open(path, &error)) {
        if (!error.empty())
            fprintf(stderr, "snow_editor: %s\n", error.c_str());
        return 1;
    }
    std::string note = "opened " + std::string(path);
    if (!slot) {
        int guess = edit_file_slot_guess(path);
        slot = guess >= 1 && guess <= levels_count() ? guess : 1;
        if (slot != guess)
            note += "; drawn and played as level 1 (-level N chooses)";
    }
    return editor_run(slot, _program_dir(argv[0]), note);
}
END_OF_MAIN()
