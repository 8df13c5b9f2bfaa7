// player.cpp -- the hero: walking, jumping, sinking, collision with the
// level's collision map, drawing with the hit flash, standing on bubbles
// and on the whale's back, and the hidden passage at the left edge.
//
// Nothing stores that he rides something: every frame his step starts
// player_bulle_y from nothing, the whale and bubble tests lower it to the
// highest surface under him, and the catch puts him on it.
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

#include <iterator>

fixed_t player_x;
fixed_t player_y;
fixed_t player_inc_y;
int16_t old_player_x;
int16_t old_player_y;
uint8_t flag_player_bulle;
uint8_t flag_player_jump;
uint8_t flag_player_key;
uint8_t timer_player_jump;
uint8_t flag_player_no_move;
uint8_t flag_player_hit;
int16_t* pt_seq_player;
int16_t player_spr;
uint16_t timer_player_hit;
int16_t player_bulle_y;

static constexpr fixed_t SECRET_EXIT_X = -1 * FIX_ONE; // 16.16 px: where he comes out
static constexpr int16_t SECRET_MESSAGE = 192;         // frames of the secret-bonus message

// Entry n: the sprite shown instead of the hero's sprite n in the hit flash.
// clang-format off
const uint16_t tab_spr_player_hit[] = {
    2, 3, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6, 7, 8,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
};
// clang-format on
static_assert(std::size(tab_spr_player_hit) == NB_SPR_PLAYER_HIT, "one flash sprite per hero sprite");

