// world_data_test.cpp -- the tile set, the level files and their compiled
// maps: opaque tiles whose masks follow their shapes, animated tiles that
// really change, level text errors named by place, maps laid out as the
// game reads them, level checks that catch a broken level, the game's own
// level lists as the checks read them, and the creature checks: swimmers'
// paths out of rock, sitting creatures on a floor, shared sequences.
#include "world.h"
#include "levels.h"

#include "le.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>

namespace {

std::string level_path(int n)
{
    return std::string(LEVELS_DIR) + "/level" + std::to_string(n) + ".txt";
}
LevelText real_level(int n)
{
    return read_level(level_path(n), n);
}

// The tile set of the five real levels, as the data compiler makes it.
const TileSet& tiles()
{
    // Built on the first call and kept for the whole run, since nearly every test here asks for it
    // and building it means reading all the level files.
    static const TileSet ts = [] {
        std::vector<LevelText> all;
        for (int n = 1; n <= NUM_LEVELS; n++)
            all.push_back(real_level(n));
        return build_tileset(all);
    }();
    return ts;
}

// A changed level compiled with a tile set that holds its pictures.
CompiledLevel compiled(const LevelText& lv)
{
    return compile_level(lv, build_tileset({lv}));
}

// The first still picture of a kind and variant, whatever its look and shade.
int any_tile(TileKind kind, int variant)
{
    // Only phase 0 counts, so the later pictures of an animation are passed over. The result is
    // the lowest matching tile number, or -1, which callers must rule out before using it as an
    // index.
    for (int n = 0; n < NUM_TILES; n++) {
        const TileDef& d = tiles().defs[n];
        if (d.kind == kind && d.variant == variant && d.phase == 0)
            return n;
    }
    return -1;
}

// The settings lines of a level file's header, then its rows.
const char* const LEVEL1_SETTINGS = "look: 1\nshade curve: 1.5\nride limit: 112\nhidden passage: no\n";
std::string joined(const LevelText& lv)
{
    std::string s = LEVEL1_SETTINGS;
    for (const std::string& r : lv.rows)
        s += r + "\n";
    return s;
}

// x and y are counted from the tile's own top left corner; the sheet position of the tile is added
// here.
uint32_t picture_px(int tile, int x, int y)
{
    return tiles().picture.at(tile_sheet_x(tile) + x, tile_sheet_y(tile) + y);
}

bool same_picture(int a, int b)
{
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++)
            if (picture_px(a, x, y) != picture_px(b, x, y))
                return false;
    return true;
}

// One finding per line. No findings give an empty string, which expect_finding compares against.
std::string all(const std::vector<std::string>& v)
{
    std::string s;
    for (const std::string& m : v)
        s += m + "\n";
    return s;
}

} // namespace

TEST(TileSet, IsOpaqueAndSized)
{
    // The size is settled first, so that the pixel loop is known to cover the whole sheet.
    const Image& p = tiles().picture;
    ASSERT_EQ(p.w, TILESET_W);
    ASSERT_EQ(p.h, TILESET_H);
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
            ASSERT_NE(p.at(x, y), KEY_MAGENTA) << "see-through pixel at " << x << "," << y;
}

