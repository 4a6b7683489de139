// Rolling enemies: their creation from the level table, the patrol on their row, contact and
// stomp with the player, and their drawing.
#include "enemy.h"

#include <allegro.h>

#include "assets.h"
#include "explosion.h"
#include "levels.h"
#include "map.h"
#include "player.h"
#include "screen.h"

ENEMY enemies[MAX_ENEMIES]; // slots 0 .. enemy_index - 1, in creation order
int32_t enemy_index;        // number of enemies, 0..MAX_ENEMIES

namespace
{

constexpr int ENEMY_DEAD_TICKS = 50; // a flattened enemy stays this many ticks
constexpr int STOMP_POINTS = 100;
constexpr int STOMP_BOUNCE = 5;          // pixels the player is lifted by a stomp
constexpr int CONTACT_X = TILESIZE - 5;  // 25: horizontal reach of a contact
constexpr int CONTACT_Y = TILESIZE - 15; // 15: how far below the player's top an enemy still touches

enum { HALTED_LEFT = 0, WALKING_LEFT = 1, WALKING_RIGHT = 2, HALTED_RIGHT = 3 };

} // namespace

static void _enemies_create_enemy(MAP *map, int column, int direction)
{
    if (enemy_index >= MAX_ENEMIES)
        return;
    ENEMY *e = &enemies[enemy_index];
    e->dead = 0;
    e->direction = static_cast<int16_t>(direction);
    e->x = column * TILESIZE;
    e->y = map_ground_number(map, column) * TILESIZE;
    e->timer = 0;
    enemy_index++;
}

void enemies_create(MAP *map, int level)
{
    enemy_index = 0;
    const LEVEL *row = levels_get(level);
    if (!row)
        return;
    for (int i = 0; i < row->spawn_count; i++)
        _enemies_create_enemy(map, row->spawns[i].column, row->spawns[i].direction);
}

static void _enemies_delete_enemy(int i)
{
    if (i >= enemy_index)
        return;
    for (int k = i; k < enemy_index - 1; k++)
        enemies[k] = enemies[k + 1];
    enemy_index--;
}

// Walks one pixel, halts at a wall or at the end of the floor ahead, and
// turns back once a halt has lasted past TILESIZE ticks.
static void _enemies_patrol(MAP *map, ENEMY *e)
{
    if (e->direction == WALKING_LEFT)
        e->x -= ENEMY_SPEED;
    else if (e->direction == WALKING_RIGHT)
        e->x += ENEMY_SPEED;

    if (e->direction == WALKING_LEFT || e->direction == WALKING_RIGHT) {
        int c = e->x / TILESIZE + (e->direction == WALKING_RIGHT ? 1 : 0);
        int r = e->y / TILESIZE;
        if (map_tile_solid(map, c, r) || !map_tile_solid(map, c, r + 1)) {
            e->direction = e->direction == WALKING_LEFT ? HALTED_LEFT : HALTED_RIGHT;
            e->timer = 0;
        }
    }

    e->timer++;
    if (e->timer > TILESIZE) {
        e->timer = 0;
        if (e->direction == HALTED_LEFT)
            e->direction = WALKING_RIGHT;
        else if (e->direction == HALTED_RIGHT)
            e->direction = WALKING_LEFT;
    }
}

static bool _enemies_touch(const MAP *map, const ENEMY *e, const PLAYER *player)
{
    int px = map->scroll_column * TILESIZE + player->x + map->scroll_offset;
    int py = player->y;
    return e->x >= px - CONTACT_X && e->x <= px + CONTACT_X && e->y >= py && e->y <= py + CONTACT_Y;
}

// A falling player flattens the enemy and bounces off with a fresh jump.
static void _enemies_stomp(MAP *map, ENEMY *e, PLAYER *player)
{
    e->dead = 1;
    player->y -= STOMP_BOUNCE;
    player->score += STOMP_POINTS;
    player->state = PLAYER_JUMPING;
    player->jump = 0;
    int sx = e->x - map->scroll_column * TILESIZE - map->scroll_offset;
    explosions_create(map, sx + TILESIZE / 2, e->y + TILESIZE / 2, makecol(200, 0, 0), STOMP_POINTS);
    asset_play(SND_STOMP, 150);
}

static void _enemies_advance_enemy(MAP *map, PLAYER *player, int i)
{
    // A removal moves the next enemy into slot i; it is advanced here so
    // that no enemy misses this tick.
    while (enemies[i].dead != 0) {
        enemies[i].dead++;
        if (enemies[i].dead <= ENEMY_DEAD_TICKS)
            return;
        _enemies_delete_enemy(i);
        if (i >= enemy_index)
            return;
    }

    ENEMY *e = &enemies[i];
    _enemies_patrol(map, e);
    if (!_enemies_touch(map, e, player))
        return;
    if (player->state == PLAYER_FALLING) {
        _enemies_stomp(map, e, player);
    } else if (player->dying == 0) {
        player->dying = 1;
        asset_play(SND_DEATH, 255);
    }
}

void enemies_advance(MAP *map, PLAYER *player)
{
    for (int i = 0; i < enemy_index; i++)
        _enemies_advance_enemy(map, player, i);
}

void enemies_display(const MAP *map)
{
    for (int i = 0; i < enemy_index; i++) {
        const ENEMY *e = &enemies[i];
        int sx = e->x - map->scroll_column * TILESIZE - map->scroll_offset;
        // Drawn only while the left edge is on screen: one unsigned test
        // rejects both sx < 0 and sx > 319.
        if (static_cast<unsigned>(sx) > 319u)
            continue;
        if (e->dead != 0) {
            masked_blit(asset_bitmap(ENEMY_DEAD), buffer, 0, 0, sx, e->y + 3, TILESIZE, TILESIZE);
            continue;
        }
        int image = ENEMY_STILL;
        int angle = 0; // 256 is a full turn, clockwise
        if (e->direction == WALKING_LEFT) {
            image = ENEMY_LEFT;
            angle = 256 - e->timer * 256 / TILESIZE;
        } else if (e->direction == WALKING_RIGHT) {
            image = ENEMY_RIGHT;
            angle = e->timer * 256 / TILESIZE;
        }
        rotate_sprite(buffer, asset_bitmap(image), sx, e->y + 2, itofix(angle));
    }
}
