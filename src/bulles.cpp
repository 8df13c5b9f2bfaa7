// bulles.cpp -- the pool of 12 rising bubbles: births in 32 fixed columns
// just below the view, the shared animation of each size, the rise, the
// bursts, the contact test that finds the bubble under the hero, the wear
// of the bubble he rides, and the glide that takes him to the surface and
// ends the level.
#include "bulles.h"

#include "Voreva_Pellu.h"
#include "entities.h"
#include "game.h"
#include "gfx.h"
#include "glibc_rand.h"
#include "levels.h"
#include "maps.h"
#include "player.h"
#include "snd.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

sBulle tab_bulles[NB_BULLES];
int16_t tab_timer_bulles[NB_BULLE_SIZES][NB_BULLE_COLS];
uint16_t tab_seq_bulles[NB_BULLE_SIZES][BULLE_HISTORY];
int16_t tab_anm_bulles[NB_BULLE_SIZES][2];
sBulle* pt_player_bulle;
fixed_t player_goal_incx;
fixed_t player_goal_incy;
uint16_t timer_bonus_bulle;

static constexpr int16_t COL_BUSY = 1;       // column timer: its bubble is out
static constexpr int16_t REARM_BASE = -64;   // frames: shortest wait, negated
static constexpr int REARM_RANDOM = 127;     // rand() mask added to the wait
static constexpr int BIRTH_BELOW_VIEW = 240; // px below the view's top row
static constexpr int16_t GLIDE_LIFE = 10;    // frames: held there during the glide
static constexpr int BONUS_EVERY = 8;        // calls of bonus_bulle per chance

// Record fields of tab_init_bulles.
enum { INIT_SPR, INIT_LIFE, INIT_INC_HI, INIT_INC_LO, INIT_ACC_HI, INIT_ACC_LO, INIT_WORDS };

// A row per size: the x in px of each of its 8 birth columns.
const int16_t tab_bulles_x[][NB_BULLE_COLS] = {
    {26, 66, 106, 146, 186, 226, 266, 306},
    {0, 40, 80, 120, 160, 200, 240, 280},
    {17, 57, 97, 137, 177, 217, 257, 297},
    {0, 40, 80, 120, 160, 200, 240, 280},
};
static_assert(std::size(tab_bulles_x) == NB_BULLE_SIZES, "one row per size");

// A row per size, one record per column: first sprite, base life in
// frames, inc_y upper and lower 16 bits, acc_y upper and lower 16 bits.
const int16_t tab_init_bulles[][NB_BULLE_COLS][INIT_WORDS] = {
    {
        {39, 22, -4, 0, -1, -256},
        {39, 24, -5, 0, -1, -512},
        {39, 36, -6, 0, -1, -256},
        {39, 28, -5, 0, -1, -512},
        {39, 36, -4, 0, -1, -256},
        {39, 30, -5, 0, -1, -512},
        {39, 18, -6, 0, -1, -256},
        {39, 24, -4, 0, -1, -512},
    },
    {
        {43, 40, -5, 0, -1, -256},
        {43, 26, -3, 0, -1, -512},
        {43, 28, -5, 0, -1, -256},
        {43, 30, -4, 0, -1, -512},
        {43, 32, -4, 0, -1, -256},
        {43, 36, -3, 0, -1, -512},
        {43, 26, -5, 0, -1, -256},
        {43, 42, -4, 0, -1, -512},
    },
    {
        {47, 27, -2, 0, -1, -256},
        {47, 40, -3, 0, -1, -512},
        {47, 26, -2, 0, -1, -256},
        {47, 24, -4, 0, -1, -512},
        {47, 37, -3, 0, -1, -256},
        {47, 36, -3, 0, -1, -512},
        {47, 34, -2, 0, -1, -256},
        {47, 24, -4, 0, -1, -512},
    },
    {
        {51, 38, -2, 0, -1, -2048},
        {51, 32, -3, 0, -1, -1024},
        {51, 52, -2, 0, -1, -2048},
        {51, 50, -3, 0, -1, -1024},
        {51, 42, -2, 0, -1, -2048},
        {51, 32, -3, 0, -1, -768},
        {51, 44, -2, 0, -1, -2048},
        {51, 52, -3, 0, -1, -512},
    },
};
static_assert(std::size(tab_init_bulles) == NB_BULLE_SIZES, "one row per size");

