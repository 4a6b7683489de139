// Golden frames: pictures the real code draws headless into buffer,
// compared pixel for pixel with the reference pictures in tests/golden/frames.
// SNOW_GOLDEN_UPDATE=1 writes the references instead (after an intended
// change); a failing comparison leaves the picture drawn and a difference
// picture in <build>/golden-diff.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "allegro_fixture.h"
#include "assets.h"
#include "boss.h"
#include "collapse.h"
#include "explosion.h"
#include "flow.h"
#include "game.h"
#include "levels.h"
#include "map.h"
#include "music.h"
#include "player.h"
#include "random.h"
#include "screen.h"
#include "settings.h"
#include "test_play.h"

namespace
{

namespace fs = std::filesystem;

constexpr int W = 320;
constexpr int H = 240;
constexpr uint32_t EXPLOSION_SEED = 2006; // explosions draw their particle speeds from random_next()

// ---- pictures ----

// 8-bit RGB of the buffer; the 5:6:5 to 8-bit mapping is one to one, so
// equal RGB means equal pixels.
std::vector<uint8_t> buffer_rgb()
{
    std::vector<uint8_t> rgb(W * H * 3);
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            int c = getpixel(buffer, x, y);
            uint8_t *p = &rgb[(y * W + x) * 3];
            p[0] = static_cast<uint8_t>(getr16(c));
            p[1] = static_cast<uint8_t>(getg16(c));
            p[2] = static_cast<uint8_t>(getb16(c));
        }
    }
    return rgb;
}

bool png_write(const std::string &path, const std::vector<uint8_t> &rgb)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = W;
    image.height = H;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool png_read(const std::string &path, std::vector<uint8_t> *rgb)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    if (image.width != W || image.height != H) {
        png_image_free(&image);
        return false;
    }
    rgb->assign(PNG_IMAGE_SIZE(image), 0);
    return png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) != 0;
}

// Compares buffer with the reference `name`, or writes the reference when
// SNOW_GOLDEN_UPDATE is set.
void expect_golden(const std::string &name)
{
    std::vector<uint8_t> actual = buffer_rgb();
    std::string reference = std::string(SNOW_GOLDEN_FRAMES) + "/" + name + ".png";
    const char *update = getenv("SNOW_GOLDEN_UPDATE");
    if (update && update[0] && update[0] != '0') {
        ASSERT_TRUE(png_write(reference, actual)) << "could not write " << reference;
        printf("updated %s\n", reference.c_str());
        return;
    }
    std::vector<uint8_t> expected;
    ASSERT_TRUE(png_read(reference, &expected))
        << "no reference picture " << reference << " (SNOW_GOLDEN_UPDATE=1 ctest -R golden writes it)";

    // The difference picture: the drawn frame dimmed, differing pixels red.
    std::vector<uint8_t> diff(actual.size());
    long differing = 0;
    int first_x = -1, first_y = -1;
    for (int i = 0; i < W * H; i++) {
        bool same = actual[i * 3] == expected[i * 3] && actual[i * 3 + 1] == expected[i * 3 + 1] &&
                    actual[i * 3 + 2] == expected[i * 3 + 2];
        for (int k = 0; k < 3; k++)
            diff[i * 3 + k] = static_cast<uint8_t>(same ? actual[i * 3 + k] / 4 : (k == 0 ? 255 : 0));
        if (!same && differing++ == 0) {
            first_x = i % W;
            first_y = i / W;
        }
    }
    if (differing == 0)
        return;
    fs::create_directories(SNOW_GOLDEN_DIFF);
    std::string base = std::string(SNOW_GOLDEN_DIFF) + "/" + name;
    png_write(base + ".actual.png", actual);
    png_write(base + ".diff.png", diff);
    ADD_FAILURE() << name << ": " << differing << " pixels differ from " << reference << ", the first at ("
                  << first_x << ", " << first_y << "); see " << base << ".diff.png and .actual.png";
}

// ---- contrast ----

