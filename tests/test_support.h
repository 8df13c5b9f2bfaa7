// test_support.h -- small fixtures shared by the module tests.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>
#include <cstdint>

// A swordfish's or shark's crossing from rest, by the speeds of its
// working slot: it gains its x acceleration a frame up to its limit,
// holds the limit a frame, and loses it a frame down to 0.  With n =
// limit / acceleration frames each way that is 2n + 1 frames and
// n * limit + limit (16.16 px); n is 0 when the limit is no whole
// multiple of the acceleration (its speed would never come back to 0).
struct SwimCrossing {
    int frames;
    int32_t length; // 16.16 px
};
SwimCrossing swim_crossing(uint16_t slot);

// An eel's dash from the place its slot starts it again, by the sums of its
// speeds: k frames on, it is vx k + ax k(k+1)/2 (16.16 px) further, and so
// for y.  frames: the first frame it is past a side; x_before: its x the
// frame before (px); deepest: how far down it went until then (px).
struct EelDash {
    int frames, x_before, deepest;
};
EelDash eel_dash(uint16_t slot);

// The frames a whale of this slot takes from x0 (px) until it is past its
// side and comes in at the other.
int whale_wrap(uint16_t slot, int x0);

// Starts SDL's video on the dummy driver and makes the display, the
// buffer and the panel (no pictures).  Safe to call more than once.
void test_init_video();

// A fresh, empty temporary directory, removed with all it holds when the
// test program ends; the process's working directory is left alone.
std::string test_temp_dir();
void test_write_file(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> test_read_file(const std::string& path);
// The whole file as text ("" when it cannot be read).
std::string test_text_of(const std::string& path);
// A fresh temporary directory holding a copy of the compiled data files.
std::string test_copy_of_data();

// How a command ended and what it printed.
struct TestRun {
    int status = -1;    // its exit status, -1 when a signal ended it
    double seconds = 0; // wall time
    std::string out, err;
};
// Runs a shell command line (its own environment and time limit
// included), capturing its standard output and error.
TestRun test_run(const std::string& command);

// Writes a 16- or 32-bit little-endian value into b at byte `at`.
void test_put16(std::vector<uint8_t>& b, size_t at, uint32_t v);
void test_put32(std::vector<uint8_t>& b, size_t at, uint32_t v);

// One way of breaking a data directory, and the "Problem" line the game
// must then print (a regular expression for the whole of stderr).
struct BrokenData {
    const char* what;
    void (*breakit)(const std::string& dir);
    const char* message;
};
// Death tests start the test program again for each death ("threadsafe":
// SDL's threads make a plain fork unsafe), unless GTEST_DEATH_TEST_STYLE
// says otherwise: under qemu-user the program cannot be started again by
// its name, and the cross test asks for "fast".
void use_death_test_style();
// For each case: a fresh directory from make_dir(), broken as the case
// says; load() run in it must exit with status 1 and that message.
void expect_problem_exit(const std::vector<BrokenData>& cases, std::string (*make_dir)(), void (*load)());
void remove_file(const std::string& path);

// Runs `fn` with the working directory set to `dir`, then returns.
template <typename Fn> void in_dir(const std::string& dir, Fn fn);

#include <unistd.h>
template <typename Fn> void in_dir(const std::string& dir, Fn fn)
{
    char old[4096];
    if (!getcwd(old, sizeof old))
        old[0] = 0;
    if (chdir(dir.c_str()) != 0)
        return;
    fn();
    if (old[0] && chdir(old) != 0)
        return;
}
