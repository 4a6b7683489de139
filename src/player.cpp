// The snowman's placement, movement, power-up pickup, view and drawing.
#include "player.h"

#include "assets.h"
#include "collapse.h"
#include "controls.h"
#include "explosion.h"
#include "screen.h"

namespace
{

constexpr int VIEW_WIDTH = 320;  // pixels
constexpr int VIEW_HEIGHT = 240; // pixels
constexpr int VIEW_MIDDLE = 160; // screen x the view keeps the player at
constexpr int FALL_SPEED = 3;    // pixels per tick, rising and falling alike
constexpr int LEDGE_MARGIN = 5;  // a box overlapping a cell by at most this slips off it
constexpr int DEATH_STEPS = 20;  // a death is over when its count passes this
constexpr int LAST_DEATH_FRAME = 7;

// Reward and burst of each power-up type.
struct POWERUP_KIND {
    int score; // points added
    int lives; // lives added
    int r, g, b;
    int points; // number on the burst's label
};

const POWERUP_KIND powerup_kinds[] = {
    {10, 0, 255, 255, 0, 10},
    {0, 1, 255, 0, 0, 1},
    {50, 0, 100, 100, 255, 50},
    {500, 0, 0, 255, 0, 500},
};
constexpr int POWERUP_KIND_COUNT = sizeof powerup_kinds / sizeof powerup_kinds[0];

// A type the game does not know gives nothing: a white burst labelled "+0".
const POWERUP_KIND unknown_powerup = {0, 0, 255, 255, 255, 0};

void _player_setanim(PLAYER *player, int frame)
{
    if (player->anim_delay == 0)
        player->frame = frame;
}

void _player_check_powerups(PLAYER *player, MAP *map)
{
    int p = player->x + map->scroll_offset;
    int first_column = p / TILESIZE + map->scroll_column;
    int first_row = player->y / TILESIZE;
    int columns = p % TILESIZE > 0 ? 2 : 1;
    int rows = player->y % TILESIZE > 0 ? 2 : 1;

    for (int dc = 0; dc < columns; dc++) {
        for (int dr = 0; dr < rows; dr++) {
            int i = map_powerup(map, first_column + dc, first_row + dr);
            if (i < 0)
                continue;
            const POWERUP *slot = &map->powerups[i];
            const POWERUP_KIND *kind = slot->type >= 0 && slot->type < POWERUP_KIND_COUNT
                                           ? &powerup_kinds[slot->type]
                                           : &unknown_powerup;
            player->score += kind->score;
            player->lives += kind->lives;
            int screen_x = (slot->x - map->scroll_column) * TILESIZE - map->scroll_offset + TILESIZE / 2;
            int screen_y = slot->y * TILESIZE + TILESIZE / 2;
            explosions_create(map, screen_x, screen_y, makecol(kind->r, kind->g, kind->b), kind->points);
            map_eat_powerup(map, i);
        }
    }
}

// Keeps the player at the middle of the view, except at the level's ends.
void _player_do_scrolling(PLAYER *player, MAP *map)
{
    int s = player->x - VIEW_MIDDLE;
    if (map->scroll_column >= map->width - VIEW_WIDTH / TILESIZE - 1 && s > 0)
        return;
    if (map->scroll_column <= 0 && s < 0)
        s = 0;
    map->scroll_offset += s;
    player->x -= s;
    map->scroll_column += map->scroll_offset / TILESIZE;
    map->scroll_offset %= TILESIZE;
}

// The buttons' steps for this tick; a dying player only drops.
void player_steps_from_buttons(PLAYER *player, int *dx, int *dy)
{
    *dx = 0;
    *dy = 0;
    if (player->dying != 0) {
        player->state = PLAYER_FALLING;
        *dy = FALL_SPEED;
        return;
    }
    if (d_left()) {
        *dx = -WALK_SPEED;
        player->direction = FACING_LEFT;
    } else if (d_right()) {
        *dx = WALK_SPEED;
        player->direction = FACING_RIGHT;
    }
    if (button_B()) {
        if (player->state == PLAYER_STANDING) {
            player->state = PLAYER_JUMPING;
            player->jump = 3;
            *dy = -FALL_SPEED;
            _player_setanim(player, 3);
            asset_play(SND_JUMP, 200);
        } else if (player->state == PLAYER_JUMPING) {
            _player_setanim(player, player->jump > 3 ? 4 : 1);
            *dy = -FALL_SPEED;
            player->jump += 3;
            if (player->jump >= MAX_JUMP) {
                player->state = PLAYER_FALLING;
                *dy = FALL_SPEED;
            }
        } else if (player->state == PLAYER_FALLING) {
            *dy = FALL_SPEED;
        }
    } else {
        if (player->state == PLAYER_JUMPING)
            player->state = PLAYER_FALLING;
        if (player->state == PLAYER_FALLING)
            *dy = FALL_SPEED;
    }
}

// Shortens dx so that the box stops at the side of a solid column.
int player_block_horizontally(const PLAYER *player, const MAP *map, int dx)
{
    // A player that does not walk is never moved sideways: left of column 0
    // (p < 0) the remainder is negative and would otherwise push a box that
    // stands in a column turned solid up to 27 pixels to the right.
    if (dx == 0)
        return 0;
    int p = player->x + map->scroll_offset;
    int probe_column = (p + dx) / TILESIZE + map->scroll_column + (dx > 0 ? 1 : 0);
    int row = player->y / TILESIZE;
    bool blocked = map_tile_solid(map, probe_column, row) ||
                   (player->y % TILESIZE > 0 && map_tile_solid(map, probe_column, row + 1));
    if (!blocked)
        return dx;
    int e = (p + dx) % TILESIZE;
    if (dx < 0) {
        dx = dx + TILESIZE - e;
        return dx > 0 ? 0 : dx;
    }
    dx -= e;
    return dx < 0 ? 0 : dx;
}

// New frame by the state after the collisions and the final dx.
void player_choose_frame(PLAYER *player, int dx)
{
    int frame = player->frame;
    if (player->state == PLAYER_STANDING) {
        if (dx == 0)
            _player_setanim(player, 0);
        else
            _player_setanim(player, frame + 1 > 2 ? 0 : frame + 1);
        return;
    }
    if (dx == 0) {
        if (frame == 1 || frame == 2)
            _player_setanim(player, 0);
        else if (frame == 4)
            _player_setanim(player, 1);
        else if (frame == 5)
            _player_setanim(player, 2);
        return;
    }
    if (player->state != PLAYER_FALLING)
        return; // rising sideways keeps its frame
    if (frame == 0)
        _player_setanim(player, 2);
    else if (frame == 1)
        _player_setanim(player, 0);
    else if (frame == 2)
        _player_setanim(player, 5);
    else if (frame == 4)
        _player_setanim(player, 1);
}

void player_start_death(PLAYER *player)
{
    player->dying++;
    if (player->dying == 1)
        asset_play(SND_DEATH, 255);
}

} // namespace