// Relative luminance of a 16-bit pixel, as the usual text-contrast rule reckons it.
double luminance(int c)
{
    auto channel = [](int v) {
        double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(getr16(c)) + 0.7152 * channel(getg16(c)) + 0.0722 * channel(getb16(c));
}

double contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Text over the level's pictures is measured on the frames themselves, by
// the usual text-contrast rule taken letter by letter: a letter's background
// colour is the average colour of the frame's pixels within RING pixels of
// its ink (not ink themselves), and the text's colour must reach READABLE
// against it for every letter. The average, not the darkest pixel, lets a
// lone dark pixel (a foe's outline, a pebble, a platform's rim) pass while a
// dark patch behind a letter fails; per letter, a dark stretch under one
// letter is not averaged away by light under the others.
constexpr int RING = 2;
constexpr double READABLE = 4.5;

// One letter of a text: where it starts and the pixels around it.
struct LETTER {
    int x = 0;
    std::vector<int> ring; // y * W + x of each pixel around the letter's ink
};

// The letters of the text marked in white on `marks` (a picture of the
// frame's size): each run of columns with ink is a letter.
std::vector<LETTER> letters_of(BITMAP *marks)
{
    const int ink = makecol(255, 255, 255);
    auto is_ink = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < W && y < H && getpixel(marks, x, y) == ink;
    };
    auto column_ink = [&](int x) {
        for (int y = 0; y < H; y++)
            if (is_ink(x, y))
                return true;
        return false;
    };
    std::vector<LETTER> letters;
    for (int x = 0; x < W; x++) {
        if (!column_ink(x))
            continue;
        LETTER letter;
        letter.x = x;
        int end = x;
        while (end < W && column_ink(end))
            end++;
        for (int y = 0; y < H; y++)
            for (int px = std::max(0, x - RING); px < std::min(W, end + RING); px++) {
                bool near = false;
                for (int dy = -RING; dy <= RING && !near; dy++)
                    for (int dx = -RING; dx <= RING && !near; dx++)
                        near = is_ink(px + dx, y + dy) && px + dx >= x && px + dx < end;
                if (near && !is_ink(px, y))
                    letter.ring.push_back(y * W + px);
            }
        letters.push_back(letter);
        x = end;
    }
    return letters;
}

// The average colour of the frame's pixels at `pixels`, as a 16-bit pixel.
int average_colour(BITMAP *frame, const std::vector<int> &pixels)
{
    long r = 0, g = 0, b = 0;
    for (int i : pixels) {
        int c = getpixel(frame, i % W, i / W);
        r += getr16(c);
        g += getg16(c);
        b += getb16(c);
    }
    long n = std::max<long>(1, static_cast<long>(pixels.size()));
    return makecol16(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
}

// The worst letter's contrast against its background; *worst_x is where it starts.
double worst_letter(BITMAP *frame, const std::vector<LETTER> &letters, int colour, int *worst_x)
{
    double worst = 1e9;
    for (const LETTER &letter : letters) {
        double ratio = contrast(luminance(colour), luminance(average_colour(frame, letter.ring)));
        if (ratio < worst) {
            worst = ratio;
            *worst_x = letter.x;
        }
    }
    return worst;
}

// The letters of a text as the game prints it with textout_ex or, centred, textout_centre_ex.
std::vector<LETTER> text_letters(const char *text, int x, int y, bool centred)
{
    BITMAP *marks = create_bitmap(W, H);
    clear_to_color(marks, 0);
    FONT *f = asset_font(FONT_MAIN);
    if (centred)
        textout_centre_ex(marks, f, text, x, y, makecol(255, 255, 255), -1);
    else
        textout_ex(marks, f, text, x, y, makecol(255, 255, 255), -1);
    std::vector<LETTER> letters = letters_of(marks);
    destroy_bitmap(marks);
    return letters;
}

// "Game Over" where game_draw prints it.
std::vector<LETTER> game_over_letters()
{
    return text_letters("Game Over", W / 2, (H - text_height(asset_font(FONT_MAIN))) / 2, true);
}

// The life cell i: its figure's pixels (not the mask) and the pixels around it.
void life_cell(int i, std::vector<int> *figure, std::vector<int> *ring)
{
    BITMAP *cells = asset_bitmap(LIVES);
    auto drawn = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < 16 && y < 16 && getpixel(cells, x, y) != bitmap_mask_color(cells);
    };
    for (int y = -RING; y < 16 + RING; y++)
        for (int x = -RING; x < 16 + RING; x++) {
            int at = (32 + y) * W + 50 + 18 * i + x;
            if (drawn(x, y)) {
                figure->push_back(at);
                continue;
            }
            bool near = false;
            for (int dy = -RING; dy <= RING; dy++)
                for (int dx = -RING; dx <= RING; dx++)
                    near = near || drawn(x + dx, y + dy);
            if (near)
                ring->push_back(at);
        }
}

