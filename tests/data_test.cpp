// data_test.cpp -- the game's loaders on what the data compiler writes,
// the compiler's determinism, and the game's behaviour when a data file
// is missing or cut short (run through the headless runner, as a player
// would meet it).
#include "Voreva_Pellu.h"
#include "entities.h"
#include "gfx.h"
#include "levels.h"
#include "maps.h"
#include "snd.h"
#include "test_support.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

struct RunResult {
    int status = -1;
    std::string out, err;
};

// Runs a shell command line, capturing its standard output and error.
RunResult run(const std::string& command)
{
    const TestRun t = test_run(command);
    RunResult r;
    r.status = t.status;
    r.out = t.out;
    r.err = t.err;
    return r;
}

// The runner on `dir` for `frames` frames, under a 30 s guard against hangs.
RunResult play(const std::string& dir, int frames, const std::string& extra = "")
{
    return run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 30 " + std::string(VP_RUN) + " --data " + dir +
               " --frames " + std::to_string(frames) + " " + extra);
}

TEST(GameData, EveryLoaderAcceptsTheCompiledData)
{
    test_init_video();
    in_dir(DATA_DIR, [] {
        init_gfx();
        load_sequences();
        for (int level = 1; level <= NB_LEVELS; level++)
            load_map(level);
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 256), 0) << SDL_GetError();
        load_sounds();
    });
    EXPECT_GE(pic_fin->w, 320);
    EXPECT_GE(pic_fin->h, 240);
    EXPECT_EQ(pic_tileset->w, 320);
    EXPECT_EQ(pic_tileset->h, 400);
    EXPECT_GE(pic_panel->w, 320);
    EXPECT_GE(pic_fontes8->h, 24);
    EXPECT_NE(VorevaPellu_musique, nullptr);
    for (Mix_Chunk* c : {bonus_sound, collision_sound, jump_sound, pop_sound})
        EXPECT_NE(c, nullptr);
    Mix_CloseAudio();
}

// Seconds of processor time used by the children that have ended so far.
double children_cpu_seconds()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

TEST(GameData, CompilerIsDeterministicAndQuick)
{
    const std::string a = test_temp_dir(), b = test_temp_dir();
    // Processor time of the compiler, not the wall clock, and the better of
    // its two runs: CTest runs this beside other tests on a busy machine,
    // which slows even the processor time.  About 3 s on an idle machine
    // (the 128-second music is most of it); the bound catches a compiler
    // grown several times slower, not the noise of a busy one.
    const double start = children_cpu_seconds();
    ASSERT_EQ(run(std::string(DATAGEN) + " " + a).status, 0);
    const double between = children_cpu_seconds();
    ASSERT_EQ(run(std::string(DATAGEN) + " " + b).status, 0);
    const double seconds = std::min(between - start, children_cpu_seconds() - between);
    EXPECT_LT(seconds, 8.0);
    for (int i = 0; i < NB_DATA_FILES; i++) {
        const char* name = data_file_name(i);
        const std::vector<uint8_t> fa = test_read_file(a + "/" + name);
        EXPECT_FALSE(fa.empty()) << name;
        EXPECT_TRUE(fa == test_read_file(b + "/" + name)) << name << " differs between two runs";
    }
    // It writes no other file the game would need (the install takes the
    // game's list): only the review sheets and icons, as PNG, beside them.
    for (const auto& entry : std::filesystem::directory_iterator(a)) {
        const std::string name = entry.path().filename().string();
        bool listed = false;
        for (int i = 0; i < NB_DATA_FILES; i++)
            listed = listed || name == data_file_name(i);
        EXPECT_TRUE(listed || entry.path().extension() == ".png") << name << " is not one of the game's data files";
    }
}

