// entities.cpp -- creatures and collectibles: the table, the level lists,
// every behaviour, the pick-ups and the score pop-ups; the animation
// sequences they play.
//
// Each frame gere_ents walks the table in order; every live entity near
// the view runs its behaviour (which moves, animates and draws it) and is
// then tested against the hero.  Entities that share a working slot share
// its state, and entities that play the same sequence share its stepping.
#include "entities.h"

#include "le.h"
#include "Voreva_Pellu.h"
#include "game.h"
#include "gfx.h"
#include "levels.h"
#include "maps.h"
#include "player.h"
#include "snd.h"

#include <cstdio>
#include <cstring>
#include <iterator>

int16_t tab_sequences[SEQ_FILE_WORDS];
int16_t* pt_seq[NB_SEQUENCES];
sSprBonus tab_spr_bonus[NB_SPR_BONUS];
int16_t baleine_x = -1; // no whale until an entity pass handles one
int16_t baleine_y;
int16_t baleine_dir = 1;
sEntity tab_ents[NB_ENTS];
uint16_t nb_ents;
sEntData ent_datas[NB_ENT_DATAS];
int16_t tab_anim_perles[NB_ANIM_PERLES]; // zeros at start, never cleared
uint8_t flag_requin_attaque;

static constexpr int SHARK_FRAMES_MIN = 6; // the shark rewrites frames 3..6
static constexpr int SHARK_LOOP_MAX = 3;   // loop within the calm frames
static constexpr int BONUS_PHASES = 4;
static constexpr int BONUS_RISE = 2; // px a frame, and timer step

// Points of each pop-up kind; -1 gives a life.  Entry 0 is not used.
const int32_t tab_val_bonus[] = {0, 100, 500, 1000, -1};
static_assert(std::size(tab_val_bonus) == NB_BONUS_KINDS, "one value per pop-up kind");
// Four sprites per pop-up kind, by (kind - 1) * 4 + phase.
const int16_t tab_spr_val_bonus[] = {
    109, 110, 111, 110, // 100 points
    112, 113, 114, 113, // 500 points
    115, 116, 117, 116, // 1000 points
    181, 182, 183, 182, // one extra life
};
static_assert(std::size(tab_spr_val_bonus) == (NB_BONUS_KINDS - 1) * BONUS_PHASES, "4 phases of each pop-up kind");

// ---- working data --------------------------------------------------------
// Each slot starts from a set of its kind's speeds (tab_kinds): a kind's
// row holds them, the slots pick one and add what is their own.

namespace {

constexpr const sSpeeds& speeds_of(int kind, int set)
{
    return tab_kinds[kind].speeds[set];
}
// A swordfish or shark, at rest and about to swim left (state 1).
constexpr sEntData swimmer(int kind, int set)
{
    const sSpeeds& v = speeds_of(kind, set);
    return {{v.vx, v.ax, v.vy, v.ay, v.vx_max, v.vy_max, 0, 1, 0}};
}
// A jellyfish in one of its kind's looks (sequences).
constexpr sEntData jellyfish(int set, int look)
{
    const sSpeeds& v = speeds_of(ENT_MEDUSE, set);
    return {{v.vy, v.ay, v.vy_max, tab_kinds[ENT_MEDUSE].seq[look]}};
}
// A whale: set 0 swims right, set 1 left, each with its sequence.
constexpr sEntData whale(int set)
{
    return {{speeds_of(ENT_BALEINE, set).vx, 0, tab_kinds[ENT_BALEINE].seq[set]}};
}
// Eels come in pairs: one from the left, its partner from the right 40 px
// higher.  Each starts again from its side at its own height.
constexpr int EEL_ENTER_LEFT_X = -48, EEL_ENTER_RIGHT_X = 320; // px
constexpr sEntData eel(int side, int enter_x, int restart_y)
{
    const sSpeeds& v = speeds_of(ENT_ANGUILLE, side);
    const int16_t* seq = tab_kinds[ENT_ANGUILLE].seq + 2 * side; // calm, attacking
    return {{v.vx, v.ax, v.vy, v.ay, px_fix(enter_x), px_fix(restart_y), v.vx, v.vy, seq[0], seq[1], 0}};
}
constexpr sEntData eel_from_left(int restart_y)
{
    return eel(0, EEL_ENTER_LEFT_X, restart_y);
}
constexpr sEntData eel_from_right(int restart_y)
{
    return eel(1, EEL_ENTER_RIGHT_X, restart_y);
}
// Plain integers: steps each way, next action (0 never, 1 right, 2 left), idle frames.
constexpr sEntData crab(int steps, int next_action, int idle_frames)
{
    return {{tab_kinds[ENT_CRABE].seq[0], 0, 0, 0, 0, steps, next_action, idle_frames}};
}
// A squid at rest at its lowest point, about to wait a frame there.
constexpr sEntData squid(int set)
{
    const sSpeeds& v = speeds_of(ENT_POULPE, set);
    return {{v.vy, v.ay, v.vy_max, tab_kinds[ENT_POULPE].seq[0], 1, 1}};
}

} // namespace

