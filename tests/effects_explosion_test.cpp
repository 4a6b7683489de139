// Explosions: creation from random_next(), the life of a burst, the full table and drawing in world coordinates.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "allegro_fixture.h"
#include "explosion.h"
#include "map.h"
#include "random.h"

namespace
{

class ExplosionTest : public ::testing::Test
{
  protected:
    MAP view{};

    void SetUp() override
    {
        snow_test_start_allegro();
        clear_to_color(buffer, 0);
        explosion_index = 0;
        memset(explosions, 0, sizeof explosions);
    }

    // Sum of every particle's position: changes exactly when some particle moves.
    static long positions(const EXPLOSION &e)
    {
        long sum = 0;
        for (const PARTICLE &p : e.particles)
            sum += p.x * 1000L + p.y;
        return sum;
    }
};

// Headings of particles 0..29, y downwards.
const int heading_x[EXPL_PARTICLES] = {1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  0, 0, 0, 0,
                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0};
const int heading_y[EXPL_PARTICLES] = {-1, -1, -1, 0, 0, 0, 0, 1,  1,  1,  1,  1,  1,  1,  1,
                                       1,  1,  1,  0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1};

} // namespace

// One random_next() per particle in index order gives its speed; the centre goes to the world.
TEST_F(ExplosionTest, CreateTakesSpeedsFromRandInOrder)
{
    view.scroll_column = 4;
    view.scroll_offset = -7;
    random_seed(1234);
    int speeds[EXPL_PARTICLES];
    for (int &s : speeds)
        s = random_next() % 4 + 1;
    int after = random_next();

    random_seed(1234);
    explosions_create(&view, 100, 80, 0x1234, 500);
    EXPECT_EQ(random_next(), after) << "exactly 30 calls of random_next()";
    ASSERT_EQ(explosion_index, 1);
    const EXPLOSION &e = explosions[0];
    EXPECT_EQ(e.x, 100 + 4 * 30 - 7);
    EXPECT_EQ(e.y, 80);
    EXPECT_EQ(e.color, 0x1234);
    EXPECT_EQ(e.points, 500);
    EXPECT_EQ(e.step, 0);
    EXPECT_EQ(e.delay, 0);
    for (int i = 0; i < EXPL_PARTICLES; i++) {
        const PARTICLE &p = e.particles[i];
        EXPECT_EQ(p.x, e.x) << i;
        EXPECT_EQ(p.y, 80) << i;
        EXPECT_EQ(p.dx, heading_x[i] * speeds[i]) << "particle " << i;
        EXPECT_EQ(p.dy, heading_y[i] * speeds[i]) << "particle " << i;
        EXPECT_EQ(p.distance, 0) << i;
    }
}

// Particles move on calls 3, 6 .. 30; the burst goes on call 33.
TEST_F(ExplosionTest, LifeOfOneBurst)
{
    explosions_create(&view, 50, 50, 1, 100);
    explosions[0].particles[3].dx = 1; // a slow one that is still moving at the tenth step
    for (int call = 1; call <= 32; call++) {
        long before = positions(explosions[0]);
        explosions_advance();
        bool moved = positions(explosions[0]) != before;
        EXPECT_EQ(moved, call % 3 == 0 && call <= 30) << "call " << call;
        ASSERT_EQ(explosion_index, 1) << "call " << call;
    }
    EXPECT_EQ(explosions[0].particles[3].x, 60) << "ten moves of 1 pixel";
    explosions_advance();
    EXPECT_EQ(explosion_index, 0) << "removed on call 33";
}

// Of two created in one tick, the removal of the older ends the pass, so the
// younger goes a call later; one behind them loses a tick to each removal.
TEST_F(ExplosionTest, RemovalEndsThePass)
{
    explosions_create(&view, 10, 10, 1, 1);
    explosions_create(&view, 20, 20, 1, 2);
    explosions_advance();
    explosions_create(&view, 30, 30, 1, 3);
    for (int call = 2; call <= 32; call++)
        explosions_advance();
    ASSERT_EQ(explosion_index, 3);
    explosions_advance(); // call 33 of the twins: the older goes, the pass ends
    ASSERT_EQ(explosion_index, 2);
    EXPECT_EQ(explosions[0].points, 2);
    EXPECT_EQ(explosions[1].points, 3);
    explosions_advance(); // call 34 of the younger twin
    ASSERT_EQ(explosion_index, 1);
    EXPECT_EQ(explosions[0].points, 3);
    explosions_advance(); // the third has been advanced 32 times only
    EXPECT_EQ(explosion_index, 1);
    explosions_advance();
    EXPECT_EQ(explosion_index, 0);
}

