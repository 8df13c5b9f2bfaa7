// entities.h -- creatures and collectibles, their animation sequences,
// and the score pop-ups.
//
// The entities module owns the table of the level's creatures and items
// (tab_ents), their working data (ent_datas), the five level lists, the
// animation sequences loaded from "sprites.seq" (tab_sequences, pt_seq)
// and their stepping, the pearl glitter history and the score pop-ups
// (tab_spr_bonus).  Any module may step or reset a sequence; nobody else
// writes the table, the working data or the pop-up slots.  The whale and
// shark globals are written only by the entity pass; the hero reads them.
#pragma once

#include "fixed.h"
#include "game.h"
#include <cstddef>
#include <cstdint>
#include <iterator>

constexpr int NB_SEQUENCES = 41;
constexpr int SEQ_FILE_WORDS = 455;
constexpr int SEQ_FILE_SIZE = SEQ_FILE_WORDS * 2; // 910 bytes
constexpr int SEQ_HEADER_WORDS = 4;               // delay, countdown, position, loop position
// The words of a sequence's header.
constexpr int SEQ_DELAY = 0;        // word: extra calls a frame stays
constexpr int SEQ_COUNTDOWN = 1;    // word: calls left before a step
constexpr int SEQ_POSITION = 2;     // word: frame shown last, -1 = none
constexpr int SEQ_LOOP = 3;         // word: where stepping goes on
constexpr int16_t SEQ_END = -1;     // the word after a sequence's last frame
constexpr int SEQ_SHARK_RIGHT = 14; // frame slots 3..6 rewritten by the shark
constexpr int SEQ_SHARK_LEFT = 15;
constexpr int NB_SPR_BONUS = 8;
constexpr int NB_ENTS = 64;       // entries of tab_ents
constexpr int NB_ENT_DATAS = 35;  // working slots
constexpr int NB_ENT_WORDS = 11;  // words a working slot
constexpr int NB_ANIM_PERLES = 8; // frames of pearl glitter history

constexpr int WINDOW_ABOVE = 64;  // px above the view's top still processed
constexpr int WINDOW_BELOW = 288; // px below the view's top still processed
constexpr int HERO_BOX = 22;      // px, the hero's contact box is square

// An eel's working words: speeds and accelerations (16.16 px a frame), then
// the place and speeds it starts again from once past a side, then its
// calm and attacking sequences and the one it shows.
enum {
    EEL_XSPEED,
    EEL_XACC,
    EEL_YSPEED,
    EEL_YACC,
    EEL_RESTART_X,
    EEL_RESTART_Y,
    EEL_RESTART_XSPEED,
    EEL_RESTART_YSPEED,
    EEL_SEQ_CALM,
    EEL_SEQ_ATTACK,
    EEL_SEQ
};
constexpr int EEL_RIGHT_OUT = 319; // px: past this it starts again
constexpr int EEL_LEFT_OUT = -49;  // px: and past this
// A whale's working words: its x speed (16.16 px a frame) and its sequence.
enum { WHALE_XSPEED, WHALE_UNUSED, WHALE_SEQ };
constexpr int WHALE_LEFT_OUT = -200; // px: swimming left, past this it comes in at WHALE_RIGHT_OUT
constexpr int WHALE_RIGHT_OUT = 320; // px: swimming right, past this it comes in at WHALE_LEFT_OUT

// Entity kinds: the number picks the behaviour.
enum {
    ENT_MEDUSE = 0,   // jellyfish
    ENT_BALEINE = 1,  // whale
    ENT_ANGUILLE = 2, // eel
    ENT_POULPE = 3,   // squid
    ENT_HUITRE = 4,   // oyster
    ENT_CRABE = 5,    // crab
    ENT_REQUIN = 6,   // shark
    ENT_PERLE = 7,    // pearl
    ENT_GEM = 8,      // gem
    ENT_LIVE = 9,     // extra life
    ENT_OXYGENE = 10, // oxygen bottle
    ENT_ESPADON = 11, // swordfish
    ENT_PIEUVRE = 12, // octopus
    NB_ENT_KINDS
};

