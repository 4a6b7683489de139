// The HUD: emblem, score and three life cells in the top-left corner,
// drawn last in every frame of a level by game_draw.
#ifndef SNOW_HUD_H
#define SNOW_HUD_H

struct PLAYER;

// The HUD into buffer: with endless_lives one full cell and an infinity mark
// in place of the three cells; with the timer on, the attempt's time.
void hud_display(const PLAYER *player, bool endless_lives);

#endif
