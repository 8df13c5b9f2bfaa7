// player.cpp -- the hero: walking, jumping, sinking, collision with the
// level's collision map, drawing with the hit flash, standing on bubbles
// and on the whale's back, and the hidden passage at the left edge.
//
// Nothing stores that he rides something: every frame the game shell
// clears player_bulle_y, the whale and bubble tests lower it to the
// highest surface under him, and dpl_player_bulle puts him on it.
#include "player.h"

#include "Voreva_Pellu.h"
#include "bulles.h"
#include "controls.h"
#include "entities.h"
#include "game.h"
#include "gfx.h"
#include "levels.h"
#include "maps.h"
#include "snd.h"

fixed_t player_x;
fixed_t player_y;
fixed_t player_inc_y;
int16_t old_player_x;
int16_t old_player_y;
uint8_t flag_player_bulle;
uint8_t flag_player_jump;
uint8_t flag_player_no_move;
uint8_t flag_player_hit;
int16_t* pt_seq_player;
int16_t player_spr;
uint16_t timer_player_hit;
int16_t player_bulle_y;

// The hidden passage: two fixed spots in the left wall, joined inside it.
enum {
    SECRET_NONE,
    SECRET_UP_IN,    // walking left into the wall from the lower spot
    SECRET_UP,       // rising inside it
    SECRET_UP_OUT,   // walking right out at the upper spot
    SECRET_DOWN_IN,  // walking left into the wall from the upper spot
    SECRET_DOWN,     // sinking inside it
    SECRET_DOWN_OUT, // walking right out at the lower spot
};
static constexpr fixed_t SECRET_SPEED = 2 * FIX_ONE;    // px a frame
static constexpr fixed_t SECRET_DEEP_X = -30 * FIX_ONE; // 16.16 px: far enough inside
static constexpr fixed_t SECRET_EXIT_X = -1 * FIX_ONE;  // 16.16 px: where he comes out
static constexpr int16_t SECRET_MESSAGE = 192;          // frames of the secret-bonus message

// Entry n: the sprite shown instead of the hero's sprite n in the hit flash.
// clang-format off
const uint16_t tab_spr_player_hit[NB_SPR_PLAYER_HIT] = {
    2, 3, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6, 7, 8,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
};
// clang-format on
static_assert(sizeof(tab_spr_player_hit) / sizeof(tab_spr_player_hit[0]) == NB_SPR_PLAYER_HIT,
              "one flash sprite per hero sprite");

// A row per swimming direction (0 left, 1 right): for each column of the
// whale's sprite, how far its back lies below its highest point; -1 = no back.
// clang-format off
const int8_t tab_col_baleine[2][WHALE_TABLE_W] = {
    {
        -1, -1, -1, -1, -1, -1,  1,  1,  1,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
         0,  0,  0,  0,  0,  0,  1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  2,  2,  3,
         3,  3,  3,  4,  4,  4,  4,  4,  5,  5,  5,  6,  6,  6,  7,  7,  7,  8,  8,  8,
         9,  9, 10, 10, 10, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    },
    {
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 10, 10, 10, 10,  9,  9,
         8,  8,  8,  7,  7,  7,  6,  6,  6,  5,  5,  5,  4,  4,  4,  4,  4,  3,  3,  3,
         3,  2,  2,  2,  2,  2,  2,  1,  1,  1,  1,  1,  1,  1,  0,  0,  0,  0,  0,  0,
         0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  1,  1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    },
};
// clang-format on
static_assert(sizeof(tab_col_baleine) == 2 * WHALE_TABLE_W, "two rows of 120 columns");

// Makes sequence n the hero's animation, restarting it only when it was
// not already the one playing.
static void set_player_seq(int n)
{
    if (pt_seq_player == pt_seq[n])
        return;
    pt_seq_player = pt_seq[n];
    reset_seq(pt_seq_player);
}

// Bursts the bubble under the hero (jumping off it, bumping his head).
// One that is bursting already is left alone: bursting it again would
// restart its burst and, on a jump, give a second bonus draw and a second
// pop for the bubble that wore out under him in the frame before.
static bool burst_player_bulle()
{
    if (!pt_player_bulle || pt_player_bulle->life == 0)
        return false;
    pt_player_bulle->life = 0;
    pt_player_bulle->pop = 1;
    return true;
}

void init_player()
{
    player_inc_y = FIX_ONE;
    pt_seq_player = pt_seq[SEQ_PLAYER_STAND];
    nb_pearls = 0;
    flag_player_no_move = 0;
    flag_bonus_endlevel = 0;
    const sLevel& lv = level_row(num_map);
    player_x = px_fix(lv.start_x);
    player_y = px_fix(lv.start_y);
}

void save_crds_player()
{
    old_player_x = fix_px(player_x);
    old_player_y = fix_px(player_y);
}

