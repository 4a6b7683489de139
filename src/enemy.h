// Rolling enemies: patrol on their row, kill on contact, flattened by a stomp.
// Created from the level table's spawn list and advanced by the game module.
#ifndef SNOW_ENEMY_H
#define SNOW_ENEMY_H

#include <cstdint>

struct MAP;
struct PLAYER;

constexpr int MAX_ENEMIES = 20;
constexpr int ENEMY_SPEED = 1; // pixels per tick

struct ENEMY {
    int32_t x;         // world x of the left edge, pixels
    int32_t y;         // top edge, a multiple of 30
    int16_t direction; // 0 halted after left, 1 walking left, 2 walking right, 3 halted after right
    int32_t dead;      // 0 alive; ticks since the stomp, 1..50
    int32_t timer;     // 0..30: the halt, and the roll angle
};

extern ENEMY enemies[MAX_ENEMIES]; // slots 0 .. enemy_index - 1, creation order
extern int32_t enemy_index;        // number of enemies

void enemies_create(MAP *map, int level);
void enemies_advance(MAP *map, PLAYER *player);
void enemies_display(const MAP *map);

#endif
