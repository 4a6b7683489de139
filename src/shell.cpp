// The game shell: start-up and shutdown, the fixed-rate game loop, frame
// presentation, and the flow from the title screens through the levels.
#include "shell.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "assets.h"
#include "background.h"
#include "boss.h"
#include "collapse.h"
#include "controls.h"
#include "enemy.h"
#include "explosion.h"
#include "hud.h"
#include "intro.h"
#include "map.h"
#include "music.h"
#include "player.h"

FILE *f_log = nullptr;           // "log.txt", from the first step of start-up to shutdown
BITMAP *buffer = nullptr;        // back buffer, SCREEN_W/2 x SCREEN_H/2 = 320x240, 16-bit 5:6:5
DATAFILE *data = nullptr;        // "data.dat", from start-up step 9 to shutdown
std::atomic<int> timer_ticks{0}; // ticks due and not yet run; the timer adds, game() takes
int screen_shake = 0;            // display rows the picture stands lower, -2..2 (negative: higher)

namespace
{

constexpr int GAME_TIMER_PERIOD = 19886; // BPS_TO_TIMER(60): 60 ticks a second
constexpr int DISPLAY_W = 640;
constexpr int DISPLAY_H = 480;
constexpr int DISPLAY_DEPTH = 16;
constexpr int LEVEL_COUNT = 5;
constexpr int GAME_GOES_ON = 2; // a tick's verdict besides game()'s own results -1, 0, 1

// The kind of every object of the catalogue, by position (see assets.h).
int _asset_kind(int index)
{
    if (index >= SND_DEATH && index <= SND_POWERUP)
        return DAT_SAMPLE;
    if (index == FONT_MAIN)
        return DAT_FONT;
    return DAT_BITMAP;
}

// Position of the first object of the catalogue that is missing or of
// another kind, or ASSET_COUNT when all 32 are in place.
int _datafile_first_fault(const DATAFILE *datafile)
{
    int i = 0;
    while (i < ASSET_COUNT && datafile[i].type != DAT_END && datafile[i].type == _asset_kind(i) &&
           datafile[i].dat)
        i++;
    return i;
}

// Reads one big-endian 32-bit number of the datafile; false at its end.
bool _datafile_read_long(PACKFILE *f, int32_t *value)
{
    unsigned char bytes[4];
    if (pack_fread(bytes, 4, f) != 4)
        return false;
    *value = static_cast<int32_t>((uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) |
                                  (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]));
    return true;
}

// Skips n bytes; false when the file ends first.
bool _datafile_skip(PACKFILE *f, int32_t n)
{
    static char scratch[4096];
    while (n > 0) {
        int step = n < static_cast<int32_t>(sizeof scratch) ? n : static_cast<int32_t>(sizeof scratch);
        if (pack_fread(scratch, step, f) != step)
            return false;
        n -= step;
    }
    return true;
}

