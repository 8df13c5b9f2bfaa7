// world_levels.cpp -- reading the level text files and compiling them into
// the tile map and the collision map the game loads.
//
// A level file has MAP_ROWS lines of MAP_COLS characters, one per tile, top
// of the level first; lines starting with ';' are comments.  The characters
// say what is there (rock, sand, water, seaweed...); the compiler chooses
// the picture: rock edges from the neighbours, water shade from the depth.
#include "world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <iterator>

namespace {

// The legend: one row per character a level may use.
struct LegendEntry {
    char ch;
    TileKind kind;
    const char* meaning;
};
constexpr LegendEntry LEGEND[] = {
    {'-', TileKind::Sky, "sky above the surface"},
    {'~', TileKind::Surface, "the water surface (waves)"},
    {'.', TileKind::Water, "open water (shade from the depth)"},
    {':', TileKind::Caustic, "sunlit water, just under the surface"},
    {'|', TileKind::LightRay, "light shafts, just under the surface"},
    {'#', TileKind::Rock, "rock (edges chosen from the neighbours)"},
    {'/', TileKind::SlopeUp, "rock slope rising to the right"},
    {'\\', TileKind::SlopeDown, "rock slope rising to the left"},
    {'h', TileKind::HalfRock, "low ledge, top 8 pixels down the tile"},
    {'l', TileKind::LowRock, "low ledge, top 7 pixels down the tile"},
    {'_', TileKind::Shelf, "thin floating slab, top at the tile's top"},
    {'=', TileKind::SandTop, "sand (sea bed surface, or buried sand)"},
    {'*', TileKind::Shell, "glinting shell in the sand"},
    {'x', TileKind::Crystal, "glowing crystal in the rock"},
    {'c', TileKind::Coral, "coral"},
    {'w', TileKind::Seaweed, "seaweed, 1 or 2 tiles tall (sways in the deepest water)"},
    {'k', TileKind::Kelp, "kelp, exactly 2 tiles tall (sways in the deepest water)"},
    {'v', TileKind::Vent, "bubbling vent, deepest water only"},
    {'o', TileKind::Stream, "bubble stream (above a vent), deepest water only"},
    {'a', TileKind::Anemone, "anemone (waves in the deepest water)"},
    {'[', TileKind::OverhangL, "rock filling the upper-left half (under an overhang)"},
    {']', TileKind::OverhangR, "rock filling the upper-right half (under an overhang)"},
    {'P', TileKind::Timber, "the planked hull of a wreck"},
    {'O', TileKind::Porthole, "an iron hull plate with a porthole"},
    {'b', TileKind::Beam, "a thin wooden beam, top at the tile's top"},
    {'X', TileKind::Cluster, "glowing crystals standing in open water"},
};
constexpr int NUM_LEGEND = 26;
static_assert(std::size(LEGEND) == NUM_LEGEND, "legend rows");

const LegendEntry* legend(char ch)
{
    for (const LegendEntry& e : LEGEND)
        if (e.ch == ch)
            return &e;
    return nullptr;
}

std::string where(int level, int row, int col)
{
    return "level " + std::to_string(level) + ", row " + std::to_string(row) + ", column " + std::to_string(col);
}

// Rows at the top that keep the surface water colour, rows at the bottom
// in the deepest shade (where the animated plants live).
constexpr int SHALLOW_ROWS = 8;
constexpr int DEEP_ROWS = 16;

// Water shade of a tile row.  Deeper levels turn dark sooner: each level's
// "shade curve", from a slow fall (the sunlit reef) to a plunge (the trench).
int shade_of_row(double curve, int row)
{
    if (row < SHALLOW_ROWS)
        return 0;
    if (row >= MAP_ROWS - DEEP_ROWS)
        return NUM_SHADES - 1;
    const double span = MAP_ROWS - DEEP_ROWS - SHALLOW_ROWS;
    const double f = (row - SHALLOW_ROWS) / span;
    const int s = 1 + int(std::pow(f, curve) * (NUM_SHADES - 2) + 0.5);
    return s < 1 ? 1 : s > NUM_SHADES - 1 ? NUM_SHADES - 1 : s;
}

// The water darkens across one row of tiles (a blend row).  Plants, slabs
// and crystals are drawn over water of one shade, so they would stand in a
// box there; the change is moved up a few rows to a row that holds only
// water and solid rock.
constexpr int BLEND_SEARCH = 4; // rows a change of shade may move up

bool fine_on_blend(char ch)
{
    return std::strchr(".#x=PO", ch) != nullptr;
}

struct RowShades {
    int shade[MAP_ROWS];
    bool blend[MAP_ROWS]; // the row darkens into the next shade
};

RowShades row_shades(const LevelText& lv)
{
    RowShades s{};
    for (int r = 0; r < MAP_ROWS; r++)
        s.shade[r] = shade_of_row(lv.settings.shade_curve, r);
    auto plain = [&](int r) {
        for (char ch : lv.rows[r])
            if (!fine_on_blend(ch))
                return false;
        return true;
    };
    for (int r = 0; r + 1 < MAP_ROWS; r++) {
        if (s.shade[r + 1] <= s.shade[r])
            continue;
        int pick = r;
        for (int q = r; q >= r - BLEND_SEARCH && q >= SHALLOW_ROWS && s.shade[q] == s.shade[r] && !s.blend[q]; q--)
            if (plain(q)) {
                pick = q;
                break;
            }
        for (int q = pick + 1; q <= r; q++)
            s.shade[q] = s.shade[r + 1];
        s.blend[pick] = true;
    }
    return s;
}

// Which sides of the tile for character ch are a full solid edge.
int full_edges(char ch)
{
    switch (ch) {
    case '#':
    case 'x':
    case '=':
    case 'P':
    case 'O': return OPEN_N | OPEN_E | OPEN_S | OPEN_W;
    case '[': return OPEN_N | OPEN_W;
    case ']': return OPEN_N | OPEN_E;
    case '*': return OPEN_E | OPEN_S | OPEN_W;
    case '/': return OPEN_E | OPEN_S;
    case '\\': return OPEN_W | OPEN_S;
    case 'h':
    case 'l': return OPEN_S;
    default: return 0;
    }
}

struct Grid {
    const LevelText& lv;
    char at(int r, int c) const
    {
        if (c < 0 || c >= MAP_COLS || r >= MAP_ROWS)
            return '#'; // the world ends in rock
        if (r < 0)
            return '-';
        return lv.rows[r][c];
    }
    // Whether the neighbour in direction dir (OPEN_N...) shows us a full edge.
    bool closed(int r, int c, int dir) const
    {
        switch (dir) {
        case OPEN_N: return full_edges(at(r - 1, c)) & OPEN_S;
        case OPEN_S: return full_edges(at(r + 1, c)) & OPEN_N;
        case OPEN_W: return full_edges(at(r, c - 1)) & OPEN_E;
        default: return full_edges(at(r, c + 1)) & OPEN_W;
        }
    }
};

uint32_t cell_hash(int level, int r, int c)
{
    uint32_t h = uint32_t(level) * 2654435761u ^ uint32_t(r) * 40503u ^ uint32_t(c) * 2246822519u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}

// The picture of a thing of the level's own look.  Water just under the
// surface is the same in every level, so it is shared.
TileDef picture(int look, TileKind kind, int variant, int shade, int phase = 0)
{
    TileDef d{kind, uint8_t(variant), uint8_t(shade), uint8_t(phase), uint8_t(look)};
    const bool shared = kind == TileKind::Sky || kind == TileKind::Surface || kind == TileKind::Caustic ||
                        kind == TileKind::LightRay || (kind == TileKind::Water && shade == 0);
    if (shared)
        d.look = SHARED_LOOK;
    return d;
}

// Things on the sea bed that the game animates by number: in the deepest
// water of the look that owns those pictures they move; anywhere else they
// are still pictures over their own water.
TileDef sea_bed_picture(int look, TileKind kind, int variant, int shade, int moving_phase)
{
    if (look == ANIMATED_LOOK && shade == NUM_SHADES - 1)
        return TileDef{kind, uint8_t(variant), uint8_t(shade), uint8_t(moving_phase), uint8_t(ANIMATED_LOOK)};
    return picture(look, kind, variant, shade);
}

constexpr double SPECK_CHANCE = 0.12;
constexpr int SURFACE_VARIANTS = 4, CAUSTIC_VARIANTS = 3, RAY_VARIANTS = 4, CORAL_VARIANTS = 3;
constexpr int KELP_LAST_PHASE = 4;

TileDef choose_tile(const LevelText& lv, const RowShades& shades, int r, int c)
{
    const Grid g{lv};
    const char ch = g.at(r, c);
    const int shade = shades.shade[r];
    const int n = lv.settings.look;
    const std::string loc = where(lv.number, r, c);
    const uint32_t hash = cell_hash(lv.number, r, c);
    auto ends = [&](char same) {
        const bool w_open = g.at(r, c - 1) != same && !g.closed(r, c, OPEN_W);
        const bool e_open = g.at(r, c + 1) != same && !g.closed(r, c, OPEN_E);
        return (w_open ? 1 : 0) | (e_open ? 2 : 0);
    };
    // Neighbouring kelp sways in opposite directions.
    const int sway_phase = (c % 2) ? KELP_LAST_PHASE : 0;
    auto deep_only = [&](const char* what) {
        if (shade != NUM_SHADES - 1)
            datagen_fail(loc + ": " + what + " grows only in the deepest water (the bottom " +
                         std::to_string(DEEP_ROWS) + " rows)");
    };
    auto shallow_only = [&](const char* what) {
        if (shade != 0)
            datagen_fail(loc + ": " + what + " belongs just under the surface (the top " +
                         std::to_string(SHALLOW_ROWS) + " rows)");
    };
    switch (ch) {
    case '-': {
        // The top row of sky, the middle ones, the one over the waves.
        const int variant = g.at(r + 1, c) != '-' ? 2 : (r > 0 && g.at(r - 1, c) == '-') ? 1 : 0;
        return picture(n, TileKind::Sky, variant, 0);
    }
    case '~': return picture(n, TileKind::Surface, c % SURFACE_VARIANTS, 0);
    case ':': shallow_only("sunlit water"); return picture(n, TileKind::Caustic, c % CAUSTIC_VARIANTS, 0);
    case '|': shallow_only("a light shaft"); return picture(n, TileKind::LightRay, c % RAY_VARIANTS, 0);
    case '.': {
        if (shades.blend[r])
            return picture(n, TileKind::WaterBlend, 0, shade);
        const bool speck = (hash & 0xFFFF) < SPECK_CHANCE * 0x10000;
        return picture(n, TileKind::Water, speck ? 1 : 0, shade);
    }
    case '#': {
        int open = 0;
        for (int dir : {OPEN_N, OPEN_E, OPEN_S, OPEN_W})
            if (!g.closed(r, c, dir))
                open |= dir;
        return picture(n, TileKind::Rock, open, shade);
    }
    case '/': return picture(n, TileKind::SlopeUp, 0, shade);
    case '\\': return picture(n, TileKind::SlopeDown, 0, shade);
    case 'h': return picture(n, TileKind::HalfRock, ends('h'), shade);
    case 'l': return picture(n, TileKind::LowRock, ends('l'), shade);
    case '_': return picture(n, TileKind::Shelf, ends('_'), shade);
    case '=':
        if (g.closed(r, c, OPEN_N))
            return picture(n, TileKind::Sand, 0, shade);
        return picture(n, TileKind::SandTop, ends('='), shade);
    case '*': return sea_bed_picture(n, TileKind::Shell, 0, shade, 0);
    case 'x': return sea_bed_picture(n, TileKind::Crystal, 0, shade, 0);
    case 'c': return picture(n, TileKind::Coral, int(hash >> 20) % CORAL_VARIANTS, shade);
    case 'w': {
        const bool above = g.at(r - 1, c) == 'w', below = g.at(r + 1, c) == 'w';
        if (above && below)
            datagen_fail(loc + ": seaweed is at most 2 tiles tall");
        return sea_bed_picture(n, TileKind::Seaweed, below ? 1 : above ? 0 : 2, shade, 0);
    }
    case 'k': {
        const bool above = g.at(r - 1, c) == 'k', below = g.at(r + 1, c) == 'k';
        if (above == below || (above && g.at(r - 2, c) == 'k') || (below && g.at(r + 2, c) == 'k'))
            datagen_fail(loc + ": kelp is exactly 2 tiles tall");
        return sea_bed_picture(n, TileKind::Kelp, below ? 1 : 0, shade, sway_phase);
    }
    case 'v': deep_only("a vent"); return sea_bed_picture(n, TileKind::Vent, 0, shade, 0);
    case 'o': deep_only("a bubble stream"); return sea_bed_picture(n, TileKind::Stream, 0, shade, 0);
    case 'a': return sea_bed_picture(n, TileKind::Anemone, c % 2, shade, 0);
    case '[': return picture(n, TileKind::OverhangL, 0, shade);
    case ']': return picture(n, TileKind::OverhangR, 0, shade);
    case 'P': return picture(n, TileKind::Timber, 0, shade);
    case 'O': return picture(n, TileKind::Porthole, 0, shade);
    case 'b': return picture(n, TileKind::Beam, 0, shade);
    case 'X': return picture(n, TileKind::Cluster, 0, shade);
    default: break;
    }
    datagen_fail(loc + ": unknown character '" + std::string(1, ch) + "'");
}

} // namespace

