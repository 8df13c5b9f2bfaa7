// test_support.cpp -- small fixtures shared by the module tests.
#include "test_support.h"

#include "gfx.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

void test_init_video()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        SDL_Init(SDL_INIT_VIDEO);
    init_surfaces();
}

std::string test_temp_dir()
{
    char name[] = "/tmp/vp_test_XXXXXX";
    const char* dir = mkdtemp(name);
    return dir ? dir : "/tmp";
}

void test_write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::vector<uint8_t> test_read_file(const std::string& path)
{
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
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

static void (*death_load)();

void expect_problem_exit(const std::vector<BrokenData>& cases, std::string (*make_dir)(), void (*load)())
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    death_load = load;
    for (const BrokenData& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_dir();
        c.breakit(dir);
        EXPECT_EXIT(in_dir(dir, [] { death_load(); }), ::testing::ExitedWithCode(1), c.message);
    }
}
