// sprites_data_test.cpp -- the sprite art, sequences, fonts and pictures the
// data compiler writes: the shapes the game's physics stands the hero on,
// the sequence rules its loader and creatures rely on, crabs that share
// their idle sequence all animating, and the files.
#include "sprites_gen.h"
#include "bulles.h"

#include "entities.h"
#include "gfx.h"
#include "le.h"
#include "maps.h"
#include "player.h"
#include "test_support.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::vector<Image>& sprites()
{
    static const std::vector<Image> s = draw_all_sprites();
    return s;
}

int first_opaque_row(const Image& img, int col)
{
    for (int y = 0; y < img.h; y++)
        if (img.at(col, y) != KEY_MAGENTA)
            return y;
    return -1;
}

// Word index of sequence n's word 0.
int seq_start(const std::vector<int16_t>& w, int n)
{
    int at = 0;
    for (int k = 0; k < n; k++) {
        at += 4;
        while (w[at] != -1)
            at++;
        at++;
    }
    return at;
}

std::vector<int> seq_frames(const std::vector<int16_t>& w, int n)
{
    std::vector<int> f;
    for (int at = seq_start(w, n) + 4; w[at] != -1; at++)
        f.push_back(w[at]);
    return f;
}

std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// ---- sequences ---------------------------------------------------------------

TEST(SpriteSequences, BuiltFileObeysEveryRule)
{
    const std::vector<int16_t> w = build_sequences();
    ASSERT_EQ(w.size(), size_t(SEQ_WORDS));
    EXPECT_EQ(check_sequence_words(w), "");
    // The game rewrites frame slots 3..6 of the shark swims in place.
    for (int n : {14, 15})
        EXPECT_GE(seq_frames(w, n).size(), 6u) << "sequence " << n;
    EXPECT_EQ(seq_frames(w, 14)[3], spr::SHARK_R_JAW1);
    EXPECT_EQ(seq_frames(w, 15)[3], spr::SHARK_L_JAW1);
}

TEST(SpriteSequences, CheckerRejectsEachBrokenRule)
{
    const std::vector<int16_t> good = build_sequences();
    auto frame_at = [&](int seq, int k) { return seq_start(good, seq) + 4 + k; };
    struct Case {
        const char* name;
        std::function<void(std::vector<int16_t>&)> breakit;
        const char* expect; // part of the message
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"short file", [](std::vector<int16_t>& w) { w.pop_back(); }, "shorter than 910 bytes"},
        {"header -1", [&](std::vector<int16_t>& w) { w[seq_start(good, 5) + 2] = -1; }, "sequence 5 has a negative header word"},
        {"sequence 7 has a negative header word", [&](std::vector<int16_t>& w) { w[seq_start(good, 7)] = -3; }, "sequence 7 has a negative header word"},
        {"loop past end", [&](std::vector<int16_t>& w) { w[seq_start(good, 7) + 3] = 4; }, "sequence 7 has a position or loop position beyond"},
        {"position past end", [&](std::vector<int16_t>& w) { w[seq_start(good, 2) + 2] = 2; }, "sequence 2 has a position or loop position beyond"},
        {"sprite 220", [&](std::vector<int16_t>& w) { w[frame_at(31, 0)] = 220; }, "sequence 31 names a sprite beyond 219"},
        {"no terminator", [](std::vector<int16_t>& w) { w.back() = 0; }, "has no end mark"},
        {"hero beyond flash table", [&](std::vector<int16_t>& w) { w[frame_at(1, 2)] = 25; }, "hit-flash"},
        {"shark loops late", [&](std::vector<int16_t>& w) { w[seq_start(good, 15) + 3] = 4; }, "too short for the shark's attack frames"},
        {"shark turn misses 89", [&](std::vector<int16_t>& w) { w[frame_at(16, 2)] = spr::SHARK_TURN_MID; }, "never shows sprite 89"},
        {"shark turn misses 87", [&](std::vector<int16_t>& w) { w[frame_at(17, 2)] = spr::SHARK_TURN_MID; }, "never shows sprite 87"},
        {"swordfish misses 194", [&](std::vector<int16_t>& w) { w[frame_at(20, 2)] = spr::SWORD_TURN_MID; }, "never shows sprite 194"},
        {"swordfish misses 192", [&](std::vector<int16_t>& w) { w[frame_at(21, 2)] = spr::SWORD_TURN_MID; }, "never shows sprite 192"},
        {"crab never rests", [&](std::vector<int16_t>& w) {
             for (size_t k = 0; k < seq_frames(good, 33).size(); k++) w[frame_at(33, int(k))] = spr::CRAB_CLAWS; },
         "never shows sprite 99"},
        {"crab step never ends", [&](std::vector<int16_t>& w) { w[frame_at(34, 3)] = spr::CRAB_R3; }, "never reaches sprite 0"},
        {"103 after the 0", [&](std::vector<int16_t>& w) {
             w[frame_at(35, 1)] = 0; w[frame_at(35, 3)] = spr::CRAB_L2; }, "does not show sprite 103 and then sprite 0"},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<int16_t> w = good;
        c.breakit(w);
        EXPECT_NE(check_sequence_words(w).find(c.expect), std::string::npos)
            << c.name << ": got \"" << check_sequence_words(w) << "\"";
    }
}

