// Headless Allegro for tests.
#include "allegro_fixture.h"

#include <cerrno>
#include <cstdlib>

#include "assets.h"
#include "screen.h"

// Starts Allegro without a display, then sets the colour depth before making any bitmap, so that
// the buffer is created 16-bit. The catalogue, the data loader and, through it, each fixture's
// set-up come back to this start, whose steps run once however often it is called. The path
// helpers only join a folder and a relative name.
void snow_test_start_allegro()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        FAIL() << "Allegro could not start";
    set_color_depth(16);
    snow_test_start_display();
    buffer = create_bitmap(BUFFER_W, BUFFER_H);
    clear_to_color(buffer, 0);
}

void snow_test_start_display()
{
    screen_make_headless();
}

DATAFILE *snow_test_make_catalogue()
{
    snow_test_start_allegro();
    return assets_stand_in();
}

bool snow_test_load_data()
{
    snow_test_start_allegro();
    // A failed load leaves data null, so a later call tries the file again.
    if (!data)
        data = load_datafile(snow_game_path("data.dat").c_str());
    return data != nullptr;
}

std::string snow_game_path(const std::string &relative)
{
    return std::string(SNOW_GAME_DIR) + "/" + relative;
}

std::string snow_testdata_path(const std::string &relative)
{
    return std::string(SNOW_TESTDATA_DIR) + "/" + relative;
}

void AllegroTest::SetUp()
{
    ASSERT_TRUE(snow_test_load_data()) << "the built data.dat is missing: " << snow_game_path("data.dat");
    clear_to_color(buffer, 0);
}
