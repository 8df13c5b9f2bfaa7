// player.h -- the hero: walking, jumping, sinking, map collision, drawing,
// standing on bubbles and on the whale, and the hidden passage.
//
// The player module owns the hero's state.  Others may write: player_x,
// player_y, player_inc_y, flag_player_bulle and player_bulle_y (the
// bubbles and the whale put him on their surface, the glide moves him),
// flag_player_no_move (set when his bubble reaches the top band),
// flag_player_hit (the creatures' contact test).  His part of each frame
// is hero_step, in one place, which the game and the bot both run.
#pragma once

#include "bulles.h"
#include "fixed.h"
#include "game.h"
#include <cstdint>

constexpr int PLAYER_H = 22;                // pixels: rows y .. y + 21
constexpr int16_t PLAYER_NO_SUPPORT = 2200; // player_bulle_y: nothing under him
constexpr int NB_SPR_PLAYER_HIT = 25;

// The hero's body against the collision map, from his x.
constexpr int BODY_LEFT = 6;        // px: first column tested
constexpr int BODY_RIGHT_SIDE = 18; // px: last column of the sideways test
constexpr int BODY_FEET_W = 12;     // px: columns of the floor and ceiling test
constexpr int STEP_MAX_K = 3;       // rows above his feet row a climbable step may reach (4 px rise)
// His support probes, from his x: BODY_LEFT on the left, then these.
constexpr int PROBE_RIGHT = 16; // px
constexpr int PROBE_MID = 11;   // px

// The hidden passage: two fixed spots in the left wall, joined inside it.
constexpr int16_t SECRET_X = -5;                 // px: where he stops against a wall in column 0
constexpr int16_t SECRET_LOW_Y = 1585;           // px
constexpr int16_t SECRET_HIGH_Y = 1234;          // px
constexpr fixed_t SECRET_SPEED = 2 * FIX_ONE;    // 16.16 px a frame, in, up or down and out
constexpr fixed_t SECRET_DEEP_X = -30 * FIX_ONE; // 16.16 px: far enough inside
// Its steps (flag_secret).
enum {
    SECRET_NONE,
    SECRET_UP_IN,    // walking left into the wall from the lower spot
    SECRET_UP,       // rising inside it
    SECRET_UP_OUT,   // walking right out at the upper spot
    SECRET_DOWN_IN,  // walking left into the wall from the upper spot
    SECRET_DOWN,     // sinking inside it
    SECRET_DOWN_OUT, // walking right out at the lower spot
};

// Movement.
constexpr fixed_t WALK_SPEED = FIX(3);    // 16.16 px a frame
constexpr fixed_t PULL = FIX(0.28125);    // 16.16 px a frame, added each frame
constexpr fixed_t PULL_LIMIT = FIX(5.5);  // 16.16 px a frame: no pull added from this speed on
constexpr fixed_t JUMP_SPEED = FIX(-4.5); // 16.16 px a frame, upward
// Standing still he has support one frame in three: a press of the action
// key begun without support is kept this many frames more for the next
// frame with support, so that no quick tap is lost.
constexpr uint8_t JUMP_KEPT_FRAMES = 2; // frames

// Support: he is put on a surface 1 to this many px - 1 above his feet.
constexpr int16_t CATCH_BELOW = 10;

// The whale's back.
constexpr int WHALE_W = 80;            // px, width of the whale's sprite
constexpr int WHALE_TABLE_W = 120;     // entries a row of tab_col_baleine
constexpr int16_t WHALE_NONE = -1;     // baleine_x when no whale was handled
constexpr int16_t WHALE_NO_BACK = 200; // depth of a probe over no back
constexpr int WHALE_D_MAX = 17;        // px: his feet at most this far below its top
constexpr int WHALE_DEPTH_SLACK = 10;  // px: how far below the back he may be caught
constexpr int WHALE_SUPPORT_UP = 20;   // px: standing height above the back's top

