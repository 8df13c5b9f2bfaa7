// The browser build draws its random numbers from web/glibc_rand.cpp so
// that a seed plays the same game as on the desktop: it must give the
// very sequence of this machine's rand() for every kind of seed.
#include "glibc_rand.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(GlibcRand, SameSequenceAsTheDesktopLibrary)
{
    // 0 (taken as 1), small seeds, a clock-like seed, and seeds that go
    // into the generator as negative words.
    const unsigned seeds[] = {0u, 1u, 2u, 42u, 1765000000u, 0x7fffffffu, 0x80000000u, 4000000000u};
    constexpr int DRAWS = 2000;
    for (unsigned seed : seeds) {
        std::srand(seed);
        glibc_srand(seed);
        for (int i = 0; i < DRAWS; i++)
            ASSERT_EQ(glibc_rand(), std::rand()) << "seed " << seed << ", draw " << i;
    }
}
