// Music.
#include "music.h"

// TODO: being built
int music_init(void) { return 0; }
int music_play(const char *) { return -1; }
void music_buffer_refill(void) {}
int music_stop(void) { return 0; }
int music_quit(void) { return 0; }
