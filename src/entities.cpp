// entities.cpp -- creatures and collectibles, animation sequences, pop-ups.
#include "entities.h"

#include "Voreva_Pellu.h"
#include "game.h"
#include "gfx.h"
#include "maps.h"
#include "snd.h"

#include <cstdio>
#include <cstring>

int16_t tab_sequences[SEQ_FILE_WORDS];
int16_t* pt_seq[NB_SEQUENCES];
sSprBonus tab_spr_bonus[NB_SPR_BONUS];
int16_t baleine_x = -1; // no whale until an entity pass handles one
int16_t baleine_y;
int16_t baleine_dir = 1;

static constexpr int SEQ_END = -1;
static constexpr int SEQ_DELAY = 0;     // word: extra calls a frame stays
static constexpr int SEQ_COUNTDOWN = 1; // word: calls left before a step
static constexpr int SEQ_POSITION = 2;  // word: frame shown last, -1 = none
static constexpr int SEQ_LOOP = 3;      // word: where stepping goes on
static constexpr int SHARK_FRAMES_MIN = 6;     // the shark rewrites frames 3..6
static constexpr int SHARK_LOOP_MAX = 3;       // loop within the calm frames
static constexpr int BONUS_PHASES = 4;
static constexpr int BONUS_RISE = 2;    // px a frame, and timer step

// Points of each pop-up kind; -1 gives a life.  Entry 0 is not used.
const int32_t tab_val_bonus[NB_BONUS_KINDS] = {0, 100, 500, 1000, -1};
static_assert(sizeof(tab_val_bonus) / sizeof(tab_val_bonus[0]) == NB_BONUS_KINDS, "one value per pop-up kind");
// Four sprites per pop-up kind, by (kind - 1) * 4 + phase.
const int16_t tab_spr_val_bonus[16] = {
    109, 110, 111, 110, // 100 points
    112, 113, 114, 113, // 500 points
    115, 116, 117, 116, // 1000 points
    181, 182, 183, 182, // one extra life
};
static_assert(sizeof(tab_spr_val_bonus) / sizeof(tab_spr_val_bonus[0]) == (NB_BONUS_KINDS - 1) * BONUS_PHASES,
              "4 phases of each pop-up kind");

[[noreturn]] static void bad_sequences(int seq, const char* what)
{
    char text[120];
    std::snprintf(text, sizeof text, "sprites.seq: sequence %d %s", seq, what);
    ComplainAndExit(text, true);
}

void parse_sequences(const uint8_t* bytes)
{
    int16_t words[SEQ_FILE_WORDS];
    for (int i = 0; i < SEQ_FILE_WORDS; i++)
        words[i] = int16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));

    // Check everything before touching the live sequences: stepping must
    // never loop for ever nor run out of its own sequence.
    int start[NB_SEQUENCES];
    int w = 0;
    for (int s = 0; s < NB_SEQUENCES; s++) {
        start[s] = w;
        if (w + SEQ_HEADER_WORDS >= SEQ_FILE_WORDS)
            bad_sequences(s, "runs past the end of the file");
        const int16_t* h = words + w;
        for (int k = 0; k < SEQ_HEADER_WORDS; k++)
            if (h[k] < 0)
                bad_sequences(s, "has a negative header word");
        int n = 0;
        while (w + SEQ_HEADER_WORDS + n < SEQ_FILE_WORDS && words[w + SEQ_HEADER_WORDS + n] != SEQ_END) {
            if (words[w + SEQ_HEADER_WORDS + n] >= NB_SPRITES)
                bad_sequences(s, "names a sprite beyond 219");
            n++;
        }
        if (w + SEQ_HEADER_WORDS + n >= SEQ_FILE_WORDS)
            bad_sequences(s, "has no end mark");
        if (n == 0)
            bad_sequences(s, "has no frame");
        if (h[SEQ_POSITION] >= n || h[SEQ_LOOP] >= n)
            bad_sequences(s, "has a position or loop position beyond its frames");
        if ((s == SEQ_SHARK_RIGHT || s == SEQ_SHARK_LEFT) && (n < SHARK_FRAMES_MIN || h[SEQ_LOOP] > SHARK_LOOP_MAX))
            bad_sequences(s, "is too short for the shark's attack frames");
        w += SEQ_HEADER_WORDS + n + 1;
    }
    std::memcpy(tab_sequences, words, sizeof words);
    for (int s = 0; s < NB_SEQUENCES; s++)
        pt_seq[s] = tab_sequences + start[s];
}

void load_sequences()
{
    uint8_t bytes[SEQ_FILE_SIZE];
    load_data_file("sprites.seq", bytes, sizeof bytes, "sprites.seq file not found");
    parse_sequences(bytes);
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

void init_entities()
{
    load_sequences();
    std::memset(tab_spr_bonus, 0, sizeof tab_spr_bonus);
}

void add_spr_bonus(int16_t x, int16_t y, int16_t bonus, int16_t timer)
{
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
