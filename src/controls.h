// The keyboard and the first gamepad presented as a handheld's buttons:
// every function returns nonzero while its key or pad button is held. The
// keys of left, right, jump and back come from the settings. Read by every
// screen and by the player; started by the shell.
#ifndef SNOW_CONTROLS_H
#define SNOW_CONTROLS_H

int button_A(void);    // Z
int button_B(void);    // jump key (S); pad jump button (0, and then 1 too): start, jump
int button_X(void);    // X
int button_Y(void);    // A
int button_L(void);    // Q
int button_R(void);    // W
int button_Exit(void); // back key (Esc); pad back button (6, and then 7 too: Back, Start)
int d_left(void);      // left key (cursor left); pad's left stick or d-pad
int d_right(void);     // right key (cursor right); pad's left stick or d-pad
int d_up(void);        // cursor up
int d_down(void);      // cursor down

// Nonzero while the key scancode is held and is the game's to read: Enter
// (either one) with Alt held is the display's full-screen key (display.h)
// and reads as up. The keys of the buttons above are read through it, and so
// are the options screen's.
int controls_key_held(int scancode);

// Forgets the face, shoulder and Exit keys and pad buttons held from the
// screen before.
void clear_buttons(void);

int keypressed2(void); // a key waits in the key buffer, or a pad button was pressed since the last look
int readkey2(void);    // empties the key buffer, then waits for a key or a pad button

// Once, after the keyboard is installed: looks for a gamepad. Without one
// (or when the library finds none) the controls are the keyboard alone.
void controls_init(void);

// The pad's stick or d-pad as the menus read it: PAD_ bits held now, 0
// without a pad. The game's buttons read only left and right.
enum { PAD_LEFT = 1, PAD_RIGHT = 2, PAD_UP = 4, PAD_DOWN = 8 };
int controls_pad_directions(void);

// The pad's own part of the four buttons held now (its stick, its jump and
// back buttons), as BUTTON_ bits; 0 without a pad.
int controls_pad_sample(void);

// Every button of the pad held now, bit n for button n; 0 without a pad.
unsigned controls_pad_buttons(void);

// The game's four buttons as bits of one value: what a tick is played
// with, what a demo records and what the solver, the tests and the
// benchmarks hand to the game. The one definition of these bits.
enum { BUTTON_LEFT = 1, BUTTON_RIGHT = 2, BUTTON_JUMP = 4, BUTTON_EXIT = 8 };

// Under X, takes in the key events the display holds for the game now,
// rather than at the library's next look (every 10 ms), so that a key that
// reached the display before a tick counts in that tick; called by the game
// loop before each sample. Without X (no display, the console) does nothing.
void controls_take_input(void);

// The four buttons held now (keyboard with the settings' keys, pad, the
// window's close button, or the stand-in), as BUTTON_ bits. The game loop
// takes one sample at the start of each tick.
int controls_sample(void);

// The buttons of the tick being played: from controls_tick_begin to
// controls_tick_end, d_left, d_right and button_B answer from buttons alone,
// so that every read in one tick agrees with the others and with what a
// demo records; button_Exit reads as held when buttons hold Exit, and
// otherwise as it would between ticks (the outro, typed inside the battle's
// last tick, is a screen that the player may leave).
void controls_tick_begin(int buttons);
void controls_tick_end(void);

// A stand-in for the keyboard and pad, for tests, benchmarks and tools: from
// now on the four buttons read as the BUTTON_ bits of buttons (clear_buttons
// acts on them as on held keys); -1 gives the keyboard and pad back.
void controls_stand_in(int buttons);

// The window's close button, when the shell asks for it: from then on
// button_Exit reads as held and keypressed2 as a key waiting, so that
// every screen leaves as on Esc.
void controls_window_closed(void);

// Nonzero once the window's close button (or a signal) asked the game to end.
int controls_closing(void);

#endif
