// The large pictures: parallax backgrounds, title, story and close-up pictures.
#ifndef SNOW_ART_SCENES_H
#define SNOW_ART_SCENES_H

#include "art_image.h"

Image scene_background(int group); // 640x240; group 1 day, 2 storm, 3 dusk
Image scene_title(int which);      // 320x240; 1 or 2 (2 adds the keys)
Image scene_intro(int which);      // 320x240; 1 cave, 2 digging, 3 snowman
Image scene_outro();               // 320x240
Image scene_closeup(int which);    // 320x240; 1 snowman's face (left), 2 kid's face (right)

#endif