// Initial working data of every slot; a row is one slot.
// clang-format off
const sEntData ent_datas_org[] = {
    swimmer(ENT_ESPADON, 0),     // 0 swordfish
    swimmer(ENT_ESPADON, 1),     // 1 swordfish
    swimmer(ENT_REQUIN, 0),      // 2 shark
    jellyfish(0, 0),             // 3
    jellyfish(0, 1),             // 4
    jellyfish(0, 0),             // 5
    jellyfish(1, 2),             // 6
    jellyfish(0, 1),             // 7
    jellyfish(0, 1),             // 8
    jellyfish(0, 2),             // 9
    whale(0),                    // 10 swimming right
    whale(1),                    // 11 swimming left
    eel_from_left(1580), eel_from_right(1540), // 12, 13
    eel_from_left(940), eel_from_right(900),   // 14, 15
    eel_from_left(1480), eel_from_right(1440), // 16, 17
    eel_from_left(480), eel_from_right(440),   // 18, 19
    eel_from_left(1740), eel_from_right(1700), // 20, 21
    eel_from_left(280), eel_from_right(240),   // 22, 23
    swimmer(ENT_REQUIN, 1),      // 24 shark
    crab(4, 1, 32),              // 25
    crab(1, 0, 64),              // 26 never walks
    crab(3, 1, 64),              // 27
    crab(2, 1, 64),              // 28
    crab(1, 0, 64),              // 29 never walks
    crab(1, 0, 64),              // 30 never walks
    squid(0),                    // 31
    squid(0),                    // 32
    squid(1),                    // 33
    squid(2),                    // 34
};
// clang-format on
static_assert(std::size(ent_datas_org) == NB_ENT_DATAS, "one row per working slot");

// Writes "sprites.seq: sequence N <what>" into why and gives false.
static bool bad_sequence(int seq, const char* what, char* why, size_t why_size)
{
    return say_why(why, why_size, "sprites.seq: sequence %d %s", seq, what);
}

// Index of the first frame of sequence s at or after `from` that shows
// `sprite`, or -1.  The sequence is known to end with its end mark.
static int find_frame(const int16_t* words, const int* start, int s, int from, int16_t sprite)
{
    const int16_t* frames = words + start[s] + SEQ_HEADER_WORDS;
    for (int i = 0; frames[i] != SEQ_END; i++)
        if (i >= from && frames[i] == sprite)
            return i;
    return -1;
}

// The frames the creatures wait for: without them a turn, or a crab's
// step, would never end and the creature would freeze.
static bool check_creature_frames(const int16_t* words, const int* start, char* why, size_t why_size)
{
    static const struct {
        int seq;
        int16_t sprite;
        const char* what;
    } needed[] = {
        {SEQ_SHARK_TURN_L, SPR_SHARK_TURNED_L, "never shows sprite 89, the end of the shark's turn"},
        {SEQ_SHARK_TURN_L + 1, SPR_SHARK_TURNED_R, "never shows sprite 87, the end of the shark's turn"},
        {SEQ_SWORD_RIGHT + 2, SPR_SWORD_TURNED_L, "never shows sprite 194, the end of the swordfish's turn"},
        {SEQ_SWORD_RIGHT + 3, SPR_SWORD_TURNED_R, "never shows sprite 192, the end of the swordfish's turn"},
        {SEQ_CRAB_STEP_R, SPR_STEP_END, "never reaches sprite 0, the end of the crab's step"},
    };
    for (const auto& n : needed)
        if (find_frame(words, start, n.seq, 0, n.sprite) < 0)
            return bad_sequence(n.seq, n.what, why, why_size);
    // The idle crab waits for its resting pose, which must come round again.
    const int idle_loop = words[start[SEQ_CRAB_IDLE] + SEQ_LOOP];
    if (find_frame(words, start, SEQ_CRAB_IDLE, idle_loop, SPR_CRAB_REST) < 0)
        return bad_sequence(SEQ_CRAB_IDLE, "never shows sprite 99 within its loop, the crab's resting pose", why,
                            why_size);
    const int mid_left = find_frame(words, start, SEQ_CRAB_STEP_L, 0, SPR_CRAB_MID_LEFT);
    if (mid_left < 0 || find_frame(words, start, SEQ_CRAB_STEP_L, mid_left + 1, SPR_STEP_END) < 0)
        return bad_sequence(SEQ_CRAB_STEP_L, "does not show sprite 103 and then sprite 0, the crab's step left", why,
                            why_size);
    return true;
}