// The reach of every particle by its speed, over many seeds so that every speed shows.
TEST_F(ExplosionTest, ReachBySpeed)
{
    // moves made by speed 1..4, straight and diagonal
    const int straight_moves[5] = {0, 10, 10, 7, 5};
    const int diagonal_moves[5] = {0, 10, 5, 4, 3};
    int seen[5][2] = {};
    for (unsigned seed = 1; seed <= 8; seed++) {
        explosion_index = 0;
        random_seed(seed);
        explosions_create(&view, 160, 120, 1, 100);
        EXPLOSION start = explosions[0];
        for (int call = 0; call < 32; call++)
            explosions_advance();
        for (int i = 0; i < EXPL_PARTICLES; i++) {
            const PARTICLE &p = explosions[0].particles[i];
            int dx = static_cast<int>(start.particles[i].dx), dy = static_cast<int>(start.particles[i].dy);
            bool diagonal = dx != 0 && dy != 0;
            int speed = abs(dx) + abs(dy) == 0 ? 0 : (diagonal ? abs(dx) : abs(dx) + abs(dy));
            ASSERT_GE(speed, 1);
            ASSERT_LE(speed, 4);
            int moves = diagonal ? diagonal_moves[speed] : straight_moves[speed];
            EXPECT_EQ(p.x - start.x, dx * moves) << "seed " << seed << " particle " << i;
            EXPECT_EQ(p.y - start.y, dy * moves) << "seed " << seed << " particle " << i;
            seen[speed][diagonal]++;
        }
    }
    for (int speed = 1; speed <= 4; speed++)
        EXPECT_GT(seen[speed][0] * seen[speed][1], 0) << "speed " << speed << " not covered";
}

// Ten bursts fill the table; an eleventh is ignored until the oldest goes.
TEST_F(ExplosionTest, FullTableRefusesEleventh)
{
    for (int i = 0; i < MAX_EXPLOSIONS; i++)
        explosions_create(&view, i, i, 1, i);
    random_seed(77);
    int next = random_next();
    random_seed(77);
    explosions_create(&view, 99, 99, 1, 99);
    EXPECT_EQ(explosion_index, MAX_EXPLOSIONS);
    EXPECT_EQ(random_next(), next) << "a refused burst draws no speeds";
    EXPECT_EQ(explosions[9].points, 9);

    for (int call = 0; call < 33; call++)
        explosions_advance();
    ASSERT_EQ(explosion_index, 9);
    EXPECT_EQ(explosions[0].points, 1);
    explosions_create(&view, 99, 99, 1, 99);
    EXPECT_EQ(explosion_index, 10);
    EXPECT_EQ(explosions[9].points, 99);
}

// Circles and the label stay put in the world: scrolling the view by k moves
// them k pixels the other way on screen.
TEST_F(ExplosionTest, DrawnInWorldCoordinates)
{
    const int red = makecol(200, 0, 0), grey = makecol(100, 100, 100);
    view.scroll_column = 3;
    view.scroll_offset = 10;
    explosions_create(&view, 150, 100, red, 100);
    for (int call = 0; call < 6; call++)
        explosions_advance(); // two steps: the particles have spread

    explosions_display(&view);
    const PARTICLE &down = explosions[0].particles[11];
    EXPECT_GT(down.y, 100);
    EXPECT_EQ(getpixel(buffer, 150, down.y + 2), red) << "circles of radius 2";
    // The label "+100" in the library's built-in font, its top left 12 px
    // left of and 4 px above the centre: grey exactly where that text lies.
    BITMAP *label = create_bitmap(320, 240);
    clear_to_color(label, 0);
    textout_ex(label, font, "+100", 138, 96, grey, -1);
    int label_pixels = 0, misplaced = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            bool want = getpixel(label, x, y) == grey;
            label_pixels += want;
            misplaced += want != (getpixel(buffer, x, y) == grey);
        }
    destroy_bitmap(label);
    EXPECT_GT(label_pixels, 10);
    EXPECT_EQ(misplaced, 0);

    BITMAP *before = create_bitmap(320, 240);
    blit(buffer, before, 0, 0, 0, 0, 320, 240);
    const int k = 37;
    view.scroll_column = 4;
    view.scroll_offset = 17; // 3 * 30 + 10 + 37
    clear_to_color(buffer, 0);
    explosions_display(&view);
    int differing = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x + k < 320; x++)
            differing += getpixel(buffer, x, y) != getpixel(before, x + k, y);
    EXPECT_EQ(differing, 0);
    destroy_bitmap(before);
}
