// The ghost of each level's best run: kept as a demo, worked out aside and drawn see-through.
#include "ghost.h"

#include <allegro.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets.h"
#include "controls.h"
#include "demo.h"
#include "demofile.h"
#include "game.h"
#include "gamelog.h"
#include "keep.h"
#include "levels.h"
#include "map.h"
#include "platform.h"
#include "player.h"
#include "random.h"
#include "screen.h"
#include "safefile.h"
#include "settings.h"
#include "statehash.h"

namespace
{

constexpr int GHOST_ALPHA = 128;               // the trans blender's share of the ghost, 0..255
constexpr const char *GHOST_FOLDER = "ghosts"; // in the folder of the levels' records

// Where the kept run stood after a tick: what drawing it takes.
struct GHOST_STEP {
    int32_t world_x; // left edge of the box, map pixels from column 0
    int32_t y;       // top edge of the box, pixels
    int16_t strip;   // PLAYER_RIGHT, PLAYER_LEFT or a death strip
    int16_t frame;   // cell of the strip
};

bool keeping;                   // this attempt's buttons are kept: records on, levels that keep them
int attempt_level;              // the level of the attempt in play
int ticks_run;                  // ticks run in the attempt in play
std::vector<uint8_t> buttons;   // the buttons of each of its ticks, while keeping
std::vector<STATE_HASH> hashes; // its hashes, taken as a recording demo takes them
std::vector<GHOST_STEP> steps;  // the kept run after 0, 1, 2 .. ticks of this attempt; empty for none
bool shown;                     // the ghost is drawn in this attempt
RANDOM_STATE ghost_random;      // the random generator's state while the kept run is worked out

// A ghost's file name or reason may quote what a file holds: one printable line.
void _log(const std::string &line)
{
    gamelog_line(line);
}

// The kept run of level, or false: none kept, or a file that is not one
// (set aside, with one log line).
bool _read(int level, DEMO *kept)
{
    std::string path = ghost_path(level), error;
    if (platform_file_kind(path) == PLATFORM_MISSING)
        return false;
    bool read = demofile_read(path.c_str(), kept, &error);
    if (read &&
        (kept->attempts.size() != 1 || kept->attempts[0].level != level || kept->attempts[0].ticks.empty()))
        error = path + ": not one finished attempt at level " + std::to_string(level);
    else if (read && demo_belongs(*kept, path.c_str(), &error))
        return true;
    std::string aside, why;
    if (safefile_set_aside(path.c_str(), &aside, &why))
        _log("ghost: " + error + "; set aside as " + aside);
    else
        _log("ghost: " + error + "; ignored (it could not be set aside: " + why + ")");
    return false;
}

GHOST_STEP _step(const PLAYER &p, const MAP *map)
{
    GHOST_STEP step;
    step.world_x = map->scroll_column * TILESIZE + map->scroll_offset + p.x;
    step.y = p.y;
    bool right = p.direction == FACING_RIGHT;
    if (p.dying != 0) {
        step.strip = static_cast<int16_t>(right ? PLAYER_DIE_RIGHT : PLAYER_DIE_LEFT);
        step.frame = static_cast<int16_t>(p.dying < 7 ? p.dying : 7);
    } else {
        step.strip = static_cast<int16_t>(right ? PLAYER_RIGHT : PLAYER_LEFT);
        step.frame = static_cast<int16_t>(p.frame);
    }
    return step;
}

// Whether the next tick would begin the battle (boss_try_battle's test):
// the battle starts its music and ends in the outro, so the kept run is
// followed up to there.
bool _battle_begins(const PLAYER &p, const MAP *map, int level)
{
    const LEVEL *row = levels_get(level);
    int column = (map->scroll_offset + p.x) / TILESIZE + map->scroll_column;
    return row && row->battle_column >= 0 && p.dying == 0 && column > row->battle_column;
}

MAP *_copy_map(const MAP *map)
{
    MAP *copy = map_create(map->width);
    if (!copy)
        return nullptr;
    memcpy(copy->tiles, map->tiles, map->width);
    memcpy(copy->powerups, map->powerups, sizeof map->powerups);
    return copy;
}

// The kept run played by the game itself on a copy of the map, its steps
// noted. Everything of an attempt it changes, game_start makes fresh
// again right after; the sounds stay off, the random generator runs on
// a state of its own, and a game not yet marked assisted stays unmarked.
void _work_out(const MAP *map, int level, const std::vector<uint8_t> &ticks)
{
    MAP *copy = _copy_map(map);
    if (!copy)
        return;
    PLAYER p{};
    p.lives = 3;
    bool was_assisted = player_game_assisted();
    random_seed_state(&ghost_random, 1);
    RANDOM_STATE *real_random = random_use(&ghost_random);
    assets_silent = true;
    game_start(&p, copy, level);
    steps.push_back(_step(p, copy));
    for (uint8_t b : ticks) {
        if (_battle_begins(p, copy, level) || game_tick(&p, copy, level, b) != GAME_GOES_ON)
            break;
        steps.push_back(_step(p, copy));
    }
    assets_silent = false;
    random_use(real_random);
    if (!was_assisted)
        player_init(&p, copy); // clears the mark the worked-out ticks may have set
    map_destroy(&copy);
}

// The attempt in play as a demo of one attempt.
DEMO _attempt_demo(void)
{
    DEMO demo;
    demo.logic_version = STATE_LOGIC_VERSION;
    demo.levels = demofile_levels_in_play();
    const DEMO_ASSISTS *assists = demo_assists();
    if (assists)
        demo.assists = *assists;
    else
        demo.assists = {settings.game_speed, settings.endless_lives, settings.no_shake};
    demo.attempts.emplace_back();
    demo.attempts[0].level = attempt_level;
    demo.attempts[0].ticks = buttons;
    demo.attempts[0].hashes = hashes;
    return demo;
}

// The attempt finished the level: kept when no faster run is.
void _finished(void)
{
    if (static_cast<int>(buttons.size()) != ticks_run)
        return; // longer than a demo holds
    DEMO kept;
    if (_read(attempt_level, &kept) && kept.attempts[0].ticks.size() <= buttons.size())
        return;
    std::string path = ghost_path(attempt_level), error;
    if (!keep_make_subfolder(GHOST_FOLDER, &error)) {
        _log("ghost: not kept: " + error);
        return;
    }
    std::string comment = "The best run of level " + std::to_string(attempt_level) +
                          ", kept as its ghost: " + std::to_string(ticks_run) + " ticks.";
    if (!demofile_write(path.c_str(), _attempt_demo(), comment, &error))
        _log("ghost: " + error);
}

} // namespace

