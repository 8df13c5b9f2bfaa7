// glibc_rand.h -- the game's random numbers: its own copy of the
// generator behind a Linux desktop's rand().
//
// The game draws bubble births, bubble bonuses and the panel's shift from
// here, never from the C library: the browser's, musl's and uClibc's
// rand() give other sequences for the same seed, so a seed (and so a kept
// replay) would play another game there.  With this one every build plays
// the same game as on a glibc desktop, frame for frame.  The generator's
// state is this module's own; game_startup seeds it, tests may reseed it.
#pragma once

#include <cstdint>

// As srand(): a seed of 0 stands for 1.
void glibc_srand(unsigned seed);
// As rand(): 0 to 2^31 - 1; before any glibc_srand, the sequence of seed 1.
int glibc_rand();

// The generator's whole state, to be put back as it was (a saved game).
struct sRandState {
    int32_t words[31];
    int front, rear;
    bool seeded;
};
sRandState glibc_rand_state();
void glibc_rand_restore(const sRandState& s);
