// maps_test.cpp -- scrolling, drawing the tile window, tile animation and
// the map loaders, with small made-up tile sets and maps.
#include "gfx.h"
#include "glibc_rand.h"
#include "maps.h"
#include "player.h"
#include "test_support.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The surface must be 16 bits a pixel: the pitch counts bytes, so half of it is the step from one
// row to the next in Uint16 units, padding included.
Uint16 pixel(SDL_Surface* s, int x, int y)
{
    return static_cast<Uint16*>(s->pixels)[y * s->pitch / 2 + x];
}

// Tile n of the test tile set is filled with the value n + 1.
void make_tileset()
{
    // The surface is made once and kept for the later tests; the loop below repaints it each time.
    if (!pic_tileset)
        pic_tileset = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 400, 16, 0, 0, 0, 0);
    for (int n = 0; n < NB_TILES; n++) {
        // Tiles run down the sheet in 20 columns of 25: tile 26 lies at (16, 16), tile 499 at
        // (304, 384).
        SDL_Rect r = {int16_t(16 * (n / 25)), int16_t(16 * (n % 25)), 16, 16};
        SDL_FillRect(pic_tileset, &r, Uint16(n + 1));
    }
}

class MapsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_init_video();
        make_tileset();
        // Tests share these globals, so each starts from an empty map, animations at their start
        // and tiles that show themselves.
        std::memset(tmp_map, 0, sizeof tmp_map);
        std::memset(tab_anm_tiles, 0, sizeof tab_anm_tiles);
        for (int t = 0; t < NB_TILES; t++)
            tab_tiles[t] = uint16_t(t);
    }
};

// The view starts 100 px above the hero's whole-pixel row, held between 0 and 1848. The last case
// drops the fraction: 1001 and 0xFFFF/65536 gives 901, not 902.
TEST_F(MapsTest, ViewFollowsTheHeroWithinTheLevel)
{
    const struct {
        fixed_t hero_y;
        int offset;
    } cases[] = {
        {99 * FIX_ONE + FIX_ONE / 2, 0}, {100 * FIX_ONE, 0},     {1000 * FIX_ONE, 900},
        {1948 * FIX_ONE, 1848},          {2011 * FIX_ONE, 1848}, {1001 * FIX_ONE + 0xFFFF, 901},
    };
    for (const auto& c : cases) {
        player_y = c.hero_y;
        calc_offset_mapy();
        EXPECT_EQ(offset_map_y, c.offset) << c.hero_y / 65536.0;
    }
}

TEST_F(MapsTest, DrawMapPaintsTheTileRowsInViewThroughTheIndirection)
{
    for (int c = 0; c < MAP_COLS; c++)
        for (int r = 0; r < MAP_ROWS; r++)
            tmp_map[c * MAP_ROWS + r] = uint16_t((c * 7 + r) % 400);
    // Column 3, row 60 holds tile 81. With row 56 at the top it is drawn at j = 4, so the pair (3,
    // 4) below must show 499's picture, value 500.
    tab_tiles[(3 * 7 + 60) % 400] = 499; // an animated tile shows another picture

    offset_map_y = 900; // tile row 56: buffer row 0 is world row 896
    draw_map();
    for (int c : {0, 3, 19})
        for (int j : {0, 4, 13}) {
            const uint16_t cell = tmp_map[c * MAP_ROWS + 56 + j];
            EXPECT_EQ(pixel(buffer, 16 * c + 5, 16 * j + 5), tab_tiles[cell] + 1) << c << "," << j;
        }

    // 1848 / 16 gives row 115, so the 14th row is 128, one past the last. In column-by-column
    // storage that index is row 0 of the next column, here tile 7 for column 0; for column 19 it
    // is entry 2560, just after the map, which has to exist and be zero.
    offset_map_y = 1848; // the 14th row is one below the map
    draw_map();
    EXPECT_EQ(pixel(buffer, 16 * 19, 16 * 13), 0 + 1) << "last column's 14th tile is the zero cell";
    EXPECT_EQ(pixel(buffer, 0, 16 * 13), tmp_map[MAP_ROWS] + 1) << "first column runs into the next one";
}

TEST_F(MapsTest, TileAnimationPhases)
{
    // Row 0 animates tile 275 through 300, 325, 275 with delay 3; row 20
    // runs 425 through its strip and back every 2nd frame.
    std::vector<int> shown_275, shown_425, shown_429;
    // The first call already moves both tiles on. Delay 3 holds a picture for 4 frames, so tile
    // 275 repeats after 12; tile 425 needs all 16 to go up to 429 and back.
    for (int frame = 0; frame < 16; frame++) {
        anim_tiles();
        shown_275.push_back(tab_tiles[275]);
        shown_425.push_back(tab_tiles[425]);
        shown_429.push_back(tab_tiles[429]);
    }
    EXPECT_EQ(shown_275,
              (std::vector<int>{300, 300, 300, 300, 325, 325, 325, 325, 275, 275, 275, 275, 300, 300, 300, 300}));
    EXPECT_EQ(shown_425,
              (std::vector<int>{426, 426, 427, 427, 428, 428, 429, 429, 428, 428, 427, 427, 426, 426, 425, 425}));
    EXPECT_EQ(tab_tiles[300], 300) << "a frame picture is not itself animated";
    EXPECT_EQ(shown_429,
              (std::vector<int>{428, 428, 427, 427, 426, 426, 425, 425, 426, 426, 427, 427, 428, 428, 429, 429}))
        << "429 runs the strip the other way";
}

