// The game shell: start-up and shutdown around the screen flow.
#include "shell.h"

#include <allegro.h>

#include <cstdlib>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include "assets.h"
#include "controls.h"
#include "demo.h"
#include "display.h"
#include "flow.h"
#include "game.h"
#include "gamelog.h"
#include "intro.h"
#include "level_text.h"
#include "levels.h"
#include "map.h"
#include "modguard.h"
#include "music.h"
#include "options.h"
#include "pack.h"
#include "pause.h"
#include "platform.h"
#include "quit.h"
#include "random.h"
#include "safefile.h"
#include "screen.h"
#include "settings.h"
#include "soundnoise.h"

namespace
{

// The window's title: the game's title, as its desktop entry names it.
constexpr const char *SHELL_WINDOW_TITLE = "Tilko's Revenge";

void _log(const char *text)
{
    fputs(text, f_log);
}

// The settings, each warning shown on the terminal and kept in the log: a
// player who started the game from the desktop's menu finds it there.
void _shell_load_settings(void)
{
    FILE *warnings = platform_scratch_stream();
    settings_load_file(settings_path().c_str(), warnings ? warnings : stderr);
    if (!warnings)
        return;
    std::string text;
    char chunk[512];
    size_t got;
    rewind(warnings);
    while ((got = fread(chunk, 1, sizeof chunk, warnings)) > 0)
        text.append(chunk, got);
    fclose(warnings);
    fputs(text.c_str(), stderr);
    _log(text.c_str());
}

// A failure exit: its message ends the log without a line feed, and one line
// on stderr tells a player at a terminal why the game did not start.
int _shell_fail(const char *message, const char *detail)
{
    _log(message);
    fclose(f_log);
    f_log = nullptr;
    if (detail && detail[0])
        fprintf(stderr, "%s (%s)\n", message, detail);
    else
        fprintf(stderr, "%s\n", message);
    return -1;
}

// The log, or a scratch file in its place (gamelog_open). 0, or -1 when neither opens.
int _shell_open_log(void)
{
    if (gamelog_open())
        return 0;
    fprintf(stderr, "Unable to open a log file!\n");
    return -1;
}

bool close_button_asked; // the close button acts as Esc (asked for with any option)

// The close button acts as Esc held from then on; asked for only with an
// option, so that a plain run behaves as it always has.
void _shell_close_button(void)
{
    controls_window_closed();
}

// What a newly set display needs, at start-up and after every change of
// mode: the window's title, the pause when it loses the focus, the close button.
void _shell_redress(void)
{
    set_window_title(SHELL_WINDOW_TITLE);
    pause_init();
    if (close_button_asked)
        set_close_button_callback(_shell_close_button);
}

// The program's own mode (full screen for snowgame, a window for
// snowgame_windowed) unless the settings name one; full screen falls back
// to a window where the display has none.
int _shell_gfx_card(int gfx_card)
{
    if (settings.fullscreen == 1)
        return GFX_AUTODETECT;
    return settings.fullscreen == 0 ? GFX_AUTODETECT_WINDOWED : gfx_card;
}

// Step 5, the sound. Without a device the library picks no driver and the
// game plays silently: one line of the log says so, in place of the lines
// the sound library writes to the terminal while it looks for one.
int _shell_start_sound(int sound_card)
{
    soundnoise_hold();
    bool silent = false;
    int result = platform_install_sound(sound_card, &silent);
    soundnoise_release(!silent);
    if (silent)
        _log("No sound device found: playing silently\n");
    return result;
}

// Steps 5 to 8 of start-up: timer, keyboard, sound, music, display, buffer.
int _shell_start_devices(int gfx_card, int sound_card)
{
    // The timer and keyboard must be there for every screen.
    if (install_timer() != 0 || install_keyboard() != 0)
        return _shell_fail("Unable to init Allegro!",
                           allegro_error[0] ? allegro_error : "is there a display?");
    quit_watch(controls_window_closed); // a signal leaves every screen as on Esc
    // One name on the task bar and in the desktop's menu.
    set_window_title(SHELL_WINDOW_TITLE);
    _shell_load_settings(); // allegro.cfg, which allegro_init read too, read again and checked
    controls_init();

    _log("Installing Sound...\n");
    if (_shell_start_sound(sound_card) != 0)
        return _shell_fail("Unable to init sound driver!", allegro_error);

    _log("Music (MikMod) init...\n");
    music_init();

    _log("Setting up screen...\n");
    set_color_depth(DISPLAY_DEPTH);
    int card = _shell_gfx_card(gfx_card);
    if (set_gfx_mode(card, BUFFER_W * settings.scale, BUFFER_H * settings.scale, 0, 0) != 0)
        return _shell_fail("Error while trying to set up screen!", allegro_error);
    _shell_redress();
    clear_bitmap(screen);
    buffer = create_bitmap(BUFFER_W, BUFFER_H);
    if (!buffer)
        return _shell_fail("Unable to create the screen buffer!", nullptr);
    clear_to_color(buffer, 0);
    // From the first frame on: Alt+Enter and F11 switch the mode, F12 takes a screenshot.
    display_init(_shell_redress);
    screen_before_flip = display_hotkeys;
    return 0;
}

// Step 9: the datafile loaded in the background, checked against the catalogue.
int _shell_take_data(int status, DATAFILE *loaded)
{
    _log("Loading data...\n");
    if (status == ASSET_LOAD_NOT_A_FILE)
        return _shell_fail("Unable to load Datafile: data.dat", assets_load_refusal().c_str());
    if (status == ASSET_LOAD_MALFORMED)
        return _shell_fail("Unable to load Datafile: data.dat", "missing, cut short or not a datafile");
    if (status != ASSET_LOAD_OK)
        return _shell_fail("Unable to load Datafile: data.dat", "missing or unreadable");
    data = loaded;
    // Every object is used by position: a file that does not follow the
    // catalogue would crash the game at its first use.
    if (!assets_match_catalogue(data)) {
        char detail[80];
        snprintf(detail, sizeof detail, "object %d is missing or of the wrong kind",
                 assets_first_fault(data));
        unload_datafile(data);
        data = nullptr;
        return _shell_fail("Unable to load Datafile: data.dat", detail);
    }
    return 0;
}

// Steps 4 to 9 of start-up: library, sound, music, display, buffer, data.
// The datafile loads in the background from as soon as the library is up:
// the keyboard, sound and display take about as long to start.
int _shell_start_library(int gfx_card, int digi_card)
{
    _log("Opening Allegro...\n");
    settings_before_library();
    // The window's class, the desktop entry's StartupWMClass: the library
    // makes its window in allegro_init, with the class it holds then.
    platform_name_window("snowgame");
    // Without a display the library cannot start, and the next call would crash.
    if (quit_allegro_init() != 0)
        return _shell_fail("Unable to init Allegro!",
                           allegro_error[0] ? allegro_error : "is there a display?");
    quit_on_display_lost("Lost the display (the X server went away): ending at once\n", 1);
    set_color_depth(DISPLAY_DEPTH); // the depth the datafile's pictures are loaded in
    assets_load_start("data.dat");
    int started = _shell_start_devices(gfx_card, digi_card);
    DATAFILE *loaded = nullptr;
    int status = assets_load_finish(&loaded);
    if (started != 0) {
        if (loaded)
            unload_datafile(loaded);
        return started;
    }
    return _shell_take_data(status, loaded);
}

// Shutdown in reverse order of start-up; the log is the last to go.
void _shell_shutdown(void)
{
    quit_ending(); // the lines below are the last a signal may leave
    if (quit_signal()) {
        std::string line = std::string("Ending on ") + quit_signal_name(quit_signal()) + "...\n";
        _log(line.c_str());
    }
    _log("Cleaning up...\n");
    music_quit();
    remove_int(timer_callback);
    quit_watch_off();
    destroy_bitmap(buffer);
    buffer = nullptr;
    unload_datafile(data);
    data = nullptr;
    platform_end_done(); // the demo saved and the last lines logged: a session that ends may go on
    allegro_exit();
    fclose(f_log);
    f_log = nullptr;
}

// ---- Options ----

OPTIONS options;                  // the command line, read before anything starts
DEMO loaded_demo;                 // -playdemo or -timedemo: the demo, read before anything starts
std::vector<LEVEL> level_table;   // the game's levels with one map replaced (-map, or the demo's)
const char *program = "snowgame"; // the name errors are given under

// One line on stderr; a file's name or bytes in it shown printable.
int _shell_refuse(const std::string &why)
{
    gamelog_print(stderr, std::string(program) + ": " + why);
    return 1;
}

// The level table with level's map replaced by path, which must load (the
// map loader says why not, in one line naming the file).
int _shell_use_map(int level, const char *path)
{
    MAP *map = level_load(path);
    if (!map)
        return 1;
    map_destroy(&map);
    level_table.clear();
    for (int n = 1; n <= levels_count(); n++)
        level_table.push_back(*levels_get(n));
    level_table[level - 1].map = path;
    levels_use(level_table.data(), static_cast<int>(level_table.size()));
    return 0;
}

// -levels' pack in play in place of the game's own levels, once it is
// read and checked whole, and -warp's level in it.
int _shell_use_pack(void)
{
    static PACK pack; // in play until the program ends
    std::string error;
    if (!pack_load(options.levels, &pack, &error))
        return _shell_refuse("-levels: " + error);
    pack_use(pack);
    return options_check_warp(options, &error) ? 0 : _shell_refuse(error);
}

// A new demo's file: it may not exist (unless -record-over), and its folder
// must take a file.
int _shell_check_record(void)
{
    if (options.map && !demofile_map_name_fits(options.map))
        return _shell_refuse("-record: the -map file's name holds a control character or ends in a space; "
                             "a demo cannot keep it");
    if (!options.record_over && platform_file_kind(options.record) != PLATFORM_MISSING)
        return _shell_refuse(std::string("-record: '") + options.record +
                             "' exists; not replaced (use -record-over to replace it)");
    std::string probe = std::string(options.record) + ".XXXXXX";
    FILE *out = nullptr;
    if (platform_open_temporary(&probe, 0, "", &out) != 0)
        return _shell_refuse(std::string("-record: '") + options.record + "' cannot be written there");
    fclose(out);
    platform_remove(probe);
    return 0;
}

// The command line read into options, under the name it was typed as.
// 0, or 1 with one line.
int _shell_parse(int argc, char **argv)
{
    close_button_asked = argc > 1;
    static std::string typed; // the program's name as typed, for as long as the run
    if (argc > 0 && argv[0] && argv[0][0]) {
        typed = platform_program_name(argv[0]);
        program = typed.c_str();
    }
    std::string error;
    return options_parse(argc, argv, &options, &error) ? 0 : _shell_refuse(error);
}

// --installed: the player's state folder, made when missing, keeps the log,
// allegro.cfg, the records and the ghosts; the game's data is still read
// from the current folder, and nothing is written there. 0, or 1 with one line.
int _shell_use_state_folder(void)
{
    std::string home = platform_state_home();
    if (home.empty())
        return _shell_refuse("--installed: the player has no state folder (HOME is not set)");
    std::string folder = home + "/snowgame";
    if (int error = platform_make_folders(folder))
        return _shell_refuse("--installed: couldn't make the folder '" + folder + "' (" + strerror(error) +
                             ")");
    gamelog_set_folder(folder);
    settings_use_folder(folder);
    return 0;
}

// Everything the options ask for that can fail, checked before the log is
// opened, so that a bad command line changes nothing. 0, or 1 with one line.
int _shell_prepare(void)
{
    std::string error;
    if (options.installed && _shell_use_state_folder() != 0)
        return 1;
    if (options.levels && _shell_use_pack() != 0)
        return 1;
    if (options.map && _shell_use_map(options_level(options), options.map) != 0)
        return 1;
    if (options.record && _shell_check_record() != 0)
        return 1;
    if (options.demo) {
        if (!demofile_read(options.demo, &loaded_demo, &error))
            return _shell_refuse(error);
        // A pack demo's map may lie beyond the table in play: demo_belongs refuses it.
        if (loaded_demo.map_level && loaded_demo.map_level <= levels_count() &&
            _shell_use_map(loaded_demo.map_level, loaded_demo.map_path.c_str()) != 0)
            return 1;
        if (!demo_belongs(loaded_demo, options.demo, &error))
            return _shell_refuse(error);
    }
    return 0;
}

// What the run plays: a demo, one level, or the title screens.
void _shell_play(void)
{
    if (options.demo) {
        _log("Playing demo...\n");
        flow_play_demo();
    } else if (options_level(options)) {
        _log("Playing one level...\n");
        flow_play_level(options_level(options));
    } else {
        _log("Running title screen...\n");
        title();
    }
}

// Before shutdown, so that a demo that cannot be written says so in the
// log too: the recorded demo is saved. 0, or 1 when it could not be.
int _shell_save_demo(void)
{
    if (!options.record)
        return 0;
    std::string error;
    int saved = demo_save(options.record_over, &error);
    if (saved < 0) {
        gamelog_line(error);
        return _shell_refuse(error);
    }
    if (saved > 0)
        gamelog_print(stderr,
                      std::string(program) + ": no attempt was played: '" + options.record + "' not written");
    return 0;
}

// After shutdown: a timed demo says how fast it ran, a demo that went
// astray says where. The exit status.
int _shell_finish(void)
{
    if (options.demo && !demo_failure().empty())
        return _shell_refuse(demo_failure());
    if (options.timed)
        printf("timedemo %s: %s\n", options.demo, demo_timing_report().c_str());
    return 0;
}

} // namespace

