// sprites_seq.cpp -- the 41 animation sequences (sprites.seq) and the rules
// the game's code relies on when it plays them.
#include "sprites_gen.h"

#include "le.h"

#include <vector>

namespace {

using namespace spr;

// A sequence: frame delay (a frame shows delay + 1 game frames at 25 per
// second), starting countdown and position, loop position, sprite numbers.
struct SeqDef {
    int delay, countdown, position, loop;
    std::vector<int> frames;
};

constexpr int CRAB_STEP_END = 0; // frame value that ends a crab's step
constexpr int SPARE_FRAME = HERO_STAND;

// Sequences 0..39; sequence 40, never played, takes up the rest of the file.
constexpr int SEQ_LISTED = SEQ_COUNT - 1;
const std::array<SeqDef, SEQ_LISTED> SEQUENCES = {{
    /* 0 hero walking left   */ {2, 0, 0, 0, {HERO_LEFT, HERO_LEFT + 1, HERO_LEFT + 2, HERO_LEFT + 3, HERO_LEFT + 4}},
    /* 1 hero walking right  */
    {2, 0, 0, 0, {HERO_RIGHT, HERO_RIGHT + 1, HERO_RIGHT + 2, HERO_RIGHT + 3, HERO_RIGHT + 4}},
    /* 2 hero standing       */ {14, 0, 0, 0, {HERO_STAND, HERO_STAND + 1}},
    /* 3 not played          */ {0, 0, 0, 0, {SPARE_FRAME}},
    /* 4 not played          */ {0, 0, 0, 0, {SPARE_FRAME}},
    /* 5 not played          */ {0, 0, 0, 0, {SPARE_FRAME}},
    /* 6 not played          */ {0, 0, 0, 0, {SPARE_FRAME}},
    /* 7 jellyfish, pink     */ {4, 0, 0, 0, {JELLY_PINK, JELLY_PINK + 1, JELLY_PINK + 2, JELLY_PINK + 1}},
    /* 8 jellyfish, blue     */ {5, 0, 0, 0, {JELLY_BLUE, JELLY_BLUE + 1, JELLY_BLUE + 2, JELLY_BLUE + 1}},
    /* 9 jellyfish, violet   */ {3, 0, 0, 0, {JELLY_VIOLET, JELLY_VIOLET + 1, JELLY_VIOLET + 2, JELLY_VIOLET + 1}},
    /* 10 eel from the left  */ {3, 0, 0, 0, {EEL_L_CALM, EEL_L_CALM + 1, EEL_L_CALM + 2, EEL_L_CALM + 3}},
    /* 11 ... attacking      */ {2, 0, 0, 1, {EEL_L_ATTACK, EEL_L_ATTACK + 1, EEL_L_ATTACK + 2, EEL_L_ATTACK + 3}},
    /* 12 eel from the right */ {3, 0, 0, 0, {EEL_R_CALM, EEL_R_CALM + 1, EEL_R_CALM + 2, EEL_R_CALM + 3}},
    /* 13 ... attacking      */ {2, 0, 0, 1, {EEL_R_ATTACK, EEL_R_ATTACK + 1, EEL_R_ATTACK + 2, EEL_R_ATTACK + 3}},
    // 14, 15: frame slots 3..6 are rewritten by the game: calm D or jaws.
    /* 14 shark right        */
    {3, 0, 0, 0, {SHARK_R_A, SHARK_R_B, SHARK_R_C, SHARK_R_JAW1, SHARK_R_JAW2, SHARK_R_JAW1}},
    /* 15 shark left         */
    {3, 0, 0, 0, {SHARK_L_A, SHARK_L_B, SHARK_L_C, SHARK_L_JAW1, SHARK_L_JAW2, SHARK_L_JAW1}},
    /* 16 shark turns to left*/ {4, 0, 0, 0, {SHARK_TURN_R, SHARK_TURN_MID, SHARK_TURN_L}},
    /* 17 shark turns right  */ {4, 0, 0, 0, {SHARK_TURN_L, SHARK_TURN_MID, SHARK_TURN_R}},
    /* 18 swordfish right    */ {2, 0, 0, 0, {SWORD_R, SWORD_R + 1, SWORD_R, SWORD_R + 2}},
    /* 19 swordfish left     */ {2, 0, 0, 0, {SWORD_L, SWORD_L + 1, SWORD_L, SWORD_L + 2}},
    /* 20 swordfish to left  */ {3, 0, 0, 0, {SWORD_TURN_R, SWORD_TURN_MID, SWORD_TURN_L}},
    /* 21 swordfish to right */ {3, 0, 0, 0, {SWORD_TURN_L, SWORD_TURN_MID, SWORD_TURN_R}},
    /* 22 whale right        */ {7, 0, 0, 0, {WHALE_R, WHALE_R + 1, WHALE_R_C, WHALE_R + 1}},
    /* 23 whale left         */ {7, 0, 0, 0, {WHALE_L, WHALE_L + 1, WHALE_L + 2, WHALE_L + 1}},
    /* 24 not played         */ {0, 0, 0, 0, {SPARE_FRAME}},
    /* 25 pearl glint        */
    {2, 0, 0, 0, {PEARL, PEARL, PEARL, PEARL, PEARL, PEARL + 1, PEARL + 2, PEARL + 3, PEARL + 2, PEARL + 1}},
    /* 26 not played         */ {0, 0, 0, 0, {SPARE_FRAME}},
    /* 27 not played         */ {0, 0, 0, 0, {SPARE_FRAME}},
    /* 28 ruby               */ {3, 0, 0, 0, {GEM_RED, GEM_RED, GEM_RED, GEM_RED + 1, GEM_RED + 2, GEM_RED + 1}},
    /* 29 emerald            */
    {3, 0, 2, 0, {GEM_GREEN, GEM_GREEN, GEM_GREEN, GEM_GREEN + 1, GEM_GREEN + 2, GEM_GREEN + 1}},
    /* 30 sapphire           */ {3, 0, 4, 0, {GEM_BLUE, GEM_BLUE, GEM_BLUE, GEM_BLUE + 1, GEM_BLUE + 2, GEM_BLUE + 1}},
    /* 31 oxygen bottle      */ {4, 0, 0, 0, {BOTTLE, BOTTLE + 1, BOTTLE + 2, BOTTLE}},
    /* 32 extra life         */ {4, 0, 0, 0, {LIFE, LIFE + 1, LIFE + 2, LIFE + 1}},
    // Crabs in view share 33: each call counts down the one countdown and a
    // step's frame goes to the crab whose call made it.  With k crabs in
    // view a crab gets every k-th step and sees every k-th frame, so the
    // delay + 1 (5) and the frame count (5) are prime to 2, 3 and 4: every
    // crab gets steps, and over them every frame, the resting pose too.
    /* 33 crab waiting       */ {4, 0, 0, 0, {CRAB_REST, CRAB_CLAWS, CRAB_REST, CRAB_EYES, CRAB_PINCH}},
    /* 34 crab step right    */ {2, 0, 0, 0, {CRAB_R1, CRAB_R2, CRAB_R3, CRAB_STEP_END}},
    /* 35 crab step left     */ {2, 0, 0, 0, {CRAB_L1, CRAB_L2, CRAB_L3, CRAB_STEP_END}},
    // Two squids of a level can be in view together: an odd delay + 1 (5)
    // gives the steps to both in turn, and either half of the six frames
    // still changes.
    /* 36 squid              */ {4, 0, 0, 0, {SQUID + 2, SQUID + 1, SQUID, SQUID, SQUID, SQUID + 3}},
    /* 37 not played         */ {0, 0, 0, 0, {SPARE_FRAME}},
    /* 38 octopus            */ {5, 0, 0, 0, {OCTOPUS, OCTOPUS + 1, OCTOPUS + 2, OCTOPUS + 3}},
    /* 39 oyster             */
    {6, 0, 0, 0, {OYSTER, OYSTER, OYSTER, OYSTER, OYSTER + 1, OYSTER + 2, OYSTER + 2, OYSTER + 2, OYSTER + 1}},
}};
static_assert(SEQUENCES.size() == SEQ_LISTED, "sequences 0..39 listed, 40 fills the file");

void put_sequence(std::vector<int16_t>& out, const SeqDef& s)
{
    out.push_back(int16_t(s.delay));
    out.push_back(int16_t(s.countdown));
    out.push_back(int16_t(s.position));
    out.push_back(int16_t(s.loop));
    for (int f : s.frames)
        out.push_back(int16_t(f));
    out.push_back(SEQ_END);
}

} // namespace

