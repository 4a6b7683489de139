// Story screens.
#include "intro.h"

// TODO: being built
int title1(void) { return 0; }
int intro(void) { return 0; }
int title2(void) { return -1; }
int outro(void) { return 0; }
