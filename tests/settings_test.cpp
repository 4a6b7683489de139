// Tests of the player's settings: what each value of allegro.cfg's
// [snowgame] section gives, the warning a bad one gets, and what each
// setting changes in the game (keys, picture scale and shake, volumes), and
// what the options screen changes: keys bound, the file written back.
#include <aldumb.h>
#include <allegro.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "allegro_fixture.h"
#include "assets.h"
#include "controls.h"
#include "music.h"
#include "screen.h"
#include "settings.h"
#include "sound_recorder.h"

namespace
{

// settings_load over text as the whole configuration; its warnings, one per line.
std::vector<std::string> load(const std::string &text)
{
    snow_test_start_allegro();
    FILE *warnings = tmpfile();
    settings_load(text, warnings);
    rewind(warnings);
    std::vector<std::string> lines;
    char line[512];
    while (fgets(line, sizeof line, warnings))
        lines.push_back(line);
    fclose(warnings);
    return lines;
}

struct ValueCase {
    const char *text;         // the [snowgame] section's lines
    int SETTINGS::*field;     // the setting looked at
    int expected;             // its value after loading
    const char *warning_part; // a part of the one warning, or null for none
};

const ValueCase value_cases[] = {
    // The defaults: no file, an empty section, another program's section.
    {"", &SETTINGS::key_left, KEY_LEFT, nullptr},
    {"[snowgame]\n", &SETTINGS::scale, 2, nullptr},
    {"[other]\nscale = 4\n", &SETTINGS::scale, 2, nullptr},
    // An empty value is no value, as the library reads it.
    {"[snowgame]\nkey_jump =\nscale =\n", &SETTINGS::key_jump, KEY_S, nullptr},
    // Keys by the library's names, in any case, with blanks around.
    {"[snowgame]\nkey_left = A\n", &SETTINGS::key_left, KEY_A, nullptr},
    {"[snowgame]\nkey_right = d\n", &SETTINGS::key_right, KEY_D, nullptr},
    {"[snowgame]\nkey_jump =   SPACE  \n", &SETTINGS::key_jump, KEY_SPACE, nullptr},
    {"[snowgame]\nkey_back = backspace\n", &SETTINGS::key_back, KEY_BACKSPACE, nullptr},
    {"[snowgame]\nkey_jump = UP\n", &SETTINGS::key_jump, KEY_UP, nullptr},
    // Bad keys keep the default, named in the warning.
    {"[snowgame]\nkey_left = Foo\n", &SETTINGS::key_left, KEY_LEFT,
     "key_left = \"Foo\" is not a key name; using LEFT"},
    {"[snowgame]\nkey_jump = P\n", &SETTINGS::key_jump, KEY_S, "pauses the game; using S"},
    {"[snowgame]\nkey_back = pause\n", &SETTINGS::key_back, KEY_ESC, "pauses the game; using ESC"},
    {"[snowgame]\nkey_jump = F11\n", &SETTINGS::key_jump, KEY_S,
     "is a key of the display (full screen, screenshot); using S"},
    // Esc leaves every screen: refused for any action but back, whose default it is.
    {"[snowgame]\nkey_jump = Esc\n", &SETTINGS::key_jump, KEY_S,
     "key_jump = \"Esc\" is Esc, which leaves every screen; using S"},
    {"[snowgame]\nkey_back = Q\nkey_left = ESC\n", &SETTINGS::key_left, KEY_LEFT,
     "key_left = \"ESC\" is Esc"},
    {"[snowgame]\nkey_back = esc\n", &SETTINGS::key_back, KEY_ESC, nullptr},
    // The keypad's = by the name it is written under.
    {"[snowgame]\nkey_right = EQUALS PAD\n", &SETTINGS::key_right, KEY_EQUALS_PAD, nullptr},
    // Two actions on one key: all keys go back to the defaults.
    {"[snowgame]\nkey_left = A\nkey_jump = A\n", &SETTINGS::key_left, KEY_LEFT,
     "key_jump = \"A\" is also the key of key_left; using the default keys LEFT, RIGHT, S and ESC"},
    // The setting the file gave is the one named, not the default it clashes with.
    {"[snowgame]\nkey_left = RIGHT\n", &SETTINGS::key_left, KEY_LEFT,
     "key_left = \"RIGHT\" is also the key of key_right"},
    // The scale: 2, 3 or 4 and nothing else.
    {"[snowgame]\nscale = 3\n", &SETTINGS::scale, 3, nullptr},
    {"[snowgame]\nscale = 4\n", &SETTINGS::scale, 4, nullptr},
    {"[snowgame]\nscale=2\n", &SETTINGS::scale, 2, nullptr},
    {"[snowgame]\nscale = 1\n", &SETTINGS::scale, 2, "scale = \"1\" is not 2, 3 or 4; using 2"},
    {"[snowgame]\nscale = 5\n", &SETTINGS::scale, 2, "scale = \"5\" is not 2, 3 or 4; using 2"},
    {"[snowgame]\nscale = 3x\n", &SETTINGS::scale, 2, "scale = \"3x\""},
    {"[snowgame]\nscale = -3\n", &SETTINGS::scale, 2, "scale = \"-3\""},
    {"[snowgame]\nscale = 3.0\n", &SETTINGS::scale, 2, "scale = \"3.0\""},
    {"[snowgame]\nscale = 4294967299\n", &SETTINGS::scale, 2, "scale = \"4294967299\""},
    // However many digits: their value, never a wrapped one.
    {"[snowgame]\nscale = 00000000000000000003\n", &SETTINGS::scale, 3, nullptr},
    {"[snowgame]\ngame_speed = 4294967346\n", &SETTINGS::game_speed, 100, "game_speed = \"4294967346\""},
    {"[snowgame]\npad_jump = 18446744073709551617\n", &SETTINGS::pad_jump, 0,
     "pad_jump = \"18446744073709551617\""},
    // The volumes: whole numbers from 0 to 100.
    {"[snowgame]\nmusic_volume = 0\n", &SETTINGS::music_volume, 0, nullptr},
    {"[snowgame]\nmusic_volume = 55\n", &SETTINGS::music_volume, 55, nullptr},
    {"[snowgame]\neffects_volume = 100\n", &SETTINGS::effects_volume, 100, nullptr},
    {"[snowgame]\nmusic_volume = 101\n", &SETTINGS::music_volume, 100,
     "music_volume = \"101\" is not a whole number from 0 to 100; using 100"},
    {"[snowgame]\neffects_volume = 50%\n", &SETTINGS::effects_volume, 100, "effects_volume = \"50%\""},
    {"[snowgame]\neffects_volume = loud\n", &SETTINGS::effects_volume, 100, "effects_volume = \"loud\""},
    // The pad's buttons: 0 to 31.
    {"[snowgame]\npad_jump = 2\n", &SETTINGS::pad_jump, 2, nullptr},
    {"[snowgame]\npad_back = 32\n", &SETTINGS::pad_back, 6,
     "pad_back = \"32\" is not a pad button from 0 to 31; using 6"},
    // The game's speed: 50 to 100 in steps of 10.
    {"[snowgame]\ngame_speed = 50\n", &SETTINGS::game_speed, 50, nullptr},
    {"[snowgame]\ngame_speed = 75\n", &SETTINGS::game_speed, 100,
     "game_speed = \"75\" is not 50, 60, 70, 80, 90 or 100"},
    {"[snowgame]\ngame_speed = 40\n", &SETTINGS::game_speed, 100, "game_speed = \"40\""},
    // Switches: on or off, in any case; full screen left to the program without one.
    {"[snowgame]\nfullscreen = On\n", &SETTINGS::fullscreen, 1, nullptr},
    {"[snowgame]\nfullscreen = off\n", &SETTINGS::fullscreen, 0, nullptr},
    {"[snowgame]\n", &SETTINGS::fullscreen, -1, nullptr},
    {"[snowgame]\nfullscreen = yes\n", &SETTINGS::fullscreen, -1,
     "fullscreen = \"yes\" is not on or off; using the program's own"},
    {"[snowgame]\nendless_lives = on\n", &SETTINGS::endless_lives, 1, nullptr},
    {"[snowgame]\nno_shake = 1\n", &SETTINGS::no_shake, 0, "no_shake = \"1\" is not on or off; using off"},
    // A misspelt setting is named and changes nothing, once however often it is there.
    {"[snowgame]\nscael = 3\n", &SETTINGS::scale, 2, "\"scael\" is not a setting; ignored"},
    {"[snowgame]\nscael = 3\nscael = 4\n", &SETTINGS::scale, 2, "\"scael\" is not a setting; ignored"},
    // Lines as the library reads them: no '=', CR line ends, a second section of the name.
    {"[snowgame]\nscale 4\n", &SETTINGS::scale, 4, nullptr},
    {"[snowgame]\rscale = 3\rmusic_volume = 20\r", &SETTINGS::music_volume, 20, nullptr},
    {"[snowgame]\n[other]\n[SNOWGAME]\nscale = 3\n", &SETTINGS::scale, 3, nullptr},
    {"[ snowgame ]\nscale = 3\n", &SETTINGS::scale, 2, nullptr},
};

} // namespace