TEST(TileSet, AnimatedTilesShowChangingPicturesOfOneThing)
{
    // The game's tile animations: the tile, then the pictures it shows in turn.
    // clang-format off
    const std::vector<std::vector<int>> cycles = {
        {275, 300, 325}, {276, 301, 326}, {277, 302, 327}, {350, 375, 400}, {351, 376, 401},
        {352, 377, 402}, {353, 378, 403}, {229, 279, 354}, {230, 280, 355}, {231, 281, 356},
        {254, 304},      {255, 305},      {256, 306},      {257, 307},      {232, 282},
        {329, 379},      {330, 380},      {331, 381},      {332, 382},      {357, 407},
        {425, 426, 427, 428, 429}, {450, 451, 452, 453, 454},
    };
    // clang-format on
    for (const auto& c : cycles) {
        // The first picture is the reference for the whole cycle: the others must share its kind,
        // its variant and its mask.
        const TileDef& first = tiles().defs[c[0]];
        EXPECT_NE(first.kind, TileKind::Unused) << "tile " << c[0];
        for (size_t i = 1; i < c.size(); i++) {
            const TileDef& d = tiles().defs[c[i]];
            EXPECT_EQ(d.kind, first.kind) << "tile " << c[i] << " belongs to " << c[0];
            EXPECT_EQ(d.variant, first.variant) << "tile " << c[i];
            // Each picture is compared with the one shown just before it, not with the first, so a
            // cycle may return to an earlier picture but may not stand still for a step.
            EXPECT_FALSE(same_picture(c[i - 1], c[i])) << "tiles " << c[i - 1] << " and " << c[i] << " look the same";
            // Collision comes from the mask of the tile in the map, while the picture on show
            // changes. Equal masks keep what is drawn in step with what is solid.
            EXPECT_EQ(tiles().masks[c[i]], tiles().masks[c[0]]) << "the ground must not move with the animation";
        }
    }
}

TEST(TileSet, ABudgetOverrunSaysWhatEachLevelTakes)
{
    // The five levels, and one more of each look but the first (a level of
    // the trench's rows in the reef's look, and so on): far past 500.
    std::vector<LevelText> levels;
    for (int n = 1; n <= NUM_LEVELS; n++)
        levels.push_back(real_level(n));
    for (int n = 1; n <= NUM_LEVELS; n++) {
        LevelText more = real_level(n);
        more.number = NUM_LEVELS + n;
        more.settings.look = n % (NUM_LOOKS - 1) + 1;
        levels.push_back(more);
    }
    const std::string last = "level " + std::to_string(2 * NUM_LEVELS);
    EXPECT_EXIT(build_tileset(levels), ::testing::ExitedWithCode(1),
                "the levels need [0-9]+ still pictures, but the tile set has room for [0-9]+ \\(500 less [0-9]+ "
                "animated ones\\); with the levels before it, level [0-9]+ passes the room; each level takes .*: "
                "level 1 [0-9]+, level 2 [0-9]+, .*" +
                    last + " [0-9]+; pictures shown at one place only: level [0-9]+, row [0-9]+, column [0-9]+;");
    // The five levels fill the sheet; one more that shows only pictures of
    // a look already taken (the kelp forest emptied to open water between
    // its walls) still fits.
    levels.resize(NUM_LEVELS + 1);
    LevelText& six = levels.back();
    six.settings.look = levels[1].settings.look;
    six.rows = levels[1].rows;
    for (int r = 12; r < 120; r++)
        for (int c = 1; c < MAP_COLS - 1; c++)
            six.rows[r][c] = '.';
    EXPECT_EQ(compile_level(six, build_tileset(levels)).tiles.size(), size_t(MAP_ROWS * MAP_COLS));
}

TEST(TileSet, MasksFollowTheShapes)
{
    // Two columns are enough to tell the shapes apart. The slope, for example, starts at row 8 in
    // column 8 but has nothing solid in column 0, and the rock with an open corner starts at row 0
    // in the middle but at row 3 on its left edge.
    struct Case {
        const char* what;
        TileKind kind;
        int variant;
        int top_at_mid;
        int top_at_left;
    };
    // top_at_*: first solid row of column 8 / column 0, TILE_SIZE if none.
    const Case cases[] = {
        {"water", TileKind::Water, 0, TILE_SIZE, TILE_SIZE},
        {"buried rock", TileKind::Rock, 0, 0, 0},
        {"rock with open top and left", TileKind::Rock, OPEN_N | OPEN_W, 0, 3},
        {"half ledge", TileKind::HalfRock, 0, HALF_LEDGE_TOP, HALF_LEDGE_TOP},
        {"low ledge", TileKind::LowRock, 0, LOW_LEDGE_TOP, LOW_LEDGE_TOP},
        {"sea bed", TileKind::SandTop, 0, SAND_TOP, SAND_TOP},
        {"slope up to the right", TileKind::SlopeUp, 0, 8, TILE_SIZE},
        {"coral", TileKind::Coral, 0, TILE_SIZE, TILE_SIZE},
    };
    for (const Case& c : cases) {
        // Any look and shade will do here, as the expected rows depend on kind and variant alone.
        // The assertion below keeps a -1 from being used as an index.
        const int t = any_tile(c.kind, c.variant);
        ASSERT_GE(t, 0) << c.what;
        // Scans down from the top and gives the first solid row, or TILE_SIZE for a column that is
        // open all the way, which is how the table writes "none".
        auto top = [&](int x) {
            for (int y = 0; y < TILE_SIZE; y++)
                if (mask_solid(tiles().masks[t], x, y))
                    return y;
            return TILE_SIZE;
        };
        EXPECT_EQ(top(8), c.top_at_mid) << c.what;
        EXPECT_EQ(top(0), c.top_at_left) << c.what;
    }
    // A shelf is solid at the top and open below, so its first solid row would say nothing about
    // its thickness. Every row of column 8 is checked instead: solid above SHELF_DEPTH, open from
    // there down.
    const int shelf = any_tile(TileKind::Shelf, 0);
    ASSERT_GE(shelf, 0);
    for (int y = 0; y < TILE_SIZE; y++)
        EXPECT_EQ(mask_solid(tiles().masks[shelf], 8, y), y < SHELF_DEPTH) << "shelf row " << y;
}

