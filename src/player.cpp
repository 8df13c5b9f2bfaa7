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

// The hero's body against the collision map.
static constexpr int BODY_LEFT = 6;        // px: first column tested, from his x
static constexpr int BODY_RIGHT_SIDE = 18; // px: last column of the sideways test
static constexpr int BODY_FEET_W = 12;     // px: columns of the floor and ceiling test
static constexpr int STEP_MAX_K = 3;       // rows above his feet row a climbable step may reach (4 px rise)

// Movement, 16.16.
static constexpr fixed_t WALK_SPEED = 3 * FIX_ONE;  // px a frame
static constexpr fixed_t PULL = 0x4800;             // px a frame, added each frame
static constexpr fixed_t PULL_LIMIT = 0x58000;      // no pull added from this speed on
static constexpr fixed_t JUMP_SPEED = -0x48000;     // px a frame, upward

// Support: he is put on a surface 1 to this many px - 1 above his feet.
static constexpr int16_t CATCH_BELOW = 10;

// The whale's back.
static constexpr int WHALE_W = 80;          // px, width of the whale's sprite
static constexpr int WHALE_TABLE_W = 120;   // entries a row of tab_col_baleine
static constexpr int16_t WHALE_NONE = -1;   // baleine_x when no whale was handled
static constexpr int16_t WHALE_NO_BACK = 200; // depth of a probe over no back
static constexpr int WHALE_D_MAX = 17;      // px: his feet at most this far below its top
static constexpr int WHALE_DEPTH_SLACK = 10; // px: how far below the back he may be caught
static constexpr int WHALE_PROBE_R = 16;    // px: his right probe column, from his x
static constexpr int WHALE_SUPPORT_UP = 20; // px: standing height above the back's top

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
static constexpr int16_t SECRET_X = -5;       // px: where he stops against a wall in column 0
static constexpr int16_t SECRET_LOW_Y = 1585; // px
static constexpr int16_t SECRET_HIGH_Y = 1234; // px
static constexpr fixed_t SECRET_SPEED = 2 * FIX_ONE; // px a frame
static constexpr fixed_t SECRET_DEEP_X = -30 * FIX_ONE; // 16.16 px: far enough inside
static constexpr fixed_t SECRET_EXIT_X = -1 * FIX_ONE;  // 16.16 px: where he comes out
static constexpr int16_t SECRET_MESSAGE = 192; // frames of the secret-bonus message

// Where the hero starts each level, x then y, 16.16.
const fixed_t tab_start_points[NB_LEVELS][2] = {
    {178 * FIX_ONE, 2011 * FIX_ONE},
    {156 * FIX_ONE, 1994 * FIX_ONE},
    {158 * FIX_ONE, 2008 * FIX_ONE},
    {156 * FIX_ONE, 1994 * FIX_ONE},
    {112 * FIX_ONE, 2010 * FIX_ONE},
};
static_assert(sizeof(tab_start_points) / sizeof(tab_start_points[0]) == NB_LEVELS, "one start point per level");

// Entry n: the sprite shown instead of the hero's sprite n in the hit flash.
const uint16_t tab_spr_player_hit[NB_SPR_PLAYER_HIT] = {
    2, 3, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6, 7, 8,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
};
static_assert(sizeof(tab_spr_player_hit) / sizeof(tab_spr_player_hit[0]) == NB_SPR_PLAYER_HIT,
              "one flash sprite per hero sprite");

// A row per swimming direction (0 left, 1 right): for each column of the
// whale's sprite, how far its back lies below its highest point; -1 = no back.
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
    player_x = tab_start_points[num_map - 1][0];
    player_y = tab_start_points[num_map - 1][1];
}

void save_crds_player()
{
    old_player_x = fix_px(player_x);
    old_player_y = fix_px(player_y);
}

