// game.cpp -- the rules of a game in progress: score, lives, oxygen and
// losing a life, the panel texts, the blinking messages, the end-of-level
// tally and the end of the game.
#include "game.h"

#include "Voreva_Pellu.h"
#include "controls.h"
#include "gfx.h"
#include "maps.h"
#include "player.h"

#include <cstdio>
#include <iterator>

uint16_t num_map;
uint16_t nb_pearls;
uint16_t total_pearls;
int16_t lives;
uint32_t score;
int32_t bonus_el;
fixed_t player_oxygene;
int16_t timer_oxygen_low;
int16_t timer_secret_bonus;
int16_t timer_inc_oxygene;
int16_t timer_get_ready;
int16_t timer_bonus_endlevel;
int16_t timer_spr_oxygene;
int16_t last_oxygene;
uint16_t flag_secret;
uint16_t flag_bonus_endlevel;
uint8_t flag_gameover;
uint8_t flag_restart;
int16_t crdy_well_done;
uint8_t flag_end_key_held;

static constexpr int SCORE_X = 108, SCORE_Y = 6;  // panel pixels
static constexpr int LIVES_X = 124, LIVES_Y = 18; // panel pixels
static constexpr int16_t WELL_DONE_START_Y = -16; // px, above the view

void inc_score(uint32_t points)
{
    score += points;
}

uint16_t game_pearls()
{
    const bool banked = flag_bonus_endlevel >= TALLY_PEARLS_SHOWN; // the tally has added nb_pearls
    return uint16_t(total_pearls + (banked ? 0 : nb_pearls));
}

void draw_score()
{
    char text[20];
    std::snprintf(text, sizeof text, "SCORE: %06d", int(score));
    print_font8(SCORE_X, SCORE_Y, text, true);
}

void draw_lives()
{
    char text[20];
    std::snprintf(text, sizeof text, "LIVES: %02d", lives);
    print_font8(LIVES_X, LIVES_Y, text, true);
}

void init_endlevel()
{
    flag_bonus_endlevel = TALLY_OXYGEN;
    crdy_well_done = WELL_DONE_START_Y;
    bonus_el = 0;
}

// ---- oxygen ----------------------------------------------------------------

static constexpr int GAUGE_X = 128, GAUGE_Y = 10, GAUGE_H = 4; // view px
static constexpr uint8_t GAUGE_GREY = 208;
static constexpr int OXYGEN_ICON_X = 136, OXYGEN_ICON_Y = 1;
static constexpr uint16_t SPR_OXYGEN_ICON = 218, SPR_OXYGEN_ICON_LIT = 219;

fixed_t oxygene_add(fixed_t oxygen, fixed_t delta)
{
    oxygen += delta;
    if (oxygen < OXYGEN_MIN)
        oxygen = OXYGEN_MIN;
    if (oxygen > OXYGEN_FULL)
        oxygen = OXYGEN_FULL;
    return oxygen;
}

bool oxygene_counts_at(fixed_t y)
{
    return y > px_fix(OXYGEN_SAFE_Y);
}

bool credit_oxygene(fixed_t* oxygen, int16_t* credit)
{
    // Only while some credit is left: an odd amount would otherwise step
    // past 0 and credit oxygen for ever.
    if (*credit <= 0)
        return false;
    *oxygen = oxygene_add(*oxygen, OXYGEN_CREDIT);
    *credit = int16_t(*credit - CREDIT_STEP);
    if (*credit < 0)
        *credit = 0;
    return true;
}

void inc_oxygene(fixed_t delta)
{
    player_oxygene = oxygene_add(player_oxygene, delta);
}

void dec_oxygene(fixed_t delta)
{
    if (timer_get_ready == 0 && flag_secret == 0 && oxygene_counts_at(player_y))
        inc_oxygene(delta);
}

void gere_bonus_oxygene()
{
    if (credit_oxygene(&player_oxygene, &timer_inc_oxygene))
        timer_oxygen_low = 0;
}

