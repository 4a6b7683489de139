// The game's icon: the snowman's head at desktop icon sizes, written as PNG.
#ifndef SNOW_ART_ICON_H
#define SNOW_ART_ICON_H

#include <string>

// Writes <out_dir>/NxN/apps/snowgame.png for each size in ICON_SIZES (the
// hicolor theme's layout), creating the folders; failures end the program.
void icon_write_all(const std::string &out_dir);

#endif
