// One attempt at a level, and the fixed-rate loop that plays it.
#include "game.h"

#include "assets.h"
#include "background.h"
#include "boss.h"
#include "collapse.h"
#include "controls.h"
#include "demo.h"
#include "enemy.h"
#include "explosion.h"
#include "ghost.h"
#include "hud.h"
#include "map.h"
#include "music.h"
#include "pause.h"
#include "player.h"
#include "screen.h"
#include "settings.h"

std::atomic<int> timer_ticks{0}; // ticks due and not yet run; the timer adds, game() takes

static bool game_over_played; // SND_GAME_OVER sounds once per game over
static int timer_speed;       // percent the timer runs at; 0 while it is not installed
static int attempt_ticks;     // ticks played since game_start
static int attempt_end;       // the GAME_ result of the last of them

void timer_callback(void)
{
    timer_ticks++;
}

void game_set_speed(int percent)
{
    // BPS_TO_TIMER(60) at full speed, as the game always ran.
    percent = percent < 50 ? 50 : percent > 100 ? 100 : percent;
    install_int_ex(timer_callback, BPS_TO_TIMER(60 * percent / 100));
    timer_speed = percent;
}

bool game_endless_lives(void)
{
    const DEMO_ASSISTS *assists = demo_assists();
    return assists ? assists->endless_lives : settings.endless_lives;
}

// Whether this tick plays with an assist on.
static bool _game_assisted(void)
{
    return settings.game_speed < 100 || game_endless_lives() || settings.no_shake;
}

void game_start(PLAYER *player, MAP *map, int level)
{
    player_reset(player, map);
    boss_reset();
    enemies_create(map, level);
    collapse_start(level, 10, 1);
    explosions_clear();
    screen_shake = 0;
    game_over_played = false;
    attempt_ticks = 0;
    attempt_end = GAME_GOES_ON;
}

// A death has run its course: a life goes (none with endless lives). With
// none left the game is over but the attempt goes on, showing "Game Over" until Esc.
static int _game_life_lost(PLAYER *player)
{
    if (game_endless_lives())
        return GAME_LIFE_LOST;
    player->lives--;
    if (player->lives >= 0)
        return GAME_LIFE_LOST;
    if (!game_over_played) {
        asset_play(SND_GAME_OVER, 255);
        game_over_played = true;
    }
    return GAME_GOES_ON;
}

// The tick itself, with its buttons already given to the controls.
static int _game_tick(PLAYER *player, MAP *map, int level)
{
    boss_try_battle(player, map, level);
    if (boss_battle_running()) {
        if (boss_battle_advance(player, map) == -1)
            return GAME_LEAVE;
    } else {
        int result = player_advance(player, map);
        if (result == -1 && _game_life_lost(player) == GAME_LIFE_LOST)
            return GAME_LIFE_LOST;
        if (result == 1) {
            asset_play(SND_LEVEL_DONE, 255);
            return GAME_LEVEL_DONE;
        }
        enemies_advance(map, player);
        collapse_advance(player, map);
    }
    explosions_advance();
    music_buffer_refill();
    return GAME_GOES_ON;
}

int game_tick(PLAYER *player, MAP *map, int level, int buttons)
{
    controls_tick_begin(buttons);
    if (_game_assisted())
        player_mark_assisted();
    int result = _game_tick(player, map, level);
    controls_tick_end();
    attempt_ticks++;
    attempt_end = result;
    return result;
}

int game_attempt_ticks(void)
{
    return attempt_ticks;
}

int game_attempt_end(void)
{
    return attempt_end;
}

// "Game Over" in black over everything; the art under it is light enough
// for black letters on every level.
static void _game_over_display(void)
{
    FONT *f = asset_font(FONT_MAIN);
    textout_centre_ex(buffer, f, "Game Over", BUFFER_W / 2, (BUFFER_H - text_height(f)) / 2, makecol(0, 0, 0),
                      -1);
}

void game_draw(PLAYER *player, MAP *map, int level)
{
    background_display(map, level);
    map_display(map);
    if (boss_battle_running()) {
        boss_display(player, map);
    } else {
        ghost_display(map);
        enemies_display(map);
        player_display(player, map);
    }
    explosions_display(map);
    if (boss_battle_running() >= 2)
        boss_cinema_display();
    else
        hud_display(player, game_endless_lives());
    if (player->lives < 0)
        _game_over_display();
}

int game(PLAYER *player, MAP *map, int level)
{
    // On the map as loaded, before the attempt changes it.
    ghost_attempt_begin(map, level);
    timer_ticks = 0; // ticks that came due during earlier screens are dropped
    game_start(player, map, level);
    demo_attempt_begin(player, map, level);
    if (demo_mode() == DEMO_PLAYING && timer_speed != settings.game_speed)
        game_set_speed(settings.game_speed); // a demo plays back at its own speed
    clear_buttons();
    pause_forget();

    for (;;) {
        if (button_Exit()) {
            demo_attempt_left(player, map);
            return GAME_LEAVE;
        }
        while (timer_ticks > 0) {
            controls_take_input();
            int buttons = demo_tick_buttons(controls_sample());
            if (buttons < 0)
                return GAME_LEAVE; // a demo's attempt ends here
            int result = game_tick(player, map, level, buttons);
            ghost_tick_end(player, map, buttons, result);
            if (!demo_tick_end(player, map, result != GAME_GOES_ON, result == GAME_LEAVE))
                return GAME_LEAVE;
            if (result != GAME_GOES_ON)
                return result;
            timer_ticks--;
        }
        game_draw(player, map, level);
        flip_screen();
        if (pause_requested()) { // over the frame just shown
            if (pause_hold() != 0) {
                demo_attempt_left(player, map);
                return GAME_LEAVE;
            }
            timer_ticks = 0; // the paused time is not caught up
        }
        if (demo_frame_shown())
            timer_ticks = 1; // a timed demo runs the next tick at once
        while (timer_ticks <= 0) {
            music_buffer_refill();
            rest(1);
        }
    }
}