TEST(GameData, MissingOrShortFilesAreReportedNeverACrashOrAHang)
{
    struct Case {
        const char* file;
        const char* missing;   // what the game says when it is absent
        const char* shortened; // ... and when it is cut short (to half, a sound inside its header)
        int status;            // exit status in both cases
    } cases[] = {
        {"sprites.idx", "Problem: sprites.idx file not found: sprites.idx: No such file or directory\n",
         "Problem: sprites.idx is shorter than 1760 bytes\n", 1},
        {"sprites.seq", "Problem: sprites.seq file not found: sprites.seq: No such file or directory\n",
         "Problem: sprites.seq is shorter than 910 bytes\n", 1},
        {"map1", "Problem: map file not found: map1: No such file or directory\n",
         "Problem: map1 is shorter than 5120 bytes\n", 1},
        {"hmap1", "Problem: hmap file not found: hmap1: No such file or directory\n",
         "Problem: hmap1 is shorter than 81920 bytes\n", 1},
        {"panel.bmp", "Problem: ", "Problem: ", 1},
        {"fin_pic.bmp", "Problem: ", "Problem: ", 1},
        {"sprites.bmp", "Problem: ", "Problem: ", 1},
        {"blocks.bmp", "Problem: ", "Problem: ", 1},
        {"font3.bmp", "Problem: ", "Problem: ", 1},
        {"menu.bmp", "", "", 0}, // the title is left blank; play goes on
        {"VorevaPellu.wav", "Erreur lors du chargement d'une musique", "Erreur lors du chargement d'une musique", 0},
        {"bonus.wav", "Erreur lors du chargement d'un son", "Erreur lors du chargement d'un son", 0},
        {"collision.wav", "Erreur lors du chargement d'un son", "Erreur lors du chargement d'un son", 0},
        {"jump.wav", "Erreur lors du chargement d'un son", "Erreur lors du chargement d'un son", 0},
        {"pop.wav", "Erreur lors du chargement d'un son", "Erreur lors du chargement d'un son", 0},
    };
    for (const Case& c : cases) {
        for (bool remove : {true, false}) {
            SCOPED_TRACE(std::string(c.file) + (remove ? " removed" : " cut short"));
            const std::string dir = test_copy_of_data();
            const std::string path = dir + "/" + c.file;
            if (remove) {
                std::remove(path.c_str());
            } else {
                std::vector<uint8_t> bytes = test_read_file(path);
                // The mixer plays what there is of a sound cut in its samples;
                // one cut inside its header cannot be read at all.
                const bool sound = std::string(c.file).find(".wav") != std::string::npos;
                bytes.resize(sound ? 30 : bytes.size() / 2);
                test_write_file(path, bytes);
            }
            const RunResult r = play(dir, 20);
            const std::string expect = remove ? c.missing : c.shortened;
            EXPECT_EQ(r.status, c.status) << r.err;
            if (c.status == 1) {
                EXPECT_EQ(r.err.rfind(expect, 0), 0u) << r.err; // the first line of stderr
                EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
            } else {
                EXPECT_NE(r.out.find(expect), std::string::npos) << r.out;
                EXPECT_NE(r.out.find("frames=20 "), std::string::npos) << "the game played on silently: " << r.out;
            }
        }
    }
}

TEST(GameData, StartupMessagesAndQuitting)
{
    const std::string dir = test_temp_dir();
    test_write_file(dir + "/script", {});
    auto script = [&](const std::string& text) {
        test_write_file(dir + "/script", std::vector<uint8_t>(text.begin(), text.end()));
        return "--script " + dir + "/script";
    };
    // ESC during play ends the program with status 0 after that frame.
    RunResult r = play(DATA_DIR, 500, script("0 down LCTRL\n10 down ESCAPE\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("SDL Succesfully initialized\nSons chargés\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("frames=11 "), std::string::npos) << r.out;

    // No display at all: a failure, said as one.
    r = run("SDL_VIDEODRIVER=nosuchdriver SDL_AUDIODRIVER=dummy timeout 30 " + std::string(VP_RUN) + " --data " +
            DATA_DIR + " --frames 5");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("Problem: ", 0), 0u) << r.err;

    // ESC or a quit event at the title ends the program there: no game starts.
    r = play(DATA_DIR, 500, script("0 down ESCAPE\n0 up ESCAPE\n0 down LCTRL\n5 quit\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("frames=0 "), std::string::npos) << r.out;
    r = play(DATA_DIR, 500, script("0 quit\n0 down LCTRL\n5 quit\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("frames=0 "), std::string::npos) << r.out;
}

TEST(GameData, RunnerGivesTheSameFramesTwice)
{
    const std::string dir = test_temp_dir();
    const std::string text = "0 down LCTRL\n70 down RIGHT\n90 up RIGHT\n91 down LALT\n95 up LALT\n"
                             "100 down LEFT\n130 up LEFT\n";
    test_write_file(dir + "/script", std::vector<uint8_t>(text.begin(), text.end()));
    std::vector<std::string> outs;
    for (const char* name : {"a", "b"}) {
        const std::string out = dir + "/" + name;
        ASSERT_EQ(std::system(("mkdir " + out).c_str()), 0);
        const RunResult r = play(DATA_DIR, 160, "--seed 7 --script " + dir + "/script --save 0,63-159/24 --out " + out);
        ASSERT_EQ(r.status, 0) << r.err;
        outs.push_back(out);
    }
    for (int f : {0, 63, 87, 111, 135, 159}) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%05d.png", f);
        const std::vector<uint8_t> a = test_read_file(outs[0] + name);
        ASSERT_GT(a.size(), 320u * 240u * 3u) << name;
        EXPECT_TRUE(a == test_read_file(outs[1] + name)) << name;
    }
}

} // namespace
