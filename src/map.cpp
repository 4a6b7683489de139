// Level map.
#include "map.h"

// TODO: being built
MAP *map_load(const char *) { return nullptr; }
void map_save(const MAP *, const char *) {}
MAP *map_create(int) { return nullptr; }
void map_destroy(MAP **) {}
int map_tile_solid(const MAP *, int, int) { return 0; }
int map_ground_number(const MAP *, int) { return -1; }
void map_display(const MAP *) {}
int map_powerup(const MAP *, int, int) { return -1; }
void map_eat_powerup(MAP *, int) {}