// Sequences the creatures and items play.
constexpr int SEQ_JELLY_FIRST = 7;     // 7, 8, 9 by working slot
constexpr int SEQ_EEL_LEFT_CALM = 10;  // eel from the left; 11 attacking
constexpr int SEQ_EEL_RIGHT_CALM = 12; // eel from the right; 13 attacking
constexpr int SEQ_SHARK_TURN_L = 16;   // turning to swim left; 17 to swim right
constexpr int SEQ_SWORD_RIGHT = 18;    // 19 left, 20 and 21 turns
constexpr int SEQ_WHALE_RIGHT = 22;    // 23 swimming left
constexpr int SEQ_PEARL = 25;
constexpr int SEQ_CRAB_IDLE = 33;
constexpr int SEQ_CRAB_STEP_R = 34;
constexpr int SEQ_CRAB_STEP_L = 35;
constexpr int SEQ_SQUID = 36;

// Sprites the behaviours test for.
constexpr int16_t SPR_SHARK_TURNED_L = 89; // end of the turn to the left
constexpr int16_t SPR_SHARK_TURNED_R = 87;
constexpr int16_t SPR_SWORD_TURNED_L = 194;
constexpr int16_t SPR_SWORD_TURNED_R = 192;
constexpr int16_t SPR_CRAB_REST = 99;      // the crab's resting pose
constexpr int16_t SPR_CRAB_MID_LEFT = 103; // half-way through a step left
constexpr int16_t SPR_STEP_END = 0;        // ends a crab's step, never drawn

// An item's pick-up box, against the hero's box (strict edges).
struct sItemBox {
    int16_t dx0, dx1; // the item spans xi + dx0 .. xi + dx1 (exclusive)
    int16_t dy1;      // and yi .. yi + dy1 (exclusive)
};

// Where the hero wakes a creature (the eel's attack, the shark's jaws):
// px from its whole x and y, strict edges against his box.
struct sReach {
    int16_t left, right, top, bottom;
};

// One set of a kind's speeds, 16.16 px a frame: where it starts, what each
// frame adds, the limit, for x and for y.  A crab steps instead: vx is its
// step (a step right at the step's end; a step left vx - ax at its start
// and ax half-way).
struct sSpeeds {
    fixed_t vx, ax, vx_max;
    fixed_t vy, ay, vy_max;
};
constexpr int NB_KIND_SPEEDS = 3; // sets a kind's working slots choose from

// What a kind of creature or item is (flags).
enum {
    KIND_CREATURE = 1, // it moves or bites: not an item
    KIND_ITEM = 2,     // the hero picks it up
    KIND_SWIMS = 4,    // its whole path must keep out of rock
    KIND_WRAPS = 8,    // it crosses the side walls (the data compiler lets it)
    KIND_SITS = 16,    // it stands on a floor wherever it goes
};
// A frame of contact with a creature changes the oxygen by col_oxygene / BITE_SHARE.
constexpr int16_t BITE_SHARE = 2;

// One kind of creature or item, the row of tab_kinds for its ENT_* number:
// its name, flags, the sprite it is placed with (from the left, or any;
// from the right), its sequences (a swimmer's by state: right, left,
// turning left, turning right), the sprites that end a swimmer's turns
// (left, right), its contact box (a creature's, from its x and y), the
// oxygen every one of the kind gives on contact (0: each place says), its
// bite's share, its reach, an item's pick-up box and pop-up, its speeds.
struct sKind {
    const char* name;
    uint16_t flags;
    int16_t spr[2];
    int16_t seq[4];
    int16_t turned[2];
    uint16_t col_w, col_h;
    int16_t col_dx, col_dy;
    int32_t oxygen; // 16.16 units
    int16_t bite_share;
    sReach reach;
    sItemBox pickup;
    int16_t bonus; // BONUS_*
    sSpeeds speeds[NB_KIND_SPEEDS];
};

// Score pop-up kinds (index of tab_val_bonus).
constexpr int16_t BONUS_100 = 1;
constexpr int16_t BONUS_500 = 2;
constexpr int16_t BONUS_1000 = 3;
constexpr int16_t BONUS_LIFE = 4;

