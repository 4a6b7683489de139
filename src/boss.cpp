// Boss battle.
#include "boss.h"

// TODO: being built
void boss_reset(void) {}
int boss_battle_running(void) { return 0; }
int boss_try_battle(PLAYER *, MAP *, int) { return 0; }
int boss_battle_advance(PLAYER *, MAP *) { return 0; }
void boss_display(PLAYER *, MAP *) {}
void boss_cinema_display(void) {}