static bool game_assisted; // a tick of the game since player_init had an assist on

void player_init(PLAYER *player, MAP *map)
{
    game_assisted = false;
    player->lives = 3;
    player->score = 0;
    player_reset(player, map);
}

void player_mark_assisted(void)
{
    game_assisted = true;
}

bool player_game_assisted(void)
{
    return game_assisted;
}

void player_reset(PLAYER *player, MAP *map)
{
    // A level starts on column 0. Should that column have no ground (empty,
    // or solid to the top), the snowman starts over the first column of the
    // opening view that has some, rather than dropping to its death or
    // sitting inside rock; with none there, at the top of column 0.
    int column = 0;
    int ground = map_ground_number(map, 0);
    while (ground < 0 && column + 1 < VIEW_WIDTH / TILESIZE)
        ground = map_ground_number(map, ++column);
    if (ground < 0)
        column = 0;
    player->x = column * TILESIZE;
    if (ground < 0) {
        player->y = 0;
    } else {
        player->y = ground * TILESIZE;
        if (!map_tile_solid(map, column, ground - 1))
            player->y -= TILESIZE; // one cell above, dropping onto the ground
    }
    player->dying = 0;
    player->state = PLAYER_STANDING;
    player->jump = 0;
    player->frame = 0;
    player->direction = FACING_RIGHT;
    map->scroll_column = 0;
    map->scroll_offset = 0;
    collapse_reset();
}

