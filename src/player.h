// player.h -- the hero: walking, jumping, sinking, map collision, drawing,
// standing on bubbles and on the whale, and the hidden passage.
//
// The player module owns the hero's state.  Others may write: player_x,
// player_y, player_inc_y, flag_player_bulle and player_bulle_y (the
// bubbles and the whale put him on their surface, the glide moves him),
// flag_player_no_move (set when his bubble reaches the top band),
// flag_player_hit (the creatures' contact test), player_bulle_y (the game
// shell resets it to PLAYER_NO_SUPPORT every frame).
#pragma once

#include "fixed.h"
#include <cstdint>

constexpr int PLAYER_H = 22;                 // pixels: rows y .. y + 21
constexpr int16_t PLAYER_NO_SUPPORT = 2200;  // player_bulle_y: nothing under him
constexpr int NB_LEVELS = 5;
constexpr int NB_SPR_PLAYER_HIT = 25;

extern fixed_t player_x;          // 16.16 px, world x of the sprite's left edge
extern fixed_t player_y;          // 16.16 px, world y of the sprite's top edge
extern fixed_t player_inc_y;      // 16.16 px/frame, positive is down
extern int16_t old_player_x;      // px, whole x before the frame's own move
extern int16_t old_player_y;      // px, whole y before the frame's own move
extern uint8_t flag_player_bulle; // 1: the last support test found support
extern uint8_t flag_player_jump;  // jump latch
extern uint8_t flag_player_no_move; // 1: steering off (surfacing glide)
extern uint8_t flag_player_hit;   // 1: a creature touches him this frame
extern int16_t* pt_seq_player;    // his current animation sequence
extern int16_t player_spr;        // sprite of his current frame
extern uint16_t timer_player_hit; // frames, free-running, paces the flash
extern int16_t player_bulle_y;    // px: whole y at which he'd stand on support

extern const fixed_t tab_start_points[NB_LEVELS][2]; // 16.16 x, y per level
extern const uint16_t tab_spr_player_hit[NB_SPR_PLAYER_HIT];
extern const int8_t tab_col_baleine[2][120]; // whale back depth, -1 = none

void init_player();
void save_crds_player();
void dpl_player();
void player_col_mapx();
void player_jump();
void player_dive();
void player_col_mapy();
void anim_player();
void aff_player();

void dpl_player_baleine();
void dpl_player_bulle();
void gere_secret_bonus();
