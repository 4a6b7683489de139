// The levels screen, opened from the second title screen: the game's own
// levels and every level pack found (in the game's levels/ folder and the
// player's data folder), one picked, checked whole and put in play; with
// records kept, the level select of the levels picked follows. Calls the
// packs, the records in play and their screens.
#ifndef SNOW_LEVELMENU_H
#define SNOW_LEVELMENU_H

// The game's folder of packs, beside maps/ and music/.
constexpr const char *LEVELMENU_GAME_PACKS = "levels";

// The levels screen until a pick or Esc: the level to start at (1..) with
// the levels picked in play, or 0 with those of before in play. A pack
// that is not whole is refused on the screen and in the log, in one line.
// With records kept, R shows the records of the line chosen.
int levelmenu_run(void);

// The levels in play before the screen's last pick in play again (the
// second title screen, after the game played with them).
void levelmenu_put_back(void);

#endif
