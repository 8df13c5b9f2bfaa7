// world.h -- the tile set, the five levels and their compiled maps.
//
// The tile set (blocks.bmp) is drawn by code; every tile also has a 16x16
// collision mask taken from the very shape that is drawn, so the hero
// stands exactly on what the player sees.  Levels are text files under
// data/levels, one character per tile, turned into tile maps (mapN) and
// one-bit collision maps (hmapN), checked, and drawn into review sheets.
#pragma once

#include "datagen.h"
#include "world_game.h"
#include "bulles.h"
#include "maps.h"
#include "player.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ---- geometry of a level: the game's map format (maps.h) -------------------
constexpr int LEVEL_W = MAP_W; // 320
constexpr int LEVEL_H = MAP_H; // 2048
constexpr int NUM_LEVELS = NB_LEVELS;
constexpr int NUM_TILES = NB_TILES;
constexpr int MAP_FILE_BYTES = MAP_FILE_SIZE; // 5120
constexpr int HMAP_ROW_BYTES = HMAP_PITCH;    // 40
constexpr int HMAP_FILE_BYTES = HMAP_SIZE;    // 81920

// Water gets darker with depth: shade 0 just under the surface, the
// last shade on the sea bed.  Tiles that show water behind them exist
// once per shade.
constexpr int NUM_SHADES = 4;

// Each level is its own place: a look gives its rock, sand, water and
// light.  Look 0 is what every level shares (the sky, the waves and the
// sunlit water just under them, shade 0 of every look); looks 1..5 are
// the ones the levels pick (the "look" of a level file's header).  The
// tile set has only 500 pictures, so it holds the pictures the levels
// use, no more: a level of a look of its own takes some 70 to 90 of them.
constexpr int NUM_LOOKS = 6;
constexpr int SHARED_LOOK = 0;
// The sea-bed pictures that the game animates by number (swaying plants,
// vents, the shell, the crystal) exist once, over the water of one look:
// the trench's.  Elsewhere the same things are still pictures of their own.
constexpr int ANIMATED_LOOK = 5;

// ---- the hero against the collision map: the game's rules (player.h, bulles.h)
constexpr int HERO_H = PLAYER_H;        // rows y .. y+21
constexpr int HERO_SIDE_X0 = BODY_LEFT; // walls are tested over columns x+6 .. x+18
constexpr int HERO_SIDE_X1 = BODY_RIGHT_SIDE;
constexpr int HERO_FOOT_X0 = BODY_LEFT; // floors and ceilings over x+6 .. x+17
constexpr int HERO_FOOT_X1 = BODY_LEFT + BODY_FEET_W - 1;
constexpr int HERO_STEP = STEP_MAX_K + 1; // rises up to this many pixels are climbed
constexpr int TOP_BAND_Y = TOP_BAND;      // a ridden bubble above this glides him out
// The hidden passage: the hero walking into a one-pixel wall at these
// heights is carried through the rock to the other one.
constexpr int PASSAGE_X = SECRET_X;
constexpr int PASSAGE_LOW_Y = SECRET_LOW_Y;
constexpr int PASSAGE_HIGH_Y = SECRET_HIGH_Y;

