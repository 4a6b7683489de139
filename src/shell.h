// The game shell: start-up and shutdown, the fixed-rate game loop, frame
// presentation and the flow from the title screens through the levels.
#ifndef SNOW_SHELL_H
#define SNOW_SHELL_H

#include <allegro.h>

#include <atomic>
#include <cstdio>

struct MAP;
struct PLAYER;

extern FILE *f_log;        // "log.txt", open for the whole run; title screens write to it
extern BITMAP *buffer;     // 320x240 back buffer in 16-bit colour; every screen draws here
extern DATAFILE *data;     // the 32 objects of "data.dat" (positions in assets.h)

extern std::atomic<int> timer_ticks; // ticks due and not yet run; bumped 60 times a second
extern int screen_shake;             // vertical offset of the presented picture, display pixels

// The whole run, called by main(): start-up, title(), shutdown.
// gfx_card is GFX_AUTODETECT or GFX_AUTODETECT_WINDOWED. Returns the exit status.
int shell_run(int gfx_card);

// Nonzero when the datafile at path is whole: every object it announces is
// there, within the file. Checked before loading, which a cut file crashes.
int shell_datafile_well_formed(const char *path);

// Nonzero when a loaded datafile holds at least the 32 objects of the
// catalogue, each of its expected kind.
int shell_datafile_ok(const DATAFILE *datafile);

// Timer interrupt: only counts a due tick.
void timer_callback(void);

// Presents buffer stretched to the 640x480 display, screen_shake rows lower.
void flip_screen(void);

// One attempt at a level: -1 leave, 0 level complete, 1 life lost with lives left.
int game(PLAYER *player, MAP *map, int level);

// One frame of a level into buffer, back to front: background, map, figures,
// explosions, then the HUD or the battle's letterbox. Not presented.
void game_draw_scene(PLAYER *player, MAP *map, int level);

// The screen flow of the whole run; returns when the player quits.
void title(void);

// "Level %d" screen: 0 when S starts the level, -1 on Esc.
int level_screen(int level);

// Releases the previous map, starts the level's music and loads its map;
// null when the level has no map.
MAP *get_map(int level);

#endif