// ---- the game, headless ----

class Golden : public AllegroTest
{
  protected:
    void SetUp() override
    {
        AllegroTest::SetUp();
        music_init();
        random_seed(EXPLOSION_SEED);
    }
};

TEST_F(Golden, FirstFrameOfEveryLevel)
{
    for (int level = 1; level <= 5; level++) {
        SCOPED_TRACE(level);
        TEST_ATTEMPT attempt(level);
        ASSERT_NE(nullptr, attempt.map);
        attempt.draw();
        expect_golden("level" + std::to_string(level) + "_first_frame");
    }
}

TEST_F(Golden, LevelScreen)
{
    // The level screen draws until S is held; S comes from beside it.
    std::thread press_s([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        controls_stand_in(BUTTON_JUMP);
    });
    int result = level_screen(4);
    press_s.join();
    controls_stand_in(-1);
    EXPECT_EQ(0, result);
    expect_golden("level_screen_4");
}

TEST_F(Golden, HudWithPowerUpsTaken)
{
    TEST_ATTEMPT attempt(1);
    ASSERT_NE(nullptr, attempt.map);
    // As after the first power-ups: a life gone, one won back, points.
    attempt.player.lives = 2;
    attempt.player.score = 1350;
    attempt.draw();
    expect_golden("hud_score_1350_lives_2");
}

TEST_F(Golden, ExplosionHalfWay)
{
    TEST_ATTEMPT attempt(2);
    ASSERT_NE(nullptr, attempt.map);
    explosions_create(attempt.map, 160, 120, makecol(200, 0, 0), 100);
    explosions_create(attempt.map, 80, 60, makecol(0, 255, 0), 500);
    for (int t = 0; t < 12; t++)
        explosions_advance();
    attempt.draw();
    expect_golden("explosions_after_12_ticks");
}

TEST_F(Golden, CollapseInProgress)
{
    TEST_ATTEMPT attempt(3);
    ASSERT_NE(nullptr, attempt.map);
    // A few steps right, then wait until three columns have filled.
    for (int t = 0; t < 25; t++)
        ASSERT_EQ(attempt.tick(BUTTON_RIGHT), GAME_GOES_ON);
    for (int t = 0; t < 2000 && col_position < 3; t++)
        ASSERT_EQ(attempt.tick(0), GAME_GOES_ON);
    ASSERT_EQ(3, col_position);
    attempt.draw();
    expect_golden("collapse_3_columns");
}

TEST_F(Golden, BattleLetterboxWithCloseUp)
{
    TEST_ATTEMPT attempt(5);
    ASSERT_NE(nullptr, attempt.map);
    ASSERT_TRUE(attempt.run_right_until([] { return boss_battle_running() >= 2; }, 5000))
        << "the snowman did not reach the battle";
    // 45 battle steps of 6 ticks into the cinema: the first close-up has slid in.
    for (int t = 0; t < 45 * 6; t++)
        ASSERT_EQ(attempt.tick(0), GAME_GOES_ON);
    attempt.draw();
    expect_golden("battle_letterbox_closeup");
}

// The worst contrast met so far by one text, and where.
struct WORST {
    double ratio = 1e9;
    std::string where;
    void take(double r, const std::string &at)
    {
        if (r < ratio) {
            ratio = r;
            where = at;
        }
    }
};

// "Game Over" in black, the HUD's pale yellow score and its life cells, read
// on frame after frame; each must reach READABLE on every one.
struct READINGS {
    WORST game_over, score, cells;

