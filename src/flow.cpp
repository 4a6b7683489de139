// The screen flow: title screens, story, level screens and attempts.
#include "flow.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets.h"
#include "controls.h"
#include "demo.h"
#include "game.h"
#include "intro.h"
#include "level_text.h"
#include "levels.h"
#include "map.h"
#include "music.h"
#include "player.h"
#include "progress.h"
#include "records.h"
#include "screen.h"

static MAP *current =
    nullptr; // the map get_map loaded last; owned here, released by the next get_map or title

// One game from first_level until it leads back to the second title screen,
// or with one_level until that level ends. A missing map ends the game
// there: no attempt is played without a map. The records (when kept) hear
// of every attempt, and of the game's end: game over, the battle's end or
// the last level done.
static void _title_play_game(PLAYER *player, int first_level, bool one_level)
{
    MAP *map = get_map(first_level);
    if (!map)
        return;
    player_init(player, map);
    progress_game_begin(one_level || first_level != 1);
    int level = first_level;
    for (;;) {
        if (level_screen(level) != 0)
            return;
        map = get_map(level);
        if (!map)
            return;
        int result = game(player, map, level);
        screen_shake = 0;
        progress_attempt_over(level);
        if (result == GAME_LEAVE) {
            if (player->lives < 0 || game_attempt_end() == GAME_LEAVE)
                progress_game_over(player->score, level);
            return;
        }
        if (result == GAME_LEVEL_DONE) {
            if (!levels_get(level + 1))
                progress_game_over(player->score, level);
            if (one_level || !levels_get(level + 1))
                return; // nothing after the last level: the game is over
            level++;
        }
    }
}

static PLAYER *_new_player(void)
{
    PLAYER *player = static_cast<PLAYER *>(calloc(1, sizeof(PLAYER)));
    if (!player)
        fprintf(stderr, "Not enough memory to start a game!\n");
    return player;
}

// After the run's games: the last map and the player record go.
static void _end_games(PLAYER *player)
{
    if (current)
        map_destroy(&current);
    free(player);
}

void title(void)
{
    PLAYER *player = _new_player();
    if (!player)
        return;
    if (title1() == 0) {
        intro();
        for (int level; (level = title2()) >= 0;) {
            _title_play_game(player, level > 0 ? level : 1, false);
            if (demo_mode() == DEMO_RECORDING)
                break; // a demo holds one game
        }
    }
    _end_games(player);
}

void flow_play_level(int level)
{
    PLAYER *player = _new_player();
    if (!player)
        return;
    _title_play_game(player, level, true);
    _end_games(player);
}

void flow_play_demo(void)
{
    PLAYER *player = _new_player();
    if (!player)
        return;
    bool first = true;
    int first_level = demo_next_level();
    progress_game_begin(first_level != 1);
    for (int level = first_level; level; level = demo_next_level()) {
        MAP *map = get_map(level);
        if (!map) {
            demo_fail("no map for level " + std::to_string(level));
            break;
        }
        if (first)
            player_init(player, map);
        first = false;
        game(player, map, level);
        screen_shake = 0;
        progress_attempt_over(level);
    }
    _end_games(player);
}

// The level's best time under its title, when records are kept.
static void _level_screen_best(int level)
{
    int ticks = level >= 1 && level <= RECORD_LEVELS ? progress_records().best_level[level] : 0;
    if (!ticks)
        return;
    std::string text = "Best " + records_time_text(ticks);
    textout_centre_ex(buffer, asset_font(FONT_MAIN), text.c_str(), BUFFER_W / 2, 150, makecol(170, 200, 240),
                      -1);
}

int level_screen(int level)
{
    const LEVEL *row = levels_get(level);
    const char *level_title = row ? row->title : "";
    music_stop(); // the level screen is silent
    clear_buttons();
    while (!button_Exit()) {
        if (button_B())
            break;
        clear_bitmap(buffer);
        FONT *f = asset_font(FONT_MAIN);
        textprintf_centre_ex(buffer, f, BUFFER_W / 2, 100, makecol(255, 255, 255), -1, "Level %d", level);
        textprintf_centre_ex(buffer, f, BUFFER_W / 2, 120, makecol(150, 150, 150), -1, "%s", level_title);
        if (progress_on())
            _level_screen_best(level);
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
    const LEVEL *row = levels_get(level);
    if (row) {
        if (row->music)
            music_play(row->music);
        else
            music_stop();
        current = level_load(row->map);
    }
    if (!current)
        fprintf(stderr, "ERROR! No map for level %d!\n", level);
    return current;
}
