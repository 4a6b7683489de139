// Headless Allegro for tests.
#include "allegro_fixture.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "assets.h"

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
    snow_test_start_display();
    buffer = create_bitmap(320, 240);
    clear_to_color(buffer, 0);
}

void snow_test_start_display()
{
    // Only the size fields are read (SCREEN_W, SCREEN_H); nothing calls into it.
    static GFX_DRIVER stand_in;
    if (screen)
        return;
    stand_in.name = stand_in.desc = stand_in.ascii_name = "memory display for tests";
    stand_in.w = 640;
    stand_in.h = 480;
    stand_in.windowed = TRUE;
    gfx_driver = &stand_in;
    screen = create_bitmap(640, 480);
    clear_to_color(screen, 0);
}

DATAFILE *snow_test_make_catalogue()
{
    static DATAFILE *catalogue = nullptr;
    if (catalogue)
        return catalogue;
    snow_test_start_allegro();
    catalogue = new DATAFILE[ASSET_COUNT + 1]();
    for (int i = 0; i < ASSET_COUNT; i++) {
        if (i >= SND_DEATH && i <= SND_POWERUP) {
            SAMPLE *sample = create_sample(8, FALSE, 11025, 64);
            memset(sample->data, 0x80, 64);
            catalogue[i].type = DAT_SAMPLE;
            catalogue[i].dat = sample;
        } else if (i == FONT_MAIN) {
            catalogue[i].type = DAT_FONT;
            catalogue[i].dat = font;
        } else {
            BITMAP *picture = create_bitmap(i == TITLE1 || i == TITLE2 ? 320 : 240, 240);
            clear_to_color(picture, makecol(8 * i, 255 - 8 * i, 128));
            catalogue[i].type = DAT_BITMAP;
            catalogue[i].dat = picture;
        }
    }
    catalogue[ASSET_COUNT].type = DAT_END;
    return catalogue;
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
