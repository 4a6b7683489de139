// Background.
#include "background.h"

// TODO: being built
void background_display(const MAP *, int) {}
