// fuzz_hmap.cpp -- a level's collision map; on an accepted one the hero
// walks, jumps and sinks from the level's start for a while, his frame
// steps in the game's order, and must stay inside the map.
#include "fuzz_support.h"

#include "controls.h"
#include "entities.h"
#include "game.h"
#include "maps.h"
#include "player.h"

#include <cstring>
#include <iterator>

static constexpr int FRAMES = 240;    // frames of play per input
static constexpr int KEY_PERIOD = 40; // frames each key pattern is held
// Keys held in turn: right, right and jump, left and jump, nothing, left, jump.
static const uint32_t tab_fuzz_keys[] = {CTRL_RIGHT, CTRL_RIGHT | CTRL_ACTION, CTRL_LEFT | CTRL_ACTION, 0, CTRL_LEFT,
                                         CTRL_ACTION};
static constexpr int NB_FUZZ_KEYS = int(std::size(tab_fuzz_keys));

// Where the hero may be: his body's columns stay in the map on the right
// and he never leaves it above or below; the hidden passage's wall walk
// takes him at most 31 px out on the left.
static constexpr int HERO_BODY_RIGHT = 18; // px from x: his body's last column the map stops
static constexpr int HERO_X_MIN = -31, HERO_X_MAX = MAP_W - 1 - HERO_BODY_RIGHT;
static constexpr int HERO_Y_MAX = MAP_H - PLAYER_H;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char why[160] = "";
    if (!check_hmap(size, "hmap1", why, sizeof why)) {
        fuzz_check_reason(why, "hmap1");
        return 0;
    }
    std::memcpy(tmp_hmap, data, HMAP_SIZE);
    num_map = 1;
    init_player();
    flag_player_bulle = 0;
    flag_player_jump = 0;
    for (int f = 0; f < FRAMES; f++) {
        ctrl_player = tab_fuzz_keys[(f / KEY_PERIOD) % NB_FUZZ_KEYS];
        player_bulle_y = PLAYER_NO_SUPPORT;
        save_crds_player();
        dpl_player();
        player_col_mapx();
        player_jump();
        player_dive();
        player_col_mapy();
        const int x = fix_px(player_x), y = fix_px(player_y);
        if (x < HERO_X_MIN || x > HERO_X_MAX || y < 0 || y > HERO_Y_MAX)
            fuzz_fail("frame %d: the hero at %d,%d left the map", f, x, y);
    }
    return 0;
}
