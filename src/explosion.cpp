// Explosions.
#include "explosion.h"

// TODO: being built
EXPLOSION explosions[MAX_EXPLOSIONS]; int32_t explosion_index;
void explosions_create(const MAP *, int, int, int, int) {}
void explosions_advance(void) {}
void explosions_display(const MAP *) {}
