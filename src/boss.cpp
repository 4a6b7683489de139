// The scripted battle that ends level 5: the trigger, the slow approach, the
// cinema of close-ups and the thrown carrot, and the outro at its end.
#include "boss.h"

#include <allegro.h>

#include "assets.h"
#include "intro.h"
#include "levels.h"
#include "map.h"
#include "music.h"
#include "player.h"
#include "screen.h"

namespace
{

enum { BATTLE_NONE = 0, BATTLE_APPROACH = 1, BATTLE_CINEMA = 2 };

constexpr int BOSS_DISTANCE = 5;   // columns between the snowman and the boss
constexpr int STEP_TICKS = 5;      // a battle step when the divider exceeds this
constexpr int OVERLAY_W = 320;
constexpr int OVERLAY_H = 240;
constexpr int SLIDE_SPEED = 32;      // pixels a close-up slides per battle step
constexpr int SCROLL_SPEED = 5;      // pixels the view slides per battle step
constexpr int MAX_CINEMA_WIDTH = 20; // final height of the letterbox bars
constexpr int END_PAUSE = 50;        // battle steps between the boss's death and the outro

int running;      // 0 no battle, 1 approach, 2 cinema
int step;         // tick divider, 0..6
int progress;     // battle step of the cinema, from 1; 0 before it
int boss_x;       // world column of the boss
int boss_y;       // row the boss stands in, -1 over a column without ground
int boss_frame;   // cell of the BOSS strip, 0..7
int cinema_width; // height of the letterbox bars, pixels, 0..20
BITMAP *close1;   // 320x240 overlay carrying CLOSEUP1, null when absent
BITMAP *close2;   // 320x240 overlay carrying CLOSEUP2, null when absent
int tilko_x = -1; // screen x of the thrown carrot, -1 when none is shown
int tilko_y = -1; // screen y of the thrown carrot, -1 when none is shown

} // namespace

static void _free_overlay(BITMAP **overlay)
{
    if (*overlay)
        destroy_bitmap(*overlay);
    *overlay = nullptr;
}

// A transparent overlay, or null when it cannot be made: the close-up it
// would carry is then skipped.
static BITMAP *_create_overlay(void)
{
    BITMAP *overlay = create_bitmap(OVERLAY_W, OVERLAY_H);
    if (overlay)
        clear_to_color(overlay, bitmap_mask_color(overlay));
    return overlay;
}

// Clears the overlay (when asked) and lays the picture into it at x.
static void _overlay_show(BITMAP *overlay, int picture, int x, bool clear)
{
    if (!overlay)
        return;
    if (clear)
        clear_to_color(overlay, bitmap_mask_color(overlay));
    blit(asset_bitmap(picture), overlay, 0, 0, x, 0, OVERLAY_W, OVERLAY_H);
}

static int _player_column(const PLAYER *player, const MAP *map)
{
    return (map->scroll_offset + player->x) / TILESIZE + map->scroll_column;
}

void boss_reset(void)
{
    _free_overlay(&close1);
    _free_overlay(&close2);
    progress = 0;
    step = 0;
    tilko_x = -1;
    tilko_y = -1;
    boss_frame = 0;
    running = BATTLE_NONE;
}

int boss_battle_running(void)
{
    return running;
}

int boss_try_battle(PLAYER *player, MAP *map, int level)
{
    const LEVEL *row = levels_get(level);
    if (boss_battle_running() != 0 || !row || row->battle_column < 0)
        return 0;
    // A dying snowman starts no battle: its death belongs to the ordinary
    // ticks, which take the life (see _approach_outcome).
    if (player->dying != 0)
        return 0;
    if (_player_column(player, map) <= row->battle_column)
        return 0;

    player->direction = FACING_RIGHT;
    step = 0;
    progress = 0;
    cinema_width = 0;
    _free_overlay(&close1); // left over only if a level was left without boss_reset
    _free_overlay(&close2);
    close1 = _create_overlay();
    close2 = _create_overlay();
    boss_x = _player_column(player, map) + BOSS_DISTANCE;
    boss_y = map_ground_number(map, boss_x);
    tilko_x = -1;
    tilko_y = -1;
    running = BATTLE_APPROACH;
    boss_frame = 0;
    boss_battle_advance(player, map);
    music_play("music/battle.xm");
    return 0;
}

// Battle steps 1-20 slide the view on by 100 px while the snowman keeps its
// place in the world, and grow the letterbox bars.
static int _starting_sequence(PLAYER *player, MAP *map, int s)
{
    if (s <= MAX_CINEMA_WIDTH) {
        map->scroll_offset += SCROLL_SPEED;
        player->x -= SCROLL_SPEED;
        if (map->scroll_offset > TILESIZE) {
            map->scroll_column++;
            map->scroll_offset %= TILESIZE;
        }
        cinema_width = s;
    }
    return 30;
}