// ---- Start-up and shutdown ----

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

    _log("Installing Sound...\n");
    if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0)
        return _shell_fail("Unable to init sound driver!", allegro_error);

    _log("Music (MikMod) init...\n");
    music_init();

    _log("Setting up screen...\n");
    set_color_depth(DISPLAY_DEPTH);
    if (set_gfx_mode(gfx_card, DISPLAY_W, DISPLAY_H, 0, 0) != 0)
        return _shell_fail("Error while trying to set up screen!", allegro_error);
    clear_bitmap(screen);
    buffer = create_bitmap(SCREEN_W / 2, SCREEN_H / 2);
    if (!buffer)
        return _shell_fail("Unable to create the screen buffer!", nullptr);
    clear_to_color(buffer, 0);

    _log("Loading data...\n");
    if (!shell_datafile_well_formed("data.dat"))
        return _shell_fail("Unable to load Datafile: data.dat", "missing, cut short or not a datafile");
    data = load_datafile("data.dat");
    if (!data)
        return _shell_fail("Unable to load Datafile: data.dat", "missing or unreadable");
    // Every object is used by position: a file that does not follow the
    // catalogue would crash the game at its first use.
    if (!shell_datafile_ok(data)) {
        char detail[80];
        snprintf(detail, sizeof detail, "object %d is missing or of the wrong kind",
                 _datafile_first_fault(data));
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

// ---- Game loop ----

// One tick of the level: the battle, or the player and the hazards, then the
// effects and the music. Returns GAME_GOES_ON or game()'s result.
int _game_tick(PLAYER *player, MAP *map, int level, bool *game_over_played)
{
    boss_try_battle(player, map, level);
    if (boss_battle_running()) {
        if (boss_battle_advance(player, map) == -1)
            return -1;
    } else {
        int result = player_advance(player, map);
        if (result == -1) {
            player->lives--;
            if (player->lives >= 0)
                return 1;
            if (!*game_over_played) {
                asset_play(SND_GAME_OVER, 255);
                *game_over_played = true;
            }
        } else if (result == 1) {
            asset_play(SND_LEVEL_DONE, 255);
            return 0;
        }
        enemies_advance(map, player);
        collapse_advance(player, map);
    }
    explosions_advance();
    music_buffer_refill();
    return GAME_GOES_ON;
}

// One frame into buffer, back to front, then presented.
void _game_display(PLAYER *player, MAP *map, int level)
{
    game_draw_scene(player, map, level);
    if (player->lives < 0) {
        FONT *f = asset_font(FONT_MAIN);
        textout_centre_ex(buffer, f, "Game Over", 160, (240 - text_height(f)) / 2, makecol(0, 0, 0), -1);
    }
    flip_screen();
}

// ---- Screen flow ----

struct LEVEL_INFO {
    const char *title; // second line of the level screen
    const char *map;   // map file
    const char *music; // module started by get_map; null: silence
};

// The five levels; level n is row n - 1.
const LEVEL_INFO levels[LEVEL_COUNT] = {
    {"The Beginning", "maps/level1.map", "music/breeze.xm"},
    {"Enemy Territory", "maps/level2.map", "music/breeze.xm"},
    {"Run!", "maps/level3.map", "music/terror.xm"},
    {"Jump'n'Run!", "maps/level4.map", "music/terror.xm"},
    {"The End", "maps/level5.map", nullptr}, // the boss battle starts its own music
};

bool _level_exists(int level)
{
    return level >= 1 && level <= LEVEL_COUNT;
}

MAP *current = nullptr; // the map get_map loaded last; owned here, released by the next get_map or title

// One game from level 1 until it leads back to the second title screen.
// A missing map ends the game there: no attempt is played without a map.
void _title_play_game(PLAYER *player)
{
    MAP *map = get_map(1);
    if (!map)
        return;
    player_init(player, map);
    int level = 1;
    for (;;) {
        if (level_screen(level) != 0)
            return;
        map = get_map(level);
        if (!map)
            return;
        player_reset(player, map);
        int result = game(player, map, level);
        screen_shake = 0;
        if (result == -1)
            return;
        if (result == 0) {
            if (!_level_exists(level + 1))
                return; // nothing after the last level: the game is over
            level++;
        }
    }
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

// Walks the datafile's outline (magic, count, then each object's properties
// and chunk) without loading anything. The library's loader, reading past
// the end of a cut or garbled file, takes the end-of-file value for an
// object type and calls a loader that does not exist; so nothing it reads
// may lie beyond the end, and no object may claim that type. Nested
// datafiles, which the catalogue has none of, are refused too.
int shell_datafile_well_formed(const char *path)
{
    PACKFILE *f = pack_fopen(path, F_READ_PACKED);
    if (!f)
        return false;
    int32_t magic = 0, count = 0;
    bool ok =
        _datafile_read_long(f, &magic) && magic == DAT_MAGIC && _datafile_read_long(f, &count) && count >= 0;
    for (int32_t i = 0; ok && i < count; i++) {
        int32_t type = 0, stored = 0, size = 0;
        ok = _datafile_read_long(f, &type);
        while (ok && type == DAT_PROPERTY) {
            int32_t property = 0, length = 0;
            ok = _datafile_read_long(f, &property) && _datafile_read_long(f, &length) && length >= 0 &&
                 _datafile_skip(f, length) && _datafile_read_long(f, &type);
        }
        // The stored size is negative for a compressed chunk.
        ok = ok && type != DAT_END && type != DAT_FILE && _datafile_read_long(f, &stored) &&
             _datafile_read_long(f, &size) && stored != INT32_MIN &&
             _datafile_skip(f, stored < 0 ? -stored : stored);
    }
    pack_fclose(f);
    return ok;
}

int shell_datafile_ok(const DATAFILE *datafile)
{
    return datafile && _datafile_first_fault(datafile) == ASSET_COUNT;
}

void timer_callback(void)
{
    timer_ticks++;
}

void flip_screen(void)
{
    stretch_blit(buffer, screen, 0, 0, SCREEN_W / 2, SCREEN_H / 2, 0, screen_shake, SCREEN_W, SCREEN_H);
}

void game_draw_scene(PLAYER *player, MAP *map, int level)
{
    background_display(map, level);
    map_display(map);
    if (boss_battle_running()) {
        boss_display(player, map);
    } else {
        enemies_display(map);
        player_display(player, map);
    }
    explosions_display(map);
    if (boss_battle_running() >= 2)
        boss_cinema_display();
    else
        hud_display(player);
}

int game(PLAYER *player, MAP *map, int level)
{
    timer_ticks = 0; // ticks that came due during earlier screens are dropped
    boss_reset();
    enemies_create(map, level);
    collapse_start(level, 10, 1);
    clear_buttons();
    bool game_over_played = false; // SND_GAME_OVER sounds once per game over

    for (;;) {
        if (button_Exit())
            return -1;
        while (timer_ticks > 0) {
            int result = _game_tick(player, map, level, &game_over_played);
            if (result != GAME_GOES_ON)
                return result;
            timer_ticks--;
        }
        _game_display(player, map, level);
        while (timer_ticks <= 0) {
            music_buffer_refill();
            rest(1);
        }
    }
}

void title(void)
{
    PLAYER *player = static_cast<PLAYER *>(calloc(1, sizeof(PLAYER)));
    if (!player) {
        fprintf(stderr, "Not enough memory to start a game!\n");
        return;
    }
    if (title1() == 0) {
        intro();
        while (title2() == 0)
            _title_play_game(player);
        if (current)
            map_destroy(&current);
    }
    free(player);
}

int level_screen(int level)
{
    const char *level_title = _level_exists(level) ? levels[level - 1].title : "";
    music_stop(); // the level screen is silent
    clear_buttons();
    while (!button_Exit()) {
        if (button_B())
            break;
        clear_bitmap(buffer);
        FONT *f = asset_font(FONT_MAIN);
        textprintf_centre_ex(buffer, f, 160, 100, makecol(255, 255, 255), -1, "Level %d", level);
        textprintf_centre_ex(buffer, f, 160, 120, makecol(150, 150, 150), -1, "%s", level_title);
        music_buffer_refill();
        flip_screen();
        rest(1);
    }
    return button_Exit() ? -1 : 0;
}

MAP *get_map(int level)
{
    if (current)
        map_destroy(&current);
    current = nullptr;
    if (_level_exists(level)) {
        const LEVEL_INFO *info = &levels[level - 1];
        if (info->music)
            music_play(info->music);
        else
            music_stop();
        current = map_load(info->map);
    }
    if (!current)
        fprintf(stderr, "ERROR! No map for level %d!\n", level);
    return current;
}