extern fixed_t player_x;            // 16.16 px, world x of the sprite's left edge
extern fixed_t player_y;            // 16.16 px, world y of the sprite's top edge
extern fixed_t player_inc_y;        // 16.16 px/frame, positive is down
extern int16_t old_player_x;        // px, whole x before the frame's own move
extern int16_t old_player_y;        // px, whole y before the frame's own move
extern uint8_t flag_player_bulle;   // 1: the last support test found support
extern uint8_t flag_player_jump;    // jump latch
extern uint8_t flag_player_key;     // 1: the action key was down at his last jump step
extern uint8_t timer_player_jump;   // frames a press begun without support is still kept, 0 = none
extern uint8_t flag_player_no_move; // 1: steering off (surfacing glide)
extern uint8_t flag_player_hit;     // 1: a creature touches him this frame
extern int16_t* pt_seq_player;      // his current animation sequence
extern int16_t player_spr;          // sprite of his current frame
extern uint16_t timer_player_hit;   // frames, free-running, paces the flash
extern int16_t player_bulle_y;      // px: whole y at which he'd stand on support

extern const uint16_t tab_spr_player_hit[];           // NB_SPR_PLAYER_HIT
extern const int8_t tab_col_baleine[][WHALE_TABLE_W]; // 2 rows: whale back depth, -1 = none

// The rules of the hero's moves as kernels over their arguments: they read
// and write nothing else, so tools can play them on copies of his state.
// The functions below them apply them to the player's variables.

// 16.16 px of this frame's walk: left wins when both are held.
fixed_t hero_walk_dx(bool left, bool right);
// The jump latch with the action key held or not; true when a jump starts.
bool hero_jump_starts(uint8_t* latch, bool held);
// One frame of the pull: *inc_y grows (below its limit), *y moves by it.
void hero_sink(fixed_t* y, fixed_t* inc_y);
// Sideways collision after a move from old_x: climbs low steps (raising
// *y and *old_y, only while not rising) or stops beside a wall (*x).
void hero_col_mapx(fixed_t* x, fixed_t* y, int16_t old_x, int16_t* old_y, fixed_t inc_y);
// Vertical collision after a move from old_y: a ceiling stops his rise, a
// floor his fall (*y, *inc_y); says which one he met.
enum { HERO_MAPY_NONE, HERO_MAPY_CEILING, HERO_MAPY_FLOOR };
int hero_col_mapy(fixed_t x, fixed_t* y, fixed_t* inc_y, int16_t old_y);
// Whether a support at whole y `support` catches him at whole y `y`.
bool hero_catches(int16_t y, int16_t support);
// The whole y he would stand at on the whale's back, the whale's sprite at
// (wx, wy) swimming `wdir`, or INT16_MAX when its back does not hold him.
int16_t hero_whale_support(int16_t px, int16_t py, fixed_t inc_y, int16_t wx, int16_t wy, int16_t wdir);

// ---- the hero's step ------------------------------------------------------
// His part of a frame of play, in one place: the game runs it on his
// variables (gere_player), the bot on its copies when it plans.

// What his step changes, in the units of the player's variables.
struct sHero {
    fixed_t x, y, inc_y;  // 16.16 px, px a frame: player_x, player_y, player_inc_y
    int16_t old_x, old_y; // px: old_player_x, old_player_y, his place before the frame's own moves
    uint8_t supported;    // flag_player_bulle
    uint8_t latch;        // flag_player_jump
    int16_t support;      // px: player_bulle_y, the highest surface under him this frame
    int8_t ride;          // pt_player_bulle as a slot of the pool, -1 = none
    uint8_t key;          // flag_player_key
    uint8_t kept;         // frames: timer_player_jump
};
// What he meets in that frame.
struct sHeroFrame {
    bool left, right, jump;              // the keys held
    bool steering;                       // flag_player_no_move == 0: off in the glide
    bool in_play;                        // flag_bonus_endlevel == 0: out of the tally he moves and lands
    sBulle* bubbles;                     // the pool of NB_BULLES (tab_bulles, or a copy): he bursts and wears them
    int16_t whale_x, whale_y, whale_dir; // as the last entity pass left it (baleine_x, _y, _dir)
};
// What the step did that the game shows and plays.
struct sHeroEvents {
    fixed_t walk;      // 16.16 px he walked: his sequence follows it
    bool jumped;       // a jump began: the jump sound
    int8_t jump_burst; // the slot his jump burst, -1 = none: a bonus draw and the pop
    int8_t worn_out;   // the slot worn out under him, -1 = none: a bonus draw, the pop and the bonus sound
    int8_t bumped;     // the slot under him when his head met a ceiling, -1 = none: it bursts, silently
};

