// alloc_count.cpp -- the counting malloc, calloc and realloc (alloc_count.h).
#include "alloc_count.h"

#include <atomic>
#include <cstddef>

// Never reset: a caller measures a stretch of code by subtracting two readings.
static std::atomic<long> nb_allocs{0}; // allocations counted, every thread
static thread_local bool counting;     // this thread counts

void count_allocations(bool on)
{
    counting = on;
}

long allocations_counted()
{
    return nb_allocs.load(std::memory_order_relaxed);
}

#ifdef __SANITIZE_ADDRESS__
bool allocations_countable()
{
    return false;
}
#else
bool allocations_countable()
{
    return true;
}

static void count_one()
{
    // Runs inside malloc itself, so nothing here may allocate, or it would recurse.
    if (counting)
        nb_allocs.fetch_add(1, std::memory_order_relaxed);
}

extern "C" {
// glibc's own allocator under its internal names; calling plain malloc below would re-enter the
// replacement. Its blocks suit the ordinary free, which stays unreplaced.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n)
{
    count_one();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size)
{
    count_one();
    return __libc_calloc(n, size);
}
// Counts one per call, even when the block shrinks or stays in place.
void* realloc(void* p, size_t n)
{
    count_one();
    return __libc_realloc(p, n);
}
}
#endif
