// glibc_rand.cpp -- the additive feedback generator of a Linux desktop's
// rand() (glibc's TYPE_3): 31 words of state, taps 3 apart, seeded by a Park-Miller
// sequence and run 310 steps before the first result.
#include "glibc_rand.h"

static constexpr int STATE_WORDS = 31; // degree of the feedback polynomial
static constexpr int TAP_SEPARATION = 3;
static constexpr int WARM_UP_STEPS = 10 * STATE_WORDS;
static constexpr int32_t PARK_MILLER_A = 16807;
static constexpr int32_t PARK_MILLER_M = 2147483647;                // 2^31 - 1
static constexpr int32_t SCHRAGE_Q = PARK_MILLER_M / PARK_MILLER_A; // 127773
static constexpr int32_t SCHRAGE_R = PARK_MILLER_M % PARK_MILLER_A; // 2836
static constexpr unsigned DEFAULT_SEED = 1;                         // the generator before any srand

static int32_t state[STATE_WORDS];
static_assert(sizeof(sRandState::words) == sizeof state, "the saved state holds every word");
static int front; // index of the word that takes the sum
static int rear;  // index of the word added to it
static bool seeded;

static int32_t step()
{
    const uint32_t sum = uint32_t(state[front]) + uint32_t(state[rear]);
    state[front] = int32_t(sum);
    front = (front + 1) % STATE_WORDS;
    rear = (rear + 1) % STATE_WORDS;
    return int32_t(sum >> 1);
}

void glibc_srand(unsigned seed)
{
    if (seed == 0) // a zero seed would leave the state all zero: it stands for 1
        seed = 1;
    int32_t word = int32_t(seed); // seeds past 2^31 go in as negative words, as there
    state[0] = word;
    for (int i = 1; i < STATE_WORDS; i++) {
        // 16807 * word mod (2^31 - 1) without overflow (Schrage's method)
        const int32_t hi = word / SCHRAGE_Q;
        const int32_t lo = word % SCHRAGE_Q;
        word = PARK_MILLER_A * lo - SCHRAGE_R * hi;
        if (word < 0)
            word += PARK_MILLER_M;
        state[i] = word;
    }
    front = TAP_SEPARATION;
    rear = 0;
    seeded = true;
    for (int i = 0; i < WARM_UP_STEPS; i++)
        step();
}

int glibc_rand()
{
    if (!seeded) // rand() before any srand() acts as srand(1)
        glibc_srand(DEFAULT_SEED);
    return step();
}

sRandState glibc_rand_state()
{
    sRandState s{};
    for (int i = 0; i < STATE_WORDS; i++)
        s.words[i] = state[i];
    s.front = front;
    s.rear = rear;
    s.seeded = seeded;
    return s;
}

void glibc_rand_restore(const sRandState& s)
{
    for (int i = 0; i < STATE_WORDS; i++)
        state[i] = s.words[i];
    front = s.front;
    rear = s.rear;
    seeded = s.seeded;
}
