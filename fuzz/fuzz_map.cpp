// fuzz_map.cpp -- a level's tile map; an accepted map is drawn in views
// that together show all of it, with its animated tiles turning.
#include "fuzz_support.h"

#include "gfx.h"
#include "maps.h"

#include <cstring>

static constexpr int ANIM_STEPS = 8; // tile animation steps per view
// Views this far apart still show every tile row: a view is 14 rows deep.
static constexpr int VIEW_STEP = 4 * TILE_SIZE; // pixels

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_init_video();
    pic_tileset = fuzz_blank_surface(TILESET_W, TILESET_H);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static uint16_t cells[MAP_CELLS];
    char why[160] = "";
    if (!check_map(data, size, "map1", cells, why, sizeof why)) {
        fuzz_check_reason(why, "map1");
        return 0;
    }
    for (int c = 0; c < MAP_CELLS; c++)
        if (cells[c] >= NB_TILES)
            fuzz_fail("accepted tile %u in cell %d", unsigned(cells[c]), c);
    std::memset(tmp_map, 0, sizeof tmp_map);
    std::memcpy(tmp_map, cells, sizeof cells);
    for (int t = 0; t < NB_TILES; t++)
        tab_tiles[t] = uint16_t(t);
    std::memset(tab_anm_tiles, 0, sizeof tab_anm_tiles);
    for (offset_map_y = 0; offset_map_y <= OFFSET_MAP_Y_MAX; offset_map_y += VIEW_STEP) {
        draw_map();
        for (int i = 0; i < ANIM_STEPS; i++)
            anim_tiles();
    }
    offset_map_y = OFFSET_MAP_Y_MAX; // the last view, which the loop steps past
    draw_map();
    return 0;
}