TEST(Settings, EachValueGivesItsSettingOrTheDefaultWithOneWarning)
{
    for (const ValueCase &c : value_cases) {
        std::vector<std::string> warnings = load(c.text);
        EXPECT_EQ(settings.*c.field, c.expected) << c.text;
        if (!c.warning_part) {
            EXPECT_TRUE(warnings.empty()) << c.text << "warned: " << (warnings.empty() ? "" : warnings[0]);
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u) << c.text;
        EXPECT_NE(warnings[0].find(c.warning_part), std::string::npos) << c.text << "warned: " << warnings[0];
        EXPECT_EQ(warnings[0].rfind("settings: [snowgame] ", 0), 0u) << warnings[0];
    }
    load("");
}

TEST(Settings, ABadValueLeavesTheOtherSettingsAsSet)
{
    std::vector<std::string> warnings =
        load("[snowgame]\nkey_left = J\nscale = 9\nmusic_volume = 20\neffects_volume = x\nkey_jump = nope\n");
    EXPECT_EQ(warnings.size(), 3u);
    EXPECT_EQ(settings.key_left, KEY_J);
    EXPECT_EQ(settings.key_jump, KEY_S);
    EXPECT_EQ(settings.scale, 2);
    EXPECT_EQ(settings.music_volume, 20);
    EXPECT_EQ(settings.effects_volume, 100);
    load("");
}