void gere_oxygene()
{
    draw_sprite(get_x_screen() + OXYGEN_ICON_X, OXYGEN_ICON_Y,
                (timer_spr_oxygene & 4) ? SPR_OXYGEN_ICON_LIT : SPR_OXYGEN_ICON);
    if (player_oxygene <= OXYGEN_MIN) {
        timer_spr_oxygene = 0;
        return;
    }
    const int units = fix_px(player_oxygene); // the gauge shows the supply before this frame's drain
    fill_view(get_x_screen() + GAUGE_X, GAUGE_Y, units, GAUGE_H, GAUGE_GREY, GAUGE_GREY, GAUGE_GREY);
    dec_oxygene(OXYGEN_DRAIN);
    gere_bonus_oxygene();
    const int16_t prev = last_oxygene;
    last_oxygene = fix_px(player_oxygene);
    if (flag_bonus_endlevel == TALLY_NONE) {
        if (last_oxygene >= OXYGEN_LOW) {
            timer_spr_oxygene = 0;
            return;
        }
        if (prev >= OXYGEN_LOW) { // just fell below: warn once
            timer_oxygen_low = OXYGEN_LOW_FRAMES;
            timer_secret_bonus = 0;
        }
    }
    timer_spr_oxygene++;
}

// ---- losing a life -----------------------------------------------------------

// A full-screen message or picture waits for a press of the action key
// that begins while it shows: a jump key held as it comes up must be let
// go first, or the screen would go by unseen.
static void wait_fresh_press()
{
    flag_end_key_held = (ctrl_player & CTRL_ACTION) ? 1 : 0;
}

// True in a frame where the action key is down and was let go since the
// screen came up.
static bool fresh_press()
{
    if (!(ctrl_player & CTRL_ACTION)) {
        flag_end_key_held = 0;
        return false;
    }
    return flag_end_key_held == 0;
}

void test_endgame()
{
    if (flag_bonus_endlevel != TALLY_NONE || fix_px(player_oxygene) >= OXYGEN_LIFE_LOST)
        return;
    if (flag_gameover == 0 && flag_ingame == 1) {
        flag_ingame = 0;
        offset_map_y = 0;
        clear_screen();
        lives--;
        if (lives < 0) { // lives ends at -1: the panel is not drawn again this game
            flag_gameover = 1;
            print_bigfont(128, 87, "GAME");
            print_bigfont(120, 105, "OVER!");
        } else {
            print_bigfont(104, 80, "WHOOPS!");
            print_bigfont(112, 112, "OUT OF");
            print_bigfont(96, 132, "OXYGEN !");
        }
        wait_fresh_press();
        return;
    }
    if (fresh_press())
        flag_restart = 1;
}

// ---- the end-of-level tally -------------------------------------------------

// The WELL DONE headline: a big-font letter and the advance after it.
struct sWellDoneLetter {
    uint16_t sprite;
    uint16_t advance; // px
};
static constexpr int NB_WELL_DONE = 8;
static const sWellDoneLetter tab_txt_well_done[] = {
    {141, 16}, {123, 15}, {130, 14}, {130, 31}, // W E L L, and the gap between the words
    {122, 16}, {133, 16}, {132, 15}, {123, 16}, // D O N E
};
static_assert(std::size(tab_txt_well_done) == NB_WELL_DONE, "8 letters");
static constexpr int WELL_DONE_X = 92;
static constexpr int16_t WELL_DONE_Y = 30;   // px, where the headline stops
static constexpr int16_t WELL_DONE_STEP = 2; // px a frame
static constexpr fixed_t TALLY_OXYGEN_UNIT = FIX_ONE;
static constexpr uint32_t POINTS_PER_UNIT = 100;
static constexpr uint32_t POINTS_PER_PEARL = 1000;

// One line of the end screen shown when too few pearls were banked.
struct sEndLine {
    int x, y; // display px
    const char* text;
};
// clang-format off
static const sEndLine tab_txt_try_again[] = {
    {96, 36, "OH DEAR!"},   {80, 52, "YOU HAVENT"}, {88, 68, "COLLECTED"},   {112, 84, "ENOUGH"},
    {88, 100, "PEARLS TO"}, {72, 116, "MAKE NOLQAS"}, {80, 132, "NECKLACE !"}, {72, 184, "TRY AGAIN !"},
};
// clang-format on
static_assert(std::size(tab_txt_try_again) == 8, "eight lines");

void aff_bonus_endlevel()
{
    if (flag_bonus_endlevel == TALLY_NONE)
        return;
    aff_txt_well_done();
    draw_oxygen_bonus();
    draw_pearl_bonus();
}

void aff_txt_well_done()
{
    if (flag_bonus_endlevel < TALLY_OXYGEN || flag_bonus_endlevel > TALLY_PEARLS_SHOWN)
        return;
    int x = get_x_screen() + WELL_DONE_X;
    for (const sWellDoneLetter& l : tab_txt_well_done) {
        draw_sprite(x, crdy_well_done, l.sprite);
        x += l.advance;
    }
    if (crdy_well_done != WELL_DONE_Y)
        crdy_well_done += WELL_DONE_STEP;
}

