// pace_test.cpp -- two things a player notices at once: the game's pace,
// 40 ms of sleep after each frame's work (25 frames a second), and the
// music, which plays on past its end for as long as the game runs.
#include "Voreva_Pellu.h"
#include "controls.h"
#include "levels.h"
#include "snd.h"
#include "test_support.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// What the level loop did, in order: "frame" after a frame's work,
// "sleep N" for each sleep of its clock.
std::vector<std::string> loop_log;
int titles_shown;

bool start_one_game()
{
    if (titles_shown++ > 0)
        return false;
    push_key_event(SDL_KEYDOWN, SDLK_LCTRL);
    return true;
}
constexpr long FRAMES = 12;
bool until_enough(long frame)
{
    return frame < FRAMES;
}
void log_frame(long)
{
    loop_log.push_back("frame");
}
void log_sleep(uint32_t ms)
{
    loop_log.push_back("sleep " + std::to_string(ms));
}

TEST(Pace, TheLevelLoopSleeps40MsAfterEachFramesWork)
{
    ASSERT_EQ(chdir(DATA_DIR), 0);
    game_startup(1);
    sPlayHooks hooks; // the game's own loop, as run_game plays it, with a clock that only keeps count
    hooks.before_title = start_one_game;
    hooks.before_frame = until_enough;
    hooks.after_frame = log_frame;
    hooks.delay = log_sleep;
    EXPECT_EQ(play_games(hooks), FRAMES);
    std::vector<std::string> expected;
    for (long f = 0; f < FRAMES; f++) {
        expected.push_back("frame");
        expected.push_back("sleep 40"); // 25 frames a second
    }
    EXPECT_EQ(loop_log, expected);
}

// A music file of `frames` sample frames of a quiet tone, 16-bit stereo at 22050 Hz.
std::vector<uint8_t> short_music(uint32_t frames)
{
    const uint32_t data = frames * 4;
    std::vector<uint8_t> b(44 + data);
    std::memcpy(&b[0], "RIFF", 4);
    test_put32(b, 4, 36 + data);
    std::memcpy(&b[8], "WAVEfmt ", 8);
    test_put32(b, 16, 16);
    test_put16(b, 20, 1);         // PCM
    test_put16(b, 22, 2);         // stereo
    test_put32(b, 24, 22050);     // sample frames a second
    test_put32(b, 28, 22050 * 4); // bytes a second
    test_put16(b, 32, 4);         // bytes a frame
    test_put16(b, 34, 16);        // bits a sample
    std::memcpy(&b[36], "data", 4);
    test_put32(b, 40, data);
    for (uint32_t i = 0; i < frames; i++) {
        const uint32_t v = (i / 50) % 2 ? 0x0400 : 0xFC00; // a square wave, quiet
        test_put16(b, 44 + 4 * i, v);
        test_put16(b, 46 + 4 * i, v);
    }
    return b;
}

TEST(Music, PlaysOnPastItsEnd)
{
    // The game's data, but for a music of a quarter of a second.
    constexpr uint32_t MUSIC_FRAMES = 22050 / 4;
    const std::string dir = test_temp_dir();
    for (int i = 0; i < NB_DATA_FILES; i++) {
        const std::string name = data_file_name(i);
        if (name == "VorevaPellu.wav")
            continue;
        ASSERT_EQ(symlink((std::string(DATA_DIR) + "/" + name).c_str(), (dir + "/" + name).c_str()), 0) << name;
    }
    test_write_file(dir + "/VorevaPellu.wav", short_music(MUSIC_FRAMES));
    ASSERT_EQ(chdir(dir.c_str()), 0);
    game_startup(1); // starts the music
    ASSERT_NE(VorevaPellu_musique, nullptr) << "the short music was refused";

    // For six times its length the mixer keeps playing it, each time from
    // its start again: its position falls back at every loop.
    int loops = 0;
    long last = music_position();
    for (int k = 0; k < 75; k++) { // 1.5 s
        SDL_Delay(20);
        const long now = music_position();
        loops += now < last;
        last = now;
    }
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "the music stopped";
    EXPECT_GE(loops, 3) << "it went back to its start only " << loops << " times";
}

} // namespace
