// music_test.cpp -- the music as the game plays it: read ahead of the
// mixer, so that a slow disk holds neither the mixer nor the frame, and
// its position, which a paused game may keep and go back to.
#include "Voreva_Pellu.h"
#include "controls.h"
#include "snd.h"
#include "test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr long MUSIC_RATE = 22050; // the game's music, sample frames a second

// The music's reads of its file, each first waiting as on a disk that has
// gone to sleep, and counted.
std::atomic<int> slow_reads;
ssize_t slow_pread(int fd, void* buf, size_t count, off_t offset)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    slow_reads++;
    return pread(fd, buf, count, offset);
}

using Clock = std::chrono::steady_clock;
Clock::time_point frame_start, last_frame;
double longest_frame; // seconds a frame takes, without the sleep after it
double longest_gap;   // seconds between two frames' ends, the sleep included
double longest_lock;  // seconds the mixer's lock took to get, as an effect gets it
int slow_reads_in_play;
int title_visits;

bool start_once()
{
    if (title_visits++ > 0)
        return false;
    push_key_event(SDL_KEYDOWN, SDLK_LCTRL);
    return true;
}

constexpr long FRAMES = 250; // 10 s at the game's pace

// Walks right and jumps every half second: each jump starts an effect,
// which takes the mixer's lock.
bool walk_and_jump(long frame)
{
    frame_start = Clock::now();
    if (frame >= FRAMES)
        return false;
    if (frame == 0) {
        push_key_event(SDL_KEYDOWN, SDLK_RIGHT);
        slow_reads_in_play = -slow_reads;
    }
    if (frame % 12 == 0)
        push_key_event(SDL_KEYDOWN, SDLK_LALT);
    if (frame % 12 == 6)
        push_key_event(SDL_KEYUP, SDLK_LALT);
    return true;
}

void time_frame(long frame)
{
    Clock::time_point now = Clock::now();
    SDL_LockAudio();
    SDL_UnlockAudio();
    longest_lock = std::max(longest_lock, std::chrono::duration<double>(Clock::now() - now).count());
    now = Clock::now();
    longest_frame = std::max(longest_frame, std::chrono::duration<double>(now - frame_start).count());
    if (frame > 0)
        longest_gap = std::max(longest_gap, std::chrono::duration<double>(now - last_frame).count());
    last_frame = now;
    if (frame == FRAMES - 1)
        slow_reads_in_play += slow_reads;
}

TEST(Music, ReadsTaking300MsHoldNoFrameOfPlay)
{
    const std::string dir = test_copy_of_data();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    music_ahead.read_at = slow_pread;
    game_startup(1);
    ASSERT_NE(VorevaPellu_musique, nullptr);
    sPlayHooks hooks;
    hooks.before_title = start_once;
    hooks.before_frame = walk_and_jump;
    hooks.after_frame = time_frame;
    hooks.frame_delay_ms = FRAME_DELAY_MS;
    EXPECT_EQ(play_games(hooks), FRAMES);
    EXPECT_GE(slow_reads_in_play, 5) << "the music was hardly read during play";
    EXPECT_GT(music_position(), 8 * MUSIC_RATE) << "the music did not play";
    // A frame held on the mixer's lock, as when the mixer read the disk
    // itself, took over 300 ms.  Now the lock comes at once and a frame's
    // own work takes a few milliseconds: with the 40 ms sleep, a gap under
    // 60 ms.  The frame's bound leaves room for a loaded machine, whose
    // sleeps also last longer (the gap is shown, not held to 60 ms).
    EXPECT_LT(longest_lock, 0.010) << "the mixer held its lock";
    EXPECT_LT(longest_frame, 0.060) << "a frame was held; the longest gap between frames: " << longest_gap << " s";
}

// The first line of `path` that starts with `key`, without it.
std::string line_after(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size(), key) == 0)
            return line.substr(key.size());
    return "";
}

TEST(Music, AWholeRecordedGameWithSlowReadsEndsOnItsLine)
{
    const std::string replay = std::string(SOURCE_DIR) + "/tests/replays/game_necklace.vps";
    const std::string expected = line_after(replay, "# expect: ");
    ASSERT_NE(expected, "");
    const TestRun r =
        test_run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 " + std::string(VP_RUN) + " --data " +
                 DATA_DIR + " " + line_after(replay, "# replay: ") + " --script " + replay + " --slow-reads 300");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n" + expected + "\n"), std::string::npos) << r.out;
}

// Where a paused game would keep the music and go back to it.
TEST(Music, ItsPositionFollowsTheMixerAndASeekGoesOnFromThere)
{
    const std::string dir = test_copy_of_data();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    music_ahead.read_at = pread;
    game_startup(1);
    ASSERT_NE(VorevaPellu_musique, nullptr);
    SDL_Delay(500);
    const long played = music_position();
    EXPECT_GT(played, MUSIC_RATE / 4);
    EXPECT_LT(played, 2 * MUSIC_RATE);

    music_seek(60 * MUSIC_RATE);
    EXPECT_EQ(music_position(), 60 * MUSIC_RATE);
    SDL_Delay(500);
    const long later = music_position();
    EXPECT_GT(later, 60 * MUSIC_RATE + MUSIC_RATE / 4);
    EXPECT_LT(later, 62 * MUSIC_RATE);

    SDL_PauseAudio(1);
    const long paused = music_position();
    SDL_Delay(300);
    EXPECT_EQ(music_position(), paused);
    SDL_PauseAudio(0);
    music_seek(-5);
    EXPECT_EQ(music_position(), 0);
    music_seek(LONG_MAX);
    EXPECT_EQ(music_position(), 0) << "the end is the start of the next loop";
}

} // namespace
