// entities_test.cpp -- the creatures and items of a level: the processing
// window, contact with the hero, the swimmers' crossings and turns, the
// shark's reach, the eel's dash, the whale's wrap, the crab's steps, the
// squid's bursts, the jellyfish's swing, pick-ups and their pop-ups, the
// level lists, and a new attempt putting everything back.
#include "hero_fixture.h"
#include "le.h"
#include "levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Sequences for the creature tests: every one steps on each call (delay
// 0), and its sprites tell it apart from the others.
std::vector<int16_t> creature_seq(int s)
{
    // Builds one sequence: four zero header words, the frames, then -1 as the end mark. The header
    // holds delay, countdown and position in its first three words, so all zeros means a step on
    // each call, starting from position 0.
    auto seq = [](std::vector<int16_t> frames) {
        std::vector<int16_t> w = {0, 0, 0, 0};
        w.insert(w.end(), frames.begin(), frames.end());
        w.push_back(-1);
        return w;
    };
    switch (s) {
    // The shark code writes four words, slots 3 to 6, into this sequence. Three real frames, three
    // 75s as filler and the closing -1 make exactly seven slots, so the write stays inside the
    // sequence. The filler should not show: a 75 on screen means the slots were not rewritten.
    case SEQ_SHARK_RIGHT: return seq({76, 77, 79, 75, 75, 75}); // slots 3..6 are the shark's
    case SEQ_SHARK_LEFT: return seq({82, 84, 84, 75, 75, 75});
    // A turn sequence ends on the sprite that tells the swimmer its turn is over. The frames
    // before it must differ from that sprite, or the turn would end early.
    case SEQ_SHARK_TURN_L: return seq({90, 91, SPR_SHARK_TURNED_L});
    case SEQ_SHARK_TURN_L + 1: return seq({91, 90, SPR_SHARK_TURNED_R});
    case SEQ_SWORD_RIGHT: return seq({190});
    case SEQ_SWORD_RIGHT + 1: return seq({191});
    case SEQ_SWORD_RIGHT + 2: return seq({193, 195, SPR_SWORD_TURNED_L});
    case SEQ_SWORD_RIGHT + 3: return seq({195, 193, SPR_SWORD_TURNED_R});
    case SEQ_EEL_LEFT_CALM: return seq({61, 62});
    case SEQ_EEL_LEFT_CALM + 1: return seq({63, 64});
    case SEQ_EEL_RIGHT_CALM: return seq({69, 70});
    case SEQ_EEL_RIGHT_CALM + 1: return seq({71, 72});
    case SEQ_WHALE_RIGHT: return seq({94});
    case SEQ_WHALE_RIGHT + 1: return seq({95});
    case SEQ_PEARL: return seq({200, 201, 202, 203, 204, 205, 206, 207});
    case 28: return seq({170}); // gems
    case 29: return seq({171});
    case 30: return seq({172});
    case 31: return seq({173}); // oxygen bottle
    case 32: return seq({174}); // extra life
    // Only two frames, so the number of calls per pass decides which pose a crab sees. The crab
    // tests below build on that parity.
    case SEQ_CRAB_IDLE: return seq({SPR_CRAB_REST, 100});
    case SEQ_CRAB_STEP_R: return seq({96, 97, SPR_STEP_END});
    case SEQ_CRAB_STEP_L: return seq({SPR_CRAB_MID_LEFT, 98, SPR_STEP_END});
    case SEQ_SQUID: return seq({105, 106});
    case 38: return seq({107}); // octopus
    case 39: return seq({108}); // oyster
    case 7:
    case 8:
    case 9: return seq({58, 59}); // jellyfish
    default: return seq({1});
    }
}

// A directory holding those sequences as "sprites.seq".
const std::string& creature_seq_dir()
{
    // The static makes this run once: the first caller writes the file and later calls get the
    // same directory back.
    static const std::string dir = [] {
        std::vector<int16_t> words;
        // Sequences are laid end to end in number order, so the position of a sequence in the file
        // depends on the lengths of those before it.
        for (int s = 0; s < NB_SEQUENCES; s++) {
            const std::vector<int16_t> seq = creature_seq(s);
            words.insert(words.end(), seq.begin(), seq.end());
        }
        // Pads with zero words up to the full size of the real file. The sequences above must fit
        // within SEQ_FILE_WORDS, because resize would cut off anything longer.
        words.resize(SEQ_FILE_WORDS, 0);
        std::vector<uint8_t> bytes;
        for (int16_t w : words) {
            // Low byte first, the order in which le16s reads the real file at the end of this
            // document: 200 becomes C8 00 and the end mark -1 becomes FF FF.
            bytes.push_back(uint8_t(w & 0xFF));
            bytes.push_back(uint8_t(uint16_t(w) >> 8));
        }
        const std::string d = test_temp_dir();
        test_write_file(d + "/sprites.seq", bytes);
        return d;
    }();
    return dir;
}

// Open water with the hero at (x, y), the view's top at `view`, the
// creature sequences loaded by init_entities and the table empty.
void ents_world(int x, int y, int view = 1000)
{
    hero_world(x, y);
    hero_fake_sprites();
    hero_collision_sound();
    in_dir(creature_seq_dir(), [] { init_entities(); });
    // Checks that the first frame of the pearl sequence, the word after the header, came from the
    // file above. A failing ASSERT leaves only this helper, so the calling test still runs on,
    // with the lines below skipped.
    ASSERT_EQ(pt_seq[SEQ_PEARL][SEQ_HEADER_WORDS], 200) << "creature sequences loaded";
    // With the default view of 1000, a creature at y 1100 is drawn on screen row 100. That is
    // where the hero_sprite_at checks look for it.
    offset_map_y = view;
    hero_clear_buffer();
    hero_sounds();
}

// Adds one entry and hands back the live table entry, so a test sees its changes after each
// gere_ents. The entry is found as the last one in use, which holds only while the table has room:
// a full table ignores the addition, and this would return the entry already at its end.
sEntity& place(int x, int y, uint16_t num_data, uint16_t kind, int32_t oxy = 0, uint16_t spr = 0, uint16_t w = 0,
               uint16_t h = 0, int16_t dx = 0, int16_t dy = 0)
{
    add_entity(int16_t(x), int16_t(y), num_data, kind, oxy, spr, w, h, dx, dy);
    return tab_ents[nb_ents - 1];
}