// A row per kind, by ENT_* number.
// clang-format off
inline constexpr sKind tab_kinds[] = {
    //  name          flags                                  spr       seq                  turned
    //  box w, h, dx, dy  oxygen   bite        reach           pick-up      bonus
    //  speeds {vx, ax, vx_max, vy, ay, vy_max}, ...
    {"JELLYFISH", KIND_CREATURE | KIND_SWIMS,              {58, 58}, {SEQ_JELLY_FIRST, SEQ_JELLY_FIRST + 1, SEQ_JELLY_FIRST + 2, -1},       {0, 0},
     18, 18, 3, 3,       0,       BITE_SHARE, {0, 0, 0, 0},   {0, 0, 0},   0,
     {{0, 0, 0, FIX(-2.0), FIX(0.125), FIX(2.0)}, {0, 0, 0, FIX(-3.0), FIX(0.125), FIX(3.0)}}},
    {"WHALE",     KIND_CREATURE | KIND_SWIMS | KIND_WRAPS, {94, 94}, {SEQ_WHALE_RIGHT, SEQ_WHALE_RIGHT + 1, -1, -1},    {0, 0},
     32, 32, 0, 0,       0,       BITE_SHARE, {0, 0, 0, 0},   {0, 0, 0},   0,
     {{FIX(0.5), 0, 0, 0, 0, 0}, {FIX(-0.5), 0, 0, 0, 0, 0}}},
    {"EEL",       KIND_CREATURE | KIND_SWIMS | KIND_WRAPS, {61, 69}, {SEQ_EEL_LEFT_CALM, SEQ_EEL_LEFT_CALM + 1, SEQ_EEL_RIGHT_CALM, SEQ_EEL_RIGHT_CALM + 1},    {0, 0},
     44, 26, 0, -8,      0,       BITE_SHARE, {0, 48, -22, 26}, {0, 0, 0}, 0,
     {{FIX(1.0), 0x0B00, 0, FIX(2.0), -0x0800, 0}, {FIX(-1.0), -0x0E00, 0, FIX(2.0), -0x0800, 0}}},
    {"SQUID",     KIND_CREATURE | KIND_SWIMS,              {0, 0},   {SEQ_SQUID, -1, -1, -1},    {0, 0},
     16, 28, 17, 0,      0,       BITE_SHARE, {0, 0, 0, 0},   {0, 0, 0},   0,
     {{0, 0, 0, 0, FIX(-0.25), FIX(3.0)}, {0, 0, 0, 0, FIX(-0.25), FIX(5.0)}, {0, 0, 0, 0, FIX(-0.25), FIX(4.0)}}},
    {"OYSTER",    KIND_CREATURE | KIND_SITS,               {0, 0},   {39, -1, -1, -1},    {0, 0},
     14, 12, 0, 4,       -0x8000, BITE_SHARE, {0, 0, 0, 0},   {0, 0, 0},   0,
     {}},
    {"CRAB",      KIND_CREATURE | KIND_SITS,               {0, 0},   {SEQ_CRAB_IDLE, SEQ_CRAB_STEP_R, SEQ_CRAB_STEP_L, -1},    {0, 0},
     24, 16, 0, 0,       0,       BITE_SHARE, {0, 0, 0, 0},   {0, 0, 0},   0,
     {{FIX(4.0), FIX(1.0), 0, 0, 0, 0}}},
    {"SHARK",     KIND_CREATURE | KIND_SWIMS,              {77, 77}, {SEQ_SHARK_RIGHT, SEQ_SHARK_LEFT, SEQ_SHARK_TURN_L, SEQ_SHARK_TURN_L + 1}, {SPR_SHARK_TURNED_L, SPR_SHARK_TURNED_R},
     46, 22, 0, 2,       0,       BITE_SHARE, {-16, 64, -8, 32}, {0, 0, 0}, 0,
     {{0, FIX(0.125), FIX(3.0), FIX(-2.0), FIX(0.125), FIX(2.0)}, {0, FIX(0.125), FIX(4.0), FIX(-2.0), FIX(0.125), FIX(2.0)}}},
    {"PEARL",     KIND_ITEM,                               {0, 0},   {SEQ_PEARL, -1, -1, -1},    {0, 0},
     0, 0, 0, 0,         0,       0,          {0, 0, 0, 0},   {7, 3, 4},   BONUS_1000,
     {}},
    {"GEM",       KIND_ITEM,                               {0, 0},   {28, 29, 30, -1},    {0, 0},
     0, 0, 0, 0,         0,       0,          {0, 0, 0, 0},   {4, 11, 16}, BONUS_500,
     {}},
    {"LIFE",      KIND_ITEM,                               {0, 0},   {32, -1, -1, -1},    {0, 0},
     0, 0, 0, 0,         0,       0,          {0, 0, 0, 0},   {4, 11, 16}, BONUS_LIFE,
     {}},
    {"OXYGEN",    KIND_ITEM,                               {0, 0},   {31, -1, -1, -1},    {0, 0},
     0, 0, 0, 0,         0,       0,          {0, 0, 0, 0},   {4, 10, 19}, BONUS_100,
     {}},
    {"SWORDFISH", KIND_CREATURE | KIND_SWIMS,              {0, 0},   {SEQ_SWORD_RIGHT, SEQ_SWORD_RIGHT + 1, SEQ_SWORD_RIGHT + 2, SEQ_SWORD_RIGHT + 3}, {SPR_SWORD_TURNED_L, SPR_SWORD_TURNED_R},
     40, 22, 12, 0,      0,       BITE_SHARE, {0, 0, 0, 0},   {0, 0, 0},   0,
     {{0, FIX(0.25), FIX(5.0), FIX(-2.0), FIX(0.125), FIX(2.0)}, {0, FIX(0.25), FIX(6.0), FIX(-2.0), FIX(0.25), FIX(2.0)}}},
    {"OCTOPUS",   KIND_CREATURE | KIND_SITS,               {0, 0},   {38, -1, -1, -1},    {0, 0},
     35, 32, 10, 7,      0xE000,  BITE_SHARE, {0, 0, 0, 0},   {0, 0, 0},   0,
     {}},
};
// clang-format on
static_assert(std::size(tab_kinds) == NB_ENT_KINDS, "one row per kind");

