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
constexpr int BULLE_HISTORY = 4; // frames of a size's animation kept: a bubble's phase is 0 .. 3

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
extern uint16_t tab_seq_bulles[NB_BULLE_SIZES][BULLE_HISTORY];  // sprite now, 1, 2, 3 frames ago
extern int16_t tab_anm_bulles[NB_BULLE_SIZES][2];               // {countdown, next frame index}
extern sBulle* pt_player_bulle;                                 // the bubble under the hero, or null
extern fixed_t player_goal_incx;                                // 16.16 px, x step of the glide
extern fixed_t player_goal_incy;                                // 16.16 px, y step of the glide
extern uint16_t timer_bonus_bulle;                              // calls of bonus_bulle since start, wraps

// Each of these has a row per bubble size (NB_BULLE_SIZES).
extern const int16_t tab_bulles_x[][NB_BULLE_COLS];
extern const int16_t tab_init_bulles[][NB_BULLE_COLS][6];
extern const int16_t seq_bulles[][6];
extern const int16_t seq_bulles_pop[][4];
extern const int16_t tab_inc_col[][NB_INC_COLS]; // px below the sprite's top, -1 = none
extern const int16_t tab_off_bbonus[][2];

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

// Level start: empties the pool, gives every column a random wait of 64..191 frames, clears the
// shared animations and pt_player_bulle.
void init_bulles();
// Each frame of play, before the hero moves: live_bulles, anim_bulles, then move_bulles.
void gere_bulles();
// Runs insert_bulle for each size, 240 px below the view's top (offset_map_y), with this level's
// bubble_life (levels.h); no births once the surfacing glide has begun.
void live_bulles();
// Advances the wait of each column of `size` not busy; one reaching 1 gets a bubble at whole y `y`
// from its record (life + life_adjust, random phase 0..3), or, with the pool full, a fresh wait.
void insert_bulle(uint16_t size, int16_t y, int16_t life_adjust);
// The first slot neither live nor bursting, or null.
sBulle* find_slot_bulle();
// Shifts each size's sprite history one frame; every 3 frames (its delay + 1) the next sprite of
// its seq_bulles comes in at the head.
void anim_bulles();
// Each live bubble takes its sprite (phase frames late) and rises; out of the window it goes silently.  Above world
// row 160 it bursts, unless it carries the hero: it glides him to (148, 60), 2 steps a frame, then init_endlevel.
void move_bulles();
// hero_bubbles on the hero's variables: clears pt_player_bulle, then every live bubble in slot
// order (bursting ones have life 0 and are skipped) where bulle_contact finds the hero over it lowers
// player_bulle_y to its surface and takes pt_player_bulle, if as high as the best so far (a tie: this one).
void col_bulles_player();
// hero_wear on the hero's variables: wears pt_player_bulle (found this frame, even one he is not
// landing on) a frame of life; at 0 it bursts, may give a 100 pop-up (bonus_bulle), and plays the pop
// and the bonus sound, bonus or not.
void dec_timer_bulle();
// Each frame: advances every burst (sprite seq_bulles_pop[pop / 2]); a finished one frees its slot
// and gives its column a fresh wait.
void pop_bulles();
// Counts timer_bonus_bulle; every 8th call, one time in two (rand), a 100-point pop-up over the
// bubble, which adds the points.
void bonus_bulle(sBulle* bubble);
// Draws every live or bursting bubble, after the creatures.
void aff_bulles();