// A creature or item placed as the level lists place its kind (ent_place:
// the sprite and contact box of its row), with this oxygen on contact.
sEntity& place_kind(uint16_t kind, int x, int y, uint16_t num_data, int32_t oxy)
{
    const sEntPlace p = ent_place(kind, int16_t(x), int16_t(y), num_data, oxy);
    return place(p.x, p.y, p.num_data, p.kind, p.col_oxygene, p.spr, p.col_w, p.col_h, p.col_dx, p.col_dy);
}
sEntity& place_shark(int x, int y, uint16_t slot)
{
    return place_kind(ENT_REQUIN, x, y, slot, -0xB000);
}
sEntity& place_sword(int x, int y, uint16_t slot)
{
    return place_kind(ENT_ESPADON, x, y, slot, -0xC000);
}
sEntity& place_eel(int x, int y, uint16_t slot)
{
    return place_kind(ENT_ANGUILLE, x, y, slot, -0xC000);
}
sEntity& place_whale(int x, int y, uint16_t slot)
{
    return place_kind(ENT_BALEINE, x, y, slot, 0);
}
sEntity& place_crab(int x, int y, uint16_t slot)
{
    return place_kind(ENT_CRABE, x, y, slot, -0xB000);
}
sEntity& place_squid(int x, int y, uint16_t slot)
{
    return place_kind(ENT_POULPE, x, y, slot, -0xC000);
}
sEntity& place_jelly(int x, int y, uint16_t slot)
{
    return place_kind(ENT_MEDUSE, x, y, slot, -0xB000);
}
// An item with its kind's first sequence (a pearl: glitter phase 0); a
// bottle with this refill.
sEntity& place_item(int x, int y, uint16_t kind, uint16_t refill = 40)
{
    sEntity& e = place_kind(kind, x, y, kind == ENT_PERLE ? 0 : uint16_t(tab_kinds[kind].seq[0]), 0);
    if (kind == ENT_OXYGENE)
        e.col_w = refill;
    return e;
}

// Checks both ends of the window by one pixel. With the view at 1000, entries from y 936 to y 1288
// are processed, both included, while 935 and 1289 are left alone.
TEST(Entities, ProcessingWindowFrom64AboveTo288BelowTheView)
{
    struct Case {
        int y;
        bool processed;
    };
    const Case cases[] = {{1000 - 64, true}, {1000 - 65, false}, {1000 + 288, true}, {1000 + 289, false}};
    for (const Case& c : cases) {
        // An oyster right on the hero: processed, it animates and bites.
        ents_world(100, c.y);
        // The entry starts with sprite 0, so 108 proves that its sequence was stepped. The hero
        // stands on it in all four cases, so only the window can keep it from biting. The bite
        // takes 0x4000, half of its 0x8000.
        sEntity& e = place(100, c.y, 39, ENT_HUITRE, -0x8000, 0, 14, 12, 0, 4);
        gere_ents();
        EXPECT_EQ(e.spr, c.processed ? 108 : 0) << "y " << c.y;
        EXPECT_EQ(flag_player_hit, c.processed ? 1 : 0) << "y " << c.y;
        EXPECT_EQ(player_oxygene, OXYGEN_FULL - (c.processed ? 0x4000 : 0)) << "y " << c.y;
    }

    // A kind outside 0..12 runs nothing, but is still tested for contact.
    ents_world(100, 1100);
    // NB_ENT_KINDS is the first number past the valid kinds. Sprite 5 and the unchanged x show
    // that no kind's code ran, while the hit shows that the contact test does not depend on the
    // kind.
    sEntity& odd = place(100, 1100, 39, NB_ENT_KINDS, -0x8000, 5, 14, 12, 0, 4);
    gere_ents();
    EXPECT_EQ(odd.spr, 5);
    EXPECT_EQ(odd.x, px_fix(100));
    EXPECT_EQ(flag_player_hit, 1);
}

// Each pair of rows holds the first position that misses and the first that touches. Boxes that
// share only an edge count as touching: with the hero's right edge at 121, a box starting at 121
// hits and one at 122 does not.
TEST(Entities, ContactNeedsAnOverlapAndPassesHalfTheValue)
{
    // The hero's box is (100, 1100) .. (121, 1121); the creature's box is
    // 20 x 10 at (ex, ey).
    struct Case {
        int ex, ey;
        int32_t oxy;
        bool hit;
        // Half of oxy, rounded toward zero: -3 gives -1 and -0xB001 gives -0x5800. An arithmetic
        // shift would give -2 and -0x5801, so the odd values tell a division from a shift.
        fixed_t change;
    };
    // clang-format off
    const Case cases[] = {
        {122, 1105, -0xB000, false, 0},  {121, 1105, -0xB000, true, -0x5800}, // his right edge
        {80, 1105, -0xB000, false, 0},   {81, 1105, -0xB000, true, -0x5800},  // its right edge
        {105, 1122, -0xB000, false, 0},  {105, 1121, -0xB000, true, -0x5800}, // his feet
        {105, 1090, -0xB000, false, 0},  {105, 1091, -0xB000, true, -0x5800}, // its bottom
        {105, 1105, +0xC000, true, +0x6000}, // the refilling squid still hits
        {105, 1105, +0xE000, true, +0x7000},
        {105, 1105, -0xB001, true, -0x5800}, // halved toward zero
        {105, 1105, -3, true, -1},
        {105, 1105, 0, false, 0},            // never touches, whatever the overlap
    };
    // clang-format on
    for (const Case& c : cases) {
        ents_world(100, 1100);
        player_oxygene = 30 * FIX_ONE;
        // The entry is placed so that its offsets of 5 and -3 bring the box to (ex, ey). For a box
        // at (122, 1105) the creature stands at (117, 1108). Ignoring the offsets or swapping
        // their signs would move the edges and fail the rows.
        place(c.ex - 5, c.ey + 3, 39, ENT_HUITRE, c.oxy, 0, 20, 10, 5, -3);
        gere_ents();
        SCOPED_TRACE(testing::Message() << "box at " << c.ex << "," << c.ey << " value " << c.oxy);
        EXPECT_EQ(flag_player_hit, c.hit ? 1 : 0);
        EXPECT_EQ(player_oxygene - 30 * FIX_ONE, c.change);
        EXPECT_EQ(hero_sounds(), c.hit ? std::vector<std::string>{"collision"} : std::vector<std::string>{});
    }

    // Every frame of contact bites again; a frame without clears the flag.
    ents_world(100, 1100);
    place(100, 1100, 39, ENT_HUITRE, -0x8000, 0, 14, 12, 0, 4);
    gere_ents();
    gere_ents();
    EXPECT_EQ(player_oxygene, OXYGEN_FULL - 2 * 0x4000);
    EXPECT_EQ(hero_sounds(), (std::vector<std::string>{"collision", "collision"})) << "one sound a frame";
    // At x 200 the hero is well clear of the 14 px box near x 100, so the next pass has to reset
    // the flag by itself.
    player_x = px_fix(200);
    gere_ents();
    EXPECT_EQ(flag_player_hit, 0);
}

