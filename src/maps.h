// maps.h -- the level's tile map and collision map, scrolling, tile animation.
//
// The maps module owns tmp_map (tile cells, column by column), tmp_hmap
// (one bit per world pixel), tab_tiles (tile indirection for animation)
// and offset_map_y.  The game rules set offset_map_y to 0 when they
// switch to a full-screen message; nobody else writes these.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int TILE_SIZE = 16;                         // pixels
constexpr int MAP_COLS = 20;                          // tiles
constexpr int MAP_ROWS = 128;                         // tiles
constexpr int MAP_CELLS = MAP_COLS * MAP_ROWS;        // 2560
constexpr int MAP_CELLS_ALLOC = MAP_CELLS + MAP_COLS; // zero cells after the map
constexpr int MAP_FILE_SIZE = MAP_CELLS * 2;          // bytes, 16 bits a cell
constexpr int MAP_W = MAP_COLS * TILE_SIZE;           // 320 pixels
constexpr int MAP_H = MAP_ROWS * TILE_SIZE;           // 2048 pixels
constexpr int HMAP_PITCH = MAP_W / 8;                 // 40 bytes a pixel row
constexpr int HMAP_SIZE = HMAP_PITCH * MAP_H;         // 81920 bytes
constexpr int NB_TILES = 500;
// "blocks.bmp" holds the tiles in 20 columns of 25, numbered down each column.
constexpr int TILESET_COLS = 20;
constexpr int TILESET_ROWS = 25;
static_assert(TILESET_COLS * TILESET_ROWS == NB_TILES, "the sheet holds every tile");
constexpr int TILESET_W = TILESET_COLS * TILE_SIZE; // 320 pixels
constexpr int TILESET_H = TILESET_ROWS * TILE_SIZE; // 400 pixels
// Where tile t sits in "blocks.bmp", in pixels.
constexpr int tile_sheet_x(int t)
{
    return TILE_SIZE * (t / TILESET_ROWS);
}
constexpr int tile_sheet_y(int t)
{
    return TILE_SIZE * (t % TILESET_ROWS);
}
constexpr int OFFSET_MAP_Y_MAX = MAP_H - 200; // 1848
constexpr int VIEW_HERO_ROW = 100;            // px: the view keeps the hero on this row
constexpr int VIEW_TILE_ROWS = 14;            // tile rows drawn
constexpr int NB_ANIM_TILES = 24;
constexpr int SEQ_TILE_WORDS = 11;

extern uint16_t tmp_map[MAP_CELLS_ALLOC];             // tile numbers, cell c*128 + r
extern uint8_t tmp_hmap[HMAP_SIZE];                   // collision bits, MSB leftmost
extern uint16_t tab_tiles[NB_TILES];                  // tile drawn for each tile number
extern int32_t offset_map_y;                          // pixels: world y of the view's top row
extern const int16_t tab_seq_tiles[][SEQ_TILE_WORDS]; // NB_ANIM_TILES
extern int16_t tab_anm_tiles[NB_ANIM_TILES][2];       // {countdown, position}

// The checking cores of the level files; they never exit.  check_map
// reads a tile map of `size` bytes (it must be 5120) into cells[MAP_CELLS],
// or gives false with the reason in `why`: a wrong size or a tile beyond
// the sheet.  A collision map may hold any bits; only its size (81920)
// is checked.
bool check_map(const uint8_t* bytes, size_t size, const char* name, uint16_t* cells, char* why, size_t why_size);
bool check_hmap(size_t size, const char* name, char* why, size_t why_size);
// Loads "mapN" and "hmapN"; a file that fails its check ends the game.
void load_map(int level);
// The view's top row for the hero's top at 16.16 y (a kernel: reads nothing else).
int32_t offset_for(int32_t hero_y);
// After the hero's moves: offset_map_y = offset_for(player_y).
void calc_offset_mapy();
// Draws 20 x 14 tiles through tab_tiles into buffer, from the tile row holding offset_map_y.
void draw_map();
// Each frame: every animated tile whose delay ran out gets its next picture in tab_tiles.
void anim_tiles();
// 1 when the world pixel (x, y) is solid; outside the map counts as solid.
int hmap_solid(int x, int y);