bool hmap_solid(const std::vector<uint8_t>& hmap, int x, int y)
{
    return (hmap[size_t(y) * HMAP_ROW_BYTES + x / 8] >> (7 - x % 8)) & 1;
}

void hmap_set(std::vector<uint8_t>& hmap, int x, int y)
{
    hmap[size_t(y) * HMAP_ROW_BYTES + x / 8] |= uint8_t(0x80 >> (x % 8));
}

namespace {

// The settings of a level file's header, each given once.
const char* const SETTING_NAMES[] = {"look", "shade curve", "ride limit", "hidden passage"};

// A whole number within lo .. hi, or a failure naming the setting.
int setting_int(const std::string& value, int lo, int hi, const std::string& at)
{
    char* end = nullptr;
    const long v = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || v < lo || v > hi)
        datagen_fail(at + "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                     ", not \"" + value + "\"");
    return int(v);
}

void read_setting(LevelSettings& s, const std::string& key, const std::string& value, const std::string& at)
{
    if (key == "look") {
        s.look = setting_int(value, 1, NUM_LOOKS - 1, at);
    } else if (key == "shade curve") {
        char* end = nullptr;
        s.shade_curve = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0' || !(s.shade_curve > 0 && s.shade_curve <= 10))
            datagen_fail(at + "must be a number above 0 and at most 10, not \"" + value + "\"");
    } else if (key == "ride limit") {
        s.ride_limit = setting_int(value, 0, LEVEL_H, at);
    } else if (key == "hidden passage") {
        if (value != "yes" && value != "no")
            datagen_fail(at + "must be yes or no, not \"" + value + "\"");
        s.passage = value == "yes";
    } else {
        datagen_fail(at + "is not a setting (look, shade curve, ride limit, hidden passage)");
    }
}

} // namespace

