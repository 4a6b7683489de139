// Screenshots: the game's picture at the scale in use, as numbered PNG
// files that never replace one already there. Taken by the display's F12.
#ifndef SNOW_SCREENSHOT_H
#define SNOW_SCREENSHOT_H

#include <allegro.h>

#include <string>

// Where screenshots go: "<pictures>/snowgame" when the player has a
// pictures folder (platform_pictures_folder: `xdg-user-dir PICTURES`, other
// than the home folder itself; on Windows the Pictures folder), else
// "screenshots" in the current folder.
std::string screenshot_folder(void);

// Saves picture, each pixel scale x scale, as the next free
// "snowgame-NNNN.png" of folder (made when missing), numbered after the
// highest there: true with its name in *path; false with one line in
// *reason, no file changed.
bool screenshot_save(BITMAP *picture, int scale, const std::string &folder, std::string *path,
                     std::string *reason);

#endif
