// Particle bursts with a score label, kept in world coordinates. Made by
// the stomps and power-ups of the player and the enemies; advanced and
// drawn by the game module.
#ifndef SNOW_EXPLOSION_H
#define SNOW_EXPLOSION_H

#include <cstdint>

struct MAP;

constexpr int MAX_EXPLOSIONS = 10;
constexpr int EXPL_PARTICLES = 30;
constexpr int EXPL_ANIM_SPEED = 3; // ticks per animation step
constexpr int EXPL_MAX_STEP = 10;  // removed at the step after the tenth
constexpr int EXPL_MAX_SIZE = 20;  // a particle moves while its distance is below this

struct PARTICLE {
    int32_t x;        // world x, pixels
    int32_t y;        // y, pixels
    float dx;         // movement per step, a whole number -4..4
    float dy;
    int32_t distance; // path travelled: sum of |dx| + |dy|
};

struct EXPLOSION {
    PARTICLE particles[EXPL_PARTICLES];
    int32_t x;      // world x of the centre
    int32_t y;
    int32_t color;  // makecol value
    int32_t step;   // animation steps taken, 0..10
    int32_t delay;  // ticks towards the next step, 0..2
    int32_t points; // number on the label
};

extern EXPLOSION explosions[MAX_EXPLOSIONS]; // slots 0 .. explosion_index - 1, oldest first
extern int32_t explosion_index;              // active explosions

// x, y: the centre on the screen; stored in world coordinates.
void explosions_create(const MAP *map, int x, int y, int color, int points);
void explosions_clear(void); // no burst left: the start of an attempt
void explosions_advance(void);
void explosions_display(const MAP *map);

#endif
