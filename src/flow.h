// The screen flow of a run: the title screens and the story, then games of
// level screens and attempts until the player quits. Called by the shell
// once the library and the data are up; calls the story screens, the level
// table and the game loop.
#ifndef SNOW_FLOW_H
#define SNOW_FLOW_H

struct MAP;

// The screen flow of the whole run; returns when the player quits.
void title(void);

// "Level %d" screen: 0 when S starts the level, -1 on Esc.
int level_screen(int level);

// Releases the previous map, starts the level's music and loads its map;
// null when the level has no map.
MAP *get_map(int level);

#endif