// A row per swimming direction (0 left, 1 right): for each column of the
// whale's sprite, how far its back lies below its highest point; -1 = no back.
// clang-format off
const int8_t tab_col_baleine[][WHALE_TABLE_W] = {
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
static_assert(std::size(tab_col_baleine) == 2, "a row for each way it swims");

// Makes sequence n the hero's animation, restarting it only when it was
// not already the one playing.
static void set_player_seq(int n)
{
    if (pt_seq_player == pt_seq[n])
        return;
    pt_seq_player = pt_seq[n];
    reset_seq(pt_seq_player);
}

// Bursts a bubble under the hero (jumping off it, bumping his head).
// One that is bursting already is left alone: bursting it again would
// restart its burst and, on a jump, give a second bonus draw and a second
// pop for the bubble that wore out under him in the frame before.
static bool burst_ridden(sBulle* b)
{
    if (!b || b->life == 0)
        return false;
    b->life = 0;
    b->pop = 1;
    return true;
}

void init_player()
{
    player_inc_y = FIX_ONE;
    pt_seq_player = pt_seq[SEQ_PLAYER_STAND];
    nb_pearls = 0;
    flag_player_no_move = 0;
    flag_bonus_endlevel = 0;
    timer_player_jump = 0; // a press is never kept into a new level or life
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

// The walking or standing sequence for a frame's walk.
static void set_walk_seq(fixed_t dx)
{
    set_player_seq(dx < 0 ? SEQ_PLAYER_LEFT : dx > 0 ? SEQ_PLAYER_RIGHT : SEQ_PLAYER_STAND);
}

void dpl_player()
{
    sHero h = hero_of_game();
    sHeroEvents ev{};
    hero_walk(&h, hero_frame_of_game(), &ev);
    hero_to_game(h);
    set_walk_seq(ev.walk);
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
    sHero h = hero_of_game();
    sHeroEvents ev{0, false, -1, -1, -1};
    hero_jump(&h, hero_frame_of_game(), &ev);
    hero_to_game(h);
    play_hero_events(ev);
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
    sHero h = hero_of_game();
    sHeroEvents ev{0, false, -1, -1, -1};
    hero_map_y(&h, hero_frame_of_game(), &ev);
    hero_to_game(h);
    if (ev.bumped >= 0)
        burst_ridden(&tab_bulles[ev.bumped]); // silently: no bonus, no sound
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
    sHero h = hero_of_game();
    hero_catch(&h);
    hero_to_game(h);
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
    sHero h = hero_of_game();
    hero_whale(&h, hero_frame_of_game());
    hero_to_game(h);
}

// ---- the hero's step -------------------------------------------------------

void hero_walk(sHero* h, const sHeroFrame& f, sHeroEvents* ev)
{
    ev->walk = f.steering ? hero_walk_dx(f.left, f.right) : 0;
    h->x += ev->walk;
}

void hero_jump(sHero* h, const sHeroFrame& f, sHeroEvents* ev)
{
    // Standing still he has support only one frame in three, so a press
    // begun without support is kept for the next JUMP_KEPT_FRAMES frames:
    // the first of them with support takes it as if the key were still
    // down.  The latch is as strict as ever: only a frame with support and
    // the key up clears it.
    const bool pressed = f.jump && !h->key;
    h->key = f.jump;
    if (!f.steering) {
        h->kept = 0;
        return; // the latch keeps what it held
    }
    if (h->supported != 1) {
        h->kept = pressed ? JUMP_KEPT_FRAMES : h->kept > 0 ? uint8_t(h->kept - 1) : 0;
        return; // the latch keeps what it held
    }
    const bool kept = h->kept != 0;
    h->kept = 0;
    if (!hero_jump_starts(&h->latch, f.jump || kept))
        return;
    ev->jumped = true;
    if (h->ride >= 0 && burst_ridden(&f.bubbles[h->ride]))
        ev->jump_burst = h->ride;
    h->inc_y = JUMP_SPEED;
}

void hero_whale(sHero* h, const sHeroFrame& f)
{
    const int16_t support = hero_whale_support(fix_px(h->x), fix_px(h->y), h->inc_y, f.whale_x, f.whale_y, f.whale_dir);
    if (support < h->support) { // a bubble at the same height wins later
        h->support = support;
        h->ride = -1;
    }
}

void hero_bubbles(sHero* h, const sHeroFrame& f)
{
    h->ride = -1;
    for (int i = 0; i < NB_BULLES; i++) {
        const sBulle& b = f.bubbles[i];
        if (b.life == 0) // gone, or bursting
            continue;
        int16_t height;
        if (!bulle_contact(fix_px(h->x), fix_px(h->y), fix_px(b.x), fix_px(b.y), int(b.size), &height))
            continue;
        if (height <= h->support) { // a tie goes to the later slot, and beats the whale
            h->support = height;
            h->ride = int8_t(i);
        }
    }
}

void hero_wear(sHero* h, const sHeroFrame& f, sHeroEvents* ev)
{
    if (h->ride < 0)
        return;
    sBulle& b = f.bubbles[h->ride];
    if (--b.life != 0)
        return;
    b.pop = 1; // worn out under him
    ev->worn_out = h->ride;
}

void hero_catch(sHero* h)
{
    if (hero_catches(fix_px(h->y), h->support)) {
        h->inc_y = 0;
        h->y = px_fix(h->support);
        h->supported = 1;
    }
}

void hero_map_y(sHero* h, const sHeroFrame& f, sHeroEvents* ev)
{
    switch (hero_col_mapy(h->x, &h->y, &h->inc_y, h->old_y)) {
    case HERO_MAPY_CEILING:
        if (h->ride >= 0 && f.bubbles[h->ride].life != 0)
            ev->bumped = h->ride;
        break;
    case HERO_MAPY_FLOOR: h->supported = 1; break;
    default: break;
    }
}

void hero_step(sHero* h, const sHeroFrame& f, sHeroEvents* ev)
{
    *ev = sHeroEvents{0, false, -1, -1, -1};
    h->support = PLAYER_NO_SUPPORT;
    if (f.in_play) {
        h->old_x = fix_px(h->x);
        h->old_y = fix_px(h->y);
        hero_walk(h, f, ev);
        hero_col_mapx(&h->x, &h->y, h->old_x, &h->old_y, h->inc_y);
        hero_jump(h, f, ev);
        h->supported = 0;
        hero_sink(&h->y, &h->inc_y);
    }
    hero_whale(h, f);
    hero_bubbles(h, f);
    hero_wear(h, f, ev);
    if (f.in_play) {
        hero_catch(h);
        hero_map_y(h, f, ev);
    }
}

sHero hero_of_game()
{
    return {player_x,         player_y,         player_inc_y,
            old_player_x,     old_player_y,     flag_player_bulle,
            flag_player_jump, player_bulle_y,   int8_t(pt_player_bulle ? pt_player_bulle - tab_bulles : -1),
            flag_player_key,  timer_player_jump};
}

void hero_to_game(const sHero& h)
{
    player_x = h.x;
    player_y = h.y;
    player_inc_y = h.inc_y;
    old_player_x = h.old_x;
    old_player_y = h.old_y;
    flag_player_bulle = h.supported;
    flag_player_jump = h.latch;
    player_bulle_y = h.support;
    pt_player_bulle = h.ride >= 0 ? &tab_bulles[h.ride] : nullptr;
    flag_player_key = h.key;
    timer_player_jump = h.kept;
}

sHeroFrame hero_frame_of_game()
{
    return {(ctrl_player & CTRL_LEFT) != 0,
            (ctrl_player & CTRL_RIGHT) != 0,
            (ctrl_player & CTRL_ACTION) != 0,
            flag_player_no_move == 0,
            flag_bonus_endlevel == 0,
            tab_bulles,
            baleine_x,
            baleine_y,
            baleine_dir};
}

void play_hero_events(const sHeroEvents& ev)
{
    if (ev.jumped) {
        if (ev.jump_burst >= 0) {
            bonus_bulle(&tab_bulles[ev.jump_burst]);
            jouer_son(pop_sound);
        }
        jouer_son(jump_sound);
    }
    if (ev.worn_out >= 0) {
        bonus_bulle(&tab_bulles[ev.worn_out]);
        jouer_son(pop_sound);
        jouer_son(bonus_sound);
    }
}

void gere_player()
{
    sHero h = hero_of_game();
    const sHeroFrame f = hero_frame_of_game();
    sHeroEvents ev;
    hero_step(&h, f, &ev);
    hero_to_game(h);
    if (f.in_play)
        set_walk_seq(ev.walk);
    play_hero_events(ev);
    // The bursts under way step after his wear; his landing reads no
    // bubble, and a bubble his head bursts starts its burst next frame, as
    // when pop_bulles came between the two.
    pop_bulles();
    if (ev.bumped >= 0)
        burst_ridden(&tab_bulles[ev.bumped]); // silently: no bonus, no sound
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