// A row per size: frame delay, then the sprites of its animation, -1 ended.
const int16_t seq_bulles[][6] = {
    {2, 39, 40, 41, 42, -1},
    {2, 43, 44, 45, 46, -1},
    {2, 47, 48, 49, 50, -1},
    {2, 51, 52, 53, -1, -1},
};
static_assert(std::size(seq_bulles) == NB_BULLE_SIZES, "one row per size");

// A row per size: the burst sprites, -1 ended.
const int16_t seq_bulles_pop[][4] = {
    {54, 54, 54, -1},
    {55, 55, 55, -1},
    {56, 56, 56, -1},
    {57, 57, 57, -1},
};
static_assert(std::size(seq_bulles_pop) == NB_BULLE_SIZES, "one row per size");

// A row per size: for each column of its sprite, how far the top surface
// lies below the sprite's top; -1 where there is no surface.
// clang-format off
const int16_t tab_inc_col[][NB_INC_COLS] = {
    {
         2,  1,  1,  1,  1,  1,  1,  2, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    },
    {
         5,  4,  3,  2,  2,  1,  1,  1,  1,  1,  1,  2,  2,  3,  4,  5,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    },
    {
         5,  4,  3,  2,  2,  2,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,
         2,  2,  3,  3,  3,  4,  5, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    },
    {
         5,  5,  4,  3,  2,  2,  2,  1,  1,  1,  1,  1,  1,  1,  1,  1,
         1,  1,  1,  1,  1,  1,  2,  2,  2,  3,  4,  5,  5, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    },
};
// clang-format on
static_assert(std::size(tab_inc_col) == NB_BULLE_SIZES, "one row per size");
static_assert(std::size(tab_inc_col[0]) >= CONTACT_COLS, "room for the consulted columns");

// A row per size: where its bonus pop-up shows, (dx, dy) px from the bubble.
const int16_t tab_off_bbonus[][2] = {
    {-3, 2},
    {1, 2},
    {6, 4},
    {10, 8},
};
static_assert(std::size(tab_off_bbonus) == NB_BULLE_SIZES, "one row per size");

// A 16.16 value from its upper and lower 16-bit halves.
static fixed_t fix_halves(int16_t hi, int16_t lo)
{
    return fixed_t(uint32_t(uint16_t(hi)) << FIX_SHIFT | uint16_t(lo));
}

// Starts a column's wait for its next bubble: 64 to 191 frames.
static void rearm_column(int size, int col)
{
    tab_timer_bulles[size][col] = int16_t(REARM_BASE - (glibc_rand() & REARM_RANDOM));
}

static bool is_free(const sBulle& b)
{
    return b.life == 0 && b.pop == 0;
}

static void burst_with_pop(sBulle& b)
{
    b.life = 0;
    b.pop = 1;
    jouer_son(pop_sound);
}

void init_bulles()
{
    std::memset(tab_bulles, 0, sizeof tab_bulles);
    for (int s = 0; s < NB_BULLE_SIZES; s++) {
        for (int c = 0; c < NB_BULLE_COLS; c++)
            rearm_column(s, c);
        std::memset(tab_seq_bulles[s], 0, sizeof tab_seq_bulles[s]);
        std::memset(tab_anm_bulles[s], 0, sizeof tab_anm_bulles[s]);
    }
    pt_player_bulle = nullptr;
}

sBulle* find_slot_bulle()
{
    for (sBulle& b : tab_bulles)
        if (is_free(b))
            return &b;
    return nullptr;
}