static void print_number(int x, int y, int32_t value)
{
    char text[12];
    std::snprintf(text, sizeof text, "%06d", int(value));
    print_bigfont(x, y, text);
}

static void show_oxygen_bonus()
{
    print_bigfont(get_x_screen() + 112, 100, "OXYGEN");
    print_bigfont(get_x_screen() + 120, 116, "BONUS");
    print_number(get_x_screen() + 112, 140, bonus_el);
}

void draw_oxygen_bonus()
{
    if (flag_bonus_endlevel == TALLY_OXYGEN) {
        show_oxygen_bonus();
        bonus_el += POINTS_PER_UNIT;
        inc_score(POINTS_PER_UNIT);
        inc_oxygene(-TALLY_OXYGEN_UNIT);
        if (fix_px(player_oxygene) == 1) {
            timer_bonus_endlevel = TALLY_OXYGEN_FRAMES;
            flag_bonus_endlevel = TALLY_OXYGEN_PAUSE;
        }
    } else if (flag_bonus_endlevel == TALLY_OXYGEN_PAUSE) {
        show_oxygen_bonus();
        if (--timer_bonus_endlevel == 0)
            flag_bonus_endlevel = TALLY_PEARLS;
    }
}

// The end of the fifth level: the necklace, or the lines that say why not.
static void show_end_screen()
{
    flag_gameover = 1;
    flag_ingame = 0;
    offset_map_y = 0;
    clear_screen();
    if (total_pearls >= PEARLS_FOR_NECKLACE) {
        draw_finpic();
    } else {
        for (const sEndLine& l : tab_txt_try_again)
            print_bigfont(l.x, l.y, l.text);
    }
    wait_fresh_press(); // a jump key still held from the tally must not skip it
}

void draw_pearl_bonus()
{
    switch (flag_bonus_endlevel) {
    case TALLY_PEARLS:
        timer_bonus_endlevel = TALLY_PEARL_FRAMES;
        flag_bonus_endlevel = TALLY_PEARLS_SHOWN;
        total_pearls += nb_pearls;
        bonus_el = 0;
        if (nb_pearls != 0) {
            bonus_el = int32_t(nb_pearls * POINTS_PER_PEARL);
            inc_score(uint32_t(bonus_el));
        }
        break;
    case TALLY_PEARLS_SHOWN:
        if (--timer_bonus_endlevel == 0) {
            flag_bonus_endlevel = TALLY_OVER;
            break;
        }
        if (!(timer_bonus_endlevel & 4))
            break; // blinks: 4 frames on, 4 off
        if (nb_pearls != 0) {
            print_bigfont(get_x_screen() + 120, 100, "PEARL");
            print_bigfont(get_x_screen() + 120, 116, "BONUS");
            print_number(get_x_screen() + 112, 140, bonus_el);
        } else {
            print_bigfont(get_x_screen() + 96, 100, "SORRY NO");
            print_bigfont(get_x_screen() + 120, 116, "PEARL");
            print_bigfont(get_x_screen() + 120, 132, "BONUS");
        }
        break;
    case TALLY_OVER:
        if (flag_gameover == 0 && flag_ingame == 1) {
            num_map++;
            if (num_map > NB_LEVELS)
                show_end_screen();
            else
                next_level = 1;
        } else if (fresh_press()) {
            flag_restart = 1; // back to the title screen
        }
        break;
    default: break;
    }
}

// A blinking message: while its timer runs, shown 4 frames out of 8.
static void blink_message(int16_t& timer, uint16_t sprite, int x, int y)
{
    if (timer == 0)
        return;
    timer--;
    if (timer & 4)
        draw_sprite(get_x_screen() + x, y, sprite);
}

static constexpr uint16_t SPR_GET_READY = 118;
static constexpr uint16_t SPR_SECRET_BONUS = 164;
static constexpr uint16_t SPR_LOW_OXYGEN = 165;
static constexpr int MESSAGE_Y = 48; // view pixels

void aff_txt_getready()
{
    blink_message(timer_get_ready, SPR_GET_READY, 130, MESSAGE_Y);
}
void aff_txt_oxygen_low()
{
    blink_message(timer_oxygen_low, SPR_LOW_OXYGEN, 120, MESSAGE_Y);
}
void aff_txt_secret_bonus()
{
    blink_message(timer_secret_bonus, SPR_SECRET_BONUS, 120, MESSAGE_Y);
}