int shell_run(int gfx_card, int argc, char **argv)
{
    modguard_child_main(argc, argv); // a module's probe, where it is this program started again
    quit_catch_signals();
    quit_last_words("Ending on %s...\nCleaning up...\n", true); // the shutdown's own lines
    std::string own_levels_error;                               // before the options, which count the levels
    bool own_levels_read = pack_use_own("maps", &own_levels_error) >= 0;
    if (_shell_parse(argc, argv) != 0)
        return 1;
    if (options.help || options.version) { // answered; nothing is started or written
        fputs((options.help ? options_help(program) : options_version()).c_str(), stdout);
        return 0;
    }
    if (!own_levels_read)
        return _shell_refuse(own_levels_error);
    if (_shell_prepare() != 0)
        return 1;
    if (_shell_open_log() != 0)
        return -1;
    _log("## Vintrafest 2006 - Entry by Quillan Draxby\n");
    _log("# This is the PC version!\n");
    _log("Init RNG...\n");
    unsigned seed = static_cast<unsigned>(time(nullptr));
    random_seed(seed);
    if (options.record)
        demo_record(options.record, seed, options.map ? options_level(options) : 0, options.map);
    if (options.demo)
        demo_play(loaded_demo, options.demo, options.timed);
    if (!options.demo && !options_level(options))
        title_prepare(); // the first title screen's module is checked while the library starts
    if (_shell_start_library(gfx_card, options.timed ? DIGI_NONE : DIGI_AUTODETECT) != 0)
        return -1;
    if (!options.timed)                      // a timed demo runs its ticks unpaced
        game_set_speed(settings.game_speed); // 60 ticks a second at full speed
    if (argc > 1)
        set_close_button_callback(_shell_close_button);
    _shell_play();
    int saved = _shell_save_demo();
    _shell_shutdown();
    int finished = _shell_finish();
    return saved ? saved : finished;
}