LevelText parse_level(const std::string& text, int number, const std::string& name)
{
    LevelText lv;
    lv.number = number;
    std::istringstream in(text);
    std::string line;
    int line_no = 0;
    std::vector<std::string> given; // the settings read so far
    while (std::getline(in, line)) {
        line_no++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == ';')
            continue;
        const size_t colon = line.find(": ");
        if (lv.rows.empty() && colon != std::string::npos) {
            const std::string key = line.substr(0, colon);
            const std::string at = name + " line " + std::to_string(line_no) + ": \"" + key + "\" ";
            if (std::find(given.begin(), given.end(), key) != given.end())
                datagen_fail(at + "is given twice");
            given.push_back(key);
            read_setting(lv.settings, key, line.substr(colon + 2), at);
            continue;
        }
        const std::string loc = name + " line " + std::to_string(line_no) + " (level " + std::to_string(number) +
                                ", row " + std::to_string(lv.rows.size()) + ")";
        if (int(line.size()) != MAP_COLS)
            datagen_fail(loc + ": " + std::to_string(line.size()) + " characters, a row has " +
                         std::to_string(MAP_COLS));
        for (int c = 0; c < MAP_COLS; c++)
            if (!legend(line[c]))
                datagen_fail(loc + ", column " + std::to_string(c) + ": unknown character '" + std::string(1, line[c]) +
                             "'");
        lv.rows.push_back(line);
    }
    if (int(lv.rows.size()) != MAP_ROWS)
        datagen_fail(name + ": " + std::to_string(lv.rows.size()) + " rows, a level has " + std::to_string(MAP_ROWS));
    for (const char* key : SETTING_NAMES)
        if (std::find(given.begin(), given.end(), key) == given.end())
            datagen_fail(name + ": no \"" + key + "\" line before the first row");
    return lv;
}

