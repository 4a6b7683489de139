// The keyboard and the first gamepad presented as a handheld's buttons:
// every function returns nonzero while its key or pad button is held. The
// keys of left, right, jump and back come from the settings. Read by every
// screen and by the player; started by the shell.
#ifndef SNOW_CONTROLS_H
#define SNOW_CONTROLS_H

int button_A(void);    // Z
int button_B(void);    // jump key (S); pad buttons 0 and 1: start, jump
int button_X(void);    // X
int button_Y(void);    // A
int button_L(void);    // Q
int button_R(void);    // W
int button_Exit(void); // back key (Esc); pad buttons 6 and 7 (Back, Start)
int d_left(void);      // left key (cursor left); pad's left stick or d-pad
int d_right(void);     // right key (cursor right); pad's left stick or d-pad
int d_up(void);        // cursor up
int d_down(void);      // cursor down

// Forgets the face, shoulder and Exit keys and pad buttons held from the
// screen before.
void clear_buttons(void);

int keypressed2(void); // a key waits in the key buffer, or a pad button was pressed since the last look
int readkey2(void);    // empties the key buffer, then waits for a key or a pad button

// Once, after the keyboard is installed: looks for a gamepad. Without one
// (or when the library finds none) the controls are the keyboard alone.
void controls_init(void);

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
