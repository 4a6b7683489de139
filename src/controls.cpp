// Keyboard as buttons.
#include "controls.h"

// TODO: being built
int button_A(void) { return 0; }
int button_B(void) { return 0; }
int button_X(void) { return 0; }
int button_Y(void) { return 0; }
int button_L(void) { return 0; }
int button_R(void) { return 0; }
int button_Exit(void) { return 0; }
int d_left(void) { return 0; }
int d_right(void) { return 0; }
int d_up(void) { return 0; }
int d_down(void) { return 0; }
void clear_buttons(void) {}
int keypressed2(void) { return 0; }
int readkey2(void) { return 0; }
