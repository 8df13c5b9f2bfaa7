// game.cpp -- state of a game in progress and the panel texts.
#include "game.h"

#include "gfx.h"

#include <cstdio>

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

static constexpr int SCORE_X = 108, SCORE_Y = 6;  // panel pixels
static constexpr int LIVES_X = 124, LIVES_Y = 18; // panel pixels
static constexpr int16_t WELL_DONE_START_Y = -16; // px, above the view

void inc_score(uint32_t points)
{
    score += points;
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
    // The tally itself comes with the end-of-level rules; starting it
    // already stops the hero and runs the frames the way the level end does.
    flag_bonus_endlevel = 1;
    crdy_well_done = WELL_DONE_START_Y;
    bonus_el = 0;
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

void aff_txt_getready() { blink_message(timer_get_ready, SPR_GET_READY, 130, MESSAGE_Y); }
void aff_txt_oxygen_low() { blink_message(timer_oxygen_low, SPR_LOW_OXYGEN, 120, MESSAGE_Y); }
void aff_txt_secret_bonus() { blink_message(timer_secret_bonus, SPR_SECRET_BONUS, 120, MESSAGE_Y); }
