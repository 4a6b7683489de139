// The options screen: the player's keys, pad buttons, volumes, scale, full
// screen and assists set inside the game, and saved to allegro.cfg on the
// way out. Opened from the second title screen.
#ifndef SNOW_SETUP_H
#define SNOW_SETUP_H

// Shows the options screen over the title picture until the player leaves
// it (Esc, the back key, the pad's back button, or its last line); a change
// made there is saved (settings_save) as it is left. The music goes on.
void setup_screen(void);

#endif