// ---- crabs sharing their idle sequence ------------------------------------------

namespace {

// The words with sequence n replaced; the spare sequence at the end of the
// file grows or shrinks so that the file keeps its 455 words.
std::vector<int16_t> with_sequence(const std::vector<int16_t>& w, int n, const std::vector<int16_t>& seq)
{
    const int at = seq_start(w, n), next = seq_start(w, n + 1);
    std::vector<int16_t> out(w.begin(), w.begin() + at);
    out.insert(out.end(), seq.begin(), seq.end());
    out.insert(out.end(), w.begin() + next, w.end());
    out.resize(w.size(), spr::HERO_STAND);
    out.back() = -1;
    return out;
}

std::vector<uint8_t> seq_bytes(const std::vector<int16_t>& w)
{
    std::vector<uint8_t> b;
    for (int16_t v : w) {
        b.push_back(uint8_t(uint16_t(v) & 0xFF));
        b.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return b;
}

constexpr int CRAB_Y = 1100; // the first crab; the others 30 px lower each
constexpr int CRAB_H = 16;
constexpr int VIEW_ROWS = 200;
constexpr int NOT_IN_VIEW = -2;
bool is_crab_sprite(int s)
{
    return s >= spr::CRAB_REST && s <= spr::CRAB_PINCH;
}

// Crabs on the slots that never walk, run by the game's own entity pass on
// the sequences `bytes`, while the view scrolls to them from `view` at
// `speed` px a frame (negative: upward) and then rests on them for `rest`
// frames: per frame, per crab, the sprite it was drawn with while it was
// in view, NOT_IN_VIEW otherwise.
std::vector<std::vector<int>> run_crabs(const std::vector<uint8_t>& bytes, int crabs, int view, int speed, int rest)
{
    test_init_video();
    static SDL_Surface* blank = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0, 0, 0, 0);
    pic_sprites = blank; // the index is never loaded here: nothing is copied
    parse_sequences(bytes.data(), bytes.size());
    std::memcpy(ent_datas, ent_datas_org, sizeof ent_datas);
    std::memset(tab_ents, 0, sizeof tab_ents);
    nb_ents = 0;
    init_requins();
    player_x = 0;
    player_y = px_fix(-10000); // nowhere near: no bite, nothing taken
    const uint16_t idle_slots[] = {26, 29, 30};
    for (int i = 0; i < crabs; i++)
        add_entity(int16_t(40 + 90 * i), int16_t(CRAB_Y + 30 * i), idle_slots[i], ENT_CRABE, -0xC000, 0, 24, 16, 0, 0);
    const int target = CRAB_Y - 40; // every crab in view
    std::vector<std::vector<int>> shown;
    for (int left = rest; left > 0;) {
        offset_map_y = view;
        gere_ents();
        std::vector<int> row;
        for (int i = 0; i < crabs; i++) {
            const int y = fix_px(tab_ents[i].y);
            row.push_back(y + CRAB_H > view && y < view + VIEW_ROWS ? tab_ents[i].spr : NOT_IN_VIEW);
        }
        shown.push_back(row);
        if (view == target)
            left--;
        else
            view = speed < 0 ? std::max(target, view + speed) : std::min(target, view + speed);
    }
    return shown;
}

// The most frames in a row that crab i kept one sprite over the last
// `frames` frames.
int longest_still(const std::vector<std::vector<int>>& shown, int i, int frames)
{
    int best = 0, run = 0;
    for (size_t f = shown.size() - size_t(frames); f < shown.size(); f++) {
        run = f > shown.size() - size_t(frames) && shown[f][size_t(i)] == shown[f - 1][size_t(i)] ? run + 1 : 1;
        best = std::max(best, run);
    }
    return best;
}

} // namespace