void insert_bulle(uint16_t size, int16_t y, int16_t life_adjust)
{
    for (int c = 0; c < NB_BULLE_COLS; c++) {
        int16_t& timer = tab_timer_bulles[size][c];
        if (timer == COL_BUSY)
            continue;
        timer++;
        if (timer != COL_BUSY)
            continue;
        sBulle* b = find_slot_bulle();
        if (!b) { // the pool is full: this birth is lost
            rearm_column(size, c);
            continue;
        }
        const int16_t* rec = tab_init_bulles[size][c];
        b->x = px_fix(tab_bulles_x[size][c]);
        b->y = px_fix(y);
        b->phase = uint16_t(glibc_rand() & (BULLE_HISTORY - 1));
        b->life = int16_t(rec[INIT_LIFE] + life_adjust);
        b->spr = uint16_t(rec[INIT_SPR]);
        b->inc_y = fix_halves(rec[INIT_INC_HI], rec[INIT_INC_LO]);
        b->acc_y = fix_halves(rec[INIT_ACC_HI], rec[INIT_ACC_LO]);
        b->size = size;
        b->num_col = uint16_t(c);
    }
}

void live_bulles()
{
    if (flag_player_no_move != 0) // no births once the glide has begun
        return;
    const int16_t y0 = int16_t(offset_map_y + BIRTH_BELOW_VIEW);
    for (uint16_t s = 0; s < NB_BULLE_SIZES; s++)
        insert_bulle(s, y0, level_row(num_map).bubble_life);
}

void anim_bulles()
{
    for (int s = 0; s < NB_BULLE_SIZES; s++) {
        uint16_t* hist = tab_seq_bulles[s];
        for (int k = BULLE_HISTORY - 1; k > 0; k--)
            hist[k] = hist[k - 1];
        int16_t* anm = tab_anm_bulles[s];
        if (--anm[0] >= 0)
            continue;
        anm[0] = seq_bulles[s][0];
        hist[0] = uint16_t(seq_bulles[s][1 + anm[1]]);
        anm[1]++;
        if (seq_bulles[s][1 + anm[1]] == -1)
            anm[1] = 0;
    }
}

// Where the glide stands on one axis: true once the hero's whole-pixel
// position has reached the target or gone past it in the direction of
// the glide (an axis with no step has nothing left to do).
static bool glide_axis_done(int16_t pos, int16_t target, fixed_t inc)
{
    if (inc < 0)
        return pos <= target;
    if (inc > 0)
        return pos >= target;
    return true;
}

// One glide step: each axis not yet at its target moves one step, the
// hero and his bubble together.  Returns whether anything moved.
//
// The glide ends on the target row reached *or passed*: the pull and the
// bubble contact run after the glide steps and put him back on his bubble
// by its whole-pixel height, which can leave him at row 59 after a frame
// that brought him to 60; stepping on from there would carry him away
// from the surface spot until his bubble left the view, and the level
// would never end.  At exactly (148, 60) this is the same as an exact test.
static bool glide_step(sBulle& b)
{
    bool moved = false;
    if (!glide_axis_done(fix_px(player_x), GLIDE_X, player_goal_incx)) {
        player_x += player_goal_incx;
        b.x += player_goal_incx;
        moved = true;
    }
    if (!glide_axis_done(fix_px(player_y), GLIDE_Y, player_goal_incy)) {
        player_y += player_goal_incy;
        b.y += player_goal_incy;
        moved = true;
    }
    return moved;
}

static void start_glide(sBulle& b)
{
    timer_oxygen_low = 0;
    timer_secret_bonus = 0;
    timer_inc_oxygene = 0;
    flag_player_no_move = 1;
    player_x = fix_floor(player_x);
    player_y = fix_floor(player_y);
    b.inc_y = 0;
    b.acc_y = 0;
    b.y = fix_floor(b.y);
    const int16_t dx = int16_t(GLIDE_X - fix_px(player_x));
    const int16_t dy = int16_t(GLIDE_Y - fix_px(player_y));
    const int16_t adx = dx < 0 ? int16_t(-dx) : dx;
    const int16_t ady = dy < 0 ? int16_t(-dy) : dy;
    const int16_t m = adx > ady ? adx : ady;
    if (m > 0) {
        player_goal_incx = (FIX_ONE / m) * dx; // at most one pixel a step on the longer axis
        player_goal_incy = (FIX_ONE / m) * dy;
    } else {
        player_goal_incx = 0;
        player_goal_incy = FIX_ONE;
    }
}

void rise_bulle(fixed_t* y, fixed_t* inc_y, fixed_t acc_y)
{
    *inc_y += acc_y;
    *y += *inc_y;
}

