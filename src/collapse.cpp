// Collapse.
#include "collapse.h"

// TODO: being built
int32_t col_running, col_position, col_progress, col_step, col_init_delay, col_delay; HURDLE col_hurdles[MAX_HURDLES];
void collapse_start(int, int, int) {}
void collapse_reset(void) {}
void collapse_advance(PLAYER *, MAP *) {}
