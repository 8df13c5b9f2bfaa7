// bulles.cpp -- the bubble pool (being written).
#include "bulles.h"

sBulle tab_bulles[NB_BULLES];
sBulle* pt_player_bulle;

void init_bulles() {}
void gere_bulles() {}
void col_bulles_player() {}
void dec_timer_bulle() {}
void pop_bulles() {}
void aff_bulles() {}
