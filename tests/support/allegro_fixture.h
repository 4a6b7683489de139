// Headless Allegro for tests: the real library with no display, 16-bit
// colour, the game's 320x240 buffer and its real data.dat.
#ifndef SNOW_ALLEGRO_FIXTURE_H
#define SNOW_ALLEGRO_FIXTURE_H

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

#include "assets.h"
#include "screen.h"

// Starts Allegro once per test program (SYSTEM_NONE, 16-bit colour),
// creates buffer and the memory display below. Safe to call many times.
void snow_test_start_allegro();

// A 640x480 memory bitmap as the library's screen, with SCREEN_W and
// SCREEN_H reading 640 and 480, so flip_screen presents into it.
void snow_test_start_display();

// The stand-in for data.dat (assets_stand_in), with Allegro started.
DATAFILE *snow_test_make_catalogue();

// Loads the built data.dat into data once per test program; false when it
// cannot be loaded.
bool snow_test_load_data();

// Path of a file in the runnable game folder (data.dat, maps/, music/).
std::string snow_game_path(const std::string &relative);

// Path of a file in the shared test data folder.
std::string snow_testdata_path(const std::string &relative);

// A test of drawing or game logic over the real data: Allegro started,
// data loaded, buffer cleared to black before every test.
class AllegroTest : public ::testing::Test {
protected:
    void SetUp() override;

    static int pixel(int x, int y) { return getpixel(buffer, x, y); }
    static int rgb(int r, int g, int b) { return makecol(r, g, b); }
};

#endif
