// The level's background picture, scrolled by parallax.
#ifndef SNOW_BACKGROUND_H
#define SNOW_BACKGROUND_H

struct MAP;

void background_display(const MAP *map, int level);

#endif
