// The screen flow of a run: the title screens and the story, then games of
// level screens and attempts until the player quits. Called by the shell
// once the library and the data are up; calls the story screens, the level
// table and the game loop.
#ifndef SNOW_FLOW_H
#define SNOW_FLOW_H

struct MAP;

// The screen flow of the whole run; returns when the player quits, or
// when the game that a demo records is over.
void title(void);

// One game at one level, past the title screens (-warp, -map): 3 lives,
// score 0, the level screen before each attempt; returns when the level is
// done, on Esc, or on Esc after "Game Over".
void flow_play_level(int level);

// The attempts of the demo in play, back to back with no level screen;
// returns when they are over, the viewer pressed Esc or the game went
// astray from the demo.
void flow_play_demo(void);

// "Level %d" screen: 0 when S starts the level, -1 on Esc.
int level_screen(int level);

// Releases the previous map, starts the level's music and loads its map;
// null when the level has no map.
MAP *get_map(int level);

#endif