bool check_sequences(const uint8_t* bytes, size_t size, sSequenceFile* out, char* why, size_t why_size)
{
    if (!check_file_size("sprites.seq", size, SEQ_FILE_SIZE, why, why_size))
        return false;
    int16_t* words = out->words;
    int* start = out->start;
    for (int i = 0; i < SEQ_FILE_WORDS; i++)
        words[i] = le16s(bytes + 2 * i);

    // Stepping must never loop for ever nor run out of its own sequence.
    int w = 0;
    for (int s = 0; s < NB_SEQUENCES; s++) {
        start[s] = w;
        if (w + SEQ_HEADER_WORDS >= SEQ_FILE_WORDS)
            return bad_sequence(s, "runs past the end of the file", why, why_size);
        const int16_t* h = words + w;
        for (int k = 0; k < SEQ_HEADER_WORDS; k++)
            if (h[k] < 0)
                return bad_sequence(s, "has a negative header word", why, why_size);
        int n = 0;
        while (w + SEQ_HEADER_WORDS + n < SEQ_FILE_WORDS && words[w + SEQ_HEADER_WORDS + n] != SEQ_END) {
            const int16_t frame = words[w + SEQ_HEADER_WORDS + n];
            if (frame >= NB_SPRITES)
                return bad_sequence(s, "names a sprite beyond 219", why, why_size);
            if (frame < 0) // only the end mark may be negative
                return bad_sequence(s, "names a negative sprite", why, why_size);
            n++;
        }
        if (w + SEQ_HEADER_WORDS + n >= SEQ_FILE_WORDS)
            return bad_sequence(s, "has no end mark", why, why_size);
        if (n == 0)
            return bad_sequence(s, "has no frame", why, why_size);
        if (h[SEQ_POSITION] >= n || h[SEQ_LOOP] >= n)
            return bad_sequence(s, "has a position or loop position beyond its frames", why, why_size);
        if ((s == SEQ_SHARK_RIGHT || s == SEQ_SHARK_LEFT) && (n < SHARK_FRAMES_MIN || h[SEQ_LOOP] > SHARK_LOOP_MAX))
            return bad_sequence(s, "is too short for the shark's attack frames", why, why_size);
        w += SEQ_HEADER_WORDS + n + 1;
    }
    return check_creature_frames(words, start, why, why_size);
}

void parse_sequences(const uint8_t* bytes, size_t size)
{
    // Everything is checked before the live sequences are touched.
    static sSequenceFile parsed;
    char why[120];
    if (!check_sequences(bytes, size, &parsed, why, sizeof why))
        ComplainAndExit(why, true);
    std::memcpy(tab_sequences, parsed.words, sizeof tab_sequences);
    for (int s = 0; s < NB_SEQUENCES; s++)
        pt_seq[s] = tab_sequences + parsed.start[s];
}

void load_sequences()
{
    uint8_t bytes[SEQ_FILE_SIZE + 1]; // one byte more shows an over-long file
    parse_sequences(bytes, read_data_file("sprites.seq", bytes, sizeof bytes, "sprites.seq file not found"));
}

void reset_seq(int16_t* seq)
{
    seq[SEQ_COUNTDOWN] = 0;
    seq[SEQ_POSITION] = -1;
}

void gere_seq(int16_t* seq, int16_t* sprite)
{
    if (!seq)
        return;
    if (--seq[SEQ_COUNTDOWN] >= 0)
        return;
    seq[SEQ_COUNTDOWN] = seq[SEQ_DELAY];
    seq[SEQ_POSITION]++;
    while (seq[seq[SEQ_POSITION] + SEQ_HEADER_WORDS] == SEQ_END)
        seq[SEQ_POSITION] = seq[SEQ_LOOP];
    *sprite = seq[seq[SEQ_POSITION] + SEQ_HEADER_WORDS];
}

// ---- the table and its pass ------------------------------------------------

int16_t* seq_ptr(int32_t n)
{
    return (n >= 0 && n < NB_SEQUENCES) ? pt_seq[n] : nullptr;
}

static int16_t* seq_in(int16_t* const* seqs, int32_t n)
{
    return (n >= 0 && n < NB_SEQUENCES) ? seqs[n] : nullptr;
}

void reset_seq_in(int16_t* const* seqs, int32_t n)
{
    if (int16_t* seq = seq_in(seqs, n))
        reset_seq(seq);
}

