// Start-up, shutdown, game loop and screen flow.
#include "shell.h"
#include "map.h"
#include "player.h"

// TODO: being built
FILE *f_log; BITMAP *buffer; DATAFILE *data; std::atomic<int> timer_ticks{0}; int screen_shake;
int shell_run(int) { return 0; }
int shell_datafile_ok(const DATAFILE *) { return 0; }
void timer_callback(void) { timer_ticks++; }
void flip_screen(void) {}
int game(PLAYER *, MAP *, int) { return -1; }
void title(void) {}
int level_screen(int) { return -1; }
MAP *get_map(int) { return nullptr; }