// One creature or item.
struct sEntity {
    fixed_t x;           // 16.16 px, left edge of the sprite
    fixed_t y;           // 16.16 px, top edge of the sprite
    uint16_t num_data;   // working slot, sequence or pearl phase, by kind
    uint16_t kind;       // ENT_*
    int32_t col_oxygene; // 16.16 units on contact: < 0 drains, > 0 refills, 0 none
    int16_t spr;         // sprite drawn
    uint16_t col_w;      // px, contact box width; a bottle's refill in units
    uint16_t col_h;      // px, contact box height
    int16_t col_dx;      // px, contact box offset from x
    int16_t col_dy;      // px, contact box offset from y
    uint16_t active;     // 1 = exists, 0 = collected
};

// The working data of one creature slot; each kind reads it its own way.
struct sEntData {
    int32_t word[NB_ENT_WORDS];
};

// One entry of a level list: the ten arguments of add_entity.
struct sEntPlace {
    int16_t x, y; // px, world position of the sprite's top left
    uint16_t num_data;
    uint16_t kind;
    int32_t col_oxygene; // 16.16 units
    uint16_t spr;
    uint16_t col_w, col_h;
    int16_t col_dx, col_dy;
};

// A list entry for a creature or item of `kind` at (x, y) with data
// number `num_data`: the sprite and contact box of its kind's row (an eel
// in an odd slot comes from the right), the oxygen on contact its kind's,
// or `oxygen` where the kind leaves that to each place.
constexpr sEntPlace ent_place(uint16_t kind, int16_t x, int16_t y, uint16_t num_data, int32_t oxygen = 0)
{
    const sKind& k = tab_kinds[kind];
    const int side = kind == ENT_ANGUILLE && num_data % 2 ? 1 : 0;
    return {x,       y,       num_data, kind,    k.oxygen != 0 ? k.oxygen : oxygen, uint16_t(k.spr[side]),
            k.col_w, k.col_h, k.col_dx, k.col_dy};
}