fixed_t hero_walk_dx(bool left, bool right)
{
    return left ? -WALK_SPEED : right ? WALK_SPEED : 0;
}

void dpl_player()
{
    const fixed_t dx = flag_player_no_move == 0 ? hero_walk_dx(ctrl_player & CTRL_LEFT, ctrl_player & CTRL_RIGHT) : 0;
    set_player_seq(dx < 0 ? SEQ_PLAYER_LEFT : dx > 0 ? SEQ_PLAYER_RIGHT : SEQ_PLAYER_STAND);
    player_x += dx;
}

// Looks down column c from his top row y to his feet row; returns how
// many rows the first solid pixel lies above the feet row, or -1.
static int first_solid_in_column(int c, int16_t y)
{
    for (int k = PLAYER_H - 1; k >= 0; k--)
        if (hmap_solid(c, y + PLAYER_H - 1 - k))
            return k;
    return -1;
}

void hero_col_mapx(fixed_t* x, fixed_t* y, int16_t old_x, int16_t* old_y, fixed_t inc_y)
{
    const int16_t ox = int16_t(old_x + BODY_LEFT);
    const int16_t nx = int16_t(fix_px(*x) + BODY_LEFT);
    if (ox == nx)
        return;

    // The columns the move newly covers, nearest first.
    const int step = ox > nx ? -1 : 1;
    const int first = ox > nx ? ox - 1 : old_x + BODY_RIGHT_SIDE + 1;
    const int last = ox > nx ? nx : fix_px(*x) + BODY_RIGHT_SIDE;
    int16_t row = fix_px(*y);
    for (int c = first; c != last + step; c += step) {
        const int k = first_solid_in_column(c, row);
        if (k < 0)
            continue;
        if (k <= STEP_MAX_K && inc_y >= 0) {
            // A low step: climb it, keep the fraction, go on with him higher.
            *y -= px_fix(k + 1);
            *old_y = fix_px(*y);
            row = *old_y;
            continue;
        }
        // A wall: stand just beside it.
        *x = step < 0 ? px_fix(c + 1 - BODY_LEFT) : px_fix(c - 1 - BODY_RIGHT_SIDE);
        return;
    }
}

void player_col_mapx()
{
    hero_col_mapx(&player_x, &player_y, old_player_x, &old_player_y, player_inc_y);
}

bool hero_jump_starts(uint8_t* latch, bool held)
{
    if (!held) {
        *latch = 0;
        return false;
    }
    if (*latch != 0) // one jump per press
        return false;
    *latch = 1;
    return true;
}

void player_jump()
{
    if (flag_player_no_move != 0 || flag_player_bulle != 1)
        return;
    if (!hero_jump_starts(&flag_player_jump, ctrl_player & CTRL_ACTION))
        return;
    if (burst_player_bulle()) {
        bonus_bulle(pt_player_bulle);
        jouer_son(pop_sound);
    }
    jouer_son(jump_sound);
    player_inc_y = JUMP_SPEED;
}

void hero_sink(fixed_t* y, fixed_t* inc_y)
{
    if (*inc_y < PULL_LIMIT) // tested before adding: falls level off at 5.625
        *inc_y += PULL;
    *y += *inc_y;
}

void player_dive()
{
    flag_player_bulle = 0;
    hero_sink(&player_y, &player_inc_y);
}

// 1 when any of the 12 columns under (or over) him is solid in row r.
static bool row_solid(int cx, int r)
{
    for (int c = cx; c < cx + BODY_FEET_W; c++)
        if (hmap_solid(c, r))
            return true;
    return false;
}

int hero_col_mapy(fixed_t x, fixed_t* y, fixed_t* inc_y, int16_t old_y)
{
    const int16_t oy = old_y;
    const int16_t ny = fix_px(*y);
    const int cx = int16_t(fix_px(x) + BODY_LEFT);
    if (oy == ny)
        return HERO_MAPY_NONE;

    if (oy > ny) { // rising: the head meets a ceiling
        for (int r = oy - 1; r >= ny; r--) {
            if (!row_solid(cx, r))
                continue;
            *inc_y = 0;
            *y = px_fix(r + 1);
            return HERO_MAPY_CEILING;
        }
        return HERO_MAPY_NONE;
    }
    for (int r = oy + PLAYER_H; r <= ny + PLAYER_H - 1; r++) { // sinking: the feet meet a floor
        if (!row_solid(cx, r))
            continue;
        *y = px_fix(r - PLAYER_H);
        *inc_y = 0;
        return HERO_MAPY_FLOOR;
    }
    return HERO_MAPY_NONE;
}

void player_col_mapy()
{
    switch (hero_col_mapy(player_x, &player_y, &player_inc_y, old_player_y)) {
    case HERO_MAPY_CEILING: burst_player_bulle(); break; // silently: no bonus, no sound
    case HERO_MAPY_FLOOR: flag_player_bulle = 1; break;
    default: break;
    }
}