TEST(SharedSequences, TwoAndThreeCrabsInViewEachShowOnlyCrabsAndAnimate)
{
    const std::vector<uint8_t> real = read_bytes(std::string(DATA_DIR) + "/sprites.seq");
    ASSERT_EQ(real.size(), size_t(SEQ_FILE_SIZE));
    constexpr int REST = 250;     // 10 seconds in view
    constexpr int STILL_MAX = 25; // a crab never stands still a whole second
    // The hero climbs at a few px a frame (the crabs come down into view)
    // and falls at up to 5.6 (they come up from below it).
    struct Way {
        const char* what;
        int view;
        int speed;
    };
    const Way ways[] = {
        {"coming down into view", CRAB_Y + 60 + 80, -4},
        {"coming up into view", CRAB_Y - 300, 6},
    };
    for (int crabs : {2, 3})
        for (const Way& w : ways) {
            SCOPED_TRACE(std::to_string(crabs) + " crabs " + w.what);
            const auto shown = run_crabs(real, crabs, w.view, w.speed, REST);
            for (size_t f = 0; f < shown.size(); f++)
                for (int i = 0; i < crabs; i++) {
                    const int s = shown[f][size_t(i)];
                    ASSERT_TRUE(s == NOT_IN_VIEW || is_crab_sprite(s))
                        << "crab " << i << " drawn with sprite " << s << " on frame " << f;
                }
            for (int i = 0; i < crabs; i++)
                EXPECT_LE(longest_still(shown, i, REST), STILL_MAX) << "crab " << i;
        }

    // The trap the timing avoids: a 6-frame idle loop of delay 5 gives every
    // step to the same one of two crabs; the other never moves.
    const std::vector<int16_t> trap = with_sequence(build_sequences(), 33,
                                                    {5, 0, 0, 0, spr::CRAB_REST, spr::CRAB_CLAWS, spr::CRAB_REST,
                                                     spr::CRAB_EYES, spr::CRAB_REST, spr::CRAB_PINCH, -1});
    const auto stuck = run_crabs(seq_bytes(trap), 2, CRAB_Y - 300, 6, REST);
    EXPECT_EQ(std::max(longest_still(stuck, 0, REST), longest_still(stuck, 1, REST)), REST);
}

// ---- shapes the hero stands on --------------------------------------------------

