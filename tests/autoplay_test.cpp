// autoplay_test.cpp -- the climbing bot: its model of the hero and the
// bubbles agrees with the real game frame after frame; it takes every
// level from the sea bed to the surface within a frame budget; what it
// records replays in the headless runner into the same game; and the
// recordings kept in tests/replays still replay to their recorded end.
//
// The kept recordings change whenever a level or a rule changes.  Build,
// then re-record all five from the source directory with:
//
//   for n in 1 2 3 4 5; do build-auto/autoplay --data build-auto/data --level $n --seed 1 --frames 1500 --record tests/replays/level$n.vps; done
#include "autoplay_bot.h"

#include "Voreva_Pellu.h"
#include "bulles.h"
#include "game.h"
#include "player.h"
#include "test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

// Every level must be climbed within this many frames, the 64-frame
// get-ready pause included: well inside the oxygen of a level.
constexpr long FRAME_BUDGET = 1500;

struct RunResult {
    int status = -1;
    std::string out;
};

RunResult run(const std::string& command)
{
    const std::string dir = test_temp_dir();
    const std::string line =
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 " + command + " >" + dir + "/out 2>&1";
    RunResult r;
    const int raw = std::system(line.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const std::vector<uint8_t> b = test_read_file(dir + "/out");
    r.out.assign(b.begin(), b.end());
    return r;
}

// The line of `text` that starts with `prefix`, without the prefix.
std::string line_after(const std::string& text, const std::string& prefix)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line.substr(prefix.size());
    return "";
}

std::string autoplay_path()
{
    std::string p = VP_RUN;
    return p.substr(0, p.rfind('/') + 1) + "autoplay";
}

std::string read_text(const std::string& path)
{
    const std::vector<uint8_t> b = test_read_file(path);
    return std::string(b.begin(), b.end());
}

// The runner's final line when it replays `script` with `options`.
std::string replay(const std::string& script, const std::string& options)
{
    const RunResult r = run(std::string(VP_RUN) + " --data " + DATA_DIR + " " + options + " --script " + script);
    EXPECT_EQ(r.status, 0) << r.out;
    return line_after(r.out, "frames=").empty() ? "" : "frames=" + line_after(r.out, "frames=");
}

// The bot's one-frame prediction against the frame the game really plays,
// all through a climb of level 1: the hero's position, speed, support and
// jump latch, the bubble under him, and every bubble's height and life.
TEST(AutoplayModel, PredictsEveryFrameOfAClimb)
{
    long frames = 0, compared = 0;
    in_dir(DATA_DIR, [&] {
        game_startup(1);
        SDL_Event start{};
        start.type = SDL_KEYDOWN;
        start.key.type = SDL_KEYDOWN;
        start.key.keysym.sym = SDLK_LCTRL;
        SDL_PushEvent(&start);
        title_screen();
        new_game();
        init_level();
        BotHand hand;
        for (; frames < FRAME_BUDGET && flag_bonus_endlevel == 0; frames++) {
            const bool playing = timer_get_ready == 0 && flag_player_no_move == 0;
            BotModel predicted = bot_model_from_game();
            const BotKeys keys = bot_decide();
            bot_model_step(predicted, keys);
            hand.hold(frames, keys);
            game_frame();
            if (!playing || predicted.won || flag_player_no_move != 0)
                continue;
            const BotModel real = bot_model_from_game();
            compared++;
            ASSERT_EQ(predicted.x, real.x) << "frame " << frames;
            ASSERT_EQ(predicted.y, real.y) << "frame " << frames;
            ASSERT_EQ(predicted.inc_y, real.inc_y) << "frame " << frames;
            ASSERT_EQ(predicted.supported, real.supported) << "frame " << frames;
            ASSERT_EQ(predicted.latch, real.latch) << "frame " << frames;
            ASSERT_EQ(predicted.ride, real.ride) << "frame " << frames;
            ASSERT_EQ(predicted.oxygen, real.oxygen) << "frame " << frames;
            ASSERT_EQ(predicted.credit, real.credit) << "frame " << frames;
            ASSERT_EQ(predicted.hit, flag_player_hit != 0) << "frame " << frames;
            ASSERT_EQ(predicted.whale_x, real.whale_x) << "frame " << frames;
            if (real.whale_x != -1) {
                ASSERT_EQ(predicted.whale_y, real.whale_y) << "frame " << frames;
                ASSERT_EQ(predicted.whale_dir, real.whale_dir) << "frame " << frames;
            }
            for (int i = 0; i < NB_BULLES; i++) {
                if (predicted.b[i].life == 0)
                    continue; // gone in the bot's eyes; the slot may hold a new bubble
                ASSERT_EQ(predicted.b[i].y, real.b[i].y) << "frame " << frames << " bubble " << i;
                ASSERT_EQ(predicted.b[i].life, real.b[i].life) << "frame " << frames << " bubble " << i;
            }
        }
    });
    EXPECT_EQ(flag_bonus_endlevel, 1) << "the climb ends at the surface";
    EXPECT_GT(compared, frames / 2) << "most frames are frames of play";
}