// Whether an entity can run without reading outside the working data,
// the sequences or the pearl history: its data number is one of the
// working slots its kind's rows use (ent_datas_org), a pearl's glitter
// phase, or a sequence number.  Every level list is checked with it when
// the game is built; the soak checks the live entities with it.
constexpr bool ent_data_fits(uint16_t kind, uint16_t num_data)
{
    switch (kind) {
    case ENT_ESPADON: return num_data <= 1;
    case ENT_REQUIN: return num_data == 2 || num_data == 24;
    case ENT_MEDUSE: return num_data >= 3 && num_data <= 9;
    case ENT_BALEINE: return num_data == 10 || num_data == 11;
    case ENT_ANGUILLE: return num_data >= 12 && num_data <= 23;
    case ENT_CRABE: return num_data >= 25 && num_data <= 30;
    case ENT_POULPE: return num_data >= 31 && num_data <= 34;
    case ENT_PERLE: return num_data < NB_ANIM_PERLES;
    case ENT_HUITRE:
    case ENT_GEM:
    case ENT_LIVE:
    case ENT_OXYGENE:
    case ENT_PIEUVRE: return num_data < NB_SEQUENCES;
    default: return false;
    }
}

extern sEntity tab_ents[NB_ENTS];
extern uint16_t nb_ents;                        // entries filled
extern sEntData ent_datas[NB_ENT_DATAS];        // live working data
extern const sEntData ent_datas_org[];          // NB_ENT_DATAS slots as each attempt starts
extern int16_t tab_anim_perles[NB_ANIM_PERLES]; // pearl sprite now, 1..7 frames ago
extern uint8_t flag_requin_attaque;             // 1: the hero is in the last shark's reach
constexpr int NB_BONUS_KINDS = 5;               // pop-up kinds, 0 unused

// Sequence numbers the hero plays.
constexpr int SEQ_PLAYER_LEFT = 0;
constexpr int SEQ_PLAYER_RIGHT = 1;
constexpr int SEQ_PLAYER_STAND = 2;

constexpr int16_t BONUS_TIMER = 28; // frames x 2: every source starts at 28

struct sSprBonus {
    int16_t bonus; // pop-up kind 1..4, 0 = free slot
    int16_t timer; // remaining life, falls by 2 a frame
    int16_t x;     // px, world x of the sprite's left edge
    int16_t y;     // px, world y of its top; rises 2 a frame
};

extern int16_t tab_sequences[SEQ_FILE_WORDS]; // "sprites.seq" as loaded
extern int16_t* pt_seq[NB_SEQUENCES];         // start of each sequence
extern sSprBonus tab_spr_bonus[NB_SPR_BONUS];
extern const int32_t tab_val_bonus[];     // NB_BONUS_KINDS: points, -1 = one life
extern const int16_t tab_spr_val_bonus[]; // 4 sprites per kind but the unused 0

// The whale as the last entity pass left it, read by the hero's support test.
extern int16_t baleine_x;   // px, x of the whale's sprite; -1 = no whale handled
extern int16_t baleine_y;   // px, y of the whale's sprite
extern int16_t baleine_dir; // -1 swimming left, 1 swimming right

// A sequence file, checked: its words and the word each sequence starts at.
struct sSequenceFile {
    int16_t words[SEQ_FILE_WORDS];
    int start[NB_SEQUENCES];
};
// Checks `size` bytes of sequence data (it must be 910): every sequence
// ends within the file, its frames name sprites, its positions lie
// within it, and the creatures find the frames they wait for.  Fills
// *out, or gives false with the reason in `why`; never exits.
bool check_sequences(const uint8_t* bytes, size_t size, sSequenceFile* out, char* why, size_t why_size);
// check_sequences into tab_sequences and pt_seq; ends the game with a
// "Problem" line if the data is unsound.
void parse_sequences(const uint8_t* bytes, size_t size);
// Reads "sprites.seq" from disk afresh into tab_sequences and pt_seq (every level start, via
// init_entities); parse_sequences ends the game on unsound data.
void load_sequences();
// Restarts a sequence: the next gere_seq shows its first frame at once.
void reset_seq(int16_t* seq);
// One call: after its delay's extra calls, the sequence steps to its next frame (its loop position
// after the last) and puts it in *sprite; nothing for null.  All who play a sequence share its counters.
void gere_seq(int16_t* seq, int16_t* sprite);

