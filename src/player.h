// The snowman: its record, movement and collision on the grid, the view
// that follows it, and its drawing. The screen flow makes the record; the
// game module resets, advances and draws it.
#ifndef SNOW_PLAYER_H
#define SNOW_PLAYER_H

#include <cstdint>

#include "map.h"

enum { PLAYER_STANDING = 1, PLAYER_JUMPING = 2, PLAYER_FALLING = 3 };
enum { FACING_RIGHT = 1, FACING_LEFT = 2 };

constexpr int WALK_SPEED = 3;             // pixels per tick sideways
constexpr int MAX_JUMP = 70;              // a jump rises until it has risen this far
constexpr int PLAYER_ANIMATION_SPEED = 5; // an animation step every 6 ticks

struct PLAYER {
    int32_t x;     // left edge of the box, screen pixels
    int32_t y;     // top edge of the box, pixels
    int32_t dying; // 0 alive; 1..20 a death runs
    int32_t lives; // spare lives; negative once the game is over
    int32_t score;
    int32_t state;      // PLAYER_STANDING, PLAYER_JUMPING or PLAYER_FALLING
    int32_t jump;       // pixels risen in this jump
    int32_t frame;      // cell of the strip drawn
    int32_t anim_delay; // ticks since the last animation step, 0..5
    int32_t direction;  // FACING_RIGHT or FACING_LEFT
};

void player_init(PLAYER *player, MAP *map);  // new game: 3 lives, score 0, not assisted
void player_reset(PLAYER *player, MAP *map); // start of an attempt at a level

// One tick: 0 go on, 1 the player left the view to the right, -1 a death is over.
int player_advance(PLAYER *player, MAP *map);

// The game begun by the last player_init has played a tick with an assist
// on (a slower game, endless lives, no shake): its records are marked so.
void player_mark_assisted(void);
bool player_game_assisted(void); // whether it has

// Draws the snowman (or its death) into buffer; sets frame while dying.
void player_display(PLAYER *player, const MAP *map);

#endif