void gere_seq_in(int16_t* const* seqs, int32_t n, int16_t* sprite)
{
    gere_seq(seq_in(seqs, n), sprite);
}

static void reset_seq_n(int32_t n)
{
    reset_seq_in(pt_seq, n);
}

static void gere_seq_n(int32_t n, int16_t* sprite)
{
    gere_seq_in(pt_seq, n, sprite);
}

bool ent_in_window(int ey, int32_t offset)
{
    return !(ey < offset - WINDOW_ABOVE || ey > offset + WINDOW_BELOW);
}

bool hero_box_meets(int16_t px, int16_t py, int16_t left, int16_t right, int16_t top, int16_t bottom)
{
    return left < int16_t(px + HERO_BOX) && px < right && top < int16_t(py + HERO_BOX) && py < bottom;
}

int32_t ent_bite(uint16_t kind, int32_t col_oxygene)
{
    const int16_t share =
        kind < NB_ENT_KINDS && tab_kinds[kind].bite_share != 0 ? tab_kinds[kind].bite_share : BITE_SHARE;
    return col_oxygene / share; // C division: toward zero
}

bool ent_is_creature(uint16_t kind)
{
    return kind < NB_ENT_KINDS && (tab_kinds[kind].flags & KIND_CREATURE) != 0;
}

bool hero_in_reach(int16_t px, int16_t py, int16_t xi, int16_t yi, const sReach& r)
{
    return hero_box_meets(px, py, int16_t(xi + r.left), int16_t(xi + r.right), int16_t(yi + r.top),
                          int16_t(yi + r.bottom));
}

void add_entity(int16_t x, int16_t y, uint16_t num_data, uint16_t kind, int32_t col_oxygene, uint16_t spr,
                uint16_t col_w, uint16_t col_h, int16_t col_dx, int16_t col_dy)
{
    if (nb_ents >= NB_ENTS) // the lists are checked to fit; never write past the table
        return;
    sEntity& e = tab_ents[nb_ents++];
    e.x = px_fix(x);
    e.y = px_fix(y);
    e.num_data = num_data;
    e.kind = kind;
    e.col_oxygene = col_oxygene;
    e.spr = int16_t(spr);
    e.col_w = col_w;
    e.col_h = col_h;
    e.col_dx = col_dx;
    e.col_dy = col_dy;
    e.active = 1;
}

void init_ents_level()
{
    if (num_map < 1 || num_map > NB_LEVELS)
        return;
    const sLevel& lv = level_row(num_map);
    for (int i = 0; i < lv.nb_ents; i++) {
        const sEntPlace& p = lv.ents[i];
        add_entity(p.x, p.y, p.num_data, p.kind, p.col_oxygene, p.spr, p.col_w, p.col_h, p.col_dx, p.col_dy);
    }
}

// The working slot of a creature, or null when its number is outside the data.
static sEntData* slot_of(const sEntity* e)
{
    return e->num_data < NB_ENT_DATAS ? &ent_datas[e->num_data] : nullptr;
}

void gere_ents()
{
    flag_player_hit = 0;
    baleine_x = -1;
    for (int i = 0; i < nb_ents; i++) {
        sEntity* e = &tab_ents[i];
        if (e->active == 0)
            continue;
        if (!ent_in_window(fix_px(e->y), offset_map_y))
            continue; // frozen out of sight
        switch (e->kind) {
        case ENT_MEDUSE: gere_meduse(e); break;
        case ENT_BALEINE: gere_baleine(e); break;
        case ENT_ANGUILLE: gere_anguille(e); break;
        case ENT_POULPE: gere_poulpe(e); break;
        case ENT_HUITRE: gere_huitre(e); break;
        case ENT_CRABE: gere_crabe(e); break;
        case ENT_REQUIN: gere_requin(e); break;
        case ENT_PERLE: gere_item_perle(e); break;
        case ENT_GEM: gere_item_gem(e); break;
        case ENT_LIVE: gere_item_live(e); break;
        case ENT_OXYGENE: gere_item_oxygene(e); break;
        case ENT_ESPADON: gere_espadon(e); break;
        case ENT_PIEUVRE: gere_pieuvre(e); break;
        default: break; // an unknown kind does nothing
        }
        test_col_vs_player(e);
    }
}

void draw_entity(sEntity* e)
{
    draw_sprite(fix_px(e->x), fix_px(e->y) - offset_map_y, uint16_t(e->spr));
}