std::string ghost_path(int level)
{
    std::string folder = keep_folder();
    return folder.empty() ? "" : folder + "/" + GHOST_FOLDER + "/level" + std::to_string(level) + ".dem";
}

void ghost_attempt_begin(const MAP *map, int level)
{
    attempt_level = level;
    ticks_run = 0;
    buttons.clear();
    hashes.clear();
    keeping = settings.records && keep_levels() && levels_get(level);
    shown = keeping && settings.ghost;
    steps.clear();
    DEMO kept;
    if (shown && _read(level, &kept))
        _work_out(map, level, kept.attempts[0].ticks);
}

void ghost_tick_end(const PLAYER *player, const MAP *map, int tick_buttons, int result)
{
    ticks_run++;
    if (!keeping)
        return;
    if (static_cast<long>(buttons.size()) < DEMO_MAX_TICKS)
        buttons.push_back(static_cast<uint8_t>(tick_buttons));
    bool battle_over = result == GAME_LEAVE;
    if (battle_over && !buttons.empty())
        buttons.back() |= BUTTON_EXIT; // as a demo leaves the outro out
    if (result != GAME_GOES_ON || ticks_run % STATE_HASH_EVERY == 0) {
        hashes.emplace_back();
        statehash_take(player, map, ticks_run, &hashes.back());
    }
    if ((result == GAME_LEVEL_DONE || battle_over) && !player_game_assisted()) // as for the best times
        _finished();
}

void ghost_display(const MAP *map)
{
    if (!shown || ticks_run >= static_cast<int>(steps.size()))
        return;
    const GHOST_STEP &step = steps[ticks_run];
    int x = step.world_x - (map->scroll_column * TILESIZE + map->scroll_offset);
    if (x <= -TILESIZE || x >= BUFFER_W)
        return;
    BITMAP *cell = create_sub_bitmap(asset_bitmap(step.strip), step.frame * TILESIZE, 0, TILESIZE, TILESIZE);
    if (!cell)
        return;
    set_trans_blender(0, 0, 0, GHOST_ALPHA);
    draw_trans_sprite(buffer, cell, x, step.y + 2); // where player_display draws the snowman
    destroy_bitmap(cell);
}
