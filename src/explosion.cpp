// Explosions: bursts of 30 circles with a score label, kept in world coordinates.
#include "explosion.h"

#include <allegro.h>

#include <cstdlib>

#include "map.h"
#include "random.h"
#include "screen.h"

EXPLOSION explosions[MAX_EXPLOSIONS]; // slots 0 .. explosion_index - 1 active, oldest first
int32_t explosion_index;              // active explosions, 0..MAX_EXPLOSIONS

namespace
{

// Heading of each particle: a run of `count` particles per direction, y downwards.
struct HEADING {
    int count;
    int ux;
    int uy;
};

} // namespace

static const HEADING headings[] = {
    {3, +1, -1}, // up-right: 0-2
    {4, +1, 0},  // right: 3-6
    {4, +1, +1}, // down-right: 7-10
    {4, 0, +1},  // down: 11-14
    {3, -1, +1}, // down-left: 15-17
    {4, -1, 0},  // left: 18-21
    {4, -1, -1}, // up-left: 22-25
    {4, 0, -1},  // up: 26-29
};

// World x of the view's left edge, pixels.
static int _explosion_view_x(const MAP *map)
{
    return map->scroll_column * TILESIZE + map->scroll_offset;
}

void explosions_create(const MAP *map, int x, int y, int color, int points)
{
    if (explosion_index >= MAX_EXPLOSIONS)
        return; // table full: the burst is simply missing
    EXPLOSION *e = &explosions[explosion_index];
    e->step = 0;
    e->delay = 0;
    e->color = color;
    e->points = points;
    int wx = x + _explosion_view_x(map);

    int i = 0;
    for (const HEADING &h : headings) {
        for (int k = 0; k < h.count; k++, i++) {
            int speed = random_next() % 4 + 1; // one draw per particle, in index order
            PARTICLE *p = &e->particles[i];
            p->x = wx;
            p->y = y;
            p->dx = static_cast<float>(h.ux * speed);
            p->dy = static_cast<float>(h.uy * speed);
            p->distance = 0;
        }
    }
    e->x = wx;
    e->y = y;
    explosion_index++;
}

// One animation step of every particle that has not yet gone its distance.
static void _explosion_move(EXPLOSION *e)
{
    for (PARTICLE &p : e->particles) {
        if (p.distance >= EXPL_MAX_SIZE)
            continue;
        p.x = static_cast<int32_t>(p.x + p.dx);
        p.y = static_cast<int32_t>(p.y + p.dy);
        p.distance += abs(static_cast<int>(p.dx)) + abs(static_cast<int>(p.dy));
    }
}

// Drops slot i; the later ones move down a place, keeping their order.
static void _explosion_remove(int i)
{
    for (int j = i; j < MAX_EXPLOSIONS - 1; j++)
        explosions[j] = explosions[j + 1];
    explosion_index--;
}

void explosions_clear(void)
{
    explosion_index = 0;
}

void explosions_advance(void)
{
    int n = explosion_index;
    for (int i = 0; i < n; i++) {
        EXPLOSION *e = &explosions[i];
        if (++e->delay < EXPL_ANIM_SPEED)
            continue;
        e->delay = 0;
        if (++e->step > EXPL_MAX_STEP) {
            _explosion_remove(i);
            return; // a removal ends the pass: the ones behind wait a tick
        }
        _explosion_move(e);
    }
}

void explosions_display(const MAP *map)
{
    int view_x = _explosion_view_x(map);
    int label_color = makecol(100, 100, 100);
    for (int i = 0; i < explosion_index; i++) {
        const EXPLOSION *e = &explosions[i];
        for (const PARTICLE &p : e->particles)
            circle(buffer, p.x - view_x, p.y, 2, e->color);
        // The label uses the library's own small font, not the game's.
        textprintf_ex(buffer, font, e->x - view_x - 12, e->y - 4, label_color, -1, "+%d", e->points);
    }
}