TEST(TileSet, SolidPixelsAreExactlyTheOnesThatDoNotShowWater)
{
    // Where a rock or sand tile is open, the player sees plain water of the
    // tile's shade; where it is solid, never.
    const auto& defs = tiles().defs;
    for (int t = 0; t < NUM_TILES; t++) {
        const TileDef& d = defs[t];
        // Only the kinds whose picture and mask must agree pixel by pixel are listed; the rest,
        // such as water and coral, are skipped.
        const bool shaped = d.kind == TileKind::Rock || d.kind == TileKind::HalfRock || d.kind == TileKind::LowRock ||
                            d.kind == TileKind::SandTop || d.kind == TileKind::Shelf || d.kind == TileKind::SlopeUp ||
                            d.kind == TileKind::SlopeDown || d.kind == TileKind::OverhangL ||
                            d.kind == TileKind::OverhangR || d.kind == TileKind::Beam;
        if (!shaped)
            continue;
        // The water colour depends on the tile's look and shade, so it is fetched for each tile.
        // Comparing the two truth values below catches both mistakes: a solid pixel painted as
        // water, and an open pixel painted as anything else.
        const uint32_t w = water_colour(d.look, d.shade);
        for (int y = 0; y < TILE_SIZE; y++)
            for (int x = 0; x < TILE_SIZE; x++)
                ASSERT_EQ(picture_px(t, x, y) == w, !mask_solid(tiles().masks[t], x, y))
                    << "tile " << t << " pixel " << x << "," << y;
    }
}