// ---- tile kinds ----------------------------------------------------------
enum class TileKind : uint8_t {
    Unused,     // a picture no level uses (plain deep water)
    Water,      // open water of one shade (variant 0 plain, 1 with drifting specks)
    WaterBlend, // open water blending shade n into shade n+1
    Sky,        // above the surface (variant 0 upper row, 1 lower row)
    Surface,    // the waves at the top of the level (animated)
    Caustic,    // sunlit water just under the surface (animated)
    LightRay,   // shafts of light under the surface (animated)
    Rock,       // rock, shaped by which of its four sides are open (variant = open-side bits)
    SlopeUp,    // rock slope rising to the right
    SlopeDown,  // rock slope rising to the left
    HalfRock,   // low ledge whose top is HALF_LEDGE_TOP pixels down (variant = open ends)
    LowRock,    // the same with its top LOW_LEDGE_TOP pixels down
    Shelf,      // a thin floating slab (variant = open ends)
    SandTop,    // the sea bed's surface (variant = open ends)
    Sand,       // buried sand
    Shell,      // a shell glinting on the sand (animated)
    Crystal,    // a glowing crystal set in rock (animated)
    Coral,      // coral in open water (variant = which coral)
    Seaweed,    // waving seaweed on the sea bed (variant 0 foot, 1 top, 2 short)
    Kelp,       // swaying kelp, two tiles tall (variant 0 foot, 1 top)
    Vent,       // a vent puffing bubbles on the sea bed (animated)
    Stream,     // a stream of small bubbles above a vent (animated)
    Anemone,    // an anemone on the sea bed (animated)
    OverhangL,  // rock filling the upper-left half: the underside of an overhang
    OverhangR,  // rock filling the upper-right half
    Timber,     // the planked hull of a wreck (solid)
    Porthole,   // an iron hull plate with a porthole (solid)
    Beam,       // a thin wooden beam, top at the tile's top
    Cluster,    // a cluster of glowing crystals standing in open water
};

// Open-side bits of a rock tile, and open ends of ledges and sand.
constexpr int OPEN_N = 1, OPEN_E = 2, OPEN_S = 4, OPEN_W = 8;
constexpr int HALF_LEDGE_TOP = 8; // top row of a half ledge inside its tile
constexpr int LOW_LEDGE_TOP = 7;  // ... and of a low ledge
constexpr int SAND_TOP = 1;       // the sand surface lies one row into its tile
constexpr int SHELF_DEPTH = 7;    // rows of rock in a shelf
constexpr int BEAM_DEPTH = 6;     // rows of wood in a beam

// What one picture of the tile set shows.  An animated tile's frames are
// the same kind and variant at successive phases.
struct TileDef {
    TileKind kind = TileKind::Unused;
    uint8_t variant = 0;
    uint8_t shade = 0;
    uint8_t phase = 0;
    uint8_t look = SHARED_LOOK;
    bool operator==(const TileDef& o) const
    {
        return kind == o.kind && variant == o.variant && shade == o.shade && phase == o.phase && look == o.look;
    }
};

// One 16x16 collision mask: bit (15 - x) of row y is set when (x, y) is solid.
using TileMask = std::array<uint16_t, TILE_SIZE>;

struct TileSet {
    std::array<TileDef, NUM_TILES> defs;
    std::array<TileMask, NUM_TILES> masks{};
    Image picture; // blocks.bmp, 320x400
};

struct LevelText;
// The pictures level `number` shows, cell by cell (level_pictures).
struct LevelPictures {
    int number;
    std::vector<TileDef> pictures;
};
// Describes every picture of the tile set: the animated ones at the
// numbers the game animates, then the still pictures the levels show
// (each once, in a fixed order), the rest unused.  Fails past 500
// pictures, saying how many each level takes.
std::array<TileDef, NUM_TILES> tileset_layout(const std::vector<LevelPictures>& levels);
// The tile number showing exactly this picture; -1 if none.
int find_tile(const std::array<TileDef, NUM_TILES>& defs, const TileDef& want);
// The tile set the given levels need: every picture drawn, with its
// collision mask.
TileSet build_tileset(const std::vector<LevelText>& levels);
// The collision mask of a picture, as the tile set gives it its tile.
TileMask picture_mask(const TileDef& d);
bool mask_solid(const TileMask& m, int x, int y);
// The colour of open water of a look at a shade (as packed in blocks.bmp).
uint32_t water_colour(int look, int shade);

// ---- levels ----------------------------------------------------------------
// What the data compiler makes of a level besides its tiles: the
// "name: value" lines of its file's header.
struct LevelSettings {
    int look = 0;           // "look": the row of LOOKS its rock, sand and water take, 1 .. NUM_LOOKS - 1
    double shade_curve = 1; // "shade curve": how soon its water darkens (1 evenly, sooner below 1)
    int ride_limit = 0;     // "ride limit": px, the most ride height its climb may ask for between footholds
    bool passage = false;   // "hidden passage": yes when its left wall hides the passage
};

