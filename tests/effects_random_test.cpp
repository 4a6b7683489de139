// The game's generator gives the C library's rand() numbers, so that demos
// recorded before it keep their explosions, and a state of its own
// leaves the game's untouched.
#include <gtest/gtest.h>

#include <cstdlib>

#include "random.h"

namespace
{

constexpr int DRAWS = 5000;

// Seeds: 0 (read as 1), 1, small, the demos' own, and the largest.
const unsigned seeds[] = {0u, 1u, 2u, 11u, 1234u, 2006u, 1797455790u, 2147483647u, 2147483648u, 4294967295u};

} // namespace

TEST(RandomTest, GivesTheCLibrarysRandNumbersForEverySeed)
{
    for (unsigned seed : seeds) {
        srand(seed);
        random_seed(seed);
        for (int i = 0; i < DRAWS; i++)
            ASSERT_EQ(random_next(), rand()) << "seed " << seed << ", draw " << i;
    }
}

TEST(RandomTest, UnseededStartsAsSeedOne)
{
    RANDOM_STATE seeded;
    random_seed_state(&seeded, 1);
    RANDOM_STATE fresh;
    random_seed_state(&fresh, 0);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(random_next_state(&fresh), random_next_state(&seeded));
}

TEST(RandomTest, AStateInUseLeavesTheGameGeneratorWhereItWas)
{
    random_seed(77);
    random_next();
    RANDOM_STATE own;
    random_seed_state(&own, 5);
    RANDOM_STATE *before = random_use(&own);
    EXPECT_EQ(before, nullptr);
    srand(5);
    for (int i = 0; i < 50; i++)
        ASSERT_EQ(random_next(), rand());
    random_use(before);
    srand(77);
    rand();
    EXPECT_EQ(random_next(), rand()) << "the game's numbers go on after the other state's";
}
