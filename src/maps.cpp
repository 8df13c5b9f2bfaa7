// maps.cpp -- the level's tile map and collision map, scrolling, tile animation.
#include "maps.h"

#include "gfx.h"
#include "glibc_rand.h"
#include "le.h"
#include "levels.h"
#include "player.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

// Holds a level's two grids, one of 16-bit tile numbers for drawing and one of bits for collision,
// and serves them to the drawing and movement code. load_map must fill both before draw_map or
// hmap_solid gives anything useful. Drawing goes from a map cell through tab_tiles to a picture,
// so anim_tiles changes one entry there and each cell with that number follows, while the map
// itself stays untouched. calc_offset_mapy picks the scroll position that draw_map starts from.
uint16_t tmp_map[MAP_CELLS_ALLOC];
uint8_t tmp_hmap[HMAP_SIZE];
uint16_t tab_tiles[NB_TILES];
int32_t offset_map_y;
int16_t tab_anm_tiles[NB_ANIM_TILES][2];

static constexpr int PANEL_RANDOM_BIT = 4; // rand() bit that shifts the panel

// A tile animation: the animated tile, its delay, then the pictures shown
// in turn, ended by -1 (the rest of the row is -1 too).
// clang-format off
const int16_t tab_seq_tiles[][SEQ_TILE_WORDS] = {
    {275, 3, 300, 325, 275, -1, -1, -1, -1, -1, -1},
    {276, 3, 301, 326, 276, -1, -1, -1, -1, -1, -1},
    {277, 3, 302, 327, 277, -1, -1, -1, -1, -1, -1},
    {350, 3, 375, 400, 350, -1, -1, -1, -1, -1, -1},
    {351, 3, 376, 401, 351, -1, -1, -1, -1, -1, -1},
    {352, 3, 377, 402, 352, -1, -1, -1, -1, -1, -1},
    {353, 3, 378, 403, 353, -1, -1, -1, -1, -1, -1},
    {229, 3, 279, 354, 229, -1, -1, -1, -1, -1, -1},
    {230, 3, 280, 355, 230, -1, -1, -1, -1, -1, -1},
    {231, 3, 281, 356, 231, -1, -1, -1, -1, -1, -1},
    {254, 5, 304, 254, -1, -1, -1, -1, -1, -1, -1},
    {255, 5, 305, 255, -1, -1, -1, -1, -1, -1, -1},
    {256, 5, 306, 256, -1, -1, -1, -1, -1, -1, -1},
    {257, 5, 307, 257, -1, -1, -1, -1, -1, -1, -1},
    {232, 5, 282, 232, -1, -1, -1, -1, -1, -1, -1},
    {329, 5, 379, 329, -1, -1, -1, -1, -1, -1, -1},
    {330, 5, 380, 330, -1, -1, -1, -1, -1, -1, -1},
    {331, 5, 381, 331, -1, -1, -1, -1, -1, -1, -1},
    {332, 5, 382, 332, -1, -1, -1, -1, -1, -1, -1},
    {357, 5, 407, 357, -1, -1, -1, -1, -1, -1, -1},
    {425, 1, 426, 427, 428, 429, 428, 427, 426, 425, -1},
    {450, 1, 451, 452, 453, 454, 453, 452, 451, 450, -1},
    {429, 1, 428, 427, 426, 425, 426, 427, 428, 429, -1},
    {454, 1, 453, 452, 451, 450, 451, 452, 453, 454, -1},
};
// clang-format on
static_assert(std::size(tab_seq_tiles) == NB_ANIM_TILES, "one row per animated tile");

// Cells are stored as they pass, so after a failure the ones before the bad cell are already
// overwritten.
bool check_map(const uint8_t* bytes, size_t size, const char* name, uint16_t* cells, char* why, size_t why_size)
{
    if (!check_file_size(name, size, MAP_FILE_SIZE, why, why_size))
        return false;
    for (int cell = 0; cell < MAP_CELLS; cell++) {
        const uint16_t tile = le16(bytes + 2 * cell);
        // Each tile number later indexes tab_tiles, so this bound keeps draw_map inside that
        // array.
        if (tile >= NB_TILES)
            return say_why(why, why_size, "%s: cell %d holds tile %u, beyond the %d tiles", name, cell, unsigned(tile),
                           NB_TILES);
        cells[cell] = tile;
    }
    return true;
}