TEST(Swimmers, CrossingsOfFixedLengthAndTurnsOnTheirEndSprites)
{
    struct Case {
        uint16_t kind, slot;
        std::set<int> left, right, to_right, to_left; // sprites shown in each state
        int16_t end_r, end_l;
    };
    // clang-format off
    const Case cases[] = {
        {ENT_ESPADON, 0, {191}, {190}, {195, 193, 192}, {193, 195, 194}, SPR_SWORD_TURNED_R, SPR_SWORD_TURNED_L},
        {ENT_ESPADON, 1, {191}, {190}, {195, 193, 192}, {193, 195, 194}, SPR_SWORD_TURNED_R, SPR_SWORD_TURNED_L},
        {ENT_REQUIN, 2, {82, 84, 83}, {76, 77, 79, 78}, {91, 90, 87}, {90, 91, 89}, SPR_SHARK_TURNED_R,
         SPR_SHARK_TURNED_L},
        {ENT_REQUIN, 24, {82, 84, 83}, {76, 77, 79, 78}, {91, 90, 87}, {90, 91, 89}, SPR_SHARK_TURNED_R,
         SPR_SHARK_TURNED_L},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot);
        const SwimCrossing crossing = swim_crossing(c.slot); // by its slot's speeds
        ASSERT_GT(crossing.frames, 0) << "its speed comes back to exactly 0";
        ents_world(10, 1400); // far from the shark's reach
        sEntity& e = c.kind == ENT_REQUIN ? place_shark(200, 1000, c.slot) : place_sword(200, 1000, c.slot);
        const int32_t* w = ent_datas[c.slot].word;
        const fixed_t x0 = e.x;
        std::set<int> seen;
        for (int f = 1; f < crossing.frames; f++) {
            gere_ents();
            ASSERT_EQ(w[7], 1) << "still swimming left in frame " << f;
            seen.insert(e.spr);
        }
        gere_ents();
        EXPECT_EQ(w[7], 3) << "turning in frame " << crossing.frames;
        EXPECT_EQ(w[0], 0);
        EXPECT_EQ(e.x, x0 - crossing.length);
        EXPECT_EQ(seen, c.left);

        // The turn: x stands, the bobbing goes on, until the end sprite.
        const fixed_t xt = e.x;
        std::set<int> turn = {e.spr};
        std::set<fixed_t> ys = {e.y};
        int turn_frames = 1;
        while (w[7] == 3 && turn_frames < 20) {
            EXPECT_NE(e.spr, c.end_r);
            gere_ents();
            turn.insert(e.spr);
            ys.insert(e.y);
            EXPECT_EQ(e.x, xt);
            turn_frames++;
        }
        EXPECT_EQ(w[7], 0) << "swims right once its end sprite shows";
        EXPECT_EQ(e.spr, c.end_r);
        EXPECT_EQ(turn, c.to_right);
        EXPECT_GT(ys.size(), 1u) << "bobs while turning";

        // The crossing back is as long, and ends in the other turn.
        seen.clear();
        int f = 0;
        while (w[7] == 0 && f < 2 * crossing.frames) {
            gere_ents();
            if (w[7] == 0)
                seen.insert(e.spr);
            f++;
        }
        EXPECT_EQ(f, crossing.frames);
        EXPECT_EQ(w[7], 2);
        EXPECT_EQ(e.x, x0);
        EXPECT_EQ(seen, c.right);
        turn = {e.spr};
        while (w[7] == 2 && f < 3 * crossing.frames) {
            gere_ents();
            turn.insert(e.spr);
            f++;
        }
        EXPECT_EQ(w[7], 1);
        EXPECT_EQ(turn, c.to_left);
        EXPECT_EQ(e.x, x0);
    }
}

// Frame slots 3..6 of a shark sequence.
std::vector<int16_t> shark_frames(int seq)
{
    // Copies the four words as they are now, the end mark among them. A later rewrite of the
    // sequence does not change a copy already taken.
    return std::vector<int16_t>(pt_seq[seq] + SEQ_HEADER_WORDS + 3, pt_seq[seq] + SEQ_HEADER_WORDS + 7);
}