LevelText read_level(const std::string& path, int number)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        datagen_fail("cannot read " + path);
    std::stringstream ss;
    ss << f.rdbuf();
    return parse_level(ss.str(), number, path);
}

std::vector<TileDef> level_pictures(const LevelText& lv)
{
    std::vector<TileDef> out;
    out.reserve(MAP_ROWS * MAP_COLS);
    const RowShades shades = row_shades(lv);
    for (int r = 0; r < MAP_ROWS; r++)
        for (int c = 0; c < MAP_COLS; c++)
            out.push_back(choose_tile(lv, shades, r, c));
    return out;
}

CompiledLevel collision_level(const LevelText& lv)
{
    CompiledLevel out;
    out.number = lv.number;
    out.settings = lv.settings;
    out.hmap.assign(HMAP_FILE_BYTES, 0);
    const std::vector<TileDef> pictures = level_pictures(lv);
    std::vector<std::pair<TileDef, TileMask>> masks; // each picture's, drawn once
    for (int r = 0; r < MAP_ROWS; r++)
        for (int c = 0; c < MAP_COLS; c++) {
            const TileDef& d = pictures[r * MAP_COLS + c];
            auto known = std::find_if(masks.begin(), masks.end(), [&](const auto& p) { return p.first == d; });
            if (known == masks.end())
                known = masks.insert(masks.end(), {d, picture_mask(d)});
            const TileMask& m = known->second;
            for (int y = 0; y < TILE_SIZE; y++)
                for (int x = 0; x < TILE_SIZE; x++)
                    if (mask_solid(m, x, y))
                        hmap_set(out.hmap, c * TILE_SIZE + x, r * TILE_SIZE + y);
        }
    // The edges of the world are always walls, if only one pixel thick
    // where the water seems to go on (the hidden passage).
    for (int y = 0; y < LEVEL_H; y++) {
        hmap_set(out.hmap, 0, y);
        hmap_set(out.hmap, LEVEL_W - 1, y);
    }
    return out;
}

CompiledLevel compile_level(const LevelText& lv, const TileSet& ts)
{
    CompiledLevel out = collision_level(lv);
    out.tiles.resize(MAP_ROWS * MAP_COLS);
    const std::vector<TileDef> pictures = level_pictures(lv);
    for (int r = 0; r < MAP_ROWS; r++)
        for (int c = 0; c < MAP_COLS; c++) {
            const int t = find_tile(ts.defs, pictures[r * MAP_COLS + c]);
            if (t < 0)
                datagen_fail(where(lv.number, r, c) + ": the tile set has no picture for this place");
            out.tiles[r * MAP_COLS + c] = uint16_t(t);
        }
    return out;
}

std::vector<uint8_t> encode_map(const CompiledLevel& level)
{
    std::vector<uint8_t> out;
    out.reserve(MAP_FILE_BYTES);
    for (int c = 0; c < MAP_COLS; c++)
        for (int r = 0; r < MAP_ROWS; r++)
            put_le16(out, level.tiles[r * MAP_COLS + c]);
    return out;
}

std::string level_legend_text()
{
    std::string s;
    for (const LegendEntry& e : LEGEND)
        s += std::string("  ") + e.ch + "  " + e.meaning + "\n";
    return s;
}