// The art against the physics: the hero stands where the game's own tables
// say (tab_inc_col, tab_col_baleine), so every drawn top must be there.
TEST(SpriteShapes, BubbleTopsAreWhereTheContactTableStandsHim)
{
    const int first[] = {spr::BUBBLE0, spr::BUBBLE1, spr::BUBBLE2, spr::BUBBLE3};
    static_assert(std::size(first) == NB_BULLE_SIZES, "an entry for each of NB_BULLE_SIZES");
    const int frames[] = {4, 4, 4, 3};
    static_assert(std::size(frames) == NB_BULLE_SIZES, "an entry for each of NB_BULLE_SIZES");
    for (int size = 0; size < NB_BULLE_SIZES; size++)
        for (int f = 0; f < frames[size]; f++) {
            const int n = first[size] + f;
            const Image& img = sprites()[n];
            ASSERT_LE(img.w, CONTACT_COLS) << "sprite " << n << " is wider than the contact test reads";
            for (int c = 0; c < NB_INC_COLS; c++) {
                const int drawn = c < img.w ? first_opaque_row(img, c) : -1;
                EXPECT_EQ(drawn, tab_inc_col[size][c]) << "sprite " << n << " column " << c;
            }
        }
}

TEST(SpriteShapes, WhaleBackIsWhereTheSupportTableStandsHim)
{
    // The game stands him WHALE_SUPPORT_UP above the back's depth, his feet
    // PLAYER_H - 1 below that: the back's top pixel is at depth + this.
    const int row0 = PLAYER_H - WHALE_SUPPORT_UP;
    const int frames[][3] = {{spr::WHALE_L, spr::WHALE_L + 1, spr::WHALE_L + 2},
                             {spr::WHALE_R, spr::WHALE_R + 1, spr::WHALE_R_C}};
    for (int dir = 0; dir < 2; dir++)
        for (int n : frames[dir]) {
            const Image& img = sprites()[n];
            ASSERT_EQ(img.w, WHALE_W);
            for (int c = 0; c < WHALE_TABLE_W; c++) {
                const int depth = tab_col_baleine[dir][c];
                if (c >= WHALE_W) {
                    EXPECT_EQ(depth, -1) << "a back beyond the sprite, column " << c;
                } else if (depth >= 0) {
                    EXPECT_EQ(first_opaque_row(img, c), depth + row0) << "sprite " << n << " column " << c;
                }
            }
        }
}

TEST(SpriteShapes, HeroStandsOnRow21WithinHisColumns)
{
    std::vector<int> hero;
    for (int n = 0; n <= 18; n++)
        hero.push_back(n);
    for (int n = 25; n <= 29; n++)
        hero.push_back(n);
    for (int n : hero) {
        const Image& img = sprites()[n];
        ASSERT_EQ(img.w, 22);
        ASSERT_EQ(img.h, 22);
        int lowest = -1, left = 99, right = -1;
        for (int y = 0; y < img.h; y++)
            for (int x = 0; x < img.w; x++)
                if (img.at(x, y) != KEY_MAGENTA) {
                    lowest = y;
                    if (y < ANKLE_ROW) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
        EXPECT_EQ(lowest, 21) << "sprite " << n;
        EXPECT_GE(left, 6) << "sprite " << n;
        EXPECT_LE(right, 17) << "sprite " << n;
    }
}

TEST(SpriteShapes, CheckerNoticesABrokenBubbleAndWhale)
{
    std::vector<Image> s = sprites();
    ASSERT_EQ(check_sprites(s), "");
    s[spr::BUBBLE2 + 1].at(10, 0) = 0xFFFFFF; // a pixel above the surface
    EXPECT_NE(check_sprites(s).find("bubble sprite 48 column 10"), std::string::npos);
    s = sprites();
    s[spr::WHALE_R].at(70, 0) = 0x406080;
    EXPECT_NE(check_sprites(s).find("whale sprite 97"), std::string::npos);
}

TEST(SpriteShapes, TurnFramesAndEelAttackFramesKeepTheirPlace)
{
    // Frames that replace one another are the same size, so nothing jumps.
    const int shark[] = {77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91};
    for (int n : shark) {
        EXPECT_EQ(sprites()[n].w, sprites()[77].w) << n;
        EXPECT_EQ(sprites()[n].h, sprites()[77].h) << n;
    }
    for (int n = 192; n <= 200; n++)
        EXPECT_EQ(sprites()[n].w, sprites()[192].w) << n;
    // An attack frame is drawn 16 px up and left: 16 px wider on each side.
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(sprites()[spr::EEL_L_ATTACK + k].w, sprites()[spr::EEL_L_CALM].w + 32);
        EXPECT_EQ(sprites()[spr::EEL_R_ATTACK + k].w, sprites()[spr::EEL_R_CALM].w + 32);
    }
}