TEST(Settings, TheLaunchersRecordsAreOnUnlessTheFileSaysOffAndTestPlayKeepsNone)
{
    const struct {
        const char *env; // SNOWGAME_RECORDS, or null for none
        const char *text;
        int records;
    } cases[] = {
        {nullptr, "", 0},
        {"on", "", 1},
        {"on", "[snowgame]\nrecords = off\n", 0},
        {nullptr, "[snowgame]\nrecords = on\n", 1},
        {"yes", "", 0},
        {"off", "[snowgame]\nrecords = on\n", 0}, // the editor's test-play
    };
    for (const auto &c : cases) {
        if (c.env)
            setenv("SNOWGAME_RECORDS", c.env, 1);
        else
            unsetenv("SNOWGAME_RECORDS");
        load(c.text);
        EXPECT_EQ(c.records, settings.records) << (c.env ? c.env : "(none)") << " / " << c.text;
    }
    unsetenv("SNOWGAME_RECORDS");
    load("");
}

TEST(Settings, AWarningStaysOneShortPrintableLine)
{
    std::string garbage(5000, 'x');
    garbage[3] = '\x01';
    garbage[7] = '\xff';
    std::vector<std::string> warnings = load("[snowgame]\nscale = " + garbage + "\n");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_LT(warnings[0].size(), 120u);
    for (char c : warnings[0].substr(0, warnings[0].size() - 1))
        EXPECT_TRUE(c >= 32 && c < 127) << "byte " << static_cast<int>(static_cast<unsigned char>(c));
    EXPECT_EQ(settings.scale, 2);
    load("");
}

// A file full of junk: the bad values first, five lines in all, then one
// line counting the rest.
TEST(Settings, AFileFullOfJunkGetsAHandfulOfWarningsAndTheRestCounted)
{
    std::string text = "[snowgame]\nscale = 9\n";
    for (int i = 0; i < 40; i++)
        text += "junk_" + std::to_string(i) + " = x\n";
    text += "music_volume = loud\n";
    std::vector<std::string> warnings = load(text);
    ASSERT_EQ(warnings.size(), 6u);
    EXPECT_NE(warnings[0].find("scale = \"9\""), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("music_volume = \"loud\""), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[4].find("\"junk_2\" is not a setting"), std::string::npos) << warnings[4];
    EXPECT_EQ(warnings[5], "settings: [snowgame] and 37 more like these\n");
    load("");
}

// The library's UTF-8 reader loops for ever on a byte 0xFF followed by
// seven continuation bytes (found by the settings fuzzer); read as the game
// reads allegro.cfg, byte by byte, such a file only gets its warnings. The
// reading runs in a child process, so that a loop fails the test at once.
TEST(Settings, AFileOfBytesTheUtf8ReaderLoopsOnIsReadThrough)
{
    const std::string spoilt = "[snowgame]\nscale = 3\n\xff\xbd\xbd\xbd\xbd\xbd\xbd\xbd = 1\n"
                               "music_volume = \xff\xbd\xbd\xbd\xbd\xbd\xbd\xbd\n";
    snow_test_start_allegro();
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);
        settings_before_library();
        std::vector<std::string> warnings = load(spoilt);
        bool read_through = settings.scale == 3 && settings.music_volume == 100 && warnings.size() == 2;
        _exit(read_through ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the reading was killed (signal " << WTERMSIG(status) << "): it looped";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "scale 3 kept, the bad volume and the unknown name warned about";
}

// ---- what each setting changes ----

namespace
{

struct KeyCase {
    const char *setting;
    int (*read)(void);
    int default_key;
};
const KeyCase key_cases[] = {
    {"key_left", d_left, KEY_LEFT},
    {"key_right", d_right, KEY_RIGHT},
    {"key_jump", button_B, KEY_S},
    {"key_back", button_Exit, KEY_ESC},
};

void release_all_keys()
{
    for (int i = 0; i < KEY_MAX; i++)
        key[i] = 0;
}

} // namespace

TEST(SettingsEffect, ARemappedKeyActsAndTheKeyItReplacedNoLonger)
{
    for (const KeyCase &c : key_cases) {
        load(std::string("[snowgame]\n") + c.setting + " = F5\n");
        release_all_keys();
        key[KEY_F5] = -1;
        EXPECT_NE(c.read(), 0) << c.setting << ": F5 does not act";
        release_all_keys();
        key[c.default_key] = -1;
        EXPECT_EQ(c.read(), 0) << c.setting << ": the replaced key still acts";
    }
    release_all_keys();
    load("");
}

