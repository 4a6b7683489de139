// The HUD: emblem, score and three life cells in the top-left corner,
// drawn last in every frame of a level by game_draw.
#ifndef SNOW_HUD_H
#define SNOW_HUD_H

struct PLAYER;

void hud_display(const PLAYER *player);

#endif
