// bulles.h -- the pool of 12 rising bubbles and the surfacing glide.
//
// The bulles module owns the pool, its column timers and shared
// animation, pt_player_bulle and the glide steps.  Others may burst a
// bubble by setting its life to 0 and its pop to 1 (the hero's jump and
// head bump do so to pt_player_bulle).
#pragma once

#include "fixed.h"
#include "game.h"
#include <cstdint>

constexpr int NB_BULLES = 12;
constexpr int NB_BULLE_SIZES = 4;
constexpr int NB_BULLE_COLS = 8;

constexpr int LEAVE_BELOW_VIEW = 312; // px: gone once this far below the view's top
constexpr int LEAVE_ABOVE_VIEW = 40;  // px: gone once this far above it
constexpr int16_t TOP_BAND = 160;     // px: bubbles above this row burst, or carry the hero out
constexpr int CONTACT_W = 32;         // px: every size counts this wide
constexpr int CONTACT_COLS = 31;      // columns 0..30 of tab_inc_col are consulted
constexpr int CONTACT_SLACK = 11;     // px: the hero may be this far below its top
constexpr int16_t NO_SURFACE = 3000;  // px: a probe over no surface
constexpr int16_t GLIDE_X = 148;      // px: the surface spot the glide takes the hero to
constexpr int16_t GLIDE_Y = 60;       // px
constexpr int NB_INC_COLS = 64;       // entries a row of tab_inc_col

struct sBulle {
    fixed_t x;        // 16.16 px, left edge of the sprite
    fixed_t y;        // 16.16 px, top of the sprite
    fixed_t inc_y;    // 16.16 px/frame, negative is up
    fixed_t acc_y;    // 16.16 px/frame per frame
    uint16_t num_col; // column of its size it was born in, 0..7
    int16_t life;     // frames it can still carry the hero; 0 = not live
    uint16_t spr;     // sprite drawn
    uint16_t size;    // 0 (smallest) .. 3
    uint16_t pop;     // burst animation counter, 0 = not bursting
    uint16_t phase;   // frames late on its size's shared animation, 0..3
};

extern sBulle tab_bulles[NB_BULLES];
extern int16_t tab_timer_bulles[NB_BULLE_SIZES][NB_BULLE_COLS]; // frames; 1 = its bubble is out
extern uint16_t tab_seq_bulles[NB_BULLE_SIZES][4]; // sprite now, 1, 2, 3 frames ago
extern int16_t tab_anm_bulles[NB_BULLE_SIZES][2];  // {countdown, next frame index}
extern sBulle* pt_player_bulle;   // the bubble under the hero, or null
extern fixed_t player_goal_incx;  // 16.16 px, x step of the glide
extern fixed_t player_goal_incy;  // 16.16 px, y step of the glide
extern uint16_t timer_bonus_bulle; // calls of bonus_bulle since start, wraps

extern const int16_t tab_bulles_x[NB_BULLE_SIZES][NB_BULLE_COLS];
extern const int16_t tab_init_bulles[NB_BULLE_SIZES][NB_BULLE_COLS][6];
extern const int16_t tab_timer_lives[NB_LEVELS]; // frames added to a bubble's life, per level
extern const int16_t seq_bulles[NB_BULLE_SIZES][6];
extern const int16_t seq_bulles_pop[NB_BULLE_SIZES][4];
extern const int16_t tab_inc_col[NB_BULLE_SIZES][NB_INC_COLS]; // px below the sprite's top, -1 = none
extern const int16_t tab_off_bbonus[NB_BULLE_SIZES][2];

// The rules of a bubble as kernels over their arguments; they read and
// write nothing else.
// One frame of a bubble's rise.
void rise_bulle(fixed_t* y, fixed_t* inc_y, fixed_t acc_y);
// Where a bubble at whole y `yb` is, the view's top at `offset`.
enum { BULLE_RISING, BULLE_GONE, BULLE_IN_TOP_BAND };
int bulle_zone(int16_t yb, int32_t offset);
// The hero at whole (px, py) against a bubble of `size` at whole (x, y):
// false when he is not over it, else true with *height the whole y he
// would stand at (NO_SURFACE when no probe finds its top).
bool bulle_contact(int16_t px, int16_t py, int16_t x, int16_t y, int size, int16_t* height);

void init_bulles();
void gere_bulles();
void live_bulles();
void insert_bulle(uint16_t size, int16_t y, int16_t life_adjust);
sBulle* find_slot_bulle();
void anim_bulles();
void move_bulles();
void col_bulles_player();
void col_bulle_vs_player(int16_t x, int16_t y, int16_t size, sBulle* bubble);
void dec_timer_bulle();
void pop_bulles();
void bonus_bulle(sBulle* bubble);
void aff_bulles();
