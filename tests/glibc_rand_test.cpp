// Every build draws the game's random numbers from glibc_rand.h, so that a
// seed plays the same game whatever the C library: where this machine's C
// library is glibc, its rand() must give the very same sequence for every
// kind of seed.
#include "glibc_rand.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(GlibcRand, SameSequenceAsTheDesktopLibrary)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "this C library's rand() is not glibc's";
#endif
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

// Known values of glibc's sequence, so that the copy is held to it even
// where the C library is another (musl, uClibc, the browser's).
TEST(GlibcRand, KnownFirstDraws)
{
    struct {
        unsigned seed;
        int first[3];
    } const cases[] = {
        {1u, {1804289383, 846930886, 1681692777}},
        {42u, {71876166, 708592740, 1483128881}},
    };
    for (const auto& c : cases) {
        glibc_srand(c.seed);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(glibc_rand(), c.first[i]) << "seed " << c.seed << ", draw " << i;
    }
}
