// HUD.
#include "hud.h"

// TODO: being built
void hud_display(const PLAYER *) {}