// A level, the seed of its game, and what the bot must do there.
struct LevelCase {
    int level;
    unsigned seed;
};

const LevelCase LEVEL_CASES[] = {
    {1, 1}, // long open stretches, wide ledges
    {2, 1}, // a shelf across most of the width, one way round it
    {3, 1}, // floating slabs, the hidden passage's wall
    {4, 1}, // spires and a bar with two gaps, one of them a dead end
    {5, 1}, // the shortest-lived bubbles
    {1, 7}, // other seeds: other bubbles, same levels
    {4, 2},
    {5, 2},
};

class AutoplayLevel : public ::testing::TestWithParam<LevelCase> {};

// The bot climbs the level within the budget, and the runner, fed the keys
// it recorded, plays the very same game to the very same end.
TEST_P(AutoplayLevel, ReachesTheSurfaceAndReplays)
{
    const LevelCase c = GetParam();
    const std::string script = test_temp_dir() + "/climb.vps";
    const RunResult r = run(autoplay_path() + " --data " + DATA_DIR + " --level " + std::to_string(c.level) +
                            " --seed " + std::to_string(c.seed) + " --frames " + std::to_string(FRAME_BUDGET) +
                            " --record " + script);
    ASSERT_EQ(r.status, 0) << "no surface within " << FRAME_BUDGET << " frames:\n" << r.out;
    const std::string tail = line_after(r.out, "surfaced=1 frames=");
    ASSERT_FALSE(tail.empty()) << r.out;
    const long frames = std::atol(tail.c_str());
    std::printf("level %d seed %u: surfaced after %ld frames\n", c.level, c.seed, frames);
    EXPECT_LE(frames, FRAME_BUDGET);
    const std::string expected = "frames=" + line_after(r.out, "frames=");
    EXPECT_NE(expected.find("hero=148,60"), std::string::npos) << "the glide ends at the surface spot: " << expected;

    const std::string text = read_text(script);
    EXPECT_EQ(line_after(text, "# expect: "), expected);
    EXPECT_EQ(replay(script, line_after(text, "# replay: ")), expected);
}

INSTANTIATE_TEST_SUITE_P(Levels, AutoplayLevel, ::testing::ValuesIn(LEVEL_CASES),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                             return "Level" + std::to_string(info.param.level) + "Seed" +
                                    std::to_string(info.param.seed);
                         });

// Levels with a recording kept in tests/replays, as levelN.vps.
const int KEPT_REPLAYS[] = {1, 2, 3, 4, 5};

// The recordings kept with the tests still replay to their recorded end
// (the hero at the surface spot); see the top of this file to re-record.
TEST(AutoplayReplays, KeptRecordingsReplayToTheSurface)
{
    for (int level : KEPT_REPLAYS) {
        const std::string path = std::string(SOURCE_DIR) + "/tests/replays/level" + std::to_string(level) + ".vps";
        SCOPED_TRACE(path);
        const std::string text = read_text(path);
        ASSERT_FALSE(text.empty()) << "missing recording";
        const std::string options = line_after(text, "# replay: ");
        const std::string expected = line_after(text, "# expect: ");
        ASSERT_NE(options.find("--level " + std::to_string(level) + " "), std::string::npos) << options;
        EXPECT_NE(expected.find("hero=148,60"), std::string::npos) << expected;
        EXPECT_EQ(replay(path, options), expected)
            << "a level or a rule changed since the recording: re-record (see autoplay_test.cpp)";
    }
}

} // namespace