void test_col_vs_player(sEntity* e)
{
    if (e->col_oxygene == 0)
        return;
    const int16_t ex = int16_t(fix_px(e->x) + e->col_dx);
    const int16_t ey = int16_t(fix_px(e->y) + e->col_dy);
    const int16_t px = fix_px(player_x);
    const int16_t py = fix_px(player_y);
    if (hero_box_meets(px, py, ex, int16_t(ex + e->col_w), ey, int16_t(ey + e->col_h))) {
        jouer_son(collision_sound);
        flag_player_hit = 1;
        dec_oxygene(ent_bite(e->kind, e->col_oxygene));
    }
}

// ---- swimmers: swordfish and shark ---------------------------------------

enum { SWIM_RIGHT, SWIM_LEFT, TURN_TO_LEFT, TURN_TO_RIGHT };
enum { W_XSPEED, W_XACC, W_YSPEED, W_YACC, W_XLIMIT, W_YLIMIT, W_SEQ, W_STATE, W_BRAKE };

// tab_seq: the kind's sequences by state; turned_l/r: the sprites that end its turns.
void dpl_nageur(sEntity* e, int32_t* w, int16_t* const* seqs, const int16_t* tab_seq, int16_t turned_l,
                int16_t turned_r)
{
    // Bob up and down.
    const int32_t vy = w[W_YSPEED] + w[W_YACC];
    if (vy == w[W_YLIMIT] || vy == -w[W_YLIMIT])
        w[W_YACC] = -w[W_YACC];
    w[W_YSPEED] = vy;
    e->y += vy;
    // Speed up to the limit, brake, and turn once stopped.
    if (w[W_STATE] == SWIM_RIGHT || w[W_STATE] == SWIM_LEFT) {
        const bool right = w[W_STATE] == SWIM_RIGHT;
        int32_t v;
        if (w[W_BRAKE] == 0) {
            v = right ? w[W_XSPEED] + w[W_XACC] : w[W_XSPEED] - w[W_XACC];
            if (right && v > w[W_XLIMIT]) {
                w[W_BRAKE] = 1;
                v = w[W_XLIMIT];
            } else if (!right && v < -w[W_XLIMIT]) {
                w[W_BRAKE] = 1;
                v = -w[W_XLIMIT];
            }
        } else {
            v = right ? w[W_XSPEED] - w[W_XACC] : w[W_XSPEED] + w[W_XACC];
            if (v == 0)
                w[W_STATE] = right ? TURN_TO_LEFT : TURN_TO_RIGHT;
        }
        w[W_XSPEED] = v;
        e->x += v;
    }
    const int state = int(w[W_STATE]) & 3; // states are 0..3; keeps the index in the table
    const int16_t seq = tab_seq[state];
    if (w[W_SEQ] != seq) {
        w[W_SEQ] = seq;
        reset_seq_in(seqs, seq);
    }
    gere_seq_in(seqs, w[W_SEQ], &e->spr);
    if (state == TURN_TO_LEFT && e->spr == turned_l) {
        w[W_STATE] = SWIM_LEFT;
        w[W_BRAKE] = 0;
    } else if (state == TURN_TO_RIGHT && e->spr == turned_r) {
        w[W_STATE] = SWIM_RIGHT;
        w[W_BRAKE] = 0;
    }
}

// dpl_nageur with the sequences and turns of a swimmer's kind.
static void dpl_swimmer(sEntity* e, int32_t* w, int16_t* const* seqs, int kind)
{
    const sKind& k = tab_kinds[kind];
    dpl_nageur(e, w, seqs, k.seq, k.turned[0], k.turned[1]);
}

static void gere_nageur(sEntity* e, int kind)
{
    sEntData* d = slot_of(e);
    if (!d)
        return;
    dpl_swimmer(e, d->word, pt_seq, kind);
    draw_entity(e);
}

void gere_espadon(sEntity* e)
{
    gere_nageur(e, ENT_ESPADON);
}

// Frame slots 3..6 of the two shark sequences, calm and attacking.
static const int16_t tab_requin_frames[][2][4] = {
    {{78, SEQ_END, SEQ_END, SEQ_END}, {83, SEQ_END, SEQ_END, SEQ_END}}, // calm: right, left
    {{80, 81, 80, SEQ_END}, {85, 86, 85, SEQ_END}},                     // attacking
};
static constexpr int SHARK_REWRITE_AT = SEQ_HEADER_WORDS + 3; // word of frame slot 3

void init_seq_requins()
{
    const int attack = flag_requin_attaque ? 1 : 0;
    for (int k = 0; k < 2; k++) {
        int16_t* seq = pt_seq[SEQ_SHARK_RIGHT + k];
        if (!seq)
            continue;
        for (int i = 0; i < 4; i++)
            seq[SHARK_REWRITE_AT + i] = tab_requin_frames[attack][k][i];
    }
}

void init_requins()
{
    flag_requin_attaque = 0;
    init_seq_requins();
}

