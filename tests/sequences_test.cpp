// sequences_test.cpp -- stepping animation sequences, their shared state,
// and the checks made when "sprites.seq" is loaded.
#include "entities.h"
#include "gfx.h"
#include "test_support.h"

#include <cstring>
#include <regex>
#include <gtest/gtest.h>

namespace {

// The sprite a creature waits for in sequence s (the end of a turn, the
// crab's resting pose), or 0.
int16_t creature_frame(int s)
{
    switch (s) {
    case SEQ_SHARK_TURN_L: return SPR_SHARK_TURNED_L;
    case SEQ_SHARK_TURN_L + 1: return SPR_SHARK_TURNED_R;
    case SEQ_SWORD_RIGHT + 2: return SPR_SWORD_TURNED_L;
    case SEQ_SWORD_RIGHT + 3: return SPR_SWORD_TURNED_R;
    case SEQ_CRAB_IDLE: return SPR_CRAB_REST;
    default: return 0;
    }
}

// A sound sequence s: {0, 0, 0, 0, 1, -1}, with the frames the shark and
// the other creatures need where they look for them.
std::vector<int16_t> default_seq(int s)
{
    if (s == SEQ_SHARK_RIGHT || s == SEQ_SHARK_LEFT)
        return {0, 0, 0, 0, 77, 78, 79, 78, 79, 78, -1};
    if (const int16_t end = creature_frame(s))
        return {0, 0, 0, 0, 1, end, -1};
    if (s == SEQ_CRAB_STEP_R || s == SEQ_CRAB_STEP_L)
        return {0, 0, 0, 0, SPR_CRAB_MID_LEFT, SPR_STEP_END, -1};
    return {0, 0, 0, 0, 1, -1};
}

// 41 sequences as words: the ones given, then the sound defaults, padded
// with zeros to 455 words.
std::vector<int16_t> seq_words(std::vector<std::vector<int16_t>> first)
{
    std::vector<int16_t> words;
    for (int s = 0; s < NB_SEQUENCES; s++) {
        const std::vector<int16_t> seq = s < int(first.size()) ? first[s] : default_seq(s);
        words.insert(words.end(), seq.begin(), seq.end());
    }
    words.resize(SEQ_FILE_WORDS, 0);
    return words;
}

// The sound file with sequence s replaced.
std::vector<int16_t> with_seq(int s, std::vector<int16_t> seq)
{
    std::vector<std::vector<int16_t>> first;
    for (int k = 0; k < s; k++)
        first.push_back(default_seq(k));
    first.push_back(seq);
    return seq_words(first);
}

std::vector<uint8_t> bytes_of(const std::vector<int16_t>& words)
{
    std::vector<uint8_t> out;
    for (int16_t w : words) {
        out.push_back(uint8_t(w & 0xFF));
        out.push_back(uint8_t((uint16_t(w) >> 8) & 0xFF));
    }
    return out;
}

void parse_words(const std::vector<int16_t>& words)
{
    const std::vector<uint8_t> bytes = bytes_of(words);
    parse_sequences(bytes.data(), bytes.size());
}

std::vector<int> run(int16_t* seq, int calls)
{
    std::vector<int> shown;
    int16_t spr = -7;
    for (int i = 0; i < calls; i++) {
        gere_seq(seq, &spr);
        shown.push_back(spr);
    }
    return shown;
}

TEST(Sequences, SteppingFromTheFileStateAndAfterAReset)
{
    parse_words(seq_words({{2, 0, 0, 0, 10, 11, 12, -1}, {0, 0, 0, 1, 5, 6, 7, -1}}));
    // From the file: 11 at once, then each frame for 3 calls, wrapping to 10.
    EXPECT_EQ(run(pt_seq[0], 10), (std::vector<int>{11, 11, 11, 12, 12, 12, 10, 10, 10, 11}));
    reset_seq(pt_seq[0]);
    EXPECT_EQ(run(pt_seq[0], 10), (std::vector<int>{10, 10, 10, 11, 11, 11, 12, 12, 12, 10}));
    // A loop position of 1 plays frame 0 once, then cycles over the rest.
    reset_seq(pt_seq[1]);
    EXPECT_EQ(run(pt_seq[1], 6), (std::vector<int>{5, 6, 7, 6, 7, 6}));
    EXPECT_EQ(pt_seq[1] - pt_seq[0], 8) << "each sequence starts after the last one's end mark";

    int16_t spr = 33;
    gere_seq(nullptr, &spr);
    EXPECT_EQ(spr, 33) << "a null sequence leaves the sprite alone";
}

TEST(Sequences, UsersOfOneSequenceShareItsState)
{
    // Two entities step the same sequence once a frame each.
    for (int16_t delay : {3, 2}) {
        SCOPED_TRACE(delay);
        parse_words(seq_words({{delay, 0, 0, 0, 20, 21, 22, 23, -1}}));
        reset_seq(pt_seq[0]);
        int16_t a = 0, b = 0;
        std::vector<std::pair<int, int>> frames;
        for (int f = 0; f < 4; f++) {
            gere_seq(pt_seq[0], &a);
            gere_seq(pt_seq[0], &b);
            frames.push_back({a, b});
        }
        if (delay == 3) // every second frame, always on the first caller
            EXPECT_EQ(frames, (std::vector<std::pair<int, int>>{{20, 0}, {20, 0}, {21, 0}, {21, 0}}));
        else // the steps fall on the two in turn
            EXPECT_EQ(frames, (std::vector<std::pair<int, int>>{{20, 0}, {20, 21}, {20, 21}, {22, 21}}));
    }
}

TEST(Sequences, ReloadingRestoresEveryChange)
{
    const std::string dir = test_temp_dir();
    test_write_file(dir + "/sprites.seq", bytes_of(seq_words({{1, 0, 0, 0, 3, 4, -1}})));
    in_dir(dir, [] { load_sequences(); });
    int16_t* first = pt_seq[0];
    std::vector<int16_t> before(tab_sequences, tab_sequences + SEQ_FILE_WORDS);
    reset_seq(pt_seq[0]);
    pt_seq[SEQ_SHARK_RIGHT][7] = 80; // as the shark rewrites its frames
    in_dir(dir, [] { load_sequences(); });
    EXPECT_EQ(pt_seq[0], first) << "the same buffer is reused";
    EXPECT_EQ(std::vector<int16_t>(tab_sequences, tab_sequences + SEQ_FILE_WORDS), before);
}

TEST(SequencesDeathTest, UnsoundFilesAreRejected)
{
    use_death_test_style();
    std::vector<int16_t> no_end(SEQ_FILE_WORDS, 1);
    struct Case {
        const char* what;
        std::vector<int16_t> words;
        const char* message;
        // clang-format off
    } cases[] = {
        {"negative header", seq_words({{0, -1, 0, 0, 5, -1}}), "sequence 0 has a negative header word"},
        {"no frame", seq_words({{0, 0, 0, 0, 5, -1}, {0, 0, 0, 0, -1}}), "sequence 1 has no frame"},
        {"loop beyond frames", seq_words({{0, 0, 0, 2, 5, 6, -1}}), "sequence 0 has a position or loop position"},
        {"position beyond frames", seq_words({{0, 0, 9, 0, 5, 6, -1}}), "sequence 0 has a position or loop position"},
        {"sprite 220", seq_words({{0, 0, 0, 0, 5, 220, -1}}), "sequence 0 names a sprite beyond 219"},
        {"never ends", no_end, "sequence 0 has no end mark"},
        {"too few sequences", [] {
             std::vector<int16_t> w = seq_words({});
             w.resize(200);
             w.back() = 1; // the rest of the file is filled with frames
             return w;
         }(),
         "runs past the end|has no end mark"},
        {"negative sprite", seq_words({{0, 0, 0, 0, 5, -2, 6, -1}}), "sequence 0 names a negative sprite"},
        {"negative sprite hiding the hero", seq_words({{0, 0, 0, 0, -258, -1}}), "sequence 0 names a negative sprite"},
        {"shark turn without its end", with_seq(SEQ_SHARK_TURN_L, {0, 0, 0, 0, 88, -1}), "sequence 16 never shows sprite 89"},
        {"swordfish turn without its end", with_seq(SEQ_SWORD_RIGHT + 3, {0, 0, 0, 0, 193, -1}),
         "sequence 21 never shows sprite 192"},
        {"crab rest only before the loop", with_seq(SEQ_CRAB_IDLE, {0, 0, 0, 1, 99, 98, -1}),
         "sequence 33 never shows sprite 99 within its loop"},
        {"crab step right never ends", with_seq(SEQ_CRAB_STEP_R, {0, 0, 0, 0, 100, 101, -1}),
         "sequence 34 never reaches sprite 0"},
        {"crab step left ends before 103", with_seq(SEQ_CRAB_STEP_L, {0, 0, 0, 0, 0, 103, -1}),
         "sequence 35 does not show sprite 103 and then sprite 0"},
        {"short shark", [] {
             std::vector<std::vector<int16_t>> first(SEQ_SHARK_RIGHT + 1, {0, 0, 0, 0, 1, -1});
             first[SEQ_SHARK_RIGHT] = {0, 0, 0, 0, 77, 78, 79, -1};
             return seq_words(first);
         }(),
         "sequence 14 is too short for the shark's attack frames"},
    };
    // clang-format on
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.words.resize(SEQ_FILE_WORDS, c.words.empty() ? 0 : c.words.back());
        const std::vector<uint8_t> bytes = bytes_of(c.words);
        static sSequenceFile parsed;
        char why[120] = "";
        EXPECT_FALSE(check_sequences(bytes.data(), bytes.size(), &parsed, why, sizeof why));
        EXPECT_TRUE(std::regex_search(why, std::regex(std::string("^sprites.seq: (.*)(") + c.message + ")"))) << why;
    }
    // The game's loader prints the reason as its one Problem line.
    const std::vector<uint8_t> negative = bytes_of(seq_words({{0, 0, 0, 0, 5, -2, 6, -1}}));
    EXPECT_EXIT(parse_sequences(negative.data(), negative.size()), ::testing::ExitedWithCode(1),
                "^Problem: sprites.seq: sequence 0 names a negative sprite\n$");
    const std::string dir = test_temp_dir();
    EXPECT_EXIT(in_dir(dir, [] { load_sequences(); }), ::testing::ExitedWithCode(1),
                "^Problem: sprites.seq file not found: sprites.seq: No such file or directory\n$");
    test_write_file(dir + "/sprites.seq", std::vector<uint8_t>(909));
    EXPECT_EXIT(in_dir(dir, [] { load_sequences(); }), ::testing::ExitedWithCode(1),
                "^Problem: sprites.seq is shorter than 910 bytes\n$");
}

} // namespace
