// The command line: options with one value each, checked one by one.
#include "options.h"

#include <cstdlib>
#include <cstring>

#include "levels.h"

namespace
{

// Each option with its value and what it does, one line each, for --help.
const char *const OPTION_LINES[] = {
    "-record FILE       record the game played into FILE, a new demo",
    "-record-over FILE  the same, replacing FILE if it exists",
    "-playdemo FILE     play the demo FILE back",
    "-timedemo FILE     play the demo FILE back as fast as possible, silently, and time it",
    "-levels DIR        play the levels of the pack in the folder DIR",
    "-warp N            play level N alone",
    "-map FILE          play the map FILE in place of the level's own (level 1, or -warp's)",
    "--installed        keep the log, settings, records and ghosts in the player's state folder, records on",
    "--help             show these lines and end",
    "--version          show the game's version and end",
};

// The option's value; false when the option is the last word.
bool _value(int argc, char **argv, int *i, const char **value, std::string *error)
{
    // An empty word counts as a missing value, but a word that looks like an option is taken as it
    // stands: "-record -map" records into a file named "-map". On success *i is moved onto the
    // value, so the loop in options_parse goes on after it.
    if (*i + 1 >= argc || !argv[*i + 1][0]) {
        *error = std::string(argv[*i]) + " needs a " +
                 (strcmp(argv[*i], "-warp") == 0     ? "level number"
                  : strcmp(argv[*i], "-levels") == 0 ? "folder"
                                                     : "file name");
        return false;
    }
    *value = argv[++*i];
    return true;
}

// The upper bound shown is that of the table in use when the message is made.
std::string _not_a_level(const std::string &text)
{
    return "-warp: '" + text + "' is not a level number (1 to " + std::to_string(levels_count()) + ")";
}

// A whole number from 1 on; whether the table has that level is checked
// once the table is known.
bool _warp(const char *text, int *level, std::string *error)
{
    char *end = nullptr;
    long n = strtol(text, &end, 10);
    // "12x" stops at the x, and a word without digits leaves end at text. 0 is refused because
    // OPTIONS keeps it for "no -warp". The limit of 9999 also catches strtol's overflow result and
    // keeps the cast to int exact.
    if (*end != '\0' || end == text || n < 1 || n > 9999) {
        *error = _not_a_level(text);
        return false;
    }
    *level = static_cast<int>(n);
    return true;
}

// One option and its value into *options; false for anything wrong with it.
bool _option(int argc, char **argv, int *i, OPTIONS *options, std::string *error)
{
    const std::string name = argv[*i];
    const char *value = nullptr;
    // Stays null for -warp alone, whose value is a number; the tests below tell it apart by that.
    const char **slot = nullptr;
    if (name == "--installed") {
        options->installed = true;
        return true;
    }
    if (name == "--help" || name == "--version") {
        options->help = options->help || name == "--help";
        options->version = options->version || name == "--version";
        return true;
    }
    if (name == "-record" || name == "-record-over")
        slot = &options->record;
    else if (name == "-playdemo" || name == "-timedemo")
        slot = &options->demo;
    else if (name == "-map")
        slot = &options->map;
    else if (name == "-levels")
        slot = &options->levels;
    else if (name != "-warp") {
        *error = "unknown option '" + name +
                 "' (options: -record FILE, -record-over FILE, -playdemo FILE, "
                 "-timedemo FILE, -levels DIR, -warp N, -map FILE, --installed, --help, --version)";
        return false;
    }
    // Options that share a slot exclude each other: after "-record a", both a second -record and a
    // -record-over end here.
    if ((slot && *slot) || (!slot && options->warp)) {
        *error = name + ": given twice, or with another option of its kind";
        return false;
    }
    if (!_value(argc, argv, i, &value, error))
        return false;
    if (!slot)
        return _warp(value, &options->warp, error);
    *slot = value;
    options->record_over = options->record_over || name == "-record-over";
    options->timed = options->timed || name == "-timedemo";
    return true;
}

} // namespace

// The texts in *options point into argv, so argv must outlive them. After a failure *options holds
// what was read up to then.
bool options_parse(int argc, char **argv, OPTIONS *options, std::string *error)
{
    *options = OPTIONS();
    // _option moves i past a value: with "-warp 3 -map x", i goes from 1 to 2 inside it, and the
    // loop goes on at 3.
    for (int i = 1; i < argc; i++)
        if (!_option(argc, argv, &i, options, error))
            return false;
    // Tested after the last word, so the order of the options makes no difference.
    if (options->demo && (options->record || options->warp || options->map)) {
        *error = std::string(options->timed ? "-timedemo" : "-playdemo") +
                 " goes with no other option but -levels: the demo says what it plays";
        return false;
    }
    // With -levels the pack's table is not in play yet, so the caller has to call
    // options_check_warp once it is.
    return options->levels || options_check_warp(*options, error);
}

bool options_check_warp(const OPTIONS &options, std::string *error)
{
    // Needs no lower bound: _warp lets nothing below 1 through, and the 0 of no -warp passes.
    if (options.warp <= levels_count())
        return true;
    *error = _not_a_level(std::to_string(options.warp));
    return false;
}

int options_level(const OPTIONS &options)
{
    // -warp goes before -map: "-warp 3 -map x" starts at level 3.
    if (options.warp)
        return options.warp;
    return options.map ? 1 : 0;
}

std::string options_help(const char *program)
{
    std::string text = std::string("Usage: ") + program + " [OPTION]...\n";
    for (const char *line : OPTION_LINES)
        text += std::string("  ") + line + "\n";
    return text;
}

std::string options_version(void)
{
    // The literals are joined at compile time, so SNOW_VERSION must be a string literal itself.
    return "snowgame " SNOW_VERSION "\n";
}
