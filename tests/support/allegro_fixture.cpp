// Headless Allegro for tests.
#include "allegro_fixture.h"

#include <cerrno>
#include <cstdlib>

#include "shell.h"

void snow_test_start_allegro()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        FAIL() << "Allegro could not start";
    set_color_depth(16);
    buffer = create_bitmap(320, 240);
    clear_to_color(buffer, 0);
}

bool snow_test_load_data()
{
    snow_test_start_allegro();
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