int player_advance(PLAYER *player, MAP *map)
{
    int result = 0;
    if (player->x > VIEW_WIDTH)
        return 1; // past the right edge: the level is done

    // Fallen out of the level: the death counts on every tick, besides the animation clock.
    if (player->y > VIEW_HEIGHT - TILESIZE)
        player_start_death(player);

    int dx, dy;
    player_steps_from_buttons(player, &dx, &dy);
    dx = player_block_horizontally(player, map, dx);

    // The columns the box covers after the step, the row it reaches, and
    // the row probed for ground (below) or ceiling (its own top row).
    int p = player->x + map->scroll_offset;
    int h = p % TILESIZE; // overlap into the next column, before the step
    int q = p + dx;
    int m = q / TILESIZE + map->scroll_column;
    int o = q % TILESIZE > 0 ? m + 1 : m;
    int r = (player->y + dy) / TILESIZE;
    int v = dy > 0 ? r + 1 : r;

    // Walking off an edge: a box hanging over it by at most 5 pixels slips off.
    if (player->state == PLAYER_STANDING && dy == 0) {
        bool slips = false;
        if (h <= LEDGE_MARGIN && !map_tile_solid(map, m, r + 1)) {
            player->x -= h;
            slips = true;
        } else if (h >= TILESIZE - LEDGE_MARGIN && !map_tile_solid(map, o, r + 1)) {
            player->x += TILESIZE - h;
            slips = true;
        }
        if (slips) {
            player->state = PLAYER_FALLING;
            dy = FALL_SPEED;
            v = r + 1;
        }
    }

    if (map_tile_solid(map, m, v) || map_tile_solid(map, o, v)) {
        int f = (player->y + dy) % TILESIZE;
        if (dy < 0) {
            // A head under a ceiling corner by at most 5 pixels is pushed clear of it.
            if (h <= LEDGE_MARGIN && !map_tile_solid(map, m, v))
                player->x -= h;
            else if (h >= TILESIZE - LEDGE_MARGIN && !map_tile_solid(map, o, v))
                player->x += TILESIZE - h;
            else
                player->state = PLAYER_FALLING;
            dy = dy + TILESIZE - f;
            if (dy > 0)
                dy = 0;
        } else {
            dy -= f;
            if (dy < 0)
                dy = 0;
            if (player->state == PLAYER_FALLING)
                player->state = PLAYER_STANDING;
        }
    }

    player->x += dx;
    player->y += dy;
    if (player->y < 0)
        player->y = 0;

    _player_check_powerups(player, map);
    player_choose_frame(player, dx);

    if (player->anim_delay + 1 > PLAYER_ANIMATION_SPEED) {
        player->anim_delay = 0;
        if (player->dying != 0) {
            player->dying++;
            if (player->dying > DEATH_STEPS)
                result = -1;
        }
    } else {
        player->anim_delay++;
    }

    _player_do_scrolling(player, map);
    return result;
}

void player_display(PLAYER *player, const MAP *)
{
    int strip;
    if (player->dying != 0) {
        // Drawing writes the frame here: the death animation follows the count.
        player->frame = player->dying < LAST_DEATH_FRAME ? player->dying : LAST_DEATH_FRAME;
        if (player->direction == FACING_RIGHT)
            strip = PLAYER_DIE_RIGHT;
        else if (player->direction == FACING_LEFT)
            strip = PLAYER_DIE_LEFT;
        else
            return;
    } else if (player->direction == FACING_RIGHT) {
        strip = PLAYER_RIGHT;
    } else if (player->direction == FACING_LEFT) {
        strip = PLAYER_LEFT;
    } else {
        return;
    }
    masked_blit(asset_bitmap(strip), buffer, player->frame * TILESIZE, 0, player->x, player->y + 2, TILESIZE,
                TILESIZE);
}