TEST(SpriteArt, EveryUsedNumberIsDrawnAndNothingIsPink)
{
    const std::vector<int16_t> w = build_sequences();
    std::vector<bool> used(SPRITE_COUNT, false);
    for (int n = 0; n < SEQ_COUNT; n++)
        for (int f : seq_frames(w, n))
            if (!(n == 34 || n == 35) || f != 0)
                used[f] = true;
    for (int n :
         {58, 61, 69, 77, 94, 118, 164, 165, 218, 219, 109, 110, 111, 112, 113, 114, 115, 116, 117, 181, 182, 183})
        used[n] = true;
    for (int n = 119; n <= 158; n++)
        used[n] = true;
    for (int n = 0; n < SPRITE_COUNT; n++) {
        const Image& img = sprites()[n];
        if (used[n]) {
            EXPECT_GT(img.w * img.h, 25) << "sprite " << n << " is used but not drawn";
        }
        for (uint32_t p : img.px) {
            if (p == KEY_MAGENTA)
                continue;
            const int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
            ASSERT_FALSE(r > 200 && g < 70 && b > 200) << "pink pixel in sprite " << n;
            ASSERT_EQ(key_safe(p), p) << "sprite " << n << " has a colour that turns into the key";
        }
    }
    for (int n = 119; n <= 158; n++) {
        EXPECT_LE(sprites()[n].w, 16) << n;
        EXPECT_EQ(sprites()[n].h, 16) << n;
    }
    for (int n : {118, 164, 165})
        EXPECT_LE(sprites()[n].w, 200) << n;
}

// ---- sheet, fonts and pictures --------------------------------------------------

TEST(SpriteSheet, PackedSpritesDoNotOverlapAndAreCopiedIntact)
{
    std::vector<SpriteRect> r;
    const Image sheet = pack_sheet(sprites(), r);
    ASSERT_EQ(check_index(r, sheet.w, sheet.h), "");
    for (int a = 0; a < SPRITE_COUNT; a++) {
        for (int b = a + 1; b < SPRITE_COUNT; b++) {
            const bool apart = r[a].x + r[a].w <= r[b].x || r[b].x + r[b].w <= r[a].x || r[a].y + r[a].h <= r[b].y ||
                               r[b].y + r[b].h <= r[a].y;
            EXPECT_TRUE(apart) << "sprites " << a << " and " << b << " overlap";
        }
        const Image& img = sprites()[a];
        for (int y = 0; y < img.h; y++)
            for (int x = 0; x < img.w; x++)
                ASSERT_EQ(sheet.at(r[a].x + x, r[a].y + y), img.at(x, y)) << "sprite " << a;
    }
    r[7].x = sheet.w - 1;
    EXPECT_NE(check_index(r, sheet.w, sheet.h).find("sprite 7"), std::string::npos);
}

