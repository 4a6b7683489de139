// Sprites and tiles of the game, drawn into strips of 30x30 cells.
#ifndef SNOW_ART_SPRITES_H
#define SNOW_ART_SPRITES_H

#include "art_image.h"

const int CELL = 30; // size of a sprite or tile cell in pixels

// Strips facing right; the left-facing ones are their mirrors, cell by cell.
Image sprite_player_right();     // 8 frames
Image sprite_player_die_right(); // 8 frames, 1..7 melting
Image strip_mirror_cells(const Image &strip, int cells);
Image sprite_enemy(int look); // look: 0 still, -1 rolling left, +1 rolling right
Image sprite_enemy_dead();
Image sprite_boss(); // 8 frames
Image sprite_carrot();
Image sprite_hud_icon();
Image sprite_lives();
Image sprite_powerups(); // 4 cells
Image sprite_tiles();    // 16 shapes

// The snowman and the kid at any size, for the pictures (facing right / left).
void draw_snowman_big(Image &img, double cx, double base_y, double size, bool facing_right);
void draw_kid_big(Image &img, double cx, double base_y, double size, bool facing_right, bool with_shovel,
                  bool raise_arm);

#endif