    // The frame in the buffer, described by `view`.
    void read(const std::string &view)
    {
        static const std::vector<LETTER> game_over_text = game_over_letters();
        static const std::vector<LETTER> score_text = text_letters("00000", 48, 7, false);
        int at = 0;
        double ratio = worst_letter(buffer, game_over_text, makecol(0, 0, 0), &at);
        game_over.take(ratio, view + ", the letter at x " + std::to_string(at));
        ratio = worst_letter(buffer, score_text, makecol(255, 255, 100), &at);
        score.take(ratio, view + ", the digit at x " + std::to_string(at));
        for (int i = 0; i < 3; i++) {
            std::vector<int> figure, ring;
            life_cell(i, &figure, &ring);
            ratio =
                contrast(luminance(average_colour(buffer, figure)), luminance(average_colour(buffer, ring)));
            cells.take(ratio, view + ", life cell " + std::to_string(i + 1));
        }
    }

    void expect_readable() const
    {
        EXPECT_GE(game_over.ratio, READABLE) << "\"Game Over\" on " << game_over.where;
        EXPECT_GE(score.ratio, READABLE) << "the score on " << score.where;
        EXPECT_GE(cells.ratio, READABLE) << "the life cells on " << cells.where;
    }
};

TEST_F(Golden, GameOverOfEveryLevelReads)
{
    for (int level = 1; level <= 5; level++) {
        TEST_ATTEMPT attempt(level);
        ASSERT_NE(nullptr, attempt.map);
        attempt.player.lives = -1;
        attempt.draw();
        expect_golden("level" + std::to_string(level) + "_game_over");
        // And over the whole level, a view at every pixel: the background's
        // parallax and the map's columns pass under the letters.
        READINGS readings;
        for (int view_x = 0; view_x / TILESIZE + 11 < attempt.map->width; view_x++) {
            attempt.map->scroll_column = view_x / TILESIZE;
            attempt.map->scroll_offset = view_x % TILESIZE;
            attempt.draw();
            readings.read("level " + std::to_string(level) + ", the view from pixel " +
                          std::to_string(view_x));
        }
        readings.expect_readable();
    }
}

TEST_F(Golden, GameOverOnAScreenFilledByTheCollapse)
{
    TEST_ATTEMPT attempt(4);
    ASSERT_NE(nullptr, attempt.map);
    attempt.player.lives = 0; // standing still, the collapse takes the last life
    for (int t = 0; t < 20000 && col_position <= attempt.map->scroll_column + 11; t++)
        ASSERT_EQ(GAME_GOES_ON, attempt.tick(0));
    ASSERT_LT(attempt.player.lives, 0);
    ASSERT_GT(col_position, attempt.map->scroll_column + 11) << "the collapse did not fill the view";
    attempt.draw();
    expect_golden("level4_collapsed_game_over");
    READINGS readings;
    readings.read("level 4 filled by the collapse");
    readings.expect_readable();
}

// No shake: on the collapse's shaking ticks the presented picture lies
// where a still one does, row for row; with the setting off it moves.
TEST_F(Golden, NoShakeKeepsThePictureStill)
{
    screen_make_headless();
    BITMAP *still = create_bitmap(SCREEN_W, SCREEN_H);
    TEST_ATTEMPT attempt(4);
    ASSERT_NE(nullptr, attempt.map);
    int shaking = 0;
    for (int t = 0; t < 600 && shaking < 4; t++) {
        ASSERT_EQ(GAME_GOES_ON, attempt.tick(BUTTON_RIGHT));
        if (screen_shake == 0)
            continue;
        shaking++;
        attempt.draw();
        int shake = screen_shake;
        screen_shake = 0;
        flip_screen();
        blit(screen, still, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        screen_shake = shake;
        for (int no_shake : {1, 0}) {
            settings.no_shake = no_shake;
            clear_to_color(screen, makecol(255, 0, 255));
            flip_screen();
            bool same = true;
            for (int y = 0; y < SCREEN_H && same; y++)
                for (int x = 0; x < SCREEN_W && same; x++)
                    same = getpixel(screen, x, y) == getpixel(still, x, y);
            EXPECT_EQ(no_shake == 1, same) << "shake " << shake << ", no_shake " << no_shake;
        }
        settings_reset();
    }
    EXPECT_EQ(4, shaking) << "the collapse did not shake the ground";
    destroy_bitmap(still);
}

} // namespace