// A level as written: its settings, then MAP_ROWS lines of MAP_COLS legend characters.
struct LevelText {
    int number = 0;
    LevelSettings settings;
    std::vector<std::string> rows;
};

// Tile numbers row by row (cell r*MAP_COLS + c), and the collision map.
struct CompiledLevel {
    int number = 0;
    LevelSettings settings;
    std::vector<uint16_t> tiles; // empty before the tile set is laid out (collision_level)
    std::vector<uint8_t> hmap;   // HMAP_FILE_BYTES, as the game reads it
};

// Reads data/levels/levelN.txt: comment lines start with ';', the
// settings come before the first row, each once.  Fails (datagen_fail)
// naming the file and line on any malformed line or setting, or a missing one.
LevelText read_level(const std::string& path, int number);
LevelText parse_level(const std::string& text, int number, const std::string& where);
// The picture each cell of a level shows (rock edges, water shades, the
// level's look), row by row; fails naming the place of a misplaced thing.
std::vector<TileDef> level_pictures(const LevelText& level);
// The collision map alone, from the masks of the pictures the level
// shows, which no tile set is needed for (its tiles left empty): the
// checks run on it before the tile set is laid out.
CompiledLevel collision_level(const LevelText& level);
// Turns the characters into tiles, with the same collision map.  The
// tile set must hold the level's pictures.
CompiledLevel compile_level(const LevelText& level, const TileSet& tiles);
std::vector<uint8_t> encode_map(const CompiledLevel& level); // column-major LE16

bool hmap_solid(const std::vector<uint8_t>& hmap, int x, int y);
void hmap_set(std::vector<uint8_t>& hmap, int x, int y);

// ---- what lives in a level ----------------------------------------------------
// The game's own lists, start points and behaviours (world_game.h).
const char* entity_name(int kind); // "CRAB", for messages and sheets
// Frames each creature and item is run for by the checks and sheets: the
// longest cycle, the whale's wrap (520 pixels at half a pixel a frame),
// twice over.
constexpr int PATH_FRAMES = 2100;

// ---- checks -----------------------------------------------------------------
// Every level's checks on its collision map, then the tile set they need
// (build_tileset): a level at fault stops the data compiler naming its
// level, row and column (each failure on stderr, the last through
// datagen_fail) before the tile budget can.
TileSet checked_tileset(const std::vector<LevelText>& levels);
// Every check of a compiled level; returns the failures, each naming the
// level, row and column ("level 3, row 97, column 4: ...").  Empty when
// good.  Of a collision_level, the tiles are not checked.
std::vector<std::string> check_level(const CompiledLevel& level);

// The climb: the smallest ride height (pixels) that takes the hero from
// the start to the top band, going from one foothold to the next, and in
// *from_x, *from_y (when given) the hero's place on the foothold the
// longest of those rides starts from.  A big number when no foothold
// chain reaches the top.
int required_ride_height(const CompiledLevel& level, int* from_x = nullptr, int* from_y = nullptr);

// The creatures against the map: every swimmer's whole path (as the
// game's behaviours move it, drawn with its real sprites) keeps out of
// rock, apart from the side walls that the eels and whales cross; crabs,
// the oyster and the octopus stand on a floor wherever they walk.
std::vector<std::string> check_creatures(const CompiledLevel& level, const std::vector<sEntPlace>& list);
// Entities that share a sequence and can be in the processing window
// together must each be shown its frames: each steps it in turn, so the
// delay and frame count decide who gets which step.
std::vector<std::string> check_shared_sequences(int level, const std::vector<sEntPlace>& list,
                                                const std::vector<int16_t>& words);

// ---- review sheets -----------------------------------------------------------
void save_tiles_sheet(const std::string& path, const TileSet& tiles);
// The level as drawn, with its creatures and items where the game shows
// them and a dotted frame round the places each moving creature goes.
void save_level_sheet(const std::string& path, const CompiledLevel& level, const TileSet& tiles);
// The five levels side by side at half size, each with its number, to
// compare their looks at a glance.
void save_levels_sheet(const std::string& path, const std::vector<CompiledLevel>& levels, const TileSet& tiles);

// The legend of the level files, one "  c  meaning" line per character.
std::string level_legend_text();