// Alt+Enter switches the display: a button on Enter does not act meanwhile.
TEST(SettingsEffect, AButtonOnEnterDoesNotActWithAltHeld)
{
    const struct {
        int enter, alt;
    } cases[] = {{KEY_ENTER, KEY_ALT}, {KEY_ENTER_PAD, KEY_ALTGR}};
    for (const auto &c : cases) {
        std::string name = settings_key_name(c.enter);
        for (const KeyCase &k : key_cases) {
            load(std::string("[snowgame]\n") + k.setting + " = " + name + "\n");
            release_all_keys();
            key[c.enter] = -1;
            EXPECT_NE(k.read(), 0) << k.setting << " on " << name;
            key[c.alt] = -1;
            EXPECT_EQ(k.read(), 0) << k.setting << " on " << name << " acts with Alt held";
        }
    }
    release_all_keys();
    load("");
}

TEST(SettingsEffect, ClearButtonsForgetsTheRemappedJumpAndBackKeys)
{
    load("[snowgame]\nkey_jump = SPACE\nkey_back = Q\n");
    key[KEY_SPACE] = -1;
    key[KEY_Q] = -1;
    clear_buttons();
    EXPECT_EQ(button_B(), 0);
    EXPECT_EQ(button_Exit(), 0);
    release_all_keys();
    load("");
}

namespace
{

// A screen of scale times the picture's size in place of the headless 640x480 one.
struct ScaledScreen {
    BITMAP *saved;
    int saved_w, saved_h;
    explicit ScaledScreen(int scale) : saved(screen), saved_w(gfx_driver->w), saved_h(gfx_driver->h)
    {
        screen = create_bitmap(BUFFER_W * scale, BUFFER_H * scale);
        clear_to_color(screen, 0);
        gfx_driver->w = BUFFER_W * scale;
        gfx_driver->h = BUFFER_H * scale;
    }
    ~ScaledScreen()
    {
        destroy_bitmap(screen);
        screen = saved;
        gfx_driver->w = saved_w;
        gfx_driver->h = saved_h;
    }
};

// A picture with a different colour in every pixel of a 7x5 pattern.
void draw_pattern()
{
    for (int y = 0; y < BUFFER_H; y++)
        for (int x = 0; x < BUFFER_W; x++)
            putpixel(buffer, x, y,
                     makecol((x * 37) & 255, (y * 53) & 255, ((x % 7) * 30 + (y % 5) * 5) & 255));
}

struct ScaleCase {
    int scale;
    int shake;  // screen_shake, display rows at scale 2
    int offset; // display rows the picture stands lower
};
const ScaleCase scale_cases[] = {
    {2, 0, 0}, {2, 2, 2}, {2, -2, -2}, {3, 0, 0}, {3, 2, 3}, {3, -2, -3}, {4, 0, 0}, {4, 2, 4}, {4, -2, -4},
};

} // namespace

TEST(SettingsEffect, EachScaleShowsEveryPixelAsASquareAndTheShakeInProportion)
{
    snow_test_start_allegro();
    draw_pattern();
    for (const ScaleCase &c : scale_cases) {
        ScaledScreen display(c.scale);
        screen_shake = c.shake;
        flip_screen();
        int wrong = 0;
        for (int y = 0; y < SCREEN_H; y++) {
            int source_y = y - c.offset;
            if (source_y < 0 || source_y >= SCREEN_H)
                continue;
            for (int x = 0; x < SCREEN_W; x++)
                if (getpixel(screen, x, y) != getpixel(buffer, x / c.scale, source_y / c.scale) &&
                    wrong++ < 3)
                    ADD_FAILURE() << "scale " << c.scale << " shake " << c.shake << ": display pixel (" << x
                                  << ", " << y << ")";
        }
        EXPECT_EQ(wrong, 0) << "scale " << c.scale << " shake " << c.shake;
    }
    screen_shake = 0;
}

// The volumes reach the library: the effects through play_sample (recorded
// in sounds_played), the music through the stream player (both wrapped at
// link time).
namespace
{
std::vector<float> stream_volumes;
} // namespace

extern "C" AL_DUH_PLAYER *__real_al_start_duh(DUH *, int, long, float, long, int);
extern "C" AL_DUH_PLAYER *__wrap_al_start_duh(DUH *duh, int channels, long pos, float volume, long bufsize,
                                              int freq)
{
    stream_volumes.push_back(volume);
    return __real_al_start_duh(duh, channels, pos, volume, bufsize, freq);
}