TEST(Shark, ReachHasStrictEdgesAndRewritesBothSwimmingSequences)
{
    const std::vector<int16_t> calm_r = {78, -1, -1, -1}, calm_l = {83, -1, -1, -1};
    const std::vector<int16_t> jaws_r = {80, 81, 80, -1}, jaws_l = {85, 86, 85, -1};
    ents_world(10, 1400);
    EXPECT_EQ(flag_requin_attaque, 0);
    EXPECT_EQ(shark_frames(SEQ_SHARK_RIGHT), calm_r) << "a new attempt starts calm";
    EXPECT_EQ(shark_frames(SEQ_SHARK_LEFT), calm_l);

    struct Case {
        int dx, dy; // the hero's place from the shark's
        bool attack;
    };
    // Just in and just out of its reach on each side, the hero's box
    // (HERO_BOX square) against the reach's strict edges.
    const sReach& r = tab_kinds[ENT_REQUIN].reach;
    ASSERT_LT(r.left, 0) << "the hero where the shark is lies within reach";
    const Case cases[] = {
        {r.left - HERO_BOX, 0, false}, {r.left - HERO_BOX + 1, 0, true}, {r.right - 1, 0, true},  {r.right, 0, false},
        {0, r.top - HERO_BOX, false},  {0, r.top - HERO_BOX + 1, true},  {0, r.bottom - 1, true}, {0, r.bottom, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hero at shark + " << c.dx << "," << c.dy);
        ents_world(150 + c.dx, 1000 + c.dy);
        flag_requin_attaque = c.attack ? 0 : 1;
        place_shark(150, 1000, 2);
        gere_ents();
        EXPECT_EQ(flag_requin_attaque, c.attack ? 1 : 0);
        EXPECT_EQ(shark_frames(SEQ_SHARK_RIGHT), c.attack ? jaws_r : calm_r);
        EXPECT_EQ(shark_frames(SEQ_SHARK_LEFT), c.attack ? jaws_l : calm_l);
    }

    // Two sharks: the one processed last decides for both.
    for (bool near_last : {false, true}) {
        ents_world(150, 1000);
        place_shark(near_last ? 10 : 150, 1000, 2);
        place_shark(near_last ? 150 : 10, 1000, 24);
        gere_ents();
        EXPECT_EQ(flag_requin_attaque, near_last ? 1 : 0);
        EXPECT_EQ(shark_frames(SEQ_SHARK_LEFT), near_last ? jaws_l : calm_l);
    }

    // Close, it swims on through its jaws; once he is away they are gone.
    ents_world(160, 1000);
    sEntity& e = place_shark(150, 1000, 2);
    std::set<int> shown;
    for (int f = 0; f < 12; f++) {
        gere_ents();
        shown.insert(e.spr);
    }
    EXPECT_TRUE(shown.count(85) && shown.count(86)) << "jaws while close";
    player_x = px_fix(10);
    player_y = px_fix(1400);
    shown.clear();
    for (int f = 0; f < 12; f++) {
        gere_ents();
        shown.insert(e.spr);
    }
    EXPECT_EQ(shown, (std::set<int>{82, 84, 83}));
}

TEST(Eel, DashesDivesAndStartsAgainFromItsSide)
{
    // From the left (slot 12), placed where it starts again: past its right
    // side after the frames its speeds give, sinking and rising on the way.
    const int32_t* w = ent_datas_org[12].word;
    const int x0 = fix_px(w[EEL_RESTART_X]), y0 = fix_px(w[EEL_RESTART_Y]);
    const EelDash left = eel_dash(12);
    ASSERT_GT(left.frames, 0);
    EXPECT_GT(left.x_before, EEL_RIGHT_OUT - 8) << "it leaves on the right";
    ents_world(160, 100, 1500);
    sEntity& e = place_eel(x0, y0, 12);
    int lowest = 0;
    for (int f = 1; f < left.frames; f++) {
        gere_ents();
        lowest = std::max<int>(lowest, fix_px(e.y));
    }
    EXPECT_EQ(fix_px(e.x), left.x_before);
    EXPECT_EQ(lowest, y0 + left.deepest);
    EXPECT_GT(left.deepest, 0) << "it dives";
    EXPECT_LT(fix_px(e.y), lowest) << "rising again";
    gere_ents();
    EXPECT_EQ(e.x, w[EEL_RESTART_X]);
    EXPECT_EQ(e.y, w[EEL_RESTART_Y]);
    EXPECT_EQ(ent_datas[12].word[EEL_XSPEED], w[EEL_RESTART_XSPEED]);
    EXPECT_EQ(ent_datas[12].word[EEL_YSPEED], w[EEL_RESTART_YSPEED]);

    // From the right (slot 13): placed far outside, at once at its own
    // place and height; from there past its left side.
    const int32_t* v = ent_datas_org[13].word;
    const EelDash right = eel_dash(13);
    ASSERT_GT(right.frames, 0);
    EXPECT_LT(right.x_before, EEL_LEFT_OUT + 8) << "it leaves on the left";
    ents_world(160, 100, 1500);
    sEntity& r = place_eel(-320, fix_px(v[EEL_RESTART_Y]), 13);
    gere_ents();
    EXPECT_EQ(r.x, v[EEL_RESTART_X]);
    EXPECT_EQ(r.y, v[EEL_RESTART_Y]);
    for (int f = 1; f < right.frames; f++)
        gere_ents();
    EXPECT_EQ(fix_px(r.x), right.x_before);
    gere_ents();
    EXPECT_EQ(r.x, v[EEL_RESTART_X]) << "started again";
}

// The attack moves only the drawing. In the first row the hero's box starts at y 1112 and the
// eel's spans 1092 to 1118, so he is bitten. A box moved up by 16 would end at 1102 and miss him.
TEST(Eel, AttackIsDrawn16PixelsUpAndLeftButBitesFromItsPlace)
{
    struct Case {
        int hx, hy;
        bool attack, hit;
    };
    // A still eel at (100, 1100); its contact box is 44 x 26 from (100, 1092).
    const Case cases[] = {
        {100, 1112, true, true},  // close: attacks, and the box where it is bites him
        {147, 1100, true, false}, // within reach, outside the box
        {148, 1100, false, false},
        {100, 1056, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hero at " << c.hx << "," << c.hy);
        ents_world(c.hx, c.hy);
        sEntity& e = place_eel(100, 1100, 12);
        for (int k = 0; k < 4; k++)
            ent_datas[12].word[k] = 0; // no dash: it stays put
        gere_ents();
        EXPECT_EQ(e.x, px_fix(100));
        // World (100, 1100) is screen (100, 100) with the view at 1000, and the attack is drawn 16
        // px up and left of that. Here -1 means that no sprite was drawn at the place, so exactly
        // one of the two may hold the eel.
        const int at_place = hero_sprite_at(100, 100), shifted = hero_sprite_at(84, 84);
        if (c.attack) {
            // Word 10 holds the number of the sequence being played. The attack sequence is the
            // one right after the calm one.
            EXPECT_EQ(ent_datas[12].word[10], SEQ_EEL_LEFT_CALM + 1);
            EXPECT_TRUE(shifted == 63 || shifted == 64) << shifted;
            EXPECT_EQ(at_place, -1);
        } else {
            EXPECT_EQ(ent_datas[12].word[10], SEQ_EEL_LEFT_CALM);
            EXPECT_TRUE(at_place == 61 || at_place == 62) << at_place;
            EXPECT_EQ(shifted, -1);
        }
        EXPECT_EQ(flag_player_hit, c.hit ? 1 : 0);
    }
}

TEST(Whale, WrapsFarOutsideAndPublishesTheLastOnesPlace)
{
    struct Case {
        uint16_t slot;
        int x0, after; // px: where it starts, where it comes in past its side
        int16_t dir;
    };
    const Case cases[] = {{10, -76, WHALE_LEFT_OUT, 1}, {11, 320, WHALE_RIGHT_OUT, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot);
        const int frames = whale_wrap(c.slot, c.x0);
        ASSERT_GT(frames, 0);
        const int before = fix_px(px_fix(c.x0) + (frames - 1) * ent_datas_org[c.slot].word[WHALE_XSPEED]);
        ents_world(10, 1400);
        sEntity& e = place_whale(c.x0, 1100, c.slot);
        for (int f = 1; f < frames; f++) {
            gere_ents();
            ASSERT_EQ(baleine_x, fix_px(e.x)) << "frame " << f;
        }
        EXPECT_EQ(baleine_x, before);
        gere_ents();
        EXPECT_EQ(e.x, px_fix(c.after));
        EXPECT_EQ(baleine_x, c.after);
        EXPECT_EQ(baleine_y, 1100);
        EXPECT_EQ(baleine_dir, c.dir);
        EXPECT_EQ(e.y, px_fix(1100)) << "never moves up or down";
        EXPECT_EQ(flag_player_hit, 0);
    }

    // No whale in the window: -1.  Two: the later entry's place and way.
    ents_world(10, 1400);
    place_whale(100, 1400, 10); // below the window
    baleine_x = 55;
    gere_ents();
    EXPECT_EQ(baleine_x, -1);
    for (bool right_last : {false, true}) {
        ents_world(10, 1400);
        if (right_last)
            place_whale(320, 1200, 11);
        place_whale(-76, 1100, 10);
        if (!right_last)
            place_whale(320, 1200, 11);
        gere_ents();
        EXPECT_EQ(baleine_x, right_last ? -76 : 319);
        EXPECT_EQ(baleine_y, right_last ? 1100 : 1200);
        EXPECT_EQ(baleine_dir, right_last ? 1 : -1);
    }
}

TEST(Whale, CarriesTheHeroOnItsBackThroughTheFrame)
{
    // Standing on a whale that swims right half a pixel a frame: the frame
    // finds its back from what the last entity pass published.
    ents_world(149, 980);
    offset_map_y = 900;
    place_whale(100, 1000, 10);
    // game_frame uses the whale's place from the previous pass, so one pass has to run first.
    // Without it the first frame would have no back for him to stand on.
    gere_ents(); // the pass before his first frame
    for (int f = 0; f < 16; f++) {
        game_frame();
        EXPECT_GE(fix_px(player_y), 980) << "frame " << f;
        EXPECT_LE(fix_px(player_y), 990) << "on its back in frame " << f;
    }
}

// Word 1 of the slot is the crab's state: 0 idle, 1 stepping right, 2 stepping left. The loop
// compares it before and after each pass to find where steps start and end. Each step moves 4 px,
// so four of them lead from 100 to 116 and four more back to 100.
TEST(Crab, WalksFourStepsEachWayAndComesBack)
{
    ents_world(10, 1400);
    sEntity& e = place_crab(100, 1100, 25);
    const int32_t* w = ent_datas[25].word;
    std::vector<int> starts;        // idle frames before each step, the start included
    std::vector<int> dirs, x_after; // each step's way, and x once it is over
    int idle = 0;
    for (int f = 0; f < 1000 && x_after.size() < 8; f++) {
        const int before = int(w[1]);
        // The state is taken before the pass, so the call that starts a step still counts as idle.
        // That makes 33 the shortest count, 32 waiting frames and the starting one, and the
        // two-frame idle sequence can add one more for the resting pose.
        if (before == 0)
            idle++;
        gere_ents();
        ASSERT_NE(e.spr, SPR_STEP_END) << "the end of a step is never drawn";
        if (before == 0 && w[1] != 0) {
            starts.push_back(idle);
            dirs.push_back(int(w[1]));
            idle = 0;
        }
        if (before != 0 && w[1] == 0)
            x_after.push_back(fix_px(e.x));
    }
    ASSERT_EQ(x_after.size(), 8u);
    EXPECT_EQ(dirs, (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2})) << "right first";
    EXPECT_EQ(x_after, (std::vector<int>{104, 108, 112, 116, 112, 108, 104, 100}));
    for (int n : starts) {
        EXPECT_GE(n, 33) << "a step waits 32 idle frames";
        EXPECT_LE(n, 34) << "and then for the resting pose only";
    }
}

TEST(Crab, WaitsForItsRestingPoseOnTheSharedIdleSequence)
{
    // Two idle crabs step the one idle sequence in turn, so the first one
    // never sees the resting pose and never walks.
    ents_world(10, 1400);
    // A sequence steps before it shows. Loaded at position 0, the first call of a pass moves to
    // position 1 and gives this crab 100, and the second wraps to the resting pose for the other.
    // Two calls a pass on two frames keep it that way for good.
    sEntity& walker = place_crab(100, 1100, 25);
    sEntity& sitter = place_crab(200, 1100, 26);
    for (int f = 0; f < 100; f++) {
        gere_ents();
        ASSERT_EQ(walker.spr, 100);
        ASSERT_EQ(sitter.spr, SPR_CRAB_REST);
    }
    EXPECT_EQ(ent_datas[25].word[1], 0);
    EXPECT_EQ(ent_datas[25].word[4], 100) << "counting on";
    EXPECT_EQ(walker.x, px_fix(100));
    // Alone, it sees the pose as the sequence comes round and steps on the
    // frame after.
    sitter.active = 0;
    // The 200 calls so far leave the sequence at position 0, so this call still shows 100 and the
    // next one the resting pose. The walker acts on the pose of the frame before, so its step
    // begins one pass later, and its idle count goes back to 0.
    gere_ents();
    EXPECT_EQ(walker.spr, 100);
    gere_ents();
    EXPECT_EQ(walker.spr, SPR_CRAB_REST);
    EXPECT_EQ(ent_datas[25].word[1], 0);
    gere_ents();
    EXPECT_EQ(ent_datas[25].word[1], 1);
    EXPECT_EQ(ent_datas[25].word[4], 0);
    EXPECT_EQ(ent_datas[26].word[1], 0) << "the sitter's slot never walks";
}

TEST(Crab, AStepEndsOnTheIdleSequenceWhereTheOthersLeftIt)
{
    ents_world(10, 1400);
    // The sitter goes into the table first here, so in each pass it gets 100 and the walker the
    // resting pose, the reverse of the test before. Now the one in slot 25 can start to walk.
    sEntity& sitter = place_crab(200, 1100, 26);
    sEntity& walker = place_crab(100, 1100, 25);
    const int32_t* w = ent_datas[25].word;
    int f = 0;
    // Both loops share one counter, so a crab that does not start or finish its step ends the wait
    // and is caught by the ASSERT below.
    while (w[1] == 0 && f++ < 100)
        gere_ents();
    while (w[1] != 0 && f++ < 200)
        gere_ents();
    ASSERT_EQ(w[1], 0) << "a step made";
    ASSERT_EQ(w[0], SEQ_CRAB_STEP_R) << "back to idle on its next frame";
    // The idle sequence shows its first frame and waits 3 more calls.
    int16_t* idle = pt_seq[SEQ_CRAB_IDLE];
    // With 3 calls left to wait, the sitter's call takes one off and keeps its pose. The walker's
    // call then changes sequence and steps at once without waiting for the rest: position 0
    // becomes 1, sprite 100 shows and the countdown is reloaded with the delay of 5.
    idle[0] = 5; // delay
    idle[1] = 3; // countdown
    idle[2] = 0; // position
    const int16_t sitting = sitter.spr;
    gere_ents();
    EXPECT_EQ(sitter.spr, sitting) << "the sitter's call only counts down";
    EXPECT_EQ(w[0], SEQ_CRAB_IDLE);
    EXPECT_EQ(idle[2], 1) << "stepped on from where it was, not restarted";
    EXPECT_EQ(idle[1], 5);
    EXPECT_EQ(walker.spr, 100);
}

TEST(Squid, BurstsEvery49FramesAndRestsAtItsPlace)
{
    ents_world(10, 1400);
    sEntity& e = place_squid(100, 1100, 31);
    // The extra first element stands for the start, so that y[f] and spr[f] belong to frame f
    // counted from 1.
    std::vector<int> y(1, 1100), spr(1, 0);
    for (int f = 1; f <= 100; f++) {
        gere_ents();
        y.push_back(fix_px(e.y));
        spr.push_back(e.spr);
    }
    EXPECT_EQ(*std::min_element(y.begin(), y.end()), 1100 - 36);
    EXPECT_EQ(*std::max_element(y.begin(), y.end()), 1100);
    for (int burst : {1, 50, 99}) {
        EXPECT_LT(y[burst], 1100) << "rises in frame " << burst;
        // The sequence has two frames and the bursts are 49 apart. Without a restart, frame 50
        // would fall on the other sprite, 106, so 105 there shows that each burst starts the
        // sequence again.
        EXPECT_EQ(spr[burst], 105) << "its sequence starts again in frame " << burst;
    }
    for (int still : {48, 49, 97, 98})
        EXPECT_EQ(y[still], 1100) << "frame " << still;
}

TEST(Jellyfish, SwingsBetweenItsBounds)
{
    struct Case {
        uint16_t slot;
        int top, bottom;
    };
    const Case cases[] = {{3, 1885, 1917}, {6, 1865, 1937}};
    for (const Case& c : cases) {
        // The view has to follow the jellyfish down: with the default of 1000 the window ends at y
        // 1288 and an entry at 1900 would not move. At 1800 the window covers the whole swing of
        // both slots.
        ents_world(10, 1400, 1800);
        sEntity& e = place_jelly(160, 1900, c.slot);
        int top = 1900, bottom = 1900;
        for (int f = 0; f < 400; f++) {
            gere_ents();
            top = std::min<int>(top, fix_px(e.y));
            bottom = std::max<int>(bottom, fix_px(e.y));
        }
        EXPECT_EQ(top, c.top) << "slot " << c.slot;
        EXPECT_EQ(bottom, c.bottom) << "slot " << c.slot;
    }
}

// Each pair of rows holds the last offset that takes the item and the first that does not. A pearl
// is taken with the hero from 14 px left to 2 px right of it, and from 21 px above to 3 px below.
// Items test this themselves and not through the contact box.
TEST(Items, PickUpBoxesHaveStrictEdges)
{
    struct Case {
        uint16_t kind;
        int dx, dy; // the hero's place from the item's
        bool taken;
    };
    // clang-format off
    const Case cases[] = {
        {ENT_PERLE, 2, 0, true},     {ENT_PERLE, 3, 0, false},    {ENT_PERLE, -14, 0, true},
        {ENT_PERLE, -15, 0, false},  {ENT_PERLE, 0, -21, true},   {ENT_PERLE, 0, -22, false},
        {ENT_PERLE, 0, 3, true},     {ENT_PERLE, 0, 4, false},
        {ENT_OXYGENE, -17, 0, true}, {ENT_OXYGENE, -18, 0, false}, {ENT_OXYGENE, 9, 0, true},
        {ENT_OXYGENE, 10, 0, false}, {ENT_OXYGENE, 0, 18, true},   {ENT_OXYGENE, 0, 19, false},
        {ENT_GEM, -17, 0, true},     {ENT_GEM, -18, 0, false},     {ENT_GEM, 10, 0, true},
        {ENT_GEM, 11, 0, false},     {ENT_GEM, 0, -21, true},      {ENT_GEM, 0, -22, false},
        {ENT_GEM, 0, 15, true},      {ENT_GEM, 0, 16, false},
        {ENT_LIVE, 10, 0, true},     {ENT_LIVE, 11, 0, false},     {ENT_LIVE, 0, 15, true},
        {ENT_LIVE, 0, 16, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        ents_world(150 + c.dx, 1100 + c.dy);
        const sEntity& e = place_item(150, 1100, c.kind);
        gere_ents();
        EXPECT_EQ(e.active, c.taken ? 0 : 1) << "kind " << c.kind << " hero at +" << c.dx << ",+" << c.dy;
    }
}

TEST(Items, WhatEachPickUpGives)
{
    struct Case {
        uint16_t kind;
        int16_t bonus;
        uint32_t score;
        int lives, pearls, refill;
        // For the pearl, -2 means that the sprite is looked up in tab_anim_perles, since it
        // depends on the glitter. It has to differ from -1, which hero_sprite_at gives when
        // nothing was drawn.
        int sprite; // drawn once more where it was
    };
    const Case cases[] = {
        {ENT_OXYGENE, BONUS_100, 100, 3, 0, 40, 173},
        {ENT_GEM, BONUS_500, 500, 3, 0, 14, 170},
        {ENT_LIVE, BONUS_LIFE, 0, 4, 0, 14, 174},
        {ENT_PERLE, BONUS_1000, 1000, 3, 1, 14, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        ents_world(150, 1100);
        // A value unlike any item's own, so the check shows that a bottle sets the refill to its
        // 40 and does not add to it, while the other items leave the 14 as it is.
        timer_inc_oxygene = 14; // a refill under way
        nb_pearls = 0;
        const sEntity& e = place_item(150, 1100, c.kind);
        anim_perles();
        gere_ents();
        EXPECT_EQ(e.active, 0);
        EXPECT_EQ(score, c.score);
        EXPECT_EQ(lives, c.lives);
        EXPECT_EQ(nb_pearls, c.pearls);
        EXPECT_EQ(timer_inc_oxygene, c.refill) << "a bottle's refill replaces the one running";
        EXPECT_EQ(tab_spr_bonus[0].bonus, c.bonus);
        EXPECT_EQ(tab_spr_bonus[0].timer, BONUS_TIMER);
        EXPECT_EQ(tab_spr_bonus[0].x, 150);
        EXPECT_EQ(tab_spr_bonus[0].y, 1100);
        EXPECT_EQ(tab_spr_bonus[1].bonus, 0);
        EXPECT_EQ(hero_sounds(), std::vector<std::string>{"bonus"});
        EXPECT_EQ(hero_sprite_at(150, 100), c.sprite == -2 ? tab_anim_perles[0] : c.sprite);
        // Wipes the sprite drawn in the pass that took the item. Otherwise the check below would
        // find that one and could not tell whether the item was drawn again.
        hero_clear_buffer();
        anim_perles();
        gere_ents();
        EXPECT_EQ(hero_sprite_at(150, 100), -1) << "gone the frame after";
        EXPECT_EQ(score, c.score) << "given once";
    }
}

TEST(Items, FullPopUpTableStillTakesTheItemsButGivesNothing)
{
    ents_world(150, 1100);
    // A nonzero bonus marks a pop-up place as taken, so filling them all leaves none for the items
    // below. Points, lives and the sound come with the pop-up and are lost without one, while the
    // pearl count and the refill are set apart from it.
    for (sSprBonus& b : tab_spr_bonus)
        b = sSprBonus{BONUS_100, BONUS_TIMER, 0, 0};
    nb_pearls = 0;
    const sEntity& pearl = place_item(150, 1100, ENT_PERLE);
    const sEntity& gem = place_item(150, 1100, ENT_GEM);
    const sEntity& life = place_item(150, 1100, ENT_LIVE);
    const sEntity& bottle = place_item(150, 1100, ENT_OXYGENE, 30);
    gere_ents();
    EXPECT_EQ(pearl.active + gem.active + life.active + bottle.active, 0);
    EXPECT_EQ(nb_pearls, 1) << "the pearl still counts";
    EXPECT_EQ(score, 0u);
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(timer_inc_oxygene, 30) << "the bottle's air is not a pop-up";
    EXPECT_TRUE(hero_sounds().empty());
}

TEST(Items, EighthAndLaterPearlsOfAnAttemptGiveALife)
{
    ents_world(150, 1100);
    // Three pearls are taken in one pass and each one counts before the next is judged. The first
    // makes seven and gives points, the other two make eight and nine and give a life each, from 3
    // lives to 5.
    nb_pearls = 6;
    for (int i = 0; i < 3; i++)
        place_item(150, 1100, ENT_PERLE);
    gere_ents();
    EXPECT_EQ(nb_pearls, 9);
    EXPECT_EQ(score, 1000u) << "the seventh";
    EXPECT_EQ(lives, 5) << "the eighth and the ninth";
    EXPECT_EQ(tab_spr_bonus[0].bonus, BONUS_1000);
    EXPECT_EQ(tab_spr_bonus[1].bonus, BONUS_LIFE);
    EXPECT_EQ(tab_spr_bonus[2].bonus, BONUS_LIFE);
}

TEST(Items, PearlsOfPhaseFourGlitterFourFramesBehind)
{
    ents_world(10, 1400);
    const sEntity& p0 = place(100, 1100, 0, ENT_PERLE);
    const sEntity& p4 = place(200, 1100, 4, ENT_PERLE);
    std::vector<int> a, b;
    for (int f = 0; f < 12; f++) {
        // anim_perles moves the shared glitter on and gere_ents then reads from it by each pearl's
        // phase. Both run once a frame, in this order, as in the other pearl tests.
        anim_perles();
        gere_ents();
        a.push_back(p0.spr);
        b.push_back(p4.spr);
    }
    // The pearl of phase 4 shows in frame f what the one of phase 0 showed in frame f - 4, so the
    // comparison can only begin at frame 4. Twelve frames cover a full round of the eight sprites.
    for (int f = 4; f < 12; f++)
        EXPECT_EQ(b[f], a[f - 4]) << "frame " << f;
    EXPECT_EQ(std::set<int>(a.begin(), a.end()).size(), 8u) << "the glitter runs";
}

TEST(LevelLists, EachLevelPlacesItsKindsInOrder)
{
    // The sprite and box every entry of a creature kind has.
    // The sprite and box every entry of a kind has: its row of tab_kinds
    // (an eel in an odd slot comes from the right; a bottle keeps its refill
    // in col_w; one squid has its box 3 px lower).
    struct Args {
        int spr, w, h, dx, dy;
    };
    auto args_of = [](const sEntity& e) -> Args {
        const sKind& k = tab_kinds[e.kind];
        const int side = e.kind == ENT_ANGUILLE && e.num_data % 2 ? 1 : 0;
        return {k.spr[side], e.kind == ENT_OXYGENE ? e.col_w : k.col_w, k.col_h, k.col_dx,
                e.kind == ENT_POULPE && e.col_dy == k.col_dy + 3 ? e.col_dy : k.col_dy};
    };
    int squids_lower = 0, pearls = 0;
    for (int level = 1; level <= NB_LEVELS; level++) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        ents_world(10, 1400);
        num_map = uint16_t(level);
        init_ents_level();
        const sLevel& row = level_row(level);
        ASSERT_EQ(nb_ents, row.nb_ents);
        bool items_begun = false;
        for (int i = 0; i < nb_ents; i++) {
            const sEntity& e = tab_ents[i];
            ASSERT_LT(e.kind, NB_ENT_KINDS);
            // The list's entry, in its order, its place made 16.16.
            const sEntPlace& p = row.ents[i];
            EXPECT_EQ(e.x, px_fix(p.x)) << "entry " << i;
            EXPECT_EQ(e.y, px_fix(p.y)) << "entry " << i;
            EXPECT_EQ(e.kind, p.kind) << "entry " << i;
            EXPECT_EQ(e.num_data, p.num_data) << "entry " << i;
            EXPECT_EQ(e.col_oxygene, p.col_oxygene) << "entry " << i;
            pearls += e.kind == ENT_PERLE;
            const bool item = e.kind >= ENT_PERLE && e.kind <= ENT_OXYGENE;
            EXPECT_FALSE(items_begun && !item) << "a creature after the items, entry " << i;
            items_begun = items_begun || item;
            EXPECT_EQ(e.active, 1);
            const Args a = args_of(e);
            EXPECT_EQ(e.spr, a.spr) << "entry " << i;
            EXPECT_EQ(e.col_w, a.w) << "entry " << i;
            EXPECT_EQ(e.col_h, a.h) << "entry " << i;
            EXPECT_EQ(e.col_dx, a.dx) << "entry " << i;
            EXPECT_EQ(e.col_dy, a.dy) << "entry " << i;
            squids_lower += e.kind == ENT_POULPE && e.col_dy == tab_kinds[ENT_POULPE].col_dy + 3;
            // Creatures bite or refill; whales and items never touch him.
            const bool touches = !item && e.kind != ENT_BALEINE;
            EXPECT_EQ(e.col_oxygene != 0, touches) << "entry " << i;
            const bool refills = (level == 1 && e.kind == ENT_POULPE) || e.kind == ENT_PIEUVRE;
            if (touches) {
                EXPECT_EQ(e.col_oxygene > 0, refills) << "entry " << i;
            }
            if (e.kind == ENT_OXYGENE) {
                EXPECT_TRUE(e.col_w == 20 || e.col_w == 30 || e.col_w == 40 || e.col_w == 60);
            }
            if (e.kind == ENT_BALEINE) {
                EXPECT_EQ(e.num_data, fix_px(e.x) == 320 ? 11 : 10);
            }
            // Eels in pairs: the odd slot from the right, 40 px above its
            // partner; each starts again at the height it is placed at.
            if (e.kind == ENT_ANGUILLE) {
                EXPECT_EQ(fix_px(e.x), e.num_data % 2 ? -320 : -48);
                EXPECT_EQ(ent_datas_org[e.num_data].word[5], e.y);
                if (e.num_data % 2) {
                    ASSERT_GT(i, 0);
                    EXPECT_EQ(tab_ents[i - 1].num_data, e.num_data - 1);
                    EXPECT_EQ(fix_px(tab_ents[i - 1].y) - 40, fix_px(e.y));
                }
            }
        }
    }
    EXPECT_GE(squids_lower, 1) << "the lists keep the squid whose box is 3 px lower";
    EXPECT_GE(pearls, PEARLS_FOR_NECKLACE) << "enough pearls in the game for the necklace";

    // No such level: nothing at all.
    for (int level : {0, NB_LEVELS + 1}) {
        ents_world(10, 1400);
        num_map = uint16_t(level);
        init_ents_level();
        EXPECT_EQ(nb_ents, 0) << "level " << level;
    }
}

TEST(Entities, TableNeverTakesMoreThan64)
{
    ents_world(10, 1400);
    // Offers six entries more than the table holds. The last place must keep the x of its own
    // index, 63, so a surplus entry may neither overwrite it nor wrap round to the first.
    for (int i = 0; i < NB_ENTS + 6; i++)
        add_entity(int16_t(i), 1100, 39, ENT_HUITRE, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(nb_ents, NB_ENTS);
    EXPECT_EQ(tab_ents[NB_ENTS - 1].x, px_fix(NB_ENTS - 1));
    EXPECT_EQ(tab_ents[0].x, 0);
}

TEST(Entities, NewAttemptPutsTheFileTableAndSlotsBack)
{
    hero_world(210, 830);
    in_dir(DATA_DIR, [] { init_entities(); });
    const std::vector<int16_t> fresh(tab_sequences, tab_sequences + SEQ_FILE_WORDS);
    int16_t* const first = pt_seq[0];

    // As loaded, every word is the file's but the shark's calm frames.
    const std::vector<uint8_t> file = test_read_file(std::string(DATA_DIR) + "/sprites.seq");
    ASSERT_EQ(file.size(), size_t(SEQ_FILE_SIZE));
    const int calm[] = {int(pt_seq[SEQ_SHARK_RIGHT] - tab_sequences), int(pt_seq[SEQ_SHARK_LEFT] - tab_sequences)};
    for (int i = 0; i < SEQ_FILE_WORDS; i++) {
        const bool shark = (i >= calm[0] + 7 && i <= calm[0] + 10) || (i >= calm[1] + 7 && i <= calm[1] + 10);
        if (!shark) {
            EXPECT_EQ(fresh[i], le16s(&file[2 * i])) << "word " << i;
        }
    }

    // Level 1 played a while with the hero beside its shark.
    num_map = 1;
    init_ents_level();
    offset_map_y = 700;
    for (int f = 0; f < 20; f++) {
        anim_perles();
        gere_ents();
        add_spr_bonus(0, 0, BONUS_100, BONUS_TIMER);
    }
    ASSERT_EQ(flag_requin_attaque, 1);
    ASSERT_NE(std::vector<int16_t>(tab_sequences, tab_sequences + SEQ_FILE_WORDS), fresh);
    ASSERT_NE(std::memcmp(ent_datas, ent_datas_org, sizeof ent_datas), 0);

    in_dir(DATA_DIR, [] { init_entities(); });
    EXPECT_EQ(pt_seq[0], first) << "the same buffer";
    EXPECT_EQ(std::vector<int16_t>(tab_sequences, tab_sequences + SEQ_FILE_WORDS), fresh);
    EXPECT_EQ(flag_requin_attaque, 0);
    EXPECT_EQ(std::memcmp(ent_datas, ent_datas_org, sizeof ent_datas), 0);
    EXPECT_EQ(nb_ents, 0);
    for (const sEntity& e : tab_ents)
        EXPECT_EQ(e.active, 0);
    for (const sSprBonus& b : tab_spr_bonus)
        EXPECT_EQ(b.bonus, 0);
}

} // namespace
