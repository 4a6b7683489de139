// The picture every screen draws: the 320x240 back buffer and its
// presentation, stretched to the display. At the bottom of the game: every
// module that draws includes this, and it includes nothing of the game.
#ifndef SNOW_SCREEN_H
#define SNOW_SCREEN_H

#include <allegro.h>

#include <string>

constexpr int BUFFER_W = 320; // the game's picture, pixels
constexpr int BUFFER_H = 240;
constexpr int DISPLAY_W = 640; // the display it is stretched to at the default scale, 2
constexpr int DISPLAY_H = 480;
constexpr int DISPLAY_DEPTH = 16; // bits per pixel, 5:6:5

extern BITMAP *buffer;   // 320x240 back buffer in 16-bit colour; every screen draws here
extern int screen_shake; // vertical offset of the presented picture, display rows at scale 2

// Run by flip_screen first, when set (the shell sets the display's keys
// here): a change of display it makes is presented on at once. True when
// it set the display anew.
extern bool (*screen_before_flip)(void);

// For a screen that waits without presenting a new frame (a story page
// waiting for a key): runs screen_before_flip, so its keys work there too,
// and presents the picture again only when the display was set anew.
void screen_wait(void);

// Presents buffer stretched to the whole display, screen_shake rows lower
// (in proportion at a scale other than 2), and sends it to the display at once.
void flip_screen(void);

// Saves a picture (its format chosen by the name's extension, as the
// library's save_bitmap does) through a temporary file (safefile.h): false,
// the file there before kept whole, with one line in *reason.
bool screen_save_bitmap(const char *path, BITMAP *picture, std::string *reason);

// For headless tools and tests: a 640x480 memory bitmap as the library's
// screen, with SCREEN_W and SCREEN_H reading 640 and 480, so flip_screen
// presents into it. Does nothing when there is a screen already.
void screen_make_headless(void);

#endif