TEST(SettingsEffect, TheVolumesScaleEffectsAndMusic)
{
    struct VolumeCase {
        int setting;
        int effect_in, effect_out; // asset_play's volume, and play_sample's
        float music;               // the stream's volume
    };
    const VolumeCase cases[] = {
        {100, 255, 255, 1.0f}, {100, 150, 150, 1.0f}, {50, 200, 100, 0.5f},
        {0, 255, 0, 0.0f},     {33, 100, 33, 0.33f},
    };
    ASSERT_NE(snow_test_make_catalogue(), nullptr);
    data = snow_test_make_catalogue();
    music_init();
    for (const VolumeCase &c : cases) {
        load("[snowgame]\nmusic_volume = " + std::to_string(c.setting) +
             "\neffects_volume = " + std::to_string(c.setting) + "\n");
        sounds_played.clear();
        asset_play(SND_JUMP, c.effect_in);
        ASSERT_EQ(sounds_played.size(), 1u);
        EXPECT_EQ(sounds_played[0].volume, c.effect_out) << "effects volume " << c.setting;

        stream_volumes.clear();
        ASSERT_EQ(music_play(snow_game_path("music/breeze.xm").c_str()), 0);
        ASSERT_EQ(stream_volumes.size(), 1u);
        EXPECT_FLOAT_EQ(stream_volumes[0], c.music) << "music volume " << c.setting;
        music_stop();
    }
    load("");
}

// ---- the options screen's changes: keys bound with a swap, and the file written back

namespace
{

struct BindCase {
    const char *what;
    int SETTINGS::*action;
    int scancode;
    bool bound;
    int left, right, jump, back; // the four keys afterwards
};

const BindCase bind_cases[] = {
    {"a free key", &SETTINGS::key_jump, KEY_SPACE, true, KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_ESC},
    {"right's key given to jump: right takes S", &SETTINGS::key_jump, KEY_RIGHT, true, KEY_LEFT, KEY_S,
     KEY_RIGHT, KEY_ESC},
    {"jump's key refused for back: jump would take Esc", &SETTINGS::key_back, KEY_S, false, KEY_LEFT,
     KEY_RIGHT, KEY_S, KEY_ESC},
    {"a free key for back", &SETTINGS::key_back, KEY_Q, true, KEY_LEFT, KEY_RIGHT, KEY_S, KEY_Q},
    {"its own key again", &SETTINGS::key_left, KEY_LEFT, true, KEY_LEFT, KEY_RIGHT, KEY_S, KEY_ESC},
    {"Esc cancels, never bound", &SETTINGS::key_left, KEY_ESC, false, KEY_LEFT, KEY_RIGHT, KEY_S, KEY_ESC},
    {"Esc not even for back", &SETTINGS::key_back, KEY_ESC, false, KEY_LEFT, KEY_RIGHT, KEY_S, KEY_ESC},
    {"P pauses", &SETTINGS::key_jump, KEY_P, false, KEY_LEFT, KEY_RIGHT, KEY_S, KEY_ESC},
    {"Pause pauses", &SETTINGS::key_right, KEY_PAUSE, false, KEY_LEFT, KEY_RIGHT, KEY_S, KEY_ESC},
    {"F12 is the display's", &SETTINGS::key_jump, KEY_F12, false, KEY_LEFT, KEY_RIGHT, KEY_S, KEY_ESC},
    {"no key", &SETTINGS::key_right, 0, false, KEY_LEFT, KEY_RIGHT, KEY_S, KEY_ESC},
};

} // namespace

TEST(SettingsChange, AKeyInUseSwapsAndEscPAndPauseAreNeverBound)
{
    snow_test_start_allegro();
    for (const BindCase &c : bind_cases) {
        settings_reset();
        EXPECT_EQ(settings_bind_key(c.action, c.scancode), c.bound) << c.what;
        EXPECT_EQ(settings.key_left, c.left) << c.what;
        EXPECT_EQ(settings.key_right, c.right) << c.what;
        EXPECT_EQ(settings.key_jump, c.jump) << c.what;
        EXPECT_EQ(settings.key_back, c.back) << c.what;
    }
    settings_reset();
    EXPECT_TRUE(settings_bind_pad(&SETTINGS::pad_jump, 6)); // back's button: back takes 0
    EXPECT_EQ(settings.pad_jump, 6);
    EXPECT_EQ(settings.pad_back, 0);
    EXPECT_FALSE(settings_bind_pad(&SETTINGS::pad_back, 32));
    EXPECT_EQ(settings.pad_back, 0);
    settings_reset();
}