TEST(SpriteFonts, PanelFontHasEveryGlyphWhereTheGameLooks)
{
    const Image font = draw_font8_picture();
    ASSERT_GE(font.w, 320);
    ASSERT_GE(font.h, 24);
    auto ink = [&](char c) {
        const int g = c - 32;
        int n = 0;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                n += font.at(8 * (g % 40) + x, 8 * (g / 40) + y) == 0xFFFFFF ||
                     font.at(8 * (g % 40) + x, 8 * (g / 40) + y) == 0xC8DCFF;
        return n;
    };
    EXPECT_EQ(ink(' '), 0);
    for (char c = 33; c < 127; c++)
        EXPECT_GT(ink(c), 2) << "glyph '" << c << "'";
    // 'S' of "SCORE" comes from square (88, 8): glyph 51.
    EXPECT_NE(font.at(88 + 2, 8 + 0), KEY_MAGENTA);
    // Distinct letters get distinct bitmaps.
    for (int a = 0; a < FONT8_COUNT; a++)
        for (int b = a + 1; b < FONT8_COUNT; b++)
            EXPECT_NE(FONT8[a], FONT8[b]) << "glyphs " << a + 32 << " and " << b + 32;
}

TEST(SpritePictures, SizesAndNoKeyColour)
{
    struct Pic {
        const char* name;
        Image img;
        int w, h;
    };
    const Pic pics[] = {
        {"menu", draw_menu_picture(sprites()), 320, 240},
        {"panel", draw_panel_picture(), 320, 40},
        {"final", draw_final_picture(sprites()), 320, 240},
    };
    for (const Pic& p : pics) {
        EXPECT_EQ(p.img.w, p.w) << p.name;
        EXPECT_EQ(p.img.h, p.h) << p.name;
        int key = 0;
        for (uint32_t px : p.img.px)
            key += key_safe(px) != px || px == KEY_MAGENTA;
        EXPECT_EQ(key, 0) << p.name;
    }
}

TEST(SpriteFiles, WrittenFilesHaveTheirSizesAndRepeatExactly)
{
    char tmpl[] = "/tmp/sprites_data_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string a = std::string(tmpl) + "/a", b = std::string(tmpl) + "/b";
    mkdir(a.c_str(), 0755);
    mkdir(b.c_str(), 0755);
    gen_sprites(a);
    gen_sprites(b);
    EXPECT_EQ(read_bytes(a + "/sprites.idx").size(), 1760u);
    EXPECT_EQ(read_bytes(a + "/sprites.seq").size(), 910u);
    EXPECT_EQ(read_bytes(a + "/menu.bmp").size(), 54u + 320 * 240 * 3);
    EXPECT_EQ(read_bytes(a + "/panel.bmp").size(), 54u + 320 * 40 * 3);
    EXPECT_EQ(read_bytes(a + "/fin_pic.bmp").size(), 54u + 320 * 240 * 3);
    for (const char* f : {"sprites.bmp", "sprites.idx", "sprites.seq", "font3.bmp", "menu.bmp", "panel.bmp",
                          "fin_pic.bmp", "sprites_sheet.png"}) {
        const std::vector<uint8_t> x = read_bytes(a + "/" + f);
        EXPECT_FALSE(x.empty()) << f;
        EXPECT_EQ(x, read_bytes(b + "/" + f)) << f << " differs between runs";
    }
    // The index names rectangles inside the written sheet.
    const std::vector<uint8_t> idx = read_bytes(a + "/sprites.idx");
    const std::vector<uint8_t> bmp = read_bytes(a + "/sprites.bmp");
    const int sheet_w = le16(&bmp.at(18)), sheet_h = le16(&bmp.at(22));
    for (int n = 0; n < SPRITE_COUNT; n++) {
        auto field = [&](int k) { return le16s(&idx.at(size_t(8 * n + 2 * k))); };
        EXPECT_LE(field(0) + field(2), sheet_w) << n;
        EXPECT_LE(field(1) + field(3), sheet_h) << n;
    }
    for (const std::string& dir : {a, b}) {
        for (const char* f : {"sprites.bmp", "sprites.idx", "sprites.seq", "font3.bmp", "menu.bmp", "panel.bmp",
                              "fin_pic.bmp", "sprites_sheet.png"})
            std::remove((dir + "/" + f).c_str());
        rmdir(dir.c_str());
    }
    rmdir(tmpl);
}
