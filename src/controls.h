// The keyboard presented as a handheld's buttons: every function returns
// nonzero while its key is held. The keys of left, right, jump and back come
// from the settings. Read by every screen and by the player.
#ifndef SNOW_CONTROLS_H
#define SNOW_CONTROLS_H

int button_A(void);    // Z
int button_B(void);    // jump key (S): start, jump
int button_X(void);    // X
int button_Y(void);    // A
int button_L(void);    // Q
int button_R(void);    // W
int button_Exit(void); // back key (Esc)
int d_left(void);      // left key (cursor left)
int d_right(void);     // right key (cursor right)
int d_up(void);        // cursor up
int d_down(void);      // cursor down

// Forgets the face, shoulder and Exit keys held from the screen before.
void clear_buttons(void);

int keypressed2(void); // a key waits in the key buffer
int readkey2(void);    // empties the key buffer, then waits for a key

#endif
