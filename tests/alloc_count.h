// alloc_count.h -- counts the allocations a thread makes, so that a test
// or the benchmark can show that a game frame makes none.
//
// malloc, calloc and realloc (and so operator new, SDL's and the C
// library's own allocations) are replaced by counting ones in the program
// that links alloc_count.cpp.  Only threads that asked are counted: SDL's
// audio thread allocates on its own schedule.  In the sanitizer build the
// sanitizer's runtime owns malloc, and nothing is counted.
#pragma once

// Starts (true) or stops counting the calling thread's allocations.
void count_allocations(bool on);
// Allocations counted so far, by every thread while it counted.
long allocations_counted();
// False in the sanitizer build, where the counter sees nothing.
bool allocations_countable();