int bulle_zone(int16_t yb, int32_t offset)
{
    if (yb >= offset + LEAVE_BELOW_VIEW || yb <= offset - LEAVE_ABOVE_VIEW)
        return BULLE_GONE;
    return yb >= TOP_BAND ? BULLE_RISING : BULLE_IN_TOP_BAND;
}

void move_bulles()
{
    for (sBulle& b : tab_bulles) {
        if (b.pop == 0) {
            if (b.life == 0)
                continue;
            b.spr = tab_seq_bulles[b.size][b.phase & (BULLE_HISTORY - 1)];
            rise_bulle(&b.y, &b.inc_y, b.acc_y);
        }
        const int zone = bulle_zone(fix_px(b.y), offset_map_y);
        if (zone == BULLE_GONE) {
            b.life = 0; // gone without a burst or a sound
            rearm_column(b.size, b.num_col);
            continue;
        }
        if (zone != BULLE_IN_TOP_BAND || b.pop != 0)
            continue;
        // The glide takes the hero only if he stood on this bubble in the
        // last frame: one he merely passed over in a jump would start a
        // glide without him and leave him steering-less for good.
        const bool carries = &b == pt_player_bulle && (flag_player_no_move != 0 || flag_player_bulle == 1);
        if (!carries) {
            burst_with_pop(b);
            continue;
        }
        b.life = GLIDE_LIFE; // riding never wears it out during the glide
        if (flag_player_no_move == 0) {
            start_glide(b);
            continue;
        }
        if (!glide_step(b)) { // at the surface spot: the level is over
            init_endlevel();
            burst_with_pop(b);
            continue;
        }
        glide_step(b);
    }
}

void gere_bulles()
{
    live_bulles();
    anim_bulles();
    move_bulles();
}

bool bulle_contact(int16_t px, int16_t py, int16_t x, int16_t y, int size, int16_t* height)
{
    if (!(x < px + PROBE_RIGHT && px + BODY_LEFT < x + CONTACT_W))
        return false;
    const int16_t top = int16_t(y - PLAYER_H);
    if (py < top || py > top + CONTACT_SLACK)
        return false;
    static const int probes[] = {BODY_LEFT, PROBE_RIGHT, PROBE_MID};
    *height = NO_SURFACE;
    for (int probe : probes) {
        const int c = int16_t(px + probe - x);
        if (c < 0 || c >= CONTACT_COLS || tab_inc_col[size][c] < 0)
            continue;
        const int16_t h = int16_t(top + tab_inc_col[size][c]);
        if (h < *height)
            *height = h;
    }
    return true;
}

void col_bulles_player()
{
    sHero h = hero_of_game();
    hero_bubbles(&h, hero_frame_of_game());
    hero_to_game(h);
}

void dec_timer_bulle()
{
    sHero h = hero_of_game();
    sHeroEvents ev{0, false, -1, -1, -1};
    hero_wear(&h, hero_frame_of_game(), &ev);
    hero_to_game(h);
    play_hero_events(ev);
}

void pop_bulles()
{
    for (sBulle& b : tab_bulles) {
        if (b.pop == 0)
            continue;
        const int16_t spr = seq_bulles_pop[b.size][b.pop / 2];
        if (spr == -1) { // the burst is over: the slot is free
            b.pop = 0;
            b.life = 0;
            rearm_column(b.size, b.num_col);
            continue;
        }
        b.spr = uint16_t(spr);
        b.pop++;
    }
}

void bonus_bulle(sBulle* bubble)
{
    timer_bonus_bulle++;
    if (timer_bonus_bulle % BONUS_EVERY == 0 && (glibc_rand() & 1) == 1) {
        const int16_t* off = tab_off_bbonus[bubble->size];
        add_spr_bonus(int16_t(fix_px(bubble->x) + off[0]), int16_t(fix_px(bubble->y) + off[1]), BONUS_100, BONUS_TIMER);
    }
}

void aff_bulles()
{
    for (const sBulle& b : tab_bulles)
        if (!is_free(b))
            draw_sprite(fix_px(b.x), fix_px(b.y) - offset_map_y, b.spr);
}