// Encodes a map file as the loader reads it: column by column, two bytes a cell, low byte first,
// so 500 becomes F4 01. A plain function pointer takes only lambdas without captures.
std::vector<uint8_t> map_bytes(uint16_t (*cell)(int c, int r))
{
    std::vector<uint8_t> out;
    for (int c = 0; c < MAP_COLS; c++)
        for (int r = 0; r < MAP_ROWS; r++) {
            const uint16_t t = cell(c, r);
            out.push_back(uint8_t(t & 0xFF));
            out.push_back(uint8_t(t >> 8));
        }
    return out;
}

// Writes a valid pair of files for one level. Cell (2, 5) holds 275 because c + r stops at 146 and
// would never name an animated tile.
std::string level_dir(int level)
{
    const std::string dir = test_temp_dir();
    test_write_file(dir + "/map" + std::to_string(level),
                    map_bytes([](int c, int r) { return uint16_t(c == 2 && r == 5 ? 275 : c + r); }));
    // One bit a pixel, 40 bytes a row: pixel x is in byte x / 8, with 0x80 the leftmost of its
    // eight.
    std::vector<uint8_t> hmap(HMAP_SIZE, 0);
    hmap[1000 * HMAP_PITCH + 1] = 0x80; // pixel (8, 1000)
    hmap[5 * HMAP_PITCH + 39] = 0x01;   // pixel (319, 5)
    test_write_file(dir + "/hmap" + std::to_string(level), hmap);
    return dir;
}

TEST_F(MapsTest, LoadMapReadsBothMapsAndResetsTheLevelState)
{
    const std::string dir = level_dir(3);
    tab_tiles[275] = 325; // left over from the last level
    // The same seed is set twice, so the draw made here predicts the one load_map makes. This
    // holds only while the panel's choice is the first number load_map takes.
    glibc_srand(42);
    const int expected_panel = (glibc_rand() & 4) != 0;
    glibc_srand(42);
    in_dir(dir, [] { load_map(3); });
    EXPECT_EQ(tmp_map[2 * MAP_ROWS + 5], 275);
    // Entry 996 is column 7, row 100, hence 107; read row by row it would be column 16, row 49,
    // and hold 65.
    EXPECT_EQ(tmp_map[7 * MAP_ROWS + 100], 107) << "cells are stored column by column";
    // Entries past the last cell must stay zero after a load, since drawing at the bottom of the
    // level reads beyond the map.
    EXPECT_EQ(tmp_map[MAP_CELLS + 19], 0);
    EXPECT_EQ(tab_tiles[275], 275) << "indirection is the identity again";
    EXPECT_EQ(flag_panel, expected_panel);
    EXPECT_EQ(hmap_solid(8, 1000), 1) << "most significant bit is the leftmost pixel";
    EXPECT_EQ(hmap_solid(9, 1000), 0);
    EXPECT_EQ(hmap_solid(319, 5), 1);
    EXPECT_EQ(hmap_solid(318, 5), 0);
    for (auto [x, y] : {std::pair{-1, 100}, {320, 100}, {100, -1}, {100, 2048}})
        EXPECT_EQ(hmap_solid(x, y), 1) << "beyond the map is rock: " << x << "," << y;
}

using MapsDeathTest = MapsTest;

TEST_F(MapsDeathTest, BrokenMapFilesStopTheGameWithAProblemLine)
{
    // Each case spoils one file of a valid level 1, so the message can only come from that file.
    // The sizes are 2560 cells of 2 bytes and 2048 rows of 40 bytes.
    expect_problem_exit(
        {
            {"no map", [](const std::string& d) { remove_file(d + "/map1"); },
             "^Problem: map file not found: map1: No such file or directory\n$"},
            {"no hmap", [](const std::string& d) { remove_file(d + "/hmap1"); },
             "^Problem: hmap file not found: hmap1: No such file or directory\n$"},
            {"short map", [](const std::string& d) { test_write_file(d + "/map1", std::vector<uint8_t>(5000)); },
             "^Problem: map1 is shorter than 5120 bytes\n$"},
            {"long hmap",
             [](const std::string& d) { test_write_file(d + "/hmap1", std::vector<uint8_t>(HMAP_SIZE + 1)); },
             "^Problem: hmap1 is longer than 81920 bytes\n$"},
            {"tile 500",
             [](const std::string& d) {
                 // 500 is the first number past the last tile, 499, and column 4, row 9 is cell 4
                 // * 128 + 9 = 521, the index the message must give.
                 test_write_file(d + "/map1",
                                 map_bytes([](int c, int r) { return uint16_t(c == 4 && r == 9 ? 500 : 1); }));
             },
             "^Problem: map1: cell 521 holds tile 500, beyond the 500 tiles\n$"},
        },
        [] { return level_dir(1); }, [] { load_map(1); });
}

} // namespace
