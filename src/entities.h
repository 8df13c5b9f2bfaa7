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

constexpr int NB_SEQUENCES = 41;
constexpr int SEQ_FILE_WORDS = 455;
constexpr int SEQ_FILE_SIZE = SEQ_FILE_WORDS * 2;  // 910 bytes
constexpr int SEQ_HEADER_WORDS = 4; // delay, countdown, position, loop position
constexpr int16_t SEQ_END = -1;    // the word after a sequence's last frame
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
constexpr int16_t SPR_SHARK_TURNED_L = 89;  // end of the turn to the left
constexpr int16_t SPR_SHARK_TURNED_R = 87;
constexpr int16_t SPR_SWORD_TURNED_L = 194;
constexpr int16_t SPR_SWORD_TURNED_R = 192;
constexpr int16_t SPR_CRAB_REST = 99;       // the crab's resting pose
constexpr int16_t SPR_CRAB_MID_LEFT = 103;  // half-way through a step left
constexpr int16_t SPR_STEP_END = 0;         // ends a crab's step, never drawn

// One creature or item.
struct sEntity {
    fixed_t x;            // 16.16 px, left edge of the sprite
    fixed_t y;            // 16.16 px, top edge of the sprite
    uint16_t num_data;    // working slot, sequence or pearl phase, by kind
    uint16_t kind;        // ENT_*
    int32_t col_oxygene;  // 16.16 units on contact: < 0 drains, > 0 refills, 0 none
    int16_t spr;          // sprite drawn
    uint16_t col_w;       // px, contact box width; a bottle's refill in units
    uint16_t col_h;       // px, contact box height
    int16_t col_dx;       // px, contact box offset from x
    int16_t col_dy;       // px, contact box offset from y
    uint16_t active;      // 1 = exists, 0 = collected
};

// The working data of one creature slot; each kind reads it its own way.
struct sEntData {
    int32_t word[NB_ENT_WORDS];
};

// One entry of a level list: the ten arguments of add_entity.
struct sEntPlace {
    int16_t x, y;         // px, world position of the sprite's top left
    uint16_t num_data;
    uint16_t kind;
    int32_t col_oxygene;  // 16.16 units
    uint16_t spr;
    uint16_t col_w, col_h;
    int16_t col_dx, col_dy;
};

extern sEntity tab_ents[NB_ENTS];
extern uint16_t nb_ents;                              // entries filled
extern sEntData ent_datas[NB_ENT_DATAS];              // live working data
extern const sEntData ent_datas_org[NB_ENT_DATAS];    // as each attempt starts
extern const sEntPlace* const tab_levels_ents[NB_LEVELS]; // each level's list
extern const uint16_t tab_nb_levels_ents[NB_LEVELS];      // entries of each list
extern int16_t tab_anim_perles[NB_ANIM_PERLES];       // pearl sprite now, 1..7 frames ago
extern const int16_t tab_seq_espadon[4];              // swordfish sequence by state
extern const int16_t tab_seq_requin[4];               // shark sequence by state
extern uint8_t flag_requin_attaque;                   // 1: the hero is in the last shark's reach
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
void load_sequences();
void reset_seq(int16_t* seq);
void gere_seq(int16_t* seq, int16_t* sprite);

// An item's pick-up box, against the hero's box (strict edges).
struct sItemBox {
    int16_t dx0, dx1; // the item spans xi + dx0 .. xi + dx1 (exclusive)
    int16_t dy1;      // and yi .. yi + dy1 (exclusive)
};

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
// 16.16 oxygen units a frame of contact with a creature changes the supply by.
int32_t ent_bite(int32_t col_oxygene);
// Whether a kind is a creature (it moves or bites), not an item.
bool ent_is_creature(uint16_t kind);
// Steps sequence n of `seqs` into *sprite, or restarts it; nothing for a
// number outside 0..40.
void gere_seq_in(int16_t* const* seqs, int32_t n, int16_t* sprite);
void reset_seq_in(int16_t* const* seqs, int32_t n);
// One frame of a creature's own moves and sequences, without drawing and
// without the hero: its place, its working slot `w` and the sequences it
// steers by.  Its looks that follow the hero (the eel's attack, the
// shark's bite frames) and the whale's globals are the gere_ functions' work.
void dpl_meduse(sEntity* e, int32_t* w);
void dpl_baleine(sEntity* e, int32_t* w);
void dpl_anguille(sEntity* e, int32_t* w);
void dpl_poulpe(sEntity* e, int32_t* w, int16_t* const* seqs);
void dpl_crabe(sEntity* e, int32_t* w, int16_t* const* seqs);
void dpl_nageur(sEntity* e, int32_t* w, int16_t* const* seqs, const int16_t* tab_seq, int16_t turned_l,
                int16_t turned_r);
// dpl_ for any kind: its working slot from datas; nothing for a kind that
// does not move or a slot outside the data.
void dpl_ent(sEntity* e, sEntData* datas, int16_t* const* seqs);

void init_entities();
void add_entity(int16_t x, int16_t y, uint16_t num_data, uint16_t kind, int32_t col_oxygene, uint16_t spr,
                uint16_t col_w, uint16_t col_h, int16_t col_dx, int16_t col_dy);
void init_ents_level();
void gere_ents();
void draw_entity(sEntity* e);
void test_col_vs_player(sEntity* e);
// The sequence numbered n, or null for a number outside 0..40.
int16_t* seq_ptr(int32_t n);

void gere_meduse(sEntity* e);
void gere_baleine(sEntity* e);
void gere_anguille(sEntity* e);
void gere_poulpe(sEntity* e);
void gere_huitre(sEntity* e);
void gere_crabe(sEntity* e);
void gere_requin(sEntity* e);
void gere_espadon(sEntity* e);
void gere_pieuvre(sEntity* e);
void init_requins();
void init_seq_requins();

void gere_item_perle(sEntity* e);
void gere_item_gem(sEntity* e);
void gere_item_live(sEntity* e);
void gere_item_oxygene(sEntity* e);
void anim_perles();
void add_spr_bonus(int16_t x, int16_t y, int16_t bonus, int16_t timer);
void aff_spr_bonus();