namespace
{

struct RewriteCase {
    const char *what;
    int SETTINGS::*field; // the setting changed on the options screen
    int after;            // its value as the screen is left
    const char *text;     // allegro.cfg before, read at the start
    const char *expected;
    const char *replaced; // the settings named as replaced though unchanged
};

const RewriteCase rewrite_cases[] = {
    {"no file: the section made", &SETTINGS::music_volume, 60, "", "[snowgame]\nmusic_volume = 60\n", ""},
    {"changed in place; comments and an unknown name kept", &SETTINGS::music_volume, 60,
     "# mine\n[snowgame]\n# quieter\nmusic_volume = 100\nmy_note = keep\nscale = 3\n",
     "# mine\n[snowgame]\n# quieter\nmusic_volume = 60\nmy_note = keep\nscale = 3\n", ""},
    {"a new name at the end of the section; other sections kept", &SETTINGS::music_volume, 60,
     "[other]\na = 1\n\n[snowgame]\nscale = 3\n\n[third]\nb = 2\n",
     "[other]\na = 1\n\n[snowgame]\nscale = 3\nmusic_volume = 60\n\n[third]\nb = 2\n", ""},
    {"the section missing: added at the end", &SETTINGS::music_volume, 60, "[other]\na = 1",
     "[other]\na = 1\n\n[snowgame]\nmusic_volume = 60\n", ""},
    {"the same name in another section untouched", &SETTINGS::music_volume, 60,
     "[other]\nmusic_volume = 5\n[snowgame]\n", "[other]\nmusic_volume = 5\n[snowgame]\nmusic_volume = 60\n",
     ""},
    {"names in any case, blanks around; the line end kept", &SETTINGS::music_volume, 60,
     "[SnowGame]\n  Music_Volume=100 \r\n", "[SnowGame]\nmusic_volume = 60\r\n", ""},
    {"a key by its name", &SETTINGS::key_jump, KEY_SPACE, "[snowgame]\nkey_jump = s\n",
     "[snowgame]\nkey_jump = SPACE\n", ""},
    {"a switch", &SETTINGS::endless_lives, 1, "[snowgame]\n", "[snowgame]\nendless_lives = on\n", ""},
    {"full screen back to the program's own: no line", &SETTINGS::fullscreen, -1,
     "[snowgame]\nfullscreen = on\nscale = 3\n", "[snowgame]\nscale = 3\n", ""},
    {"nothing changed: the text as it was", &SETTINGS::scale, 3, "# mine\n[snowgame]\nscale = 3\n",
     "# mine\n[snowgame]\nscale = 3\n", ""},
    // Lines the library reads as a setting are rewritten, never doubled by one it would not read.
    {"a line without '='", &SETTINGS::scale, 3, "[snowgame]\nscale 4\n", "[snowgame]\nscale = 3\n", ""},
    {"a name with more after it: the library's key_left", &SETTINGS::key_left, KEY_D,
     "[snowgame]\nkey_left x = A\n", "[snowgame]\nkey_left = D\n", ""},
    {"lines ended by CR alone", &SETTINGS::scale, 4, "[snowgame]\rscale = 3\rmy_note = x\r",
     "[snowgame]\rscale = 4\rmy_note = x\r", ""},
    {"a line left out between a CR and a blank line: the two stay apart", &SETTINGS::fullscreen, -1,
     "[snowgame]\nmy_note = 1\rfullscreen = on\n\nscale = 3\n", "[snowgame]\nmy_note = 1\r\n\nscale = 3\n",
     ""},
    {"the section opened twice: the later line made to agree", &SETTINGS::music_volume, 60,
     "[snowgame]\nscale = 3\n[other]\n[snowgame]\nscale = 4\n",
     "[snowgame]\nscale = 3\n[other]\n[snowgame]\nscale = 3\nmusic_volume = 60\n", "scale"},
    // Headers the library does not take for the section's: a section of its own added.
    {"[ snowgame ]", &SETTINGS::music_volume, 60, "[ snowgame ]\nscale = 3\n",
     "[ snowgame ]\nscale = 3\n\n[snowgame]\nmusic_volume = 60\n", ""},
    {"[snowgame", &SETTINGS::music_volume, 60, "[snowgame\nscale = 3\n",
     "[snowgame\nscale = 3\n\n[snowgame]\nmusic_volume = 60\n", ""},
    {"[snowgame]junk", &SETTINGS::music_volume, 60, "[snowgame]junk\nscale = 3\n",
     "[snowgame]junk\nscale = 3\n\n[snowgame]\nmusic_volume = 60\n", ""},
    // Values the game refused or keys that clash are replaced by the values in use.
    {"refused values", &SETTINGS::music_volume, 60, "[snowgame]\nscale = 7\nkey_jump = FOO\n",
     "[snowgame]\nscale = 2\nkey_jump = S\nmusic_volume = 60\n", "key_jump, scale"},
    {"a clash written by hand", &SETTINGS::key_jump, KEY_SPACE, "[snowgame]\nkey_left = A\nkey_jump = A\n",
     "[snowgame]\nkey_left = LEFT\nkey_jump = SPACE\n", "key_left"},
    {"the keypad's =", &SETTINGS::key_right, KEY_EQUALS_PAD, "[snowgame]\nkey_right = D\n",
     "[snowgame]\nkey_right = EQUALS PAD\n", ""},
};

std::string read_file(const std::string &path)
{
    std::string text;
    FILE *in = fopen(path.c_str(), "rb");
    if (!in)
        return "(missing)";
    for (int c; (c = fgetc(in)) != EOF;)
        text += static_cast<char>(c);
    fclose(in);
    return text;
}

void write_file(const std::string &path, const std::string &text)
{
    FILE *out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(text.data(), 1, text.size(), out);
    fclose(out);
}

// A fresh empty folder for one test's files, removed with them.
struct Folder {
    std::string path;
    Folder()
    {
        char name[] = "/tmp/snow-settings-XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const char *name) const { return path + "/" + name; }
    std::string listing() const
    {
        std::string names;
        FILE *ls = popen(("ls -A '" + path + "'").c_str(), "r");
        for (int c; ls && (c = fgetc(ls)) != EOF;)
            names += static_cast<char>(c);
        if (ls)
            pclose(ls);
        return names;
    }
};

} // namespace

// Each rewritten text reads back as the settings the screen showed, with
// no warning but the unknown names'.
TEST(SettingsChange, TheSectionIsRewrittenLineByLineAndReadsBack)
{
    for (const RewriteCase &c : rewrite_cases) {
        load(c.text);
        SETTINGS before = settings;
        settings.*c.field = c.after;
        const SETTINGS shown = settings;
        std::string replaced = "?";
        std::string text = settings_rewrite(c.text, before, &replaced);
        EXPECT_EQ(text, c.expected) << c.what;
        EXPECT_EQ(replaced, c.replaced) << c.what;
        for (const std::string &warning : load(text))
            EXPECT_NE(warning.find("is not a setting"), std::string::npos) << c.what << ": " << warning;
        EXPECT_EQ(memcmp(&settings, &shown, sizeof shown), 0) << c.what << ": read back otherwise";
    }
    load("");
}

// Every key the options screen binds is written under a name that reads back as that key.
TEST(SettingsChange, EveryBindableKeyReadsBack)
{
    int bound = 0;
    for (int scancode = 1; scancode < KEY_MAX; scancode++) {
        load("");
        SETTINGS before = settings;
        if (!settings_bind_key(&SETTINGS::key_jump, scancode))
            continue;
        bound++;
        const SETTINGS shown = settings;
        std::string text = settings_rewrite("", before);
        EXPECT_TRUE(load(text).empty()) << text;
        EXPECT_EQ(settings.key_jump, scancode) << text;
        EXPECT_EQ(memcmp(&settings, &shown, sizeof shown), 0) << text;
    }
    EXPECT_EQ(bound, 121);
    load("");
}

TEST(SettingsChange, SavedThroughATemporaryFileOnlyWhenSomethingChanged)
{
    snow_test_start_allegro();
    Folder folder;
    std::string path = folder.file("allegro.cfg"), reason, notice;
    settings_reset();
    SETTINGS before = settings;
    EXPECT_TRUE(settings_save(path.c_str(), before, &reason, &notice)) << reason;
    EXPECT_EQ(folder.listing(), "") << "written with nothing changed";

    write_file(path, "# mine\n[snowgame]\nscale = 3\n");
    settings.music_volume = 60;
    EXPECT_TRUE(settings_save(path.c_str(), before, &reason, &notice)) << reason;
    EXPECT_EQ(read_file(path), "# mine\n[snowgame]\nscale = 3\nmusic_volume = 60\n");
    EXPECT_EQ(folder.listing(), "allegro.cfg\n");
    EXPECT_EQ(notice, "");

    // A value the game refused is replaced, and the log is told.
    write_file(path, "[snowgame]\nscale = 7\n");
    settings_load_file(path.c_str(), nullptr);
    before = settings;
    settings.music_volume = 60;
    EXPECT_TRUE(settings_save(path.c_str(), before, &reason, &notice)) << reason;
    EXPECT_EQ(read_file(path), "[snowgame]\nscale = 2\nmusic_volume = 60\n");
    EXPECT_EQ(notice, "Settings saved to '" + path + "': scale replaced by the values in use");
    settings_reset();
}

// A file that is not read is not written over either.
TEST(SettingsChange, NoSaveOverAFileThatIsNotRead)
{
    snow_test_start_allegro();
    Folder folder;
    std::string path = folder.file("allegro.cfg"), reason, notice;
    const std::string large = "[snowgame]\n#" + std::string(SETTINGS_FILE_MAX, 'x') + "\n";
    settings_reset();
    SETTINGS before = settings;
    settings.music_volume = 40;
    write_file(path, large);
    EXPECT_FALSE(settings_save(path.c_str(), before, &reason, &notice));
    EXPECT_NE(reason.find("is larger than 262144 bytes"), std::string::npos) << reason;
    EXPECT_EQ(read_file(path), large);
    std::remove(path.c_str());
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    EXPECT_FALSE(settings_save(path.c_str(), before, &reason, &notice));
    EXPECT_NE(reason.find("is a folder, not a file"), std::string::npos) << reason;
    EXPECT_EQ(folder.listing(), "allegro.cfg\n");
    settings_reset();
}

// A write that fails (here the file size limit, as a full disk would)
// leaves the old file whole and says why.
TEST(SettingsChange, AFailedSaveKeepsTheOldFileAndSaysWhy)
{
    snow_test_start_allegro();
    Folder folder;
    std::string path = folder.file("allegro.cfg"), reason, notice;
    const std::string old_text = "# mine\n[snowgame]\n";
    write_file(path, old_text);
    settings_reset();
    SETTINGS before = settings;
    settings.key_jump = KEY_SPACE;
    settings.music_volume = 40;

    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = old_text.size() + 4;
    void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved_ok = settings_save(path.c_str(), before, &reason, &notice);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, handler);

