// The level's background picture, scrolled by parallax; which picture, the
// level table says. Drawn first in every frame by game_draw.
#ifndef SNOW_BACKGROUND_H
#define SNOW_BACKGROUND_H

struct MAP;

void background_display(const MAP *map, int level);

#endif