bool check_hmap(size_t size, const char* name, char* why, size_t why_size)
{
    return check_file_size(name, size, HMAP_SIZE, why, why_size); // every bit pattern is a rock shape
}

void load_map(int level)
{
    char why[120];
    const char* name = map_file_name(level);
    if (!name)
        ComplainAndExit("no such level", true);
    // One byte more than each file holds shows an over-long file.
    static uint8_t bytes[HMAP_SIZE + 1];

    size_t size = read_data_file(name, bytes, MAP_FILE_SIZE + 1, "map file not found");
    // check_map fills only the first 2560 cells; this clears the 20 after them, which draw_map can
    // reach.
    std::memset(tmp_map, 0, sizeof tmp_map);
    if (!check_map(bytes, size, name, tmp_map, why, sizeof why))
        ComplainAndExit(why, true);

    name = hmap_file_name(level);
    size = read_data_file(name, bytes, HMAP_SIZE + 1, "hmap file not found");
    if (!check_hmap(size, name, why, sizeof why))
        ComplainAndExit(why, true);
    std::memcpy(tmp_hmap, bytes, HMAP_SIZE);

    // Back to one-to-one, dropping the pictures anim_tiles left from an earlier level.
    for (int t = 0; t < NB_TILES; t++)
        tab_tiles[t] = uint16_t(t);
    flag_panel = (glibc_rand() & PANEL_RANDOM_BIT) != 0 ? 1 : 0;
}

int hmap_solid(int x, int y)
{
    if (x < 0 || x >= MAP_W || y < 0 || y >= MAP_H) // beyond the map is rock
        return 1;
    // The leftmost pixel is the high bit: (10, 2) is byte 2 * 40 + 1 = 81, shifted right by 5.
    return (tmp_hmap[y * HMAP_PITCH + x / 8] >> (7 - x % 8)) & 1;
}

int32_t offset_for(int32_t hero_y)
{
    // The whole y is read as unsigned, so -1 becomes 65535 and ends at the lower limit, 1848, not
    // at 0.
    int y = int(uint16_t(fix_px(hero_y))) - VIEW_HERO_ROW;
    if (y < 0)
        y = 0;
    if (y > OFFSET_MAP_Y_MAX)
        y = OFFSET_MAP_Y_MAX;
    return y;
}

void calc_offset_mapy()
{
    offset_map_y = offset_for(player_y);
}

void draw_map()
{
    // At the limit c0 is 1848 / 16 = 115, so the last row drawn is 128, one past the column: it
    // reads the next column's top cell, and for column 19 the zero cell 2560.
    const int c0 = offset_map_y / TILE_SIZE;
    for (int i = 0; i < MAP_COLS; i++)
        for (int j = 0; j < VIEW_TILE_ROWS; j++)
            draw_tile(TILE_SIZE * i, TILE_SIZE * j, tab_tiles[tmp_map[i * MAP_ROWS + c0 + j]]);
}

void anim_tiles()
{
    for (int i = 0; i < NB_ANIM_TILES; i++) {
        int16_t* anm = tab_anm_tiles[i];
        // A delay of 3 gives a new picture every 4th call; counters start at zero, so the first
        // call changes every tile.
        if (--anm[0] >= 0)
            continue;
        anm[0] = tab_seq_tiles[i][1];
        const int k = anm[1];
        const int16_t tile = tab_seq_tiles[i][k + 2];
        // Looks one picture ahead and wraps at -1: row 0 shows 300, 325, 275, then 300 again. Each
        // row therefore needs a closing -1.
        anm[1] = int16_t(tab_seq_tiles[i][k + 3] < 0 ? 0 : k + 1);
        tab_tiles[tab_seq_tiles[i][0]] = uint16_t(tile);
    }
}