// The rules of the creatures and items as kernels over their arguments;
// they read and write nothing else, so tools can play them on copies.
// `seqs` holds the start of each of the NB_SEQUENCES sequences (pt_seq,
// or a tool's copy).
// Whether an entity at whole y `ey` is processed, the view's top at `offset`.
bool ent_in_window(int ey, int32_t offset);
// Whether the box left..right, top..bottom (exclusive) meets the hero's at (px, py).
bool hero_box_meets(int16_t px, int16_t py, int16_t left, int16_t right, int16_t top, int16_t bottom);
// The pick-up box of an item kind, or null for a creature.
const sItemBox* item_box(uint16_t kind);
// Whether the hero at (px, py) touches the item at whole (xi, yi).
bool item_touches(int16_t px, int16_t py, int16_t xi, int16_t yi, const sItemBox& box);
// 16.16 oxygen units a frame of contact with a creature of `kind` changes the supply by.
int32_t ent_bite(uint16_t kind, int32_t col_oxygene);
// Whether the hero at (px, py) is within reach `r` of a creature at whole (xi, yi).
bool hero_in_reach(int16_t px, int16_t py, int16_t xi, int16_t yi, const sReach& r);
// Whether a kind is a creature (it moves or bites), not an item.
bool ent_is_creature(uint16_t kind);
// Steps sequence n of `seqs` into *sprite, or restarts it; nothing for a
// number outside 0..40.
void gere_seq_in(int16_t* const* seqs, int32_t n, int16_t* sprite);
// reset_seq on sequence n of `seqs`; nothing for a number outside 0..40.
void reset_seq_in(int16_t* const* seqs, int32_t n);
// One frame of a creature's own moves and sequences, without drawing and
// without the hero: its place, its working slot `w` and the sequences it
// steers by.  Its looks that follow the hero (the eel's attack, the
// shark's bite frames) and the whale's globals are the gere_ functions' work.
// Jellyfish: bobs, its y speed changing by its step each frame and turning back at +-limit.
void dpl_meduse(sEntity* e, int32_t* w);
// Whale: x moves by its speed (+-0.5 px); it wraps from past -200 to 320 swimming left, from past
// 320 to -200 swimming right.
void dpl_baleine(sEntity* e, int32_t* w);
// Eel: its x and y speeds grow by their steps and move it; once its whole x leaves -49..319 it
// starts again at its slot's restart place and speeds.
void dpl_anguille(sEntity* e, int32_t* w);
// Squid: bobs like the jellyfish, but at its lowest point it waits a frame and restarts its
// sequence as it sets off; steps the sequence every frame.
void dpl_poulpe(sEntity* e, int32_t* w, int16_t* const* seqs);
// Crab: idles until its idle frames are over and it shows its resting pose, then steps right (4 px at
// the step's end) or left (3 px, 1 more half-way), turning every steps_max steps; next action 0: never walks.
void dpl_crabe(sEntity* e, int32_t* w, int16_t* const* seqs);
// Swordfish or shark: bobs in y, speeds up along x to its limit, brakes to 0, plays its turn and
// swims back once the turn shows turned_l or turned_r.
void dpl_nageur(sEntity* e, int32_t* w, int16_t* const* seqs, const int16_t* tab_seq, int16_t turned_l,
                int16_t turned_r);
// dpl_ for any kind: its working slot from datas; nothing for a kind that
// does not move or a slot outside the data.
void dpl_ent(sEntity* e, sEntData* datas, int16_t* const* seqs);