    EXPECT_FALSE(saved_ok);
    EXPECT_NE(reason.find("the earlier file is kept whole"), std::string::npos) << reason;
    EXPECT_EQ(read_file(path), old_text);
    EXPECT_EQ(folder.listing(), "allegro.cfg\n");
    settings_reset();
}

// The file saved to is the one read: the installed game's launcher points
// $ALLEGRO at the player's state folder, where the file may not be yet.
TEST(SettingsChange, SavedWhereTheLibraryLooksForIt)
{
    snow_test_start_allegro();
    Folder folder;
    char program[1024];
    get_executable_name(program, sizeof program);
    *get_filename(program) = '\0';
    const char *home = getenv("HOME");
    std::string saved_home = home ? home : "";
    setenv("HOME", folder.path.c_str(), 1); // no ~/.allegrorc of the tester's
    unsetenv("ALLEGRO");
    EXPECT_EQ(settings_path(), std::string(program) + "allegro.cfg") << "beside the program";
    setenv("ALLEGRO", folder.path.c_str(), 1);
    EXPECT_EQ(settings_path(), folder.file("allegro.cfg")) << "no file yet";
    write_file(folder.file("allegro.cfg"), "[snowgame]\n");
    EXPECT_EQ(settings_path(), folder.file("allegro.cfg")) << "the file there";
    unsetenv("ALLEGRO");
    if (home)
        setenv("HOME", saved_home.c_str(), 1);
}

