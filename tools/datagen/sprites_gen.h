// sprites_gen.h -- the sprite art, fonts, pictures and animation sequences.
//
// gen_sprites() (sprites_gen.cpp) assembles what the files below draw:
//   sprites_paint.cpp    cairo helpers and the stroke lettering shared by all art
//   sprites_hero.cpp     the diver
//   sprites_sea.cpp      bubbles, whale and the sea creatures
//   sprites_items.cpp    collectibles, pop-ups, messages, big font, oxygen icon
//   sprites_font8.cpp    the 8x8 panel font (a bitmap table)
//   sprites_seq.cpp      the 41 animation sequences and their checks
//   sprites_pictures.cpp title picture, panel and final picture
// The game reads fixed sprite numbers and shapes; the numbers are named
// here so the art, the sequences and the checks agree.
#pragma once

#include "datagen.h"
#include "entities.h"
#include "player.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ---- sprite numbers --------------------------------------------------------
constexpr int SPRITE_COUNT = 220;

namespace spr {
// The diver.  Flash frames are the game's hit-flash replacements.
constexpr int HERO_STAND = 0;        // 0, 1
constexpr int HERO_STAND_FLASH = 2;  // 2, 3
constexpr int HERO_LEFT_FLASH = 4;   // 4..8
constexpr int HERO_LEFT = 9;         // 9..13
constexpr int HERO_RIGHT = 14;       // 14..18
constexpr int HERO_RIGHT_FLASH = 25; // 25..29
constexpr int HERO_STAND_FRAMES = 2;
constexpr int HERO_WALK_FRAMES = 5;
constexpr int HERO_LAST = 24; // hero sequences stay within 0..24

constexpr int JELLY_BLUE = 36;   // 36..38
constexpr int BUBBLE0 = 39;      // 39..42 size 0
constexpr int BUBBLE1 = 43;      // 43..46 size 1
constexpr int BUBBLE2 = 47;      // 47..50 size 2
constexpr int BUBBLE3 = 51;      // 51..53 size 3
constexpr int BUBBLE_BURST = 54; // 54..57, one per size
constexpr int JELLY_PINK = 58;   // 58..60 (58 is the placed sprite)
constexpr int EEL_L_CALM = 61;   // 61..64 eel from the left (faces right)
constexpr int EEL_L_ATTACK = 65; // 65..68
constexpr int EEL_R_CALM = 69;   // 69..72 eel from the right (faces left)
constexpr int EEL_R_ATTACK = 73; // 73..76
// Shark.  Right-swimming frames A, B, C, D and the two jaw frames; the
// game writes D (78/83) or the jaws (80,81 / 85,86) into the swim loops.
constexpr int SHARK_R_A = 77, SHARK_R_D = 78, SHARK_R_B = 79, SHARK_R_JAW1 = 80, SHARK_R_JAW2 = 81, SHARK_R_C = 82;
constexpr int SHARK_L_D = 83, SHARK_L_A = 84, SHARK_L_JAW1 = 85, SHARK_L_JAW2 = 86;
constexpr int SHARK_TURN_R = 87, SHARK_TURN_MID = 88, SHARK_TURN_L = 89;
constexpr int SHARK_L_B = 90, SHARK_L_C = 91;
constexpr int WHALE_R_C = 93; // third right-swimming whale frame
constexpr int WHALE_L = 94;   // 94..96 swimming left (94 is the placed sprite)
constexpr int WHALE_R = 97;   // 97, 98 (+93) swimming right
constexpr int CRAB_REST = 99;
constexpr int CRAB_CLAWS = 100, CRAB_EYES = 101, CRAB_PINCH = 108;
constexpr int CRAB_R1 = 102, CRAB_R2 = 104, CRAB_R3 = 107; // step right
constexpr int CRAB_L1 = 105, CRAB_L2 = 103, CRAB_L3 = 106; // step left (103 fixed)
constexpr int POP_100 = 109;                               // 109..111
constexpr int POP_500 = 112;                               // 112..114
constexpr int POP_1000 = 115;                              // 115..117
constexpr int MSG_GET_READY = 118;
constexpr int BIG_FONT = 119; // 119..158
constexpr int BIG_FONT_COUNT = 40;
constexpr int JELLY_VIOLET = 159; // 159..161
constexpr int MSG_SECRET_BONUS = 164;
constexpr int MSG_LOW_OXYGEN = 165;
constexpr int SQUID = 166;     // 166..169
constexpr int OCTOPUS = 170;   // 170..173
constexpr int OYSTER = 174;    // 174..176
constexpr int PEARL = 177;     // 177..180
constexpr int POP_LIFE = 181;  // 181..183
constexpr int GEM_RED = 184;   // 184..186
constexpr int GEM_GREEN = 187; // 187..189
constexpr int SWORD_TURN_R = 192, SWORD_TURN_MID = 193, SWORD_TURN_L = 194;
constexpr int SWORD_R = 195;  // 195..197
constexpr int SWORD_L = 198;  // 198..200
constexpr int BOTTLE = 201;   // 201..203
constexpr int LIFE = 204;     // 204..206
constexpr int GEM_BLUE = 207; // 207..209
constexpr int OXY_ICON = 218; // 218, 219 (warning)
} // namespace spr

