// The snowman.
#include "player.h"

// TODO: being built
void player_init(PLAYER *, MAP *) {}
void player_reset(PLAYER *, MAP *) {}
int player_advance(PLAYER *, MAP *) { return 0; }
void player_display(PLAYER *, const MAP *) {}