void anim_player()
{
    gere_seq(pt_seq_player, &player_spr);
}

void aff_player()
{
    timer_player_hit++;
    uint16_t spr = uint16_t(player_spr);
    // The flash only knows the hero's own 25 sprites; any other shows as it is.
    if (flag_player_hit != 0 && (timer_player_hit & 2) && player_spr >= 0 && player_spr < NB_SPR_PLAYER_HIT)
        spr = tab_spr_player_hit[player_spr];
    draw_sprite(fix_px(player_x), fix_px(player_y) - offset_map_y, spr);
}

bool hero_catches(int16_t y, int16_t support)
{
    return support < y && int16_t(y - support) < CATCH_BELOW;
}

void dpl_player_bulle()
{
    if (hero_catches(fix_px(player_y), player_bulle_y)) {
        player_inc_y = 0;
        player_y = px_fix(player_bulle_y);
        flag_player_bulle = 1;
    }
}

// How far the whale's back lies below its top in world column `col`.
static int16_t whale_depth(const int8_t* row, int16_t wx, int col)
{
    const int c = col - wx;
    if (c < 0 || c >= WHALE_TABLE_W || row[c] < 0)
        return WHALE_NO_BACK;
    return row[c];
}

int16_t hero_whale_support(int16_t px, int16_t py, fixed_t inc_y, int16_t wx, int16_t wy, int16_t wdir)
{
    if (wx == WHALE_NONE || inc_y < 0) // never catches him rising
        return INT16_MAX;
    const int16_t d = int16_t(py + PLAYER_H - wy);
    if (d < 0 || d > WHALE_D_MAX)
        return INT16_MAX;
    const int16_t xl = int16_t(px + BODY_LEFT);
    const int16_t xr = int16_t(px + PROBE_RIGHT);
    if (xr < wx || wx + WHALE_W < xl)
        return INT16_MAX;
    const int8_t* row = tab_col_baleine[wdir < 0 ? 0 : 1];
    const int16_t hl = whale_depth(row, wx, xl);
    const int16_t hr = whale_depth(row, wx, xr);
    const int16_t h = hl < hr ? hl : hr;
    if (d - h > WHALE_DEPTH_SLACK)
        return INT16_MAX;
    return int16_t(wy + h - WHALE_SUPPORT_UP);
}

void dpl_player_baleine()
{
    const int16_t support =
        hero_whale_support(fix_px(player_x), fix_px(player_y), player_inc_y, baleine_x, baleine_y, baleine_dir);
    if (support < player_bulle_y) { // a bubble at the same height wins later
        player_bulle_y = support;
        pt_player_bulle = nullptr;
    }
}

void gere_secret_bonus()
{
    const int16_t px = fix_px(player_x);
    const int16_t py = fix_px(player_y);
    switch (flag_secret) {
    case SECRET_NONE:
        if (px == SECRET_X && py == SECRET_LOW_Y)
            flag_secret = SECRET_UP_IN;
        else if (px == SECRET_X && py == SECRET_HIGH_Y)
            flag_secret = SECRET_DOWN_IN;
        else
            break;
        set_player_seq(SEQ_PLAYER_LEFT);
        timer_secret_bonus = SECRET_MESSAGE;
        timer_oxygen_low = 0;
        add_spr_bonus(px, py, BONUS_LIFE, BONUS_TIMER);
        break;
    case SECRET_UP_IN:
    case SECRET_DOWN_IN:
        player_x -= SECRET_SPEED;
        if (player_x <= SECRET_DEEP_X)
            flag_secret++;
        break;
    case SECRET_UP:
        player_y -= SECRET_SPEED;
        if (player_y <= px_fix(SECRET_HIGH_Y)) {
            player_y = px_fix(SECRET_HIGH_Y);
            pt_seq_player = pt_seq[SEQ_PLAYER_RIGHT];
            reset_seq(pt_seq_player); // restarted even if it was playing
            flag_secret = SECRET_UP_OUT;
        }
        break;
    case SECRET_DOWN:
        player_y += SECRET_SPEED;
        if (player_y >= px_fix(SECRET_LOW_Y)) {
            player_y = px_fix(SECRET_LOW_Y);
            pt_seq_player = pt_seq[SEQ_PLAYER_RIGHT];
            reset_seq(pt_seq_player);
            flag_secret = SECRET_DOWN_OUT;
        }
        break;
    case SECRET_UP_OUT:
    case SECRET_DOWN_OUT:
        player_x += SECRET_SPEED;
        if (player_x >= 0) {
            flag_secret = SECRET_NONE;
            player_x = SECRET_EXIT_X;
        }
        break;
    default: // no such step: nothing moves
        break;
    }
}