TEST(LevelText, MistakesAreNamedByPlace)
{
    const std::string good = joined(real_level(1));
    const size_t rows_at = std::string(LEVEL1_SETTINGS).size();
    auto set_cell = [&](int r, int c, char ch) {
        std::string s = good;
        s[rows_at + size_t(r) * (MAP_COLS + 1) + c] = ch;
        return s;
    };
    auto setting = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        return s.replace(s.find(from), from.size(), to);
    };
    struct Case {
        const char* what;
        std::function<std::string()> text;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"a row missing", [&] { return setting(good.substr(rows_at, MAP_COLS + 1), ""); }, "127 rows, a level has 128"},
        {"a row too long", [&] { std::string s = good; s.insert(rows_at + size_t(40) * (MAP_COLS + 1), "."); return s; },
         "row 40\\): 21 characters"},
        {"an unknown character", [&] { return set_cell(50, 3, 'Q'); }, "row 50\\), column 3: unknown character 'Q'"},
        {"a vent near the surface", [&] { return set_cell(20, 5, 'v'); },
         "level 1, row 20, column 5: a vent grows only in the deepest water"},
        {"sunlit water deep down", [&] { return set_cell(60, 5, ':'); },
         "level 1, row 60, column 5: sunlit water belongs just under the surface"},
        {"kelp one tile tall", [&] { return set_cell(120, 9, 'k'); }, "level 1, row 120, column 9: kelp is exactly 2"},
        {"a setting missing", [&] { return setting("ride limit: 112\n", ""); },
         "level1.txt: no \"ride limit\" line before the first row"},
        {"a setting twice", [&] { return setting("look: 1\n", "look: 1\nlook: 2\n"); }, "line 2: \"look\" is given twice"},
        {"a look beyond the table", [&] { return setting("look: 1", "look: 6"); },
         "line 1: \"look\" must be a whole number from 1 to 5, not \"6\""},
        {"a curve that is no number", [&] { return setting("curve: 1.5", "curve: 1.5x"); },
         "\"shade curve\" must be a number above 0"},
        {"a passage neither yes nor no", [&] { return setting("passage: no", "passage: 1"); }, "must be yes or no"},
        {"an unknown setting", [&] { return setting("look: 1\n", "look: 1\ndepth: 3\n"); },
         "line 2: \"depth\" is not a setting"},
        {"a setting after the first row", [&] { return good + "look: 2\n"; }, "line 133 \\(level 1, row 128\\): 7 characters"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::string text = c.text();
        EXPECT_EXIT(
            {
                const LevelText lv = parse_level(text, 1, "level1.txt");
                compile_level(lv, tiles());
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.what;
    }
}

TEST(Compile, MapIsColumnMajorAndCollisionFollowsTheTiles)
{
    const CompiledLevel lv = compile_level(real_level(1), tiles());
    // Two layouts meet here: lv.tiles runs row by row, the encoded map column by column. The sizes
    // are asserted first, since the loops below index both buffers without further checks.
    const std::vector<uint8_t> map = encode_map(lv);
    ASSERT_EQ(map.size(), size_t(MAP_FILE_BYTES));
    ASSERT_EQ(lv.hmap.size(), size_t(HMAP_FILE_BYTES));
    for (int r = 0; r < MAP_ROWS; r++)
        for (int c = 0; c < MAP_COLS; c++) {
            // Each entry takes two bytes, and a whole column of MAP_ROWS entries comes before the
            // next. With 128 rows, row 2 of column 1 is entry 130 and starts at byte 260.
            const size_t at = 2 * (size_t(c) * MAP_ROWS + r);
            const int t = le16(&map[at]);
            ASSERT_EQ(t, lv.tiles[r * MAP_COLS + c]) << "row " << r << " column " << c;
            // Asserted before the mask is looked up, because t is the index into the tile set's
            // masks.
            ASSERT_LT(t, NUM_TILES);
            for (int y = 0; y < TILE_SIZE; y++)
                for (int x = 0; x < TILE_SIZE; x++) {
                    const int wx = c * TILE_SIZE + x, wy = r * TILE_SIZE + y;
                    // The outermost pixel column on either side is solid whatever the tile there
                    // looks like, so the expected bit is the mask or the wall.
                    const bool edge = wx == 0 || wx == LEVEL_W - 1;
                    // Byte wy*40 + wx/8, most significant bit leftmost.
                    const bool bit = (lv.hmap[size_t(wy) * 40 + wx / 8] >> (7 - wx % 8)) & 1;
                    // Taking wx 10 and wy 2 as an example, the bit comes from byte 2 * 40 + 1 =
                    // 81, shifted right by 7 - 2 = 5.
                    ASSERT_EQ(bit, edge || mask_solid(tiles().masks[t], x, y)) << "pixel " << wx << "," << wy;
                }
        }
}

TEST(Levels, AllFivePassTheirChecks)
{
    // All levels use the shared tile set here, as in the real data, whereas the edited levels
    // further down each get their own.
    for (int n = 1; n <= NUM_LEVELS; n++) {
        const CompiledLevel lv = compile_level(real_level(n), tiles());
        EXPECT_TRUE(check_level(lv).empty()) << all(check_level(lv));
    }
}

TEST(Levels, ChecksCatchBrokenLevels)
{
    struct Case {
        int level;
        const char* what;
        std::function<void(LevelText&)> edit;
        const char* expected;
    };
    auto fill = [](LevelText& lv, int r0, int r1, int c0, int c1, char ch) {
        for (int r = r0; r <= r1; r++)
            for (int c = c0; c <= c1; c++)
                lv.rows[r][c] = ch;
    };
    const Case cases[] = {
        {1, "the crab's ledge taken away", [&](LevelText& lv) { fill(lv, 85, 86, 1, 8, '.'); },
         "level 1, row 85, column 4: CRAB at (60,1353) has no floor under it"},
        {1, "the sea bed taken away", [&](LevelText& lv) { fill(lv, 127, 127, 0, 19, '.'); },
         "start point (178,2011) has no sea bed right under it"},
        {1, "a rock roof under the surface", [&](LevelText& lv) { fill(lv, 5, 5, 1, 18, '#'); },
         "the glide to the surface from x"},
        {1, "a rock row under the waves, new pictures past the tile budget",
         [&](LevelText& lv) { fill(lv, 6, 6, 0, 19, '#'); },
         "level 1, row 6, column 3: the glide to the surface from x 10 bumps into rock"},
        {1, "a pearl walled in", [&](LevelText& lv) { fill(lv, 84, 89, 6, 10, '#'); },
         "PEARL at (130,1388) is out of the hero's reach"},
        {1, "the way up closed", [&](LevelText& lv) { fill(lv, 60, 61, 0, 19, '#'); },
         "level 1, row 62, column 3: no way up from the start to the surface (the hero gets no higher than here)"},
        {2, "a ride limit below what the climb asks", [&](LevelText& lv) { lv.settings.ride_limit = 40; },
         "level 2, row 34, column 1: the climb needs rides of 109 pixels between footholds (the longest from the "
         "foothold here), more than the 40 this level allows"},
        {2, "a crab buried", [&](LevelText& lv) { fill(lv, 84, 85, 1, 2, '#'); }, "CRAB at (16,1362) is inside rock"},
        {3, "the lower passage walled up", [&](LevelText& lv) { lv.rows[99][0] = '#'; },
         "level 3, row 99, column 0: hidden passage at y 1585 is blocked"},
        {3, "the upper passage without its floor", [&](LevelText& lv) { fill(lv, 78, 79, 0, 4, '.'); },
         "hidden passage at y 1234 needs a floor with its top at y 1256"},
    };
    for (const Case& c : cases) {
        LevelText lv = real_level(c.level);
        c.edit(lv);
        const std::string found = all(check_level(compiled(lv)));
        EXPECT_NE(found.find(c.expected), std::string::npos) << c.what << ": got\n" << found;
        // Among the other levels, as the data compiler meets it: the fault
        // is named before the tile budget, which the new pictures it
        // brings in break for most of these.
        std::vector<LevelText> all_five;
        for (int n = 1; n <= NUM_LEVELS; n++)
            all_five.push_back(n == c.level ? lv : real_level(n));
        EXPECT_EXIT(
            {
                checked_tileset(all_five);
                std::exit(0);
            },
            ::testing::ExitedWithCode(1),
            std::regex_replace(c.expected, std::regex(R"([()\[\].*+?^$|{}\\])"), R"(\$&)"))
            << c.what;
    }
}

TEST(Levels, ClimbIsComfortableFirstAndHarderLater)
{
    int previous = 0;
    for (int n = 1; n <= NUM_LEVELS; n++) {
        const int need = required_ride_height(compile_level(real_level(n), tiles()));
        EXPECT_LE(need, real_level(n).settings.ride_limit) << "level " << n;
        EXPECT_GE(need, previous) << "level " << n << " should not be easier to climb than level " << n - 1;
        previous = need;
    }
    // Without its ledges level 1 asks for far longer rides.
    LevelText bare = real_level(1);
    for (int r = 12; r < 120; r++)
        for (int c = 3; c < MAP_COLS - 3; c++)
            bare.rows[r][c] = '.';
    EXPECT_GT(required_ride_height(compiled(bare)), bare.settings.ride_limit);
}

TEST(Output, SameBytesEveryRun)
{
    // Two separate directories, so the second run cannot overwrite the first one's files before
    // they are compared.
    const std::string a = test_temp_dir(), b = test_temp_dir();
    gen_world(a);
    gen_world(b);
    for (const char* name : {"blocks.bmp", "map1", "hmap1", "map3", "hmap3", "map5", "hmap5"}) {
        const std::vector<uint8_t> x = test_read_file(a + "/" + name), y = test_read_file(b + "/" + std::string(name));
        // test_read_file gives an empty vector for a file it cannot open, so two missing files
        // would compare equal. This line rules that out.
        EXPECT_FALSE(x.empty()) << name;
        EXPECT_EQ(x, y) << name;
    }
    // Levels 2 and 4 are left out of the byte comparison; one file of each is checked for its size
    // instead.
    EXPECT_EQ(test_read_file(a + "/map2").size(), size_t(MAP_FILE_BYTES));
    EXPECT_EQ(test_read_file(a + "/hmap4").size(), size_t(HMAP_FILE_BYTES));
    // 24-bit BMP of 320x400: 54-byte header and rows of 960 bytes.
    EXPECT_EQ(test_read_file(a + "/blocks.bmp").size(), size_t(54 + 960 * 400));
}

// ---- the creatures -------------------------------------------------------------

namespace {

// An empty level: water everywhere but the one-pixel side walls.
CompiledLevel open_water()
{
    CompiledLevel lv;
    lv.number = 1;
    // Tile 0 everywhere. The walls below are set only in the collision map, one pixel wide at x 0
    // and x LEVEL_W - 1, over the full height.
    lv.tiles.assign(size_t(MAP_ROWS) * MAP_COLS, 0);
    lv.hmap.assign(size_t(HMAP_FILE_BYTES), 0);
    for (int y = 0; y < LEVEL_H; y++) {
        hmap_set(lv.hmap, 0, y);
        hmap_set(lv.hmap, LEVEL_W - 1, y);
    }
    return lv;
}

// Makes the pixels from (x0,y0) to (x1,y1) solid, both corners included. Only the collision map
// changes and lv.tiles keeps its zeros. The corners must lie inside the level.
void rock(CompiledLevel& lv, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            hmap_set(lv.hmap, x, y);
}

// List entries as the levels place each kind (ent_place: its row's sprite and box).
sEntPlace jelly(int x, int y, uint16_t slot)
{
    return ent_place(ENT_MEDUSE, int16_t(x), int16_t(y), slot, -0xB000);
}
sEntPlace shark(int x, int y)
{
    return ent_place(ENT_REQUIN, int16_t(x), int16_t(y), 2, -0xB000);
}
sEntPlace eel(int x, int y, uint16_t slot)
{
    return ent_place(ENT_ANGUILLE, int16_t(x), int16_t(y), slot, -0xC000);
}
sEntPlace whale(int x, int y, uint16_t slot)
{
    return ent_place(ENT_BALEINE, int16_t(x), int16_t(y), slot);
}
sEntPlace crab(int x, int y, uint16_t slot)
{
    return ent_place(ENT_CRABE, int16_t(x), int16_t(y), slot, -0xC000);
}
sEntPlace squid(int x, int y, uint16_t slot)
{
    return ent_place(ENT_POULPE, int16_t(x), int16_t(y), slot, -0xC000);
}

} // namespace

TEST(LevelLists, TheCompilerChecksTheGamesOwnListOfEachLevel)
{
    for (int n = 1; n <= NUM_LEVELS; n++) {
        const std::vector<sEntPlace> list = level_entities(n);
        const sLevel& row = level_row(n);
        ASSERT_EQ(list.size(), size_t(row.nb_ents)) << "level " << n;
        for (size_t i = 0; i < list.size(); i++) {
            const sEntPlace &a = list[i], &b = row.ents[i];
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.num_data == b.num_data && a.kind == b.kind &&
                        a.col_oxygene == b.col_oxygene && a.spr == b.spr && a.col_w == b.col_w && a.col_h == b.col_h &&
                        a.col_dx == b.col_dx && a.col_dy == b.col_dy)
                << "level " << n << ", entry " << i << ", " << entity_name(a.kind);
        }
    }
}