// ---- shapes the game's physics reads ---------------------------------------
constexpr int BUBBLE_SIZES = 4;
constexpr int BUBBLE_COLS_MAX = 29;
// Row of the top surface of a bubble sprite, per column; the sprite is as
// wide as its row has entries (8, 16, 23, 29).  The hero stands here.
extern const std::array<std::vector<int>, BUBBLE_SIZES> BUBBLE_TOP_ROWS;

// Depth of the whale's back below its highest point, per column, for the
// left-swimming whale (-1: no back there).  The right-swimming whale is the
// mirror image.  The back's top pixel sits at row depth + WHALE_BACK_ROW0.
extern const std::array<int, WHALE_W> WHALE_BACK_LEFT;
constexpr int WHALE_BACK_ROW0 = PLAYER_H - WHALE_SUPPORT_UP; // 2: where the game stands him

constexpr int HERO_W = 22, HERO_H = 22;
constexpr int HERO_BODY_X0 = 6, HERO_BODY_X1 = 17;
constexpr int HERO_FEET_ROW = 21;
constexpr int ANKLE_ROW = 18; // from this row down his flippers may reach past the body columns

// ---- art -------------------------------------------------------------------
// Every sprite as its own picture, indexed by sprite number (unused numbers
// hold a 1x1 key pixel).
std::vector<Image> draw_all_sprites();

void draw_hero_sprites(std::vector<Image>& s);
void draw_sea_sprites(std::vector<Image>& s);
void draw_item_sprites(std::vector<Image>& s);

// 8x8 panel font: glyph of character 32+g, one byte per row, bit 7 = left.
constexpr int FONT8_FIRST = 32, FONT8_COUNT = 96, FONT8_PER_ROW = 40;
extern const std::array<std::array<uint8_t, 8>, FONT8_COUNT> FONT8;
Image draw_font8_picture();
// Draws text with the 8x8 font into img (any character 32..127).
void font8_print(Image& img, int x, int y, const std::string& text, uint32_t rgb);

// The pictures reuse the finished sprites (indexed by sprite number).
Image draw_menu_picture(const std::vector<Image>& sprites);
Image draw_panel_picture();
Image draw_final_picture(const std::vector<Image>& sprites);
// Each pixel of img repeated k times in both directions.
Image scale_image(const Image& img, int k);

// ---- sequences -------------------------------------------------------------
constexpr int SEQ_COUNT = NB_SEQUENCES;
constexpr int SEQ_WORDS = SEQ_FILE_WORDS;
// The 455 words of sprites.seq.
std::vector<int16_t> build_sequences();
// Empty when the words pass the game's own loader check (check_sequences)
// and keep the hero within his hit-flash frames, else what is wrong.
std::string check_sequence_words(const std::vector<int16_t>& words);

// ---- sheet -----------------------------------------------------------------
struct SpriteRect {
    int x, y, w, h;
};
// Packs the sprites into one sheet; rects[n] is where sprite n landed.
Image pack_sheet(const std::vector<Image>& sprites, std::vector<SpriteRect>& rects);
// Empty when every sprite shape the game's physics and the index rely on holds.
std::string check_sprites(const std::vector<Image>& sprites);
std::string check_index(const std::vector<SpriteRect>& rects, int sheet_w, int sheet_h);
