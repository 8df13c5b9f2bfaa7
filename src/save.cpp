// save.cpp -- the table of the variables a frame of play writes, and
// their copy to and from a sGameSave.
#include "save.h"

#include "Voreva_Pellu.h"
#include "bulles.h"
#include "controls.h"
#include "entities.h"
#include "game.h"
#include "gfx.h"
#include "maps.h"
#include "player.h"

#include <cstring>
#include <iterator>

namespace {

// A saved variable: where it is, its size in bytes.
struct sSaved {
    void* at;
    size_t size;
};
#define SAVED(v)                                                                                                       \
    sSaved                                                                                                             \
    {                                                                                                                  \
        &(v), sizeof(v)                                                                                                \
    }

// A row per variable a frame or a level start writes, by module.
constexpr sSaved tab_saved[] = {
    // the main module and the controls
    SAVED(flag_ingame),
    SAVED(ctrl_player),
    SAVED(exit_game),
    SAVED(next_level),
    // the game
    SAVED(num_map),
    SAVED(nb_pearls),
    SAVED(total_pearls),
    SAVED(lives),
    SAVED(score),
    SAVED(bonus_el),
    SAVED(player_oxygene),
    SAVED(timer_oxygen_low),
    SAVED(timer_secret_bonus),
    SAVED(timer_inc_oxygene),
    SAVED(timer_get_ready),
    SAVED(timer_bonus_endlevel),
    SAVED(timer_spr_oxygene),
    SAVED(last_oxygene),
    SAVED(flag_secret),
    SAVED(flag_bonus_endlevel),
    SAVED(flag_gameover),
    SAVED(flag_restart),
    SAVED(crdy_well_done),
    SAVED(flag_end_key_held),
    // the hero
    SAVED(player_x),
    SAVED(player_y),
    SAVED(player_inc_y),
    SAVED(old_player_x),
    SAVED(old_player_y),
    SAVED(flag_player_bulle),
    SAVED(flag_player_jump),
    SAVED(flag_player_key),
    SAVED(timer_player_jump),
    SAVED(flag_player_no_move),
    SAVED(flag_player_hit),
    SAVED(pt_seq_player),
    SAVED(player_spr),
    SAVED(timer_player_hit),
    SAVED(player_bulle_y),
    // the bubbles
    SAVED(tab_bulles),
    SAVED(tab_timer_bulles),
    SAVED(tab_seq_bulles),
    SAVED(tab_anm_bulles),
    SAVED(pt_player_bulle),
    SAVED(player_goal_incx),
    SAVED(player_goal_incy),
    SAVED(timer_bonus_bulle),
    // the creatures, the items, their sequences and the pop-ups
    SAVED(tab_ents),
    SAVED(nb_ents),
    SAVED(ent_datas),
    SAVED(tab_anim_perles),
    SAVED(flag_requin_attaque),
    SAVED(tab_sequences),
    SAVED(pt_seq),
    SAVED(tab_spr_bonus),
    SAVED(baleine_x),
    SAVED(baleine_y),
    SAVED(baleine_dir),
    // the maps and the view
    SAVED(tmp_map),
    SAVED(tmp_hmap),
    SAVED(tab_tiles),
    SAVED(offset_map_y),
    SAVED(tab_anm_tiles),
    SAVED(flag_panel),
};
#undef SAVED

constexpr size_t saved_bytes()
{
    size_t n = 0;
    for (const sSaved& v : tab_saved)
        n += v.size;
    return n;
}
static_assert(saved_bytes() <= SAVE_BYTES, "room in a sGameSave for every variable of tab_saved");

} // namespace

void save_game(sGameSave* s)
{
    size_t at = 0;
    for (const sSaved& v : tab_saved) {
        std::memcpy(s->bytes + at, v.at, v.size);
        at += v.size;
    }
    s->rand = glibc_rand_state();
}

void restore_game(const sGameSave& s)
{
    size_t at = 0;
    for (const sSaved& v : tab_saved) {
        std::memcpy(v.at, s.bytes + at, v.size);
        at += v.size;
    }
    glibc_rand_restore(s.rand);
}
