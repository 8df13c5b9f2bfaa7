// test_support.cpp -- small fixtures shared by the module tests.
#include "test_support.h"

#include "entities.h"
#include "gfx.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/wait.h>
#include <unistd.h>

// Every test program runs headless: SDL's dummy video and audio drivers,
// unless the environment names others.
[[maybe_unused]] static const bool headless = [] {
    // The last argument 0 keeps a value the environment already has. As a static initialiser, this
    // runs before main().
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

void test_init_video()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        SDL_Init(SDL_INIT_VIDEO);
    init_surfaces();
}

// The directories test_temp_dir made, and the process that made them: a
// death test's child ends through exit() too, and must not remove them.
static std::vector<std::string> temp_dirs;
static pid_t temp_dirs_owner;

// Callback for nftw(): returning 0 keeps the walk going, where another value would stop it at this
// entry.
static int remove_entry(const char* path, const struct stat*, int, struct FTW*)
{
    std::remove(path);
    return 0;
}

static void remove_temp_dirs()
{
    if (getpid() != temp_dirs_owner)
        return;
    // std::remove() deletes a directory only once it is empty, so FTW_DEPTH must hand over the
    // contents before the directory itself.
    for (const std::string& dir : temp_dirs) // depth first, without following links
        nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string test_temp_dir()
{
    char name[] = "/tmp/vp_test_XXXXXX";
    const char* dir = mkdtemp(name);
    // The shared fallback is not put in temp_dirs, so the exit handler never tries to delete /tmp.
    if (!dir)
        return "/tmp";
    // Only the first directory registers the handler and records the owner; later ones just join
    // the list.
    if (temp_dirs.empty()) {
        temp_dirs_owner = getpid();
        std::atexit(remove_temp_dirs);
    }
    temp_dirs.push_back(dir);
    return dir;
}

void test_put16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    // Low byte first: 0x1234 is stored as 34 12. Higher bits of v are dropped, and b must already
    // reach past at + 1.
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void test_put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

void test_write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    // Empty input still leaves an empty file, since the fopen() above has created or truncated it.
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string test_text_of(const std::string& path)
{
    const std::vector<uint8_t> b = test_read_file(path);
    return std::string(b.begin(), b.end());
}

std::string test_copy_of_data()
{
    const std::string dir = test_temp_dir();
    const std::string cmd = std::string("cp ") + DATA_DIR + "/* " + dir + "/";
    if (std::system(cmd.c_str()) != 0)
        ADD_FAILURE() << "cannot copy the data: " << cmd;
    return dir;
}

TestRun test_run(const std::string& command)
{
    const std::string dir = test_temp_dir();
    const std::string line = command + " >" + dir + "/out 2>" + dir + "/err";
    const auto start = std::chrono::steady_clock::now();
    const int raw = std::system(line.c_str());
    TestRun r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = test_text_of(dir + "/out");
    r.err = test_text_of(dir + "/err");
    return r;
}

std::vector<uint8_t> test_read_file(const std::string& path)
{
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    // An int, not a char, so that a 0xFF byte stays distinct from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(uint8_t(c));
    std::fclose(f);
    return out;
}

void remove_file(const std::string& path)
{
    std::remove(path.c_str());
}

// Carries load into the captureless lambda below. A child started again runs the test up to its
// own death statement, so it sets this too.
static void (*death_load)();

void use_death_test_style()
{
    if (!std::getenv("GTEST_DEATH_TEST_STYLE"))
        GTEST_FLAG_SET(death_test_style, "threadsafe");
}

void expect_problem_exit(const std::vector<BrokenData>& cases, std::string (*make_dir)(), void (*load)())
{
    use_death_test_style();
    death_load = load;
    for (const BrokenData& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_dir();
        c.breakit(dir);
        // load() has to end the process itself; if it returns, the expectation fails.
        EXPECT_EXIT(in_dir(dir, [] { death_load(); }), ::testing::ExitedWithCode(1), c.message);
    }
}

SwimCrossing swim_crossing(uint16_t slot)
{
    const int32_t acc = ent_datas_org[slot].word[1], limit = ent_datas_org[slot].word[4];
    // Testing acc first also keeps the remainder from dividing by zero.
    if (acc <= 0 || limit % acc != 0)
        return {0, 0};
    const int n = limit / acc;
    // With acc 2 and limit 6, n is 3: the speeds 2, 4, 6, 6, 4, 2, 0 make 7 frames and add up to
    // 24, which is 3 * 6 + 6.
    return {2 * n + 1, n * limit + limit};
}

EelDash eel_dash(uint16_t slot)
{
    const int32_t* w = ent_datas_org[slot].word;
    // 64-bit, because the k(k+1)/2 products can outgrow 32 bits long before the loop's last k.
    const int64_t x0 = w[EEL_RESTART_X], vx = w[EEL_RESTART_XSPEED], ax = w[EEL_XACC];
    const int64_t vy = w[EEL_RESTART_YSPEED], ay = w[EEL_YACC];
    EelDash d = {0, fix_px(fixed_t(x0)), 0};
    for (int64_t k = 1; k < 10000; k++) {
        // The speed grows before each move: with vx 10 and ax 2 the first two frames move 12 and
        // 14, and the formula gives 20 + 6 = 26.
        const int x = fix_px(fixed_t(x0 + vx * k + ax * k * (k + 1) / 2));
        // Returning before the updates below keeps the frame that leaves out of x_before and
        // deepest.
        if (x > EEL_RIGHT_OUT || x < EEL_LEFT_OUT)
            return {int(k), d.x_before, d.deepest};
        d.x_before = x;
        d.deepest = std::max<int>(d.deepest, fix_px(fixed_t(vy * k + ay * k * (k + 1) / 2)));
    }
    return {0, 0, 0}; // it never leaves
}

int whale_wrap(uint16_t slot, int x0)
{
    const int64_t v = ent_datas_org[slot].word[WHALE_XSPEED];
    // Adding v - 1 rounds the division up: 10 px at 3 px a frame takes 4 frames.
    if (v > 0) // the first frame at WHALE_RIGHT_OUT + 1 or more
        return int(((int64_t(WHALE_RIGHT_OUT + 1) - x0) * FIX_ONE + v - 1) / v);
    // Landing exactly on the limit is not yet past it, hence the + 1: 9 px at 3 px a frame takes 4
    // frames, not 3.
    if (v < 0) // the first frame below WHALE_LEFT_OUT
        return int((int64_t(x0 - WHALE_LEFT_OUT) * FIX_ONE) / -v + 1);
    // A whale with no x speed never wraps, which 0 stands for.
    return 0;
}
