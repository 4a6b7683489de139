// The game shell: start-up and shutdown around the screen flow.
#include "shell.h"

#include <cstdlib>
#include <ctime>

#include "assets.h"
#include "controls.h"
#include "flow.h"
#include "game.h"
#include "gamelog.h"
#include "music.h"
#include "pause.h"
#include "screen.h"
#include "settings.h"

namespace
{

constexpr int GAME_TIMER_PERIOD = 19886; // BPS_TO_TIMER(60): 60 ticks a second

void _log(const char *text)
{
    fputs(text, f_log);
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

// The title screens write to the log unconditionally, so when "log.txt"
// cannot be written the run goes on with a scratch file in its place.
int _shell_open_log(void)
{
    f_log = fopen("log.txt", "w");
    if (f_log)
        return 0;
    fprintf(stderr, "Couldn't write 'log.txt': running without a log\n");
    f_log = tmpfile();
    if (f_log)
        return 0;
    fprintf(stderr, "Unable to open a log file!\n");
    return -1;
}

// Steps 4 to 9 of start-up: library, sound, music, display, buffer, data.
int _shell_start_library(int gfx_card)
{
    _log("Opening Allegro...\n");
    // Without a display the library cannot start, and the next call would
    // crash; the timer and keyboard must be there for every screen.
    if (allegro_init() != 0 || install_timer() != 0 || install_keyboard() != 0)
        return _shell_fail("Unable to init Allegro!",
                           allegro_error[0] ? allegro_error : "is there a display?");
    set_window_title("snowgame");
    settings_load(stderr); // allegro.cfg is read by allegro_init; warnings go to the terminal only
    controls_init();

    _log("Installing Sound...\n");
    if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0)
        return _shell_fail("Unable to init sound driver!", allegro_error);

    _log("Music (MikMod) init...\n");
    music_init();

    _log("Setting up screen...\n");
    set_color_depth(DISPLAY_DEPTH);
    if (set_gfx_mode(gfx_card, BUFFER_W * settings.scale, BUFFER_H * settings.scale, 0, 0) != 0)
        return _shell_fail("Error while trying to set up screen!", allegro_error);
    pause_init();
    clear_bitmap(screen);
    buffer = create_bitmap(BUFFER_W, BUFFER_H);
    if (!buffer)
        return _shell_fail("Unable to create the screen buffer!", nullptr);
    clear_to_color(buffer, 0);

    _log("Loading data...\n");
    if (!assets_well_formed("data.dat"))
        return _shell_fail("Unable to load Datafile: data.dat", "missing, cut short or not a datafile");
    data = load_datafile("data.dat");
    if (!data)
        return _shell_fail("Unable to load Datafile: data.dat", "missing or unreadable");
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

// Shutdown in reverse order of start-up; the log is the last to go.
void _shell_shutdown(void)
{
    _log("Cleaning up...\n");
    music_quit();
    remove_int(timer_callback);
    destroy_bitmap(buffer);
    buffer = nullptr;
    unload_datafile(data);
    data = nullptr;
    allegro_exit();
    fclose(f_log);
    f_log = nullptr;
}

} // namespace

int shell_run(int gfx_card)
{
    if (_shell_open_log() != 0)
        return -1;
    _log("## Vintrafest 2006 - Entry by Quillan Draxby\n");
    _log("# This is the PC version!\n");
    _log("Init RNG...\n");
    srand(static_cast<unsigned>(time(nullptr)));
    if (_shell_start_library(gfx_card) != 0)
        return -1;
    install_int_ex(timer_callback, GAME_TIMER_PERIOD);
    _log("Running title screen...\n");
    title();
    _shell_shutdown();
    return 0;
}