// What the creature checks found must hold `expected`; nothing when it is empty.
static void expect_finding(const std::string& found, const char* expected, const char* what)
{
    // The empty case needs its own branch: searching for "" succeeds in any text, so a finding
    // that should not be there would go unnoticed.
    if (*expected)
        EXPECT_NE(found.find(expected), std::string::npos) << what << ": got\n" << found;
    else
        EXPECT_EQ(found, "") << what;
}

TEST(CreatureChecks, SwimmersMustKeepTheirWholePathOutOfRock)
{
    struct Case {
        const char* what;
        sEntPlace e;
        int x0, y0, x1, y1;   // a block of rock
        const char* expected; // part of the message, or "" for none
    };
    // The jellyfish of slot 3 placed at y 600 swings up to y 585 and down to
    // y 617; with its pulsing frames its art covers rows 588 to 642 and no
    // more.
    // The shark of slot 2 from x 200 turns a crossing further left (its
    // nose 3 px into its sprite there).
    // An eel from the left dives 63 px below its start and comes back up.
    const int turn_x = 200 - swim_crossing(2).length / FIX_ONE;
    // clang-format off
    const Case cases[] = {
        {"a jellyfish under a roof it rises into", jelly(100, 600, 3), 96, 570, 130, 588,
         "JELLYFISH at (100,600) swims into rock"},
        {"the same jellyfish with room to rise", jelly(100, 600, 3), 96, 570, 130, 587, ""},
        {"a jellyfish over a floor it sinks onto", jelly(100, 600, 3), 96, 642, 130, 660,
         "JELLYFISH at (100,600) swims into rock"},
        {"the same jellyfish with room to sink", jelly(100, 600, 3), 96, 643, 130, 660, ""},
        {"a shark that turns into a rock", shark(200, 600), turn_x + 3, 590, turn_x + 6, 630,
         "SHARK at (200,600) swims into rock"},
        {"the same rock past its turn", shark(200, 600), turn_x - 15, 590, turn_x - 2, 630, ""},
        {"a rock in the dip of an eel's curve", eel(-48, 600, 12), 150, 658, 170, 670, "EEL at (-48,600) swims into rock"},
        {"an eel that comes in through the wall", eel(-48, 600, 12), 0, 590, 15, 680, ""},
        {"an eel from the right through its wall", eel(-320, 560, 13), LEVEL_W - 16, 550, LEVEL_W - 1, 640, ""},
        {"a wall thicker than one tile", eel(-48, 600, 12), 0, 590, 20, 680, "EEL at (-48,600) swims into rock"},
        {"a whale's lane with a rock in it", whale(-76, 600, 10), 200, 630, 210, 640, "WHALE at (-76,600) swims into rock"},
        {"a whale's lane between the walls", whale(-76, 600, 10), 0, 590, 15, 640, ""},
        {"a squid that rises into a ledge", squid(100, 700, 33), 110, 600, 160, 610, "SQUID at (100,700) swims into rock"},
        {"the ledge above its burst", squid(100, 700, 33), 110, 580, 160, 595, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        CompiledLevel lv = open_water();
        rock(lv, c.x0, c.y0, c.x1, c.y1);
        expect_finding(all(check_creatures(lv, {c.e})), c.expected, c.what);
    }
}

TEST(CreatureChecks, SittingCreaturesNeedAFloorWhereverTheyWalk)
{
    // A crab's art is 16 rows tall: its floor's top belongs on row y + 16.
    struct Case {
        const char* what;
        sEntPlace e;
        // The floor's top row and its first and last columns, both included. The test makes it 21
        // rows thick.
        int floor_y, floor_x0, floor_x1;
        const char* expected;
    };
    // The crab at y 600 wants its floor at 616. A top at 613, three rows into the art, still
    // passes, while 612 counts as inside rock; a top at 619, three rows too low, leaves it
    // hovering. For the walking crab, a floor that ends at column 124 is enough where it starts
    // but not after its 16 px.
    const Case cases[] = {
        {"a crab on its floor", crab(100, 600, 26), 616, 90, 140, ""},
        {"a crab with its legs pressed into sand", crab(100, 600, 26), 613, 90, 140, ""},
        {"a crab sunk in", crab(100, 600, 26), 612, 90, 140, "CRAB at (100,600) is inside rock"},
        {"a crab hovering", crab(100, 600, 26), 619, 90, 140, "CRAB at (100,600) has no floor under it"},
        {"a crab half over an edge", crab(100, 600, 26), 616, 60, 110, "CRAB at (100,600) has no floor under it"},
        // Slot 25 walks four steps right, 16 px: its floor must reach that far.
        {"a walking crab on a long ledge", crab(100, 600, 25), 616, 90, 150, ""},
        {"a walking crab that walks off its ledge", crab(100, 600, 25), 616, 90, 124,
         "CRAB at (100,600) has no floor under it when at ("},
    };
    for (const Case& c : cases) {
        CompiledLevel lv = open_water();
        // The level's side walls are far from these floors, so the block is the only rock the crab
        // can meet.
        rock(lv, c.floor_x0, c.floor_y, c.floor_x1, c.floor_y + 20);
        expect_finding(all(check_creatures(lv, {c.e})), c.expected, c.what);
    }
}

TEST(CreatureChecks, SharedSequencesMustAnimateEveryUser)
{
    // A reference to the game's own sequences, used below as the good example; the broken set is
    // made in a copy.
    const std::vector<int16_t>& words = sprite_set().sequences;
    // Sequence 33 as a 6-frame loop of delay 5: with two crabs in view every
    // step falls to the same one.
    std::vector<int16_t> even = words;
    // Finds where the sequence starts by walking over the ones before it, as they lie end to end
    // with differing lengths. The header is stepped over without a look at its values, then the
    // frames are read up to the closing -1, and one more step lands on the next header.
    size_t at = 0;
    for (int s = 0; s < SEQ_CRAB_IDLE; s++) {
        at += SEQ_HEADER_WORDS;
        while (even[at] != -1)
            at++;
        at++;
    }
    const std::vector<int16_t> idle6 = {5, 0, 0, 0, 99, 100, 99, 101, 99, 108, -1};
    // Looks for the old sequence's -1 from behind its header. The + 1 in the erase takes that -1
    // away as well, since idle6 brings its own.
    size_t end = at + SEQ_HEADER_WORDS;
    while (even[end] != -1)
        end++;
    even.erase(even.begin() + long(at), even.begin() + long(end) + 1);
    even.insert(even.begin() + long(at), idle6.begin(), idle6.end());
    even.resize(words.size()); // the last sequence is spare frames: it gives or takes the difference
    // After the resize the last word may be a frame or a filler zero. Without a -1 here, a reader
    // of the last sequence would run past the end of the vector.
    even.back() = -1;

    // The two lists differ only in the second crab's height: 100 px below the first in one, 600 px
    // below in the other, too far for both to be in view.
    const std::vector<sEntPlace> near = {crab(40, 600, 26), crab(200, 700, 29)};
    const std::vector<sEntPlace> far = {crab(40, 600, 26), crab(200, 1200, 29)};
    const std::string caught = all(check_shared_sequences(2, near, even));
    EXPECT_NE(caught.find("sequence 33, played by CRAB at (40,600) and CRAB at (200,700): the 2nd of 2 in view never "
                          "animates"),
              std::string::npos)
        << caught;
    // The same faulty words pass once the crabs are apart, and the same pair of crabs passes with
    // the real words, so the finding above needs both causes together.
    EXPECT_EQ(all(check_shared_sequences(2, far, even)), "") << "crabs never in view together";
    EXPECT_EQ(all(check_shared_sequences(2, near, words)), "") << "the real sequence";
    // A third crab changes how the shared steps fall among the users, so a sequence that suits two
    // is tested with three as well.
    const std::vector<sEntPlace> three = {crab(40, 600, 26), crab(200, 650, 29), crab(120, 700, 30)};
    EXPECT_EQ(all(check_shared_sequences(2, three, words)), "") << "three crabs on the real sequence";
}
