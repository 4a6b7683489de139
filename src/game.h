// One attempt at a level: its start, its tick and its frame, written once.
// The screen flow plays an attempt in real time through game(); the solver,
// the replays, the soak, the golden frames and the benchmarks call the same
// game_start, game_tick and game_draw, so they play the game itself.
#ifndef SNOW_GAME_H
#define SNOW_GAME_H

#include <atomic>

struct MAP;
struct PLAYER;

// What a tick or an attempt ends with. game() returns the first three.
enum {
    GAME_LEAVE = -1,     // the battle and the outro are over (or Esc, in game())
    GAME_LEVEL_DONE = 0, // the player walked out of the view on the right
    GAME_LIFE_LOST = 1,  // a death has run its course, lives are left
    GAME_GOES_ON = 2,    // the attempt goes on (also after the last life: "Game Over")
};

extern std::atomic<int> timer_ticks; // ticks due and not yet run; bumped 60 times a second at full speed

// Timer interrupt: only counts a due tick.
void timer_callback(void);

// Installs the timer (or changes its rate) at percent (50..100) of the 60
// ticks a second; a tick plays the same at every rate, the music keeps its own.
void game_set_speed(int percent);

// Whether a death never ends the game: the endless lives setting (a demo
// in play or in recording holds its own).
bool game_endless_lives(void);

// Makes everything of an attempt fresh on a newly loaded map: the player's
// place and the view (player_reset), the collapse, the enemies, the
// explosions, the shake and the battle. Lives and score carry over.
void game_start(PLAYER *player, MAP *map, int level);

// One tick played with buttons (BUTTON_ bits, controls.h), which every
// read of the buttons in the tick answers from: the battle, or the player,
// the enemies and the collapse; then the explosions and the music. A tick
// that ends the attempt returns at once. Returns a GAME_ result.
int game_tick(PLAYER *player, MAP *map, int level, int buttons);

// One frame into buffer, back to front: background, map, figures,
// explosions, the HUD or the battle's letterbox, and "Game Over" once no
// life is left. Not presented.
void game_draw(PLAYER *player, MAP *map, int level);

// Ticks played in the attempt begun by the last game_start, the one that
// ended it included: the time the timer shows and the records keep.
int game_attempt_ticks(void);

// The GAME_ result of the attempt's last tick: GAME_LEAVE once the battle is over.
int game_attempt_end(void);

// An attempt in real time: game_start, then ticks at 60 a second (or the
// game speed's share of it: the rate game_set_speed installed), each
// played with the buttons sampled once at its start, with a frame
// presented after them, until an attempt's end or Esc. P, Pause or
// the window losing the focus pauses it (pause_hold); the paused time is
// not caught up. Returns GAME_LEAVE, GAME_LEVEL_DONE or GAME_LIFE_LOST.
int game(PLAYER *player, MAP *map, int level);

#endif