// Level start: reloads the sequences (undoing the shark's rewrites and all stepping), empties the
// table and the pop-ups, copies ent_datas_org into ent_datas, calms the sharks.
void init_entities();
// Appends a live entity to tab_ents (whole px to 16.16); nothing once the 64 entries are filled.
void add_entity(int16_t x, int16_t y, uint16_t num_data, uint16_t kind, int32_t col_oxygene, uint16_t spr,
                uint16_t col_w, uint16_t col_h, int16_t col_dx, int16_t col_dy);
// Level start, after init_entities: adds level num_map's list in its order.
void init_ents_level();
// Each frame, after the map is drawn: clears flag_player_hit and baleine_x, then each active entity
// within the window runs its gere_ (move, animate, draw) and test_col_vs_player; the rest stay frozen.
void gere_ents();
// Draws e's sprite at its whole world place, in view rows.
void draw_entity(sEntity* e);
// A creature (col_oxygene != 0) whose box meets the hero's: collision sound, flag_player_hit,
// and dec_oxygene(col_oxygene / 2) for every frame of contact (a positive value refills).
void test_col_vs_player(sEntity* e);
// The sequence numbered n, or null for a number outside 0..40.
int16_t* seq_ptr(int32_t n);

// Jellyfish: dpl_meduse, steps its slot's sequence, draws.
void gere_meduse(sEntity* e);
// Whale: dpl_baleine, sets baleine_x/y/dir (which the hero's support reads in the next frame:
// the hero moves before this pass), steps its sequence, draws.
void gere_baleine(sEntity* e);
// Eel: dpl_anguille; while the hero is within x..x+48, y-22..y+26 it plays its attack sequence,
// drawn 16 px up and left (only the drawing moves); a change restarts the sequence.
void gere_anguille(sEntity* e);
// Squid: dpl_poulpe, draws.
void gere_poulpe(sEntity* e);
// Oyster: steps sequence num_data (shared by all that play it), draws; it never moves.
void gere_huitre(sEntity* e);
// Crab: dpl_crabe, draws.
void gere_crabe(sEntity* e);
// Shark: sets flag_requin_attaque when the hero is within x-16..x+64, y-8..y+32 before its move and
// rewrites the shared shark sequences to match (the last shark decides for all); then moves, steps, draws.
void gere_requin(sEntity* e);
// Swordfish: dpl_nageur with the swordfish's sequences, draws.
void gere_espadon(sEntity* e);
// Octopus: steps sequence num_data, draws; it never moves.
void gere_pieuvre(sEntity* e);
// Clears flag_requin_attaque and puts the calm frames in the shark sequences.
void init_requins();
// Rewrites frame slots 3..6 of sequences 14 and 15 with the calm or the attacking frames, by
// flag_requin_attaque.
void init_seq_requins();

// Pearl: on touch it goes, nb_pearls++, and a 1000 pop-up, or a life from the attempt's 8th pearl
// on; drawn with the glitter sprite num_data frames late (once more on the frame taken).
void gere_item_perle(sEntity* e);
// Gem: on touch it goes with a 500 pop-up; steps sequence num_data, draws (once more if taken).
void gere_item_gem(sEntity* e);
// Extra life: on touch it goes with a life pop-up; steps sequence num_data, draws.
void gere_item_live(sEntity* e);
// Bottle: on touch it goes with a 100 pop-up and timer_inc_oxygene = its col_w units, replacing
// a credit still running; steps sequence num_data, draws.
void gere_item_oxygene(sEntity* e);
// Each frame, before the entity pass: shifts the glitter history one frame and steps sequence 25
// into its head.
void anim_perles();
// Starts a pop-up in the first free of the 8 slots and pays it at once (inc_score, or lives++),
// with the bonus sound.  With all 8 busy the bonus is lost, points or life and all.
void add_spr_bonus(int16_t x, int16_t y, int16_t bonus, int16_t timer);
// Each frame: every pop-up rises 2 px and its timer falls by 2; below 0 it is freed, else drawn.
void aff_spr_bonus();
