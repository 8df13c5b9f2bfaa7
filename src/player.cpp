// player.cpp -- the hero (movement being written: only his placement so far).
#include "player.h"

#include "entities.h"
#include "game.h"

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

// Where the hero starts each level, x then y, 16.16.
const fixed_t tab_start_points[NB_LEVELS][2] = {
    {178 * FIX_ONE, 2011 * FIX_ONE},
    {156 * FIX_ONE, 1994 * FIX_ONE},
    {158 * FIX_ONE, 2008 * FIX_ONE},
    {156 * FIX_ONE, 1994 * FIX_ONE},
    {112 * FIX_ONE, 2010 * FIX_ONE},
};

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

void save_crds_player() {}
void dpl_player() {}
void player_col_mapx() {}
void player_jump() {}
void player_dive() {}
void player_col_mapy() {}
void anim_player() {}
void aff_player() {}
void dpl_player_baleine() {}
void dpl_player_bulle() {}
void gere_secret_bonus() {}
