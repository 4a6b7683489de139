// Enemies.
#include "enemy.h"

// TODO: being built
ENEMY enemies[MAX_ENEMIES]; int32_t enemy_index;
void enemies_create(MAP *, int) {}
void enemies_advance(MAP *, PLAYER *) {}
void enemies_display(const MAP *) {}