void gere_requin(sEntity* e)
{
    // The hero within reach of where the shark was before this frame's move?
    const int16_t xi = fix_px(e->x), yi = fix_px(e->y);
    const int16_t px = fix_px(player_x), py = fix_px(player_y);
    flag_requin_attaque = hero_in_reach(px, py, xi, yi, tab_kinds[ENT_REQUIN].reach);
    init_seq_requins(); // sequences are shared: the last shark decides for all
    gere_nageur(e, ENT_REQUIN);
}

// ---- eel and whale ---------------------------------------------------------

static constexpr int EEL_ATTACK_SHIFT = 16; // px: the attack frames are drawn up and left

void dpl_anguille(sEntity* e, int32_t* w)
{
    w[EEL_XSPEED] += w[EEL_XACC];
    e->x += w[EEL_XSPEED];
    w[EEL_YSPEED] += w[EEL_YACC];
    e->y += w[EEL_YSPEED];
    const int16_t xi = fix_px(e->x);
    if (xi > EEL_RIGHT_OUT || xi < EEL_LEFT_OUT) {
        e->x = w[EEL_RESTART_X];
        e->y = w[EEL_RESTART_Y];
        w[EEL_XSPEED] = w[EEL_RESTART_XSPEED];
        w[EEL_YSPEED] = w[EEL_RESTART_YSPEED];
    }
}

void gere_anguille(sEntity* e)
{
    sEntData* d = slot_of(e);
    if (!d)
        return;
    int32_t* w = d->word;
    dpl_anguille(e, w);
    const int16_t xi = fix_px(e->x), yi = fix_px(e->y);
    const int16_t px = fix_px(player_x), py = fix_px(player_y);
    const bool attack = hero_in_reach(px, py, xi, yi, tab_kinds[ENT_ANGUILLE].reach);
    const int32_t seq = attack ? w[EEL_SEQ_ATTACK] : w[EEL_SEQ_CALM];
    if (w[EEL_SEQ] != seq) {
        w[EEL_SEQ] = seq;
        reset_seq_n(seq);
    }
    gere_seq_n(seq, &e->spr);
    const int shift = attack ? EEL_ATTACK_SHIFT : 0; // the drawing moves, not the eel
    draw_sprite(xi - shift, yi - offset_map_y - shift, uint16_t(e->spr));
}

void dpl_baleine(sEntity* e, int32_t* w)
{
    e->x += w[WHALE_XSPEED];
    if (w[WHALE_XSPEED] < 0) {
        if (fix_px(e->x) < WHALE_LEFT_OUT)
            e->x = px_fix(WHALE_RIGHT_OUT);
    } else if (fix_px(e->x) > WHALE_RIGHT_OUT) {
        e->x = px_fix(WHALE_LEFT_OUT);
    }
}

void gere_baleine(sEntity* e)
{
    sEntData* d = slot_of(e);
    if (!d)
        return;
    int32_t* w = d->word;
    dpl_baleine(e, w);
    baleine_dir = w[WHALE_XSPEED] < 0 ? -1 : 1;
    baleine_x = fix_px(e->x);
    baleine_y = fix_px(e->y);
    gere_seq_n(w[WHALE_SEQ], &e->spr);
    draw_entity(e);
}

// ---- jellyfish, squid, crab, oyster, octopus -------------------------------

enum { BOB_SPEED, BOB_ACC, BOB_LIMIT, BOB_SEQ, SQUID_PAUSED, SQUID_PAUSE };

// Up and down between two speeds; the limits are whole multiples of the step.
static void bob(sEntity* e, int32_t* w)
{
    const int32_t v = w[BOB_SPEED] + w[BOB_ACC];
    if (v == w[BOB_LIMIT] || v == -w[BOB_LIMIT])
        w[BOB_ACC] = -w[BOB_ACC];
    w[BOB_SPEED] = v;
    e->y += v;
}

void dpl_meduse(sEntity* e, int32_t* w)
{
    bob(e, w);
}

void gere_meduse(sEntity* e)
{
    sEntData* d = slot_of(e);
    if (!d)
        return;
    dpl_meduse(e, d->word);
    gere_seq_n(d->word[BOB_SEQ], &e->spr);
    draw_entity(e);
}

void dpl_poulpe(sEntity* e, int32_t* w, int16_t* const* seqs)
{
    bool move = true;
    if (w[BOB_SPEED] == 0 && w[BOB_ACC] < 0) { // resting at the bottom, about to rise
        w[SQUID_PAUSED]++;
        if (w[SQUID_PAUSED] > w[SQUID_PAUSE]) {
            reset_seq_in(seqs, w[BOB_SEQ]);
            w[SQUID_PAUSED] = 0;
        } else {
            move = false;
        }
    }
    if (move)
        bob(e, w);
    gere_seq_in(seqs, w[BOB_SEQ], &e->spr);
}

