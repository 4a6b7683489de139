// The chase of the collapsing levels: columns fill solid from the left end while
// hurdle gaps move, nudging and finally killing the player.
#include "collapse.h"

#include "assets.h"
#include "levels.h"
#include "map.h"
#include "player.h"
#include "screen.h"

int32_t col_running;    // 1 on a level with a collapse, else 0
int32_t col_position;   // columns filled so far = next column to fill, 0..width
int32_t col_progress;   // cadence steps since the last fill (or the start)
int32_t col_step;       // ticks since the last cadence step, 0..COL_OVERALL_DELAY
int32_t col_init_delay; // cadence steps before the first fill: it fills when exceeded
int32_t col_delay;      // cadence steps before every later fill
HURDLE col_hurdles[MAX_HURDLES];

constexpr uint8_t COL_FILLED = 0xFF; // every row solid
constexpr int HURDLE_STAGES = 6;

// Column bytes of the hurdles, each leaving a gap two rows high: it sinks
// for three moves and rises for three.
static const uint8_t hurdle_progression[HURDLE_STAGES] = {0xF9, 0xF3, 0xE7, 0xCF, 0xE7, 0xF3};

namespace
{

// Where the player's left edge lies: its column and how far into it (pixels,
// with the sign of the world x, so negative left of the map's start).
struct PLAYER_CELL {
    int column;
    int into;
};

} // namespace

static void _collapse_set_hurdles(const LEVEL_HURDLE *table)
{
    for (int h = 0; h < MAX_HURDLES; h++) {
        col_hurdles[h].position = table[h].position;
        col_hurdles[h].progress = table[h].progress;
    }
}

void collapse_start(int level, int init_delay, int delay)
{
    const LEVEL *row = levels_get(level);
    if (row && row->collapses) {
        _collapse_set_hurdles(row->hurdles);
        col_running = 1;
    } else {
        col_running = 0;
    }
    col_position = 0;
    col_progress = 0;
    col_init_delay = init_delay;
    col_delay = delay;
    col_step = 0;
}

void collapse_reset(void)
{
    col_position = 0;
    col_progress = 0;
    col_step = 0;
    screen_shake = 0;
}

static PLAYER_CELL _collapse_player_cell(const PLAYER *player, const MAP *map)
{
    int s = map->scroll_offset + player->x;
    return {s / TILESIZE + map->scroll_column, s % TILESIZE};
}

// A player with more than 15 of its 30 pixels in the hurdle's column is
// snapped into it, onto the gap's floor; otherwise it is pushed out.
static void _collapse_nudge(PLAYER *player, const MAP *map, const HURDLE *hurdle, PLAYER_CELL cell)
{
    int floor_y = map_ground_number(map, hurdle->position) * TILESIZE;
    int r = cell.into;
    if (hurdle->position == cell.column + 1) {
        if (r > 15) {
            player->x += TILESIZE - r;
            player->y = floor_y;
        } else {
            player->x -= r;
        }
    } else if (hurdle->position == cell.column) {
        if (r < 15) {
            player->x -= r;
            player->y = floor_y;
        } else {
            player->x += TILESIZE - r;
        }
    }
}

// Every hurdle takes its next stage; those the collapse has not reached,
// and that lie inside the map, show it.
static void _collapse_move_hurdles(PLAYER *player, MAP *map, PLAYER_CELL cell)
{
    for (HURDLE &hurdle : col_hurdles) {
        hurdle.progress = (hurdle.progress + 1) % HURDLE_STAGES;
        if (hurdle.position <= col_position || hurdle.position >= map->width)
            continue;
        hurdle.pattern = hurdle_progression[hurdle.progress];
        map->tiles[hurdle.position] = hurdle.pattern;
        _collapse_nudge(player, map, &hurdle, cell);
    }
}

// One cadence step: the shake, and a fill when the wait is over.
static void _collapse_cadence_step(PLAYER *player, MAP *map, PLAYER_CELL cell)
{
    col_progress++;
    if (col_progress == 1)
        screen_shake = 2;
    else if (col_progress == 2)
        screen_shake = -2;
    else if (col_progress == 3)
        screen_shake = 0;

    int threshold = col_position == 0 ? col_init_delay : col_delay;
    if (col_progress <= threshold || col_position >= map->width)
        return; // nothing left to fill past the map's last column
    col_progress = 0;
    map->tiles[col_position] = COL_FILLED;
    col_position++;
    if (col_position % HURDLE_DELAY == 0)
        _collapse_move_hurdles(player, map, cell);
}

void collapse_advance(PLAYER *player, MAP *map)
{
    if (!col_running)
        return;
    // Taken once: a nudge later in this tick does not move the death test.
    PLAYER_CELL cell = _collapse_player_cell(player, map);

    if (++col_step > COL_OVERALL_DELAY) {
        col_step = 0;
        _collapse_cadence_step(player, map, cell);
    }

    if (col_position > cell.column && player->dying == 0) {
        player->dying = 1;
        asset_play(SND_DEATH, 255);
    }
}
