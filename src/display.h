// The display's mode at the player's keys: full screen or a window (Alt+Enter,
// F11), and screenshots (F12). Looked at before every presented frame, so
// that the keys work on every screen; set up by the shell, switched by the
// options screen too.
#ifndef SNOW_DISPLAY_H
#define SNOW_DISPLAY_H

// Once the display is set: its mode and scale are taken from the library,
// redress (what the shell does for a new display: the window's title, the
// focus callback, the close button) is run again after every mode set, and
// the keys are watched from then on (they no longer reach the key buffer).
void display_init(void (*redress)(void));

// True while the game fills the screen.
bool display_fullscreen(void);

// Switches to full screen (true) or a window: true when done or already so;
// false when the display refused it, the game left as it was with one log line.
bool display_set_fullscreen(bool fullscreen);

// Shows the picture scale (2, 3 or 4) display pixels to a picture pixel,
// in the mode in use: true when done; false when the display refused it, the
// game left as it was with one log line.
bool display_set_scale(int scale);

// The keys of the display, acted on once per presented frame (flip_screen
// runs it first): Alt+Enter and F11 switch the mode, F12 saves a screenshot
// of the picture in buffer. True when the display was set anew (switched,
// or set back as it was after a refusal).
bool display_hotkeys(void);

#endif