void gere_poulpe(sEntity* e)
{
    sEntData* d = slot_of(e);
    if (!d)
        return;
    dpl_poulpe(e, d->word, pt_seq);
    draw_entity(e);
}

enum { CRAB_SEQ, CRAB_ACTION, CRAB_SHIFTED, CRAB_STEPS, CRAB_IDLE, CRAB_STEPS_MAX, CRAB_NEXT, CRAB_IDLE_MAX };
enum { CRAB_STILL, CRAB_GO_RIGHT, CRAB_GO_LEFT };

static void end_crab_step(sEntity* e, int32_t* w)
{
    e->spr = SPR_CRAB_REST;
    w[CRAB_ACTION] = CRAB_STILL;
    if (++w[CRAB_STEPS] == w[CRAB_STEPS_MAX]) {
        w[CRAB_STEPS] = 0;
        w[CRAB_NEXT] = w[CRAB_NEXT] == CRAB_GO_RIGHT ? CRAB_GO_LEFT : CRAB_GO_RIGHT;
    }
}

// The crab's sequences in its kind's row: idle, a step right, a step left.
enum { CRAB_SEQ_IDLE, CRAB_SEQ_RIGHT, CRAB_SEQ_LEFT };

void dpl_crabe(sEntity* e, int32_t* w, int16_t* const* seqs)
{
    const sKind& k = tab_kinds[ENT_CRABE];
    const fixed_t step = k.speeds[0].vx, half_way = k.speeds[0].ax; // a step left: step - half_way, then half_way
    if (w[CRAB_ACTION] == CRAB_STILL) {
        w[CRAB_IDLE]++;
        if (w[CRAB_IDLE] > w[CRAB_IDLE_MAX] && e->spr == SPR_CRAB_REST) {
            w[CRAB_IDLE] = 0;
            if (w[CRAB_NEXT] == CRAB_GO_LEFT) {
                w[CRAB_ACTION] = CRAB_GO_LEFT;
                w[CRAB_SHIFTED] = 0;
                e->x -= step - half_way; // 3 px now, 1 more half-way
                w[CRAB_SEQ] = k.seq[CRAB_SEQ_LEFT];
                reset_seq_in(seqs, k.seq[CRAB_SEQ_LEFT]);
            } else if (w[CRAB_NEXT] != 0) {
                w[CRAB_ACTION] = w[CRAB_NEXT];
                w[CRAB_SEQ] = k.seq[CRAB_SEQ_RIGHT];
                reset_seq_in(seqs, k.seq[CRAB_SEQ_RIGHT]);
            }
        } else if (w[CRAB_SEQ] != k.seq[CRAB_SEQ_IDLE]) {
            // A step has just ended: the shared idle sequence steps on this
            // very frame from wherever the other crabs have left it.
            w[CRAB_SEQ] = k.seq[CRAB_SEQ_IDLE];
            if (int16_t* idle = seq_in(seqs, k.seq[CRAB_SEQ_IDLE]))
                idle[SEQ_COUNTDOWN] = 0;
        }
    }
    gere_seq_in(seqs, w[CRAB_SEQ], &e->spr);
    if (w[CRAB_ACTION] == CRAB_GO_RIGHT) {
        if (e->spr == SPR_STEP_END) {
            e->x += step;
            end_crab_step(e, w);
        }
    } else if (w[CRAB_ACTION] == CRAB_GO_LEFT) {
        if (e->spr == SPR_CRAB_MID_LEFT && w[CRAB_SHIFTED] == 0) {
            w[CRAB_SHIFTED] = 1;
            e->x -= half_way;
        }
        if (e->spr == SPR_STEP_END)
            end_crab_step(e, w);
    }
}

void gere_crabe(sEntity* e)
{
    sEntData* d = slot_of(e);
    if (!d)
        return;
    dpl_crabe(e, d->word, pt_seq);
    draw_entity(e);
}

void dpl_ent(sEntity* e, sEntData* datas, int16_t* const* seqs)
{
    if (e->num_data >= NB_ENT_DATAS)
        return;
    int32_t* w = datas[e->num_data].word;
    switch (e->kind) {
    case ENT_MEDUSE: dpl_meduse(e, w); break;
    case ENT_BALEINE: dpl_baleine(e, w); break;
    case ENT_ANGUILLE: dpl_anguille(e, w); break;
    case ENT_POULPE: dpl_poulpe(e, w, seqs); break;
    case ENT_CRABE: dpl_crabe(e, w, seqs); break;
    case ENT_REQUIN:
    case ENT_ESPADON: dpl_swimmer(e, w, seqs, e->kind); break;
    default: break; // the oyster, the octopus and the items stay put
    }
}

