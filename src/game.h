// game.h -- state of a game in progress: level, pearls, lives, score,
// oxygen, message timers; the panel texts.
//
// The game module owns these variables.  Others may write: num_map,
// total_pearls, lives, score, flag_gameover (the game shell at a game
// start), timer_get_ready, player_oxygene, timer_oxygen_low,
// last_oxygene, flag_restart, flag_secret, timer_secret_bonus,
// timer_inc_oxygene (the shell at a level start), nb_pearls and
// flag_bonus_endlevel (init_player), lives and nb_pearls (the pick-ups),
// timer_secret_bonus, timer_oxygen_low, timer_inc_oxygene and
// flag_secret (the hidden passage and the surfacing glide).
#pragma once

#include "fixed.h"
#include <cstdint>

constexpr fixed_t OXYGEN_FULL = 64 * FIX_ONE; // 16.16 units
constexpr int16_t GET_READY_FRAMES = 64;
constexpr int NB_LEVELS = 5;       // levels of a game, numbered 1 .. NB_LEVELS (levels.h holds their table)
constexpr int16_t START_LIVES = 3; // lives in reserve as a game starts

extern uint16_t num_map;             // current level, 1 .. NB_LEVELS (NB_LEVELS + 1 after the last tally)
extern uint16_t nb_pearls;           // pearls of this attempt at the level
extern uint16_t total_pearls;        // pearls banked over the game
extern int16_t lives;                // lives in reserve
extern uint32_t score;               // points
extern int32_t bonus_el;             // points shown by the level-end tally
extern fixed_t player_oxygene;       // 16.16 units, 1.0 .. 64.0
extern int16_t timer_oxygen_low;     // frames of the low-oxygen message
extern int16_t timer_secret_bonus;   // frames of the secret-bonus message
extern int16_t timer_inc_oxygene;    // units still to credit from a bottle
extern int16_t timer_get_ready;      // frames of the get-ready pause
extern int16_t timer_bonus_endlevel; // frames, tally timer
extern int16_t timer_spr_oxygene;    // frames, oxygen icon blink phase
extern int16_t last_oxygene;         // units after the previous frame's drain
extern uint16_t flag_secret;         // hidden passage step, 0 = none
extern uint16_t flag_bonus_endlevel; // tally state, 0 = playing
extern uint8_t flag_gameover;        // 1: back to the title screen
extern uint8_t flag_restart;         // 1: end the level loop after this frame
extern int16_t crdy_well_done;       // px, height of the tally headline
extern uint8_t flag_end_key_held;    // 1: the action key was held as a message screen came up

constexpr fixed_t OXYGEN_MIN = 1 * FIX_ONE; // 16.16 units: never less
constexpr int OXYGEN_LIFE_LOST = 2;         // units: below this a life is lost
constexpr fixed_t OXYGEN_DRAIN = -2560;     // 16.16 units a frame below the safe band
constexpr int16_t OXYGEN_SAFE_Y = 168;      // px: no loss while the hero is this high
constexpr int OXYGEN_LOW = 20;              // units: the warning starts below this
constexpr int16_t OXYGEN_LOW_FRAMES = 96;   // frames of the low-oxygen message
constexpr int16_t TALLY_OXYGEN_FRAMES = 40; // frames the oxygen bonus stays after it is paid
constexpr int16_t TALLY_PEARL_FRAMES = 136; // frames of the pearl bonus
constexpr int PEARLS_FOR_NECKLACE = 19;     // banked pearls that earn the final picture
constexpr fixed_t OXYGEN_CREDIT = FIX(2);   // 16.16 units a frame from a bottle
constexpr int16_t CREDIT_STEP = 2;          // units of timer_inc_oxygene a frame

// Tally states (flag_bonus_endlevel).
enum {
    TALLY_NONE,         // playing
    TALLY_OXYGEN,       // the oxygen left is paid, a unit a frame
    TALLY_OXYGEN_PAUSE, // the oxygen bonus stays on screen
    TALLY_PEARLS,       // the pearls are banked and paid (one frame)
    TALLY_PEARLS_SHOWN, // the pearl bonus blinks
    TALLY_OVER,         // the next level, or the end of the game
};

// The oxygen rules as kernels over their arguments.
// The supply `oxygen` changed by delta (16.16, either sign), kept within 1.0 .. 64.0.
fixed_t oxygene_add(fixed_t oxygen, fixed_t delta);
// Whether the supply changes with the hero's top at 16.16 y (deep enough).
bool oxygene_counts_at(fixed_t y);
// One frame of a bottle's credit: true when some was left and was added.
bool credit_oxygene(fixed_t* oxygen, int16_t* credit);

// Adds `points` to score, and nothing else (no extra life at any score).
void inc_score(uint32_t points);
// Pearls of the game so far: those banked, and those of the attempt under
// way until its tally has banked them.
uint16_t game_pearls();
// Adds delta (16.16, either sign) and keeps the supply within 1.0 .. 64.0.
void inc_oxygene(fixed_t delta);
// inc_oxygene, but only in open play deep in the level (no get-ready
// pause, no hidden passage, the hero more than 168 px below the top).
void dec_oxygene(fixed_t delta);
// One frame of a bottle: credit_oxygene on player_oxygene and timer_inc_oxygene; a frame that
// credits clears the low-oxygen message.
void gere_bonus_oxygene();
// Last step of a frame: icon, gauge (the supply before this frame), drain by dec_oxygene, a bottle's
// credit, last_oxygene, the warning on falling below 20 units.  At 1.0 units only the icon: no drain, no credit.
void gere_oxygene();
// First step of a frame: outside the tally, below 2 whole units it takes a life and shows WHOOPS
// (GAME OVER once lives < 0) full screen; on later frames a fresh action press sets flag_restart.
void test_endgame();
// Prints "SCORE: nnnnnn" on the panel.
void draw_score();
// Prints "LIVES: nn" on the panel.
void draw_lives();
// The glide reached the surface spot: starts the tally (TALLY_OXYGEN), the headline above the
// view, bonus_el 0.
void init_endlevel();
// Each frame, even behind a full-screen message: the tally's headline, oxygen and pearl bonus;
// nothing outside a tally.
void aff_bonus_endlevel();
// TALLY_OXYGEN .. TALLY_PEARLS_SHOWN: draws WELL DONE at row crdy_well_done, lowered 2 px a
// frame until row 30.
void aff_txt_well_done();
// TALLY_OXYGEN: takes a unit of oxygen and pays 100 points a frame until 1 unit is left; the
// bonus then stays 40 frames (TALLY_OXYGEN_PAUSE).
void draw_oxygen_bonus();
// Banks nb_pearls into total_pearls and pays 1000 each, blinks the bonus 136 frames, then goes
// to the next level (num_map++, next_level) or, after the last, the end screen a fresh press leaves.
void draw_pearl_bonus();
// While timer_get_ready runs, counts it down and blinks GET READY: this ends the pause.
void aff_txt_getready();
// While timer_oxygen_low runs, counts it down and blinks the low-oxygen message.
void aff_txt_oxygen_low();
// While timer_secret_bonus runs, counts it down and blinks the secret-bonus message.
void aff_txt_secret_bonus();