// ---- allegro.cfg read from its file

namespace
{

// settings_load_file over path; its warnings, one per line.
std::vector<std::string> load_file(const std::string &path)
{
    snow_test_start_allegro();
    FILE *warnings = tmpfile();
    settings_load_file(path.c_str(), warnings);
    rewind(warnings);
    std::vector<std::string> lines;
    char line[1024];
    while (fgets(line, sizeof line, warnings))
        lines.push_back(line);
    fclose(warnings);
    return lines;
}

} // namespace

// Only a regular file up to the limit is read; anything else is refused in
// one line, left as it was, and the defaults are used, by the library too.
TEST(SettingsFile, ARegularFileIsReadAndAnythingElseRefusedInOneLine)
{
    Folder folder;
    const std::string path = folder.file("allegro.cfg");
    const std::string section = "[snowgame]\nscale = 3\n[sound]\nquality = 2\n";
    std::string full = section + "#" + std::string(SETTINGS_FILE_MAX - section.size() - 2, 'x') + "\n";
    ASSERT_EQ(full.size(), SETTINGS_FILE_MAX);
    const struct {
        const char *what;
        std::string file;    // the file's text, or "fifo", "folder", "device", "missing"
        int scale;           // read
        const char *refusal; // a part of the one warning, or null for none
    } cases[] = {
        {"a file", section, 3, nullptr},
        {"a file of the largest size read", full, 3, nullptr},
        {"missing", "missing", 2, nullptr},
        {"one byte larger", full + "\n", 2, "is larger than 262144 bytes; using the default settings"},
        {"a folder", "folder", 2, "is a folder, not a file; using the default settings"},
        {"a FIFO", "fifo", 2, "is a FIFO, not a file; using the default settings"},
        {"a device", "device", 2, "is a device, not a file; using the default settings"},
    };
    for (const auto &c : cases) {
        std::string at = path;
        std::system(("rm -rf '" + path + "'").c_str());
        if (c.file == "folder")
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        else if (c.file == "fifo")
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        else if (c.file == "device")
            at = "/dev/null";
        else if (c.file != "missing")
            write_file(path, c.file);
        load("[snowgame]\nscale = 4\n"); // what was read before counts for nothing
        std::vector<std::string> warnings = load_file(at);
        EXPECT_EQ(settings.scale, c.scale) << c.what;
        const char *quality = get_config_string("sound", "quality", nullptr);
        EXPECT_STREQ(quality, c.scale == 3 ? "2" : nullptr) << c.what << ": the library's own settings";
        if (!c.refusal) {
            EXPECT_TRUE(warnings.empty()) << c.what << ": " << (warnings.empty() ? "" : warnings[0]);
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u) << c.what;
        EXPECT_EQ(warnings[0].find("settings: '" + at + "' "), 0u) << warnings[0];
        EXPECT_NE(warnings[0].find(c.refusal), std::string::npos) << c.what << ": " << warnings[0];
        if (c.file.size() > SETTINGS_FILE_MAX) {
            EXPECT_EQ(read_file(path), c.file) << "the refused file is left as it was";
        }
    }
    load("");
}