void gere_huitre(sEntity* e)
{
    gere_seq_n(e->num_data, &e->spr);
    draw_entity(e);
}

void gere_pieuvre(sEntity* e)
{
    gere_seq_n(e->num_data, &e->spr);
    draw_entity(e);
}

// ---- collectibles ------------------------------------------------------------

static constexpr int PEARL_LIFE_FROM = 8; // the eighth pearl of an attempt and later give a life

const sItemBox* item_box(uint16_t kind)
{
    return kind < NB_ENT_KINDS && (tab_kinds[kind].flags & KIND_ITEM) != 0 ? &tab_kinds[kind].pickup : nullptr;
}

bool item_touches(int16_t px, int16_t py, int16_t xi, int16_t yi, const sItemBox& box)
{
    return hero_box_meets(px, py, int16_t(xi + box.dx0), int16_t(xi + box.dx1), yi, int16_t(yi + box.dy1));
}

// Whether the hero touches the pick-up box of e's kind.
static bool picked_up(const sEntity* e)
{
    return item_touches(fix_px(player_x), fix_px(player_y), fix_px(e->x), fix_px(e->y), tab_kinds[e->kind].pickup);
}

// Takes the item when the hero touches its box: it goes, and its kind's
// pop-up starts.  True when it was taken this frame.
static bool take_item(sEntity* e)
{
    if (!picked_up(e))
        return false;
    e->active = 0;
    add_spr_bonus(fix_px(e->x), fix_px(e->y), tab_kinds[e->kind].bonus, BONUS_TIMER);
    return true;
}

// Steps an item's own sequence and draws it, taken or not: an item taken
// this frame is drawn once more.
static void anim_item(sEntity* e)
{
    gere_seq_n(e->num_data, &e->spr);
    draw_entity(e);
}

void gere_item_oxygene(sEntity* e)
{
    if (take_item(e))
        timer_inc_oxygene = int16_t(e->col_w); // replaces a refill still running
    anim_item(e);
}

void gere_item_live(sEntity* e)
{
    take_item(e);
    anim_item(e);
}

void gere_item_gem(sEntity* e)
{
    take_item(e);
    anim_item(e);
}

void gere_item_perle(sEntity* e)
{
    if (picked_up(e)) {
        e->active = 0;
        nb_pearls++;
        add_spr_bonus(fix_px(e->x), fix_px(e->y), nb_pearls < PEARL_LIFE_FROM ? tab_kinds[ENT_PERLE].bonus : BONUS_LIFE,
                      BONUS_TIMER);
    }
    e->spr = tab_anim_perles[e->num_data % NB_ANIM_PERLES];
    draw_entity(e);
}

void anim_perles()
{
    for (int i = NB_ANIM_PERLES - 1; i > 0; i--)
        tab_anim_perles[i] = tab_anim_perles[i - 1];
    gere_seq_n(SEQ_PEARL, &tab_anim_perles[0]);
}

void init_entities()
{
    load_sequences(); // also undoes the shark's rewrites and every stepping state
    std::memset(tab_spr_bonus, 0, sizeof tab_spr_bonus);
    std::memset(tab_ents, 0, sizeof tab_ents);
    std::memcpy(ent_datas, ent_datas_org, sizeof ent_datas);
    nb_ents = 0;
    init_requins();
}

void add_spr_bonus(int16_t x, int16_t y, int16_t bonus, int16_t timer)
{
    if (bonus < 1 || bonus >= NB_BONUS_KINDS)
        return;
    for (sSprBonus& b : tab_spr_bonus) {
        if (b.bonus != 0)
            continue;
        b.x = x;
        b.y = y;
        b.bonus = bonus;
        b.timer = timer;
        if (tab_val_bonus[bonus] < 0)
            lives++; // no upper limit
        else
            inc_score(uint32_t(tab_val_bonus[bonus]));
        jouer_son(bonus_sound);
        return;
    }
}

void aff_spr_bonus()
{
    for (sSprBonus& b : tab_spr_bonus) {
        if (b.bonus == 0)
            continue;
        b.y -= BONUS_RISE;
        b.timer -= BONUS_RISE;
        if (b.timer < 0) {
            b.bonus = 0;
            continue;
        }
        const int phase = (b.timer / 2) % BONUS_PHASES;
        draw_sprite(b.x, b.y - offset_map_y, uint16_t(tab_spr_val_bonus[(b.bonus - 1) * BONUS_PHASES + phase]));
    }
}
