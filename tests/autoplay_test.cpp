// autoplay_test.cpp -- the bot: its model of the hero, the bubbles, the
// whale, the creatures and the oxygen agrees with the real game frame after
// frame; the creatures' paths it works out are the ones they swim; it takes
// every level from the sea bed to the surface within a frame budget; what
// it records replays in the headless runner into the same game; and the
// recordings kept in tests/replays (a climb of each level, whole games to
// each end screen) still replay to their recorded end.
//
// The kept recordings change whenever a level or a rule changes.  Build,
// then record them all again with tools/rerecord.sh, which prints each
// one's old and new end.
#include "autoplay_bot.h"

#include "Voreva_Pellu.h"
#include "bulles.h"
#include "controls.h"
#include "entities.h"
#include "game.h"
#include "maps.h"
#include "player.h"
#include "test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <iterator>

namespace {

// Every level must be climbed within this many frames, the 64-frame
// get-ready pause included: inside the oxygen of a level, with a bottle.
constexpr long FRAME_BUDGET = 2000;

struct RunResult {
    int status = -1;
    std::string out;
};

// The command headless, within 300 s; out holds what it printed on both
// of its outputs, standard output first.
RunResult run(const std::string& command)
{
    const TestRun t = test_run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 " + command);
    RunResult r;
    r.status = t.status;
    r.out = t.out + t.err;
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

// Starts a new game from the title screen, at `level`.
void start_level(int level, unsigned seed)
{
    game_startup(seed);
    push_key_event(SDL_KEYDOWN, SDLK_LCTRL);
    title_screen();
    new_game();
    num_map = uint16_t(level);
    init_level();
}

// The bot's path of every creature of the level, as it works them out now:
// an empty path for an item.
std::vector<std::vector<std::pair<int16_t, int16_t>>> creature_paths()
{
    std::vector<std::vector<std::pair<int16_t, int16_t>>> path(nb_ents);
    for (int i = 0; i < nb_ents; i++) {
        int16_t x, y;
        for (int k = 0; k < BOT_PATH_LEN && bot_creature_path(i, k, &x, &y); k++)
            path[i].push_back({x, y});
    }
    return path;
}

class AutoplayModel : public ::testing::TestWithParam<int> {};

// The bot's one-frame prediction against the frame the game really plays,
// all through a climb: the hero's position, speed, support and jump latch,
// the bubble under him, every bubble's height and life, the oxygen (drain,
// bites, bottles), the bottle's credit, the contact with a creature and
// the whale's place that the next frame's support test reads.
//
// And the creatures' paths the bot works out are the ones they swim, for
// as long as a plan looks ahead: every BOT_PATH_LEN - 1 frames the paths
// are taken and followed against the game, counting only the frames in
// which the game moves a creature (it freezes those outside the window
// around the view).  The crabs are left out there: the bot steps their
// shared idle sequence for every crab, the game only for the crabs in the
// window, so a crab out of view may shift the step of one in view.
TEST_P(AutoplayModel, PredictsEveryFrameOfAClimb)
{
    const int level = GetParam();
    constexpr int PATH_FRAMES = BOT_PATH_LEN - 1;
    long frames = 0, compared = 0, hit = 0, whale = 0;
    std::vector<int> followed; // entries compared after they moved
    in_dir(DATA_DIR, [&] {
        start_level(level, 1);
        BotHand hand;
        std::vector<std::vector<std::pair<int16_t, int16_t>>> path;
        std::vector<int> moved;
        for (; frames < FRAME_BUDGET && flag_bonus_endlevel == 0 && flag_ingame == 1; frames++) {
            const bool playing = timer_get_ready == 0 && flag_player_no_move == 0;
            BotModel predicted = bot_model_from_game();
            if (frames % PATH_FRAMES == 0) {
                path = creature_paths();
                moved.assign(nb_ents, 0);
                for (int i = 0; i < nb_ents; i++) {
                    const uint16_t kind = tab_ents[i].kind;
                    const bool item = kind == ENT_PERLE || kind == ENT_GEM || kind == ENT_LIVE || kind == ENT_OXYGENE;
                    ASSERT_EQ(path[i].size(), item ? 0u : size_t(BOT_PATH_LEN)) << "entry " << i << " kind " << kind;
                }
            }
            std::vector<int16_t> y_before(nb_ents);
            for (int i = 0; i < nb_ents; i++)
                y_before[i] = fix_px(tab_ents[i].y);
            const BotKeys keys = bot_decide();
            bot_model_step(predicted, keys);
            hand.hold(frames, keys);
            game_frame();
            for (int i = 0; i < nb_ents; i++) {
                const sEntity& e = tab_ents[i];
                if (path[i].empty() || e.kind == ENT_CRABE)
                    continue;
                if (y_before[i] >= offset_map_y - 64 && y_before[i] <= offset_map_y + 288)
                    moved[i]++;
                ASSERT_EQ(path[i][moved[i]].first, fix_px(e.x))
                    << "entry " << i << " kind " << e.kind << " frame " << frames;
                ASSERT_EQ(path[i][moved[i]].second, fix_px(e.y))
                    << "entry " << i << " kind " << e.kind << " frame " << frames;
                if (moved[i] > 0 && std::find(followed.begin(), followed.end(), i) == followed.end())
                    followed.push_back(i);
            }
            if (!playing || predicted.won || flag_player_no_move != 0)
                continue;
            const BotModel real = bot_model_from_game();
            compared++;
            hit += flag_player_hit;
            whale += baleine_x != -1;
            ASSERT_EQ(predicted.hero.x, real.hero.x) << "frame " << frames;
            ASSERT_EQ(predicted.hero.y, real.hero.y) << "frame " << frames;
            ASSERT_EQ(predicted.hero.inc_y, real.hero.inc_y) << "frame " << frames;
            ASSERT_EQ(predicted.hero.supported, real.hero.supported) << "frame " << frames;
            ASSERT_EQ(predicted.hero.latch, real.hero.latch) << "frame " << frames;
            ASSERT_EQ(predicted.hero.ride, real.hero.ride) << "frame " << frames;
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
    EXPECT_GT(whale, 0) << "a whale swam in view, so its place was compared";
    EXPECT_GE(followed.size(), 5u) << "creatures swam in view, so their paths were compared";
    std::printf("level %d: %ld frames compared, %ld with a creature touching him, %zu creatures followed\n", level,
                compared, hit, followed.size());
}

INSTANTIATE_TEST_SUITE_P(Levels, AutoplayModel, ::testing::Range(1, NB_LEVELS + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

// A level, the seed of its game, and what the bot must do there.
struct LevelCase {
    int level;
    unsigned seed;
};

// Seed 1 of every level is climbed by the model's test above; these are
// other seeds: other bubbles, the same levels.
const LevelCase LEVEL_CASES[] = {
    {1, 7}, // long open stretches, wide ledges
    {2, 2}, // a shelf across most of the width, one way round it
    {3, 3}, // floating slabs, the hidden passage's wall
    {4, 2}, // spires and a bar with two gaps, one of them a dead end
    {5, 2}, // the shortest-lived bubbles, the most biting creatures
};
static_assert(std::size(LEVEL_CASES) == NB_LEVELS, "another seed for every level");

// Shown by the test runner (and in CTest's test names) as "level L seed S".
void PrintTo(const LevelCase& c, std::ostream* os)
{
    *os << "level " << c.level << " seed " << c.seed;
}

class AutoplayLevel : public ::testing::TestWithParam<LevelCase> {};

// The bot climbs the level within the budget, and the runner, fed the keys
// it recorded, plays the very same game to the very same end.
TEST_P(AutoplayLevel, ReachesTheSurfaceAndReplays)
{
    const LevelCase c = GetParam();
    const std::string script = test_temp_dir() + "/climb.vps";
    const RunResult r =
        run(autoplay_path() + " --data " + DATA_DIR + " --level " + std::to_string(c.level) + " --seed " +
            std::to_string(c.seed) + " --frames " + std::to_string(FRAME_BUDGET) + " --record " + script);
    ASSERT_EQ(r.status, 0) << "no surface within " << FRAME_BUDGET << " frames:\n" << r.out;
    const std::string tail = line_after(r.out, "surfaced=1 frames=");
    ASSERT_FALSE(tail.empty()) << r.out;
    const long frames = std::atol(tail.c_str());
    std::printf("level %d seed %u: surfaced after %ld frames, oxygen%s\n", c.level, c.seed, frames,
                line_after(r.out, "oxygen").c_str());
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

// A recording kept in tests/replays, and the end it must reach: the
// surface spot of its level, or the end screen of a whole game.
struct KeptRecording {
    std::string file;
    int level;       // a climb of this level; 0 = a whole game
    const char* end; // the game's end screen
};

// A climb of every level (levelN.vps), then whole games to each end screen.
const std::vector<KeptRecording> KEPT_RECORDINGS = [] {
    std::vector<KeptRecording> kept;
    for (int n = 1; n <= NB_LEVELS; n++)
        kept.push_back({"level" + std::to_string(n) + ".vps", n, ""});
    kept.push_back({"game_necklace.vps", 0, "necklace"});   // 19 pearls or more banked
    kept.push_back({"game_try_again.vps", 0, "try-again"}); // the pearl-shy bot
    kept.push_back({"game_over.vps", 0, "game-over"});      // the hero idles: four run-outs of oxygen
    return kept;
}();

// The number after `key` in `line`, or -999.
long field(const std::string& line, const std::string& key)
{
    const size_t at = line.find(key);
    return at == std::string::npos ? -999 : std::atol(line.c_str() + at + key.size());
}

void PrintTo(const KeptRecording& k, std::ostream* os)
{
    *os << k.file;
}

class KeptReplays : public ::testing::TestWithParam<KeptRecording> {};

// The recordings kept with the tests still replay to their recorded end.
// A climb ends with the hero at the surface spot.  A whole game ends on
// its end screen (the bot's own replay of the keys says which, and with
// what score, pearls and lives) and then returns to the title screen: the
// runner, given more frames than the game took, stops at the title
// screen when the script has no start key left for it.
TEST_P(KeptReplays, ReplayToTheirEnd)
{
    const KeptRecording k = GetParam();
    const std::string path = std::string(SOURCE_DIR) + "/tests/replays/" + k.file;
    const std::string text = read_text(path);
    ASSERT_FALSE(text.empty()) << "missing recording " << path;
    const std::string options = line_after(text, "# replay: ");
    const std::string expected = line_after(text, "# expect: ");
    const std::string got = replay(path, options);
    const std::string diverged = std::string("tests/replays/") + k.file +
                                 " DIVERGED: a level or a rule changed since it was recorded; record it again "
                                 "(tools/rerecord.sh)";
    EXPECT_EQ(got, expected) << diverged;
    std::printf("%s: %s\n", k.file.c_str(), got == expected ? "replays to its recorded end" : "DIVERGED");
    if (k.level != 0) {
        EXPECT_NE(options.find("--level " + std::to_string(k.level) + " "), std::string::npos) << options;
        EXPECT_NE(expected.find("hero=148,60"), std::string::npos) << expected;
        return;
    }
    EXPECT_GT(field(options, "--frames "), field(expected, "frames="))
        << "the runner must have frames to spare, so that stopping early shows the title screen came back";
    const std::string end = line_after(text, "# end: ");
    const RunResult r = run(autoplay_path() + " --data " + DATA_DIR + " --replay " + path + " " + options);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ("end=" + line_after(r.out, "end="), end) << diverged;
    EXPECT_EQ(end.find("end=" + std::string(k.end) + " "), 0u) << end;
    EXPECT_EQ(field(end, "score="), field(expected, " score=")) << "the runner and the replay agree";
    EXPECT_EQ(field(end, "lives="), field(expected, " lives="));
    if (k.end == std::string("necklace")) {
        EXPECT_GE(field(end, "pearls="), PEARLS_FOR_NECKLACE) << end;
    }
    if (k.end == std::string("try-again")) {
        EXPECT_LT(field(end, "pearls="), PEARLS_FOR_NECKLACE) << end;
        EXPECT_EQ(field(r.out, "levels="), NB_LEVELS) << r.out;
    }
    if (k.end == std::string("game-over")) {
        EXPECT_EQ(field(end, "lives="), -1) << end;
        EXPECT_EQ(field(r.out, "lives_lost="), START_LIVES + 1) << r.out;
        EXPECT_EQ(field(r.out, "levels="), 0) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Kept, KeptReplays, ::testing::ValuesIn(KEPT_RECORDINGS),
                         [](const ::testing::TestParamInfo<KeptRecording>& info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

} // namespace