// Battle steps 30-100: CLOSEUP1 slides in from the left, CLOSEUP2 from the
// right over it, then CLOSEUP2 slides out to the left; each overlay is freed
// as soon as its picture is gone.
static int _closeup(int s)
{
    if (s >= 0 && s <= 9) {
        _overlay_show(close1, CLOSEUP1, SLIDE_SPEED * s - OVERLAY_W, true);
    } else if (s >= 10 && s <= 29) {
        _overlay_show(close1, CLOSEUP1, 0, true);
    } else if (s >= 30 && s <= 39) {
        _overlay_show(close1, CLOSEUP1, 0, false);
        _overlay_show(close2, CLOSEUP2, OVERLAY_W - SLIDE_SPEED * (s - 30), true);
    } else if (s >= 40 && s <= 59) {
        _overlay_show(close2, CLOSEUP2, 0, false);
    } else if (s >= 60 && s <= 69) {
        _free_overlay(&close1);
        _overlay_show(close2, CLOSEUP2, -SLIDE_SPEED * (s - 60), true);
    } else if (s >= 70) {
        _free_overlay(&close2);
    }
    return 70;
}

// The snowman leans back and comes to rest where it began.
static int _lean_back(PLAYER *player, int s)
{
    switch (s) {
    case 0:
    case 1:
        player->frame = 2;
        break;
    case 2:
    case 3:
        player->x -= 1;
        player->frame = 5;
        break;
    case 4:
    case 5:
        player->x += 1;
        player->frame = 2;
        break;
    case 6:
        player->frame = 0;
        break;
    case 7:
        player->frame = 6;
        break;
    default:
        break;
    }
    return 8;
}

// The carrot flies in a straight line from the snowman's face to the boss.
static int _throw(PLAYER *player, MAP *map, int s)
{
    if (s >= 0 && s <= 4) {
        if (s == 0)
            player->frame = 7; // kept to the end of the battle
        tilko_y = player->y + 8;
        int d = (boss_x - map->scroll_column) * TILESIZE - player->x - TILESIZE;
        tilko_x = player->x - map->scroll_offset + 47 + (s * d) / 7;
    }
    return 5;
}

// The carrot vanishes and the boss plays its eight frames; frame 7 stays.
static int _die(MAP *, int s)
{
    if (s >= 0 && s <= 7) {
        if (s == 0) {
            tilko_x = -1;
            tilko_y = -1;
        }
        boss_frame = s;
    }
    return 8;
}

static int _battle_end(int s)
{
    if (s <= END_PAUSE)
        return 0;
    outro();
    return -1;
}

// Acts on what the snowman's ticks of the approach reported. A death (a fall
// out of the level) ends the battle: back in state 0 the ordinary ticks run
// the death and the game loop takes the life, as for any death. A snowman
// that walked out of the view at the level's right end (result 1) will not
// move again and is taken as come to rest, so that the cinema can begin.
static void _approach_outcome(PLAYER *player, int result1, int result2)
{
    if (player->dying != 0 || result1 == -1 || result2 == -1) {
        boss_reset();
    } else if (result1 == 1 || result2 == 1) {
        player->state = PLAYER_STANDING;
        player->frame = 0;
    }
}

int boss_battle_advance(PLAYER *player, MAP *map)
{
    step++;
    if (step <= STEP_TICKS)
        return 0;

    if (player->state != PLAYER_STANDING || (player->frame != 0 && running != BATTLE_CINEMA)) {
        // The approach: two player ticks per six, a third of the speed.
        int result1 = player_advance(player, map);
        int result2 = player_advance(player, map);
        step = 0;
        if (running == BATTLE_APPROACH)
            _approach_outcome(player, result1, result2);
        return 0;
    }

    running = BATTLE_CINEMA;
    step = 0;
    progress++;

    int s = progress;
    s -= _starting_sequence(player, map, s);
    s -= _closeup(s);
    s -= _lean_back(player, s);
    s -= _throw(player, map, s);
    s -= _die(map, s);
    return _battle_end(s) == -1 ? -1 : 0;
}

static void _draw_player(const PLAYER *player)
{
    // Always the right-facing strip, whatever direction and dying say.
    masked_blit(asset_bitmap(PLAYER_RIGHT), buffer, player->frame * TILESIZE, 0, player->x, player->y + 2,
                TILESIZE, TILESIZE);
}

static void _draw_boss(const MAP *map)
{
    int x = (boss_x - map->scroll_column) * TILESIZE - map->scroll_offset;
    masked_blit(asset_bitmap(BOSS), buffer, boss_frame * TILESIZE, 0, x, boss_y * TILESIZE + 2, TILESIZE,
                TILESIZE);
}

void boss_display(PLAYER *player, MAP *map)
{
    _draw_player(player);
    _draw_boss(map);
    if (close1)
        masked_blit(close1, buffer, 0, 0, 0, 0, OVERLAY_W, OVERLAY_H);
    if (close2)
        masked_blit(close2, buffer, 0, 0, 0, 0, OVERLAY_W, OVERLAY_H);
    if (tilko_x >= 0 && tilko_y >= 0)
        draw_sprite(buffer, asset_bitmap(CARROT), tilko_x, tilko_y);
}

void boss_cinema_display(void)
{
    rectfill(buffer, 0, 0, 320, cinema_width, 0);
    rectfill(buffer, 0, 240 - cinema_width, 320, 240, 0);
}

void boss_state(int numbers[BOSS_STATE_COUNT])
{
    const int state[BOSS_STATE_COUNT] = {running, step,           progress,      boss_x,
                                         boss_y,  boss_frame,     cinema_width,  tilko_x,
                                         tilko_y, close1 ? 1 : 0, close2 ? 1 : 0};
    for (int i = 0; i < BOSS_STATE_COUNT; i++)
        numbers[i] = state[i];
}
