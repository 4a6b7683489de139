// The keyboard presented as a handheld's buttons: every function returns
// nonzero while its key is held. Read by every screen and by the player.
#ifndef SNOW_CONTROLS_H
#define SNOW_CONTROLS_H

int button_A(void);    // Z
int button_B(void);    // S: start, jump
int button_X(void);    // X
int button_Y(void);    // A
int button_L(void);    // Q
int button_R(void);    // W
int button_Exit(void); // Esc
int d_left(void);      // cursor left
int d_right(void);     // cursor right
int d_up(void);        // cursor up
int d_down(void);      // cursor down

// Forgets the face, shoulder and Exit keys held from the screen before.
void clear_buttons(void);

int keypressed2(void); // a key waits in the key buffer
int readkey2(void);    // empties the key buffer, then waits for a key

// A demo's playback lends the buttons of a tick: d_left, d_right, button_B
// and button_Exit return these bits of buttons until controls_override_off.
enum { LENT_LEFT = 1, LENT_RIGHT = 2, LENT_B = 4, LENT_EXIT = 8 };
void controls_override(int buttons);
void controls_override_off(void);

// The window's close button, when the shell asks for it: from then on
// button_Exit reads as held and keypressed2 as a key waiting, so that
// every screen leaves as on Esc.
void controls_window_closed(void);

#endif
