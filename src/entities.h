// entities.h -- creatures and collectibles, their animation sequences,
// and the score pop-ups.
//
// The entities module owns the animation sequences loaded from
// "sprites.seq" (tab_sequences, pt_seq) and their stepping, and the
// score pop-ups (tab_spr_bonus).  Any module may step or reset a
// sequence; nobody else writes the pop-up slots.
#pragma once

#include <cstdint>

constexpr int NB_SEQUENCES = 41;
constexpr int SEQ_FILE_WORDS = 455;
constexpr int SEQ_FILE_SIZE = SEQ_FILE_WORDS * 2;  // 910 bytes
constexpr int SEQ_HEADER_WORDS = 4; // delay, countdown, position, loop position
constexpr int SEQ_SHARK_RIGHT = 14; // frame slots 3..6 rewritten by the shark
constexpr int SEQ_SHARK_LEFT = 15;
constexpr int NB_SPR_BONUS = 8;
constexpr int NB_BONUS_KINDS = 5; // pop-up kinds, 0 unused

// Sequence numbers the hero plays.
constexpr int SEQ_PLAYER_LEFT = 0;
constexpr int SEQ_PLAYER_RIGHT = 1;
constexpr int SEQ_PLAYER_STAND = 2;

// Score pop-up kinds (index of tab_val_bonus).
constexpr int16_t BONUS_100 = 1;
constexpr int16_t BONUS_500 = 2;
constexpr int16_t BONUS_1000 = 3;
constexpr int16_t BONUS_LIFE = 4;
constexpr int16_t BONUS_TIMER = 28; // frames x 2: every source starts at 28

struct sSprBonus {
    int16_t bonus; // pop-up kind 1..4, 0 = free slot
    int16_t timer; // remaining life, falls by 2 a frame
    int16_t x;     // px, world x of the sprite's left edge
    int16_t y;     // px, world y of its top; rises 2 a frame
};

extern int16_t tab_sequences[SEQ_FILE_WORDS]; // "sprites.seq" as loaded
extern int16_t* pt_seq[NB_SEQUENCES];          // start of each sequence
extern sSprBonus tab_spr_bonus[NB_SPR_BONUS];
extern const int32_t tab_val_bonus[NB_BONUS_KINDS]; // points, -1 = one life
extern const int16_t tab_spr_val_bonus[16];     // 4 sprites per kind

// The whale as the last entity pass left it, read by the hero's support test.
extern int16_t baleine_x;   // px, x of the whale's sprite; -1 = no whale handled
extern int16_t baleine_y;   // px, y of the whale's sprite
extern int16_t baleine_dir; // -1 swimming left, 1 swimming right

// Checks 910 bytes of sequence data and splits them into tab_sequences
// and pt_seq; ends the game with a "Problem" line if they are unsound.
void parse_sequences(const uint8_t* bytes);
void load_sequences();
void reset_seq(int16_t* seq);
void gere_seq(int16_t* seq, int16_t* sprite);

void init_entities();
void add_spr_bonus(int16_t x, int16_t y, int16_t bonus, int16_t timer);
void aff_spr_bonus();