std::vector<int16_t> build_sequences()
{
    std::vector<int16_t> out;
    for (const SeqDef& s : SEQUENCES)
        put_sequence(out, s);
    const int room = SEQ_WORDS - int(out.size()) - SEQ_HEADER_WORDS - 1;
    if (room < 1)
        datagen_fail("sprites.seq: the sequences do not fit in 455 words");
    put_sequence(out, SeqDef{0, 0, 0, 0, std::vector<int>(size_t(room), SPARE_FRAME)});
    return out;
}

std::string check_sequence_words(const std::vector<int16_t>& words)
{
    // The file as the game reads it, through the game's own check.
    std::vector<uint8_t> bytes(2 * words.size());
    for (size_t i = 0; i < words.size(); i++)
        put_le16(&bytes[2 * i], uint16_t(words[i]));
    static sSequenceFile parsed;
    char why[160];
    if (!check_sequences(bytes.data(), bytes.size(), &parsed, why, sizeof why))
        return why;
    // The game shows any other sprite without its flash; our hero never
    // leaves the frames that have one.
    for (int n = SEQ_PLAYER_LEFT; n <= SEQ_PLAYER_STAND; n++)
        for (const int16_t* f = parsed.words + parsed.start[n] + SEQ_HEADER_WORDS; *f != SEQ_END; f++)
            if (*f > HERO_LAST)
                return "hero sequence " + std::to_string(n) + " shows sprite " + std::to_string(*f) +
                       ", beyond the hit-flash table";
    return "";
}
