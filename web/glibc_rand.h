// glibc_rand.h -- the desktop C library's rand() for the browser build.
//
// The game draws bubble births, bubble bonuses and the panel's shift from
// rand().  The browser's C library has a different generator, so the same
// seed would play a different game there; with this one it plays the same
// game as on a Linux desktop, frame for frame.
#pragma once

#include <cstdint>

void glibc_srand(unsigned seed);
int glibc_rand();