void dpl_player()
{
    if (flag_player_no_move == 0 && (ctrl_player & (CTRL_LEFT | CTRL_RIGHT))) {
        if (ctrl_player & CTRL_LEFT) { // both held: left wins
            set_player_seq(SEQ_PLAYER_LEFT);
            player_x -= WALK_SPEED;
        } else {
            set_player_seq(SEQ_PLAYER_RIGHT);
            player_x += WALK_SPEED;
        }
    } else {
        set_player_seq(SEQ_PLAYER_STAND);
    }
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

void player_col_mapx()
{
    const int16_t ox = int16_t(old_player_x + BODY_LEFT);
    const int16_t nx = int16_t(fix_px(player_x) + BODY_LEFT);
    if (ox == nx)
        return;

    // The columns the move newly covers, nearest first.
    const int step = ox > nx ? -1 : 1;
    const int first = ox > nx ? ox - 1 : old_player_x + BODY_RIGHT_SIDE + 1;
    const int last = ox > nx ? nx : fix_px(player_x) + BODY_RIGHT_SIDE;
    int16_t y = fix_px(player_y);
    for (int c = first; c != last + step; c += step) {
        const int k = first_solid_in_column(c, y);
        if (k < 0)
            continue;
        if (k <= STEP_MAX_K && player_inc_y >= 0) {
            // A low step: climb it, keep the fraction, go on with him higher.
            player_y -= px_fix(k + 1);
            old_player_y = fix_px(player_y);
            y = old_player_y;
            continue;
        }
        // A wall: stand just beside it.
        player_x = step < 0 ? px_fix(c + 1 - BODY_LEFT) : px_fix(c - 1 - BODY_RIGHT_SIDE);
        return;
    }
}

void player_jump()
{
    if (flag_player_no_move != 0 || flag_player_bulle != 1)
        return;
    if (!(ctrl_player & CTRL_ACTION)) {
        flag_player_jump = 0;
        return;
    }
    if (flag_player_jump != 0) // one jump per press
        return;
    flag_player_jump = 1;
    if (burst_player_bulle()) {
        bonus_bulle(pt_player_bulle);
        jouer_son(pop_sound);
    }
    jouer_son(jump_sound);
    player_inc_y = JUMP_SPEED;
}

void player_dive()
{
    flag_player_bulle = 0;
    if (player_inc_y < PULL_LIMIT) // tested before adding: falls level off at 5.625
        player_inc_y += PULL;
    player_y += player_inc_y;
}

// 1 when any of the 12 columns under (or over) him is solid in row r.
static bool row_solid(int cx, int r)
{
    for (int c = cx; c < cx + BODY_FEET_W; c++)
        if (hmap_solid(c, r))
            return true;
    return false;
}

void player_col_mapy()
{
    const int16_t oy = old_player_y;
    const int16_t ny = fix_px(player_y);
    const int cx = int16_t(fix_px(player_x) + BODY_LEFT);
    if (oy == ny)
        return;

    if (oy > ny) { // rising: the head meets a ceiling
        for (int r = oy - 1; r >= ny; r--) {
            if (!row_solid(cx, r))
                continue;
            player_inc_y = 0;
            player_y = px_fix(r + 1);
            burst_player_bulle(); // silently: no bonus, no sound
            return;
        }
        return;
    }
    for (int r = oy + PLAYER_H; r <= ny + PLAYER_H - 1; r++) { // sinking: the feet meet a floor
        if (!row_solid(cx, r))
            continue;
        player_y = px_fix(r - PLAYER_H);
        player_inc_y = 0;
        flag_player_bulle = 1;
        return;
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

void dpl_player_bulle()
{
    const int16_t y = fix_px(player_y);
    const int16_t s = player_bulle_y;
    if (s < y && int16_t(y - s) < CATCH_BELOW) {
        player_inc_y = 0;
        player_y = px_fix(s);
        flag_player_bulle = 1;
    }
}

// How far the whale's back lies below its top in world column `col`.
static int16_t whale_depth(const int8_t* row, int col)
{
    const int c = col - baleine_x;
    if (c < 0 || c >= WHALE_TABLE_W || row[c] < 0)
        return WHALE_NO_BACK;
    return row[c];
}

void dpl_player_baleine()
{
    if (baleine_x == WHALE_NONE || player_inc_y < 0) // never catches him rising
        return;
    const int16_t px = fix_px(player_x);
    const int16_t py = fix_px(player_y);
    const int16_t d = int16_t(py + PLAYER_H - baleine_y);
    if (d < 0 || d > WHALE_D_MAX)
        return;
    const int16_t xl = int16_t(px + BODY_LEFT);
    const int16_t xr = int16_t(px + WHALE_PROBE_R);
    if (xr < baleine_x || baleine_x + WHALE_W < xl)
        return;
    const int8_t* row = tab_col_baleine[baleine_dir < 0 ? 0 : 1];
    const int16_t hl = whale_depth(row, xl);
    const int16_t hr = whale_depth(row, xr);
    const int16_t h = hl < hr ? hl : hr;
    if (d - h > WHALE_DEPTH_SLACK)
        return;
    const int16_t support = int16_t(baleine_y + h - WHALE_SUPPORT_UP);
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