// The step in the order of the frame: his place saved, walk, map x, jump,
// sink (these four only in play), the whale, the bubbles, the wear of the
// one he rides, and in play the catch and map y.  player_bulle_y starts
// from PLAYER_NO_SUPPORT.  The bubbles' state is the pool's; a head bump
// is only reported: the game bursts that bubble after pop_bulles.
void hero_step(sHero* h, const sHeroFrame& f, sHeroEvents* ev);
// Its parts, which the step functions below also run one at a time.
void hero_walk(sHero* h, const sHeroFrame& f, sHeroEvents* ev);  // walks him (steering), no map test
void hero_jump(sHero* h, const sHeroFrame& f, sHeroEvents* ev);  // a fresh or kept press, supported, steering
void hero_whale(sHero* h, const sHeroFrame& f);                  // lowers support to the whale's back
void hero_bubbles(sHero* h, const sHeroFrame& f);                // the highest bubble under him (a tie: the later slot)
void hero_wear(sHero* h, const sHeroFrame& f, sHeroEvents* ev);  // a frame of life off his bubble
void hero_catch(sHero* h);                                       // stands him on support 1..9 px above his y
void hero_map_y(sHero* h, const sHeroFrame& f, sHeroEvents* ev); // ceiling (bumped) or floor (supported)

// The player's variables as a record, and back (pt_player_bulle from and to a slot of tab_bulles).
sHero hero_of_game();
void hero_to_game(const sHero& h);
// The keys of ctrl_player, the glide and tally flags, tab_bulles and the whale, as the game has them.
sHeroFrame hero_frame_of_game();
// The sounds and bonus draws of a jump and of a bubble worn out under him (after hero_jump, hero_wear).
void play_hero_events(const sHeroEvents& ev);

// A frame of the hero in play: hero_step on his variables, his walking
// or standing sequence, the sounds and bonus draws, pop_bulles, then the
// burst of a bubble his head bumped (it starts bursting next frame).
void gere_player();

// Level start: the hero at the level's start point, sinking at 1 px a frame, standing sequence;
// clears nb_pearls, flag_player_no_move, a kept jump press and the tally state.
void init_player();
// Keeps his whole x and y in old_player_x/y before his own moves.
void save_crds_player();
// Walks him 3 px by the held Left/Right (Left wins; none in the glide) and picks the walk or stand sequence.
void dpl_player();
// hero_col_mapx on the hero's variables, after dpl_player.
void player_col_mapx();
// On a fresh action press, supported in the last frame and steering (a press begun up to
// JUMP_KEPT_FRAMES frames before that is kept for it): bursts his bubble (pop, maybe a 100
// pop-up), jump sound, player_inc_y = JUMP_SPEED.
void player_jump();
// Clears flag_player_bulle and runs one frame of the pull: he sinks every frame until support
// catches him again.
void player_dive();
// hero_col_mapy from old_player_y: a ceiling also bursts his bubble (silently), a floor sets
// flag_player_bulle.
void player_col_mapy();
// Steps his sequence into player_spr.
void anim_player();
// Draws him; while flag_player_hit, the flash sprite 2 frames out of 4 (timer_player_hit counts
// every call).
void aff_player();

// Lowers player_bulle_y to his stand on the whale's back (the whale as the last entity pass left
// it) and clears pt_player_bulle; runs before the bubbles' test, so a bubble as high wins.
void dpl_player_baleine();
// Puts him on player_bulle_y when it lies 1..9 px above his y: stops his fall, flag_player_bulle.
void dpl_player_bulle();
// Each frame of play: standing at (-5, 1585) or (-5, 1234) starts the hidden passage, with a life
// pop-up every time; then moves him 2 px a frame in, up or down inside the wall, and out to x -1.
void gere_secret_bonus();
