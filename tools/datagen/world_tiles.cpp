// world_tiles.cpp -- the underwater tile set (blocks.bmp) and the collision
// mask of every tile.
//
// Tile numbers are fixed by a layout: the animated tiles sit at the numbers
// the game's tile animation table swaps between, every other picture is
// given the next free number in a fixed order.  Solid tiles are drawn from
// their collision mask, so what the player sees is exactly what the hero
// stands on.
#include "world.h"

#include <cairo.h>
#include <algorithm>
#include <tuple>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

constexpr double PI = 3.14159265358979323846;

// ---- colours ------------------------------------------------------------------

struct Rgb {
    double r, g, b;
};

Rgb rgb(uint32_t c)
{
    return {double((c >> 16) & 0xFF), double((c >> 8) & 0xFF), double(c & 0xFF)};
}
uint32_t pack(Rgb c)
{
    auto clamp8 = [](double v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); };
    return key_safe((clamp8(c.r) << 16) | (clamp8(c.g) << 8) | clamp8(c.b));
}
Rgb mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb scale(Rgb a, double k)
{
    return {a.r * k, a.g * k, a.b * k};
}

// The rock the levels are cut from: each look's own texture.
enum class Material : uint8_t {
    Limestone, // pale, pitted reef rock
    Boulders,  // rounded stones packed together
    Strata,    // banded sandstone, the canyon's walls
    Slate,     // slanted grey plates, silted
    Basalt,    // black columns split by joints
};

// One level's look: its water from just under the sunlit band down to the
// sea bed, its rock and what grows or settles on the rock's lit top, its
// sand, and the specks drifting in its water.
struct Look {
    uint32_t water[NUM_SHADES - 1]; // shades 1 .. NUM_SHADES-1
    uint32_t rock, rock_dark, rock_light;
    uint32_t lit, lit_other; // the lit top: mostly `lit` where lit_share is high
    double lit_share;
    uint32_t sand, sand_dark, sand_light;
    uint32_t speck;
    Material material;
};

// Shade 0, the sunlit water under the waves, is the same sea everywhere.
constexpr uint32_t SUNLIT_WATER = 0x4AB6D2;
// clang-format off
constexpr Look LOOKS[] = {
    // 0: shared (only shade 0 is used; the rest is never drawn)
    {{0x3A9EC2, 0x236E98, 0x1A5882}, 0x7A6A5C, 0x3E342E, 0xA89684, 0x5E8C3A, 0xA89684, 0.5,
     0xCBAE78, 0x9C8052, 0xE6D09A, 0xDDEEFF, Material::Boulders},
    // 1: the sunlit reef: clear turquoise water, pale limestone under pink
    // coralline crust, white sand
    {{0x3CB8CE, 0x2694B8, 0x1E82AA}, 0xC4B496, 0x7A6A50, 0xEEE2C6, 0xE88CA4, 0xF4ECD2, 0.55,
     0xF0E0B4, 0xC8B27E, 0xFFF6D6, 0xFFFFFF, Material::Limestone},
    // 2: the kelp forest: green water, dark mossy boulders, olive sand
    {{0x3AA08C, 0x206852, 0x154C3C}, 0x646C58, 0x2A3024, 0x949E7A, 0x74B03C, 0xA6CC64, 0.7,
     0xB0A878, 0x847C50, 0xD2CA98, 0xC8F0A0, Material::Boulders},
    // 3: the canyon: deep blue water between red sandstone walls, ochre dust
    {{0x3A8CC2, 0x1E5692, 0x143C76}, 0xB4663E, 0x5C2A18, 0xE29C68, 0xE6B470, 0xF2CA92, 0.45,
     0xD49A6A, 0xA26C44, 0xEEBC92, 0xF0D0A8, Material::Strata},
    // 4: the wreck: murky grey-green water, slate under rusty silt, grey mud
    {{0x5E8A7C, 0x385A4C, 0x263E34}, 0x6C7276, 0x2E3438, 0x9EA6AA, 0xA06E3E, 0x8E8A70, 0.55,
     0x98927E, 0x6C6856, 0xB8B29E, 0xC0B088, Material::Slate},
    // 5: the trench: dark indigo water, black basalt, glowing life on it,
    // ash-grey sand
    {{0x34508E, 0x172150, 0x0C1232}, 0x4C4462, 0x1A1626, 0x7E70A0, 0x52D8CC, 0x8878B4, 0.3,
     0x6C6280, 0x463E56, 0x8E84A4, 0x84FFF0, Material::Basalt},
};
// clang-format on
static_assert(std::size(LOOKS) == NUM_LOOKS, "an entry for each of NUM_LOOKS");

const Look& look_of(int look)
{
    return LOOKS[look];
}
Rgb water(int look, int shade)
{
    return rgb(shade == 0 ? SUNLIT_WATER : look_of(look).water[shade - 1]);
}
// Far things take on the colour of the water around them.
Rgb fog(Rgb c, int look, int shade)
{
    return mix(c, water(look, shade), 0.05 + 0.11 * shade);
}
Rgb fog(Rgb c, const TileDef& d)
{
    return fog(c, d.look, d.shade);
}

const Rgb SKY_TOP = rgb(0xCDEBF7), SKY_LOW = rgb(0xA6D8F0);
const Rgb MOSS = rgb(0x5E8C3A);
const Rgb FOAM = rgb(0xF2FBFF);

// Deterministic noise in [0, 1).
double noise(int x, int y, int seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / double(0x1000000);
}

// ---- the layout of the tile set ---------------------------------------------

// An animated tile: the pictures it shows, in the order the game shows
// them; all are the same kind and variant at successive phases.
struct AnimatedTile {
    TileKind kind;
    uint8_t variant;
    uint8_t shade;
    uint8_t look;
    uint8_t num_pictures;
    int16_t pictures[5];
};
// One row per animated tile picture set.  The numbers match the game's
// tile animation table: 3-frame cycles, 2-frame blinks, 5-frame strips.
constexpr AnimatedTile ANIMATED_TILES[] = {
    {TileKind::Seaweed, 0, NUM_SHADES - 1, ANIMATED_LOOK, 3, {275, 300, 325}},
    {TileKind::Seaweed, 1, NUM_SHADES - 1, ANIMATED_LOOK, 3, {276, 301, 326}},
    {TileKind::Seaweed, 2, NUM_SHADES - 1, ANIMATED_LOOK, 3, {277, 302, 327}},
    {TileKind::Vent, 0, NUM_SHADES - 1, ANIMATED_LOOK, 3, {350, 375, 400}},
    {TileKind::Stream, 0, NUM_SHADES - 1, ANIMATED_LOOK, 3, {351, 376, 401}},
    {TileKind::Anemone, 0, NUM_SHADES - 1, ANIMATED_LOOK, 3, {352, 377, 402}},
    {TileKind::Anemone, 1, NUM_SHADES - 1, ANIMATED_LOOK, 3, {353, 378, 403}},
    {TileKind::Caustic, 0, 0, SHARED_LOOK, 3, {229, 279, 354}},
    {TileKind::Caustic, 1, 0, SHARED_LOOK, 3, {230, 280, 355}},
    {TileKind::Caustic, 2, 0, SHARED_LOOK, 3, {231, 281, 356}},
    {TileKind::Surface, 0, 0, SHARED_LOOK, 2, {254, 304}},
    {TileKind::Surface, 1, 0, SHARED_LOOK, 2, {255, 305}},
    {TileKind::Surface, 2, 0, SHARED_LOOK, 2, {256, 306}},
    {TileKind::Surface, 3, 0, SHARED_LOOK, 2, {257, 307}},
    {TileKind::Shell, 0, NUM_SHADES - 1, ANIMATED_LOOK, 2, {232, 282}},
    {TileKind::LightRay, 0, 0, SHARED_LOOK, 2, {329, 379}},
    {TileKind::LightRay, 1, 0, SHARED_LOOK, 2, {330, 380}},
    {TileKind::LightRay, 2, 0, SHARED_LOOK, 2, {331, 381}},
    {TileKind::LightRay, 3, 0, SHARED_LOOK, 2, {332, 382}},
    {TileKind::Crystal, 0, NUM_SHADES - 1, ANIMATED_LOOK, 2, {357, 407}},
    {TileKind::Kelp, 0, NUM_SHADES - 1, ANIMATED_LOOK, 5, {425, 426, 427, 428, 429}},
    {TileKind::Kelp, 1, NUM_SHADES - 1, ANIMATED_LOOK, 5, {450, 451, 452, 453, 454}},
};
constexpr int NUM_ANIMATED_TILES = 22;
static_assert(std::size(ANIMATED_TILES) == NUM_ANIMATED_TILES, "animated tile rows");

// ---- drawing -----------------------------------------------------------------

using Pixels = std::array<uint32_t, TILE_SIZE * TILE_SIZE>;

// Shape of the solid part of a tile (rounded where a side is open).
void rounded_box(cairo_t* cr, double x0, double y0, double x1, double y1, double r_tl, double r_tr, double r_br,
                 double r_bl)
{
    cairo_new_path(cr);
    cairo_move_to(cr, x0 + r_tl, y0);
    cairo_line_to(cr, x1 - r_tr, y0);
    if (r_tr > 0)
        cairo_arc(cr, x1 - r_tr, y0 + r_tr, r_tr, -PI / 2, 0);
    cairo_line_to(cr, x1, y1 - r_br);
    if (r_br > 0)
        cairo_arc(cr, x1 - r_br, y1 - r_br, r_br, 0, PI / 2);
    cairo_line_to(cr, x0 + r_bl, y1);
    if (r_bl > 0)
        cairo_arc(cr, x0 + r_bl, y1 - r_bl, r_bl, PI / 2, PI);
    cairo_line_to(cr, x0, y0 + r_tl);
    if (r_tl > 0)
        cairo_arc(cr, x0 + r_tl, y0 + r_tl, r_tl, PI, 3 * PI / 2);
    cairo_close_path(cr);
}

// Which sides of a solid tile are open water (the rest joins other rock).
int open_sides(const TileDef& d)
{
    switch (d.kind) {
    case TileKind::Rock: return d.variant;
    case TileKind::SlopeUp: return OPEN_N | OPEN_W;
    case TileKind::SlopeDown: return OPEN_N | OPEN_E;
    case TileKind::HalfRock:
    case TileKind::LowRock:
    case TileKind::SandTop: return OPEN_N | ((d.variant & 1) ? OPEN_W : 0) | ((d.variant & 2) ? OPEN_E : 0);
    case TileKind::Shell: return OPEN_N;
    case TileKind::OverhangL: return OPEN_E | OPEN_S;
    case TileKind::OverhangR: return OPEN_W | OPEN_S;
    case TileKind::Shelf: return OPEN_N | OPEN_S | ((d.variant & 1) ? OPEN_W : 0) | ((d.variant & 2) ? OPEN_E : 0);
    default: return 0;
    }
}

constexpr double CORNER = 5.0; // radius of a rock corner between two open sides

// Traces the solid shape of a tile; returns false for tiles with none.
bool trace_solid(cairo_t* cr, const TileDef& d)
{
    const int open = open_sides(d);
    const double s = TILE_SIZE;
    auto corner = [&](int a, int b) { return ((open & a) && (open & b)) ? CORNER : 0.0; };
    switch (d.kind) {
    case TileKind::Rock:
        rounded_box(cr, 0, 0, s, s, corner(OPEN_N, OPEN_W), corner(OPEN_N, OPEN_E), corner(OPEN_S, OPEN_E),
                    corner(OPEN_S, OPEN_W));
        return true;
    case TileKind::Crystal:
    case TileKind::Sand:
    case TileKind::Timber:
    case TileKind::Porthole: rounded_box(cr, 0, 0, s, s, 0, 0, 0, 0); return true;
    case TileKind::OverhangL:
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, s, 0);
        cairo_line_to(cr, 0, s);
        cairo_close_path(cr);
        return true;
    case TileKind::OverhangR:
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, s, 0);
        cairo_line_to(cr, s, s);
        cairo_close_path(cr);
        return true;
    case TileKind::Beam: rounded_box(cr, 0, 0, s, BEAM_DEPTH, 0, 0, 0, 0); return true;
    case TileKind::SlopeUp:
        cairo_new_path(cr);
        cairo_move_to(cr, 0, s);
        cairo_line_to(cr, s, 0);
        cairo_line_to(cr, s, s);
        cairo_close_path(cr);
        return true;
    case TileKind::SlopeDown:
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, s, s);
        cairo_line_to(cr, 0, s);
        cairo_close_path(cr);
        return true;
    case TileKind::HalfRock:
    case TileKind::LowRock: {
        const double top = d.kind == TileKind::HalfRock ? HALF_LEDGE_TOP : LOW_LEDGE_TOP;
        rounded_box(cr, 0, top, s, s, (open & OPEN_W) ? 4 : 0, (open & OPEN_E) ? 4 : 0, 0, 0);
        return true;
    }
    case TileKind::SandTop:
    case TileKind::Shell:
        rounded_box(cr, 0, SAND_TOP, s, s, (open & OPEN_W) ? 4 : 0, (open & OPEN_E) ? 4 : 0, 0, 0);
        return true;
    case TileKind::Shelf:
        rounded_box(cr, 0, 0, s, SHELF_DEPTH, (open & OPEN_W) ? 2 : 0, (open & OPEN_E) ? 2 : 0, (open & OPEN_E) ? 4 : 0,
                    (open & OPEN_W) ? 4 : 0);
        return true;
    default: return false;
    }
}

TileMask solid_mask(const TileDef& d)
{
    TileMask m{};
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, TILE_SIZE, TILE_SIZE);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    if (trace_solid(cr, d)) {
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++)
            if (data[y * stride + x] >= 128)
                m[y] |= uint16_t(0x8000 >> x);
    cairo_surface_destroy(s);
    return m;
}

// Rubble texture: stones around fixed points on a 16x16 torus, so that
// rock tiles join without seams in every direction.
constexpr int NUM_STONES = 6;
constexpr double STONES[][2] = {{3, 3}, {11, 2}, {7, 8}, {14, 10}, {2, 12}, {9, 14}};
static_assert(std::size(STONES) == NUM_STONES, "an entry for each of NUM_STONES");

double stone_shade(int x, int y, bool& border)
{
    double best = 1e9, second = 1e9;
    int which = 0;
    for (int i = 0; i < NUM_STONES; i++) {
        double dx = std::fabs(x + 0.5 - STONES[i][0]), dy = std::fabs(y + 0.5 - STONES[i][1]);
        dx = std::fmin(dx, TILE_SIZE - dx);
        dy = std::fmin(dy, TILE_SIZE - dy);
        const double dist = std::sqrt(dx * dx + dy * dy);
        if (dist < best) {
            second = best;
            best = dist;
            which = i;
        } else if (dist < second)
            second = dist;
    }
    border = second - best < 1.1;
    return 0.82 + 0.09 * (which % 3) + 0.10 * noise(x, y, 7);
}

// Brightness of the rock at (x, y) of a tile for each material, and
// whether the pixel is a crack or seam (drawn dark).  Every pattern repeats
// every 16 pixels both ways, so rock tiles join without seams.
double rock_texture(Material m, int x, int y, bool& crack)
{
    crack = false;
    switch (m) {
    case Material::Limestone: {
        // Smooth pale rock with round pits, each with a lit lower lip.
        constexpr double PITS[][3] = {{4, 5, 1.6}, {11.5, 10.5, 1.9}, {13, 3, 1.2}, {3, 13, 1.3}, {8, 8.5, 0.9}};
        double k = 0.92 + 0.07 * noise(x / 2, y / 2, 40);
        for (const auto& p : PITS) {
            const double dx = x + 0.5 - p[0], dy = y + 0.5 - p[1];
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < p[2])
                crack = true;
            else if (d < p[2] + 1.0 && dy > 0)
                k += 0.12;
        }
        if (noise(x, y, 41) > 0.93)
            crack = true;
        return k;
    }
    case Material::Boulders: return stone_shade(x, y, crack);
    case Material::Strata: {
        // Bands four pixels tall that wave gently across the tile, each of
        // its own tone, split by a darker bedding line.
        const int wy = (y + int(std::lround(1.2 * std::sin(2 * PI * x / TILE_SIZE))) + TILE_SIZE) % TILE_SIZE;
        const int band = wy / 4;
        crack = wy % 4 == 3 && noise(x, band, 42) > 0.25;
        constexpr double TONE[] = {0.88, 1.02, 0.80, 0.96};
        return TONE[band] + 0.08 * noise(x, y, 43);
    }
    case Material::Slate: {
        // Slanted plates: a seam every eight pixels along the slant, and
        // a few short cracks across the plates.
        const int v = (x + 2 * y) % 8;
        crack = v == 0 || (v == 4 && noise(x / 4, y, 44) > 0.8);
        return 0.86 + 0.10 * std::sin(2 * PI * (x - 2 * y) / TILE_SIZE) + 0.06 * noise(x, y, 45);
    }
    case Material::Basalt: {
        // Columns eight pixels wide with glassy lit edges, broken by joints
        // at a different height in each column.
        const int col = x / 8, in = x % 8;
        crack = in == 0 || y == (col ? 4 : 11);
        double k = col ? 0.78 : 0.90;
        if (in == 1)
            k += 0.25;
        return k + 0.08 * noise(x, y, 46);
    }
    }
    return 1.0;
}

// Colours the solid part of a tile from its mask: the look's rock or sand
// texture, its lit top (moss, crust, dust or glow), shadows underneath, a
// dark outline against the water.
void paint_solid(Pixels& px, const TileDef& d, const TileMask& m)
{
    const Look& lk = look_of(d.look);
    const Rgb rock = rgb(lk.rock), rock_dark = rgb(lk.rock_dark), rock_light = rgb(lk.rock_light);
    const Rgb sand = rgb(lk.sand), sand_dark = rgb(lk.sand_dark), sand_light = rgb(lk.sand_light);
    const int open = open_sides(d);
    const bool sandy = d.kind == TileKind::SandTop || d.kind == TileKind::Sand || d.kind == TileKind::Shell;
    auto solid = [&](int x, int y) {
        if (x < 0)
            return !(open & OPEN_W);
        if (x >= TILE_SIZE)
            return !(open & OPEN_E);
        if (y < 0)
            return !(open & OPEN_N);
        if (y >= TILE_SIZE)
            return !(open & OPEN_S);
        return mask_solid(m, x, y);
    };
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            if (!mask_solid(m, x, y))
                continue;
            Rgb c;
            if (sandy) {
                const double ripple = std::sin((x * 0.7 + y * 1.9) + 2.0 * std::sin(x * 0.4));
                c = mix(sand, sand_dark, 0.25 + 0.25 * ripple * (ripple > 0.6));
                if (noise(x, y, 3) > 0.86)
                    c = mix(c, sand_dark, 0.6);
                if (noise(x, y, 4) > 0.93)
                    c = mix(c, sand_light, 0.8);
            } else {
                bool crack = false;
                const double k = rock_texture(lk.material, x, y, crack);
                c = crack ? mix(rock, rock_dark, 0.6) : scale(rock, k);
            }
            // Distance to open water above and below, for rims and shadows.
            int up = 0;
            while (up < 3 && solid(x, y - up - 1))
                up++;
            int down = 0;
            while (down < 3 && solid(x, y + down + 1))
                down++;
            const bool edge = !solid(x - 1, y) || !solid(x + 1, y) || !solid(x, y - 1) || !solid(x, y + 1);
            if (up < 3) {
                const Rgb lit = sandy ? sand_light : (noise(x, y, 11) < lk.lit_share ? rgb(lk.lit) : rgb(lk.lit_other));
                c = mix(c, lit, up == 0 ? 0.85 : up == 1 ? 0.55 : 0.25);
            } else if (down < 2) {
                c = mix(c, rock_dark, down == 0 ? 0.7 : 0.4);
            } else if (edge) {
                c = mix(c, sandy ? sand_dark : rock_dark, 0.6);
            } else if (!sandy) {
                c = mix(c, rock_light, 0.08);
            }
            px[y * TILE_SIZE + x] = pack(fog(c, d));
        }
}

void fill_water(Pixels& px, const TileDef& d)
{
    px.fill(pack(water(d.look, d.shade)));
}

// Runs a cairo drawing over the current pixels.
template <class F> void with_cairo(Pixels& px, int w, F draw)
{
    (void)w;
    Image img(TILE_SIZE, TILE_SIZE);
    img.px.assign(px.begin(), px.end());
    cairo_surface_t* s = cairo_from_image(img);
    cairo_t* cr = cairo_create(s);
    draw(cr);
    cairo_destroy(cr);
    const Image out = image_from_cairo(s);
    cairo_surface_destroy(s);
    for (int i = 0; i < TILE_SIZE * TILE_SIZE; i++)
        px[i] = out.px[i];
}

// Draws a two-tile-tall thing into a 16x32 picture and keeps the half
// that the variant asks for (0 the lower, 1 the upper).
template <class F> void tall_half(Pixels& px, const TileDef& d, int half, F draw)
{
    Image img(TILE_SIZE, 2 * TILE_SIZE, pack(water(d.look, d.shade)));
    cairo_surface_t* s = cairo_from_image(img);
    cairo_t* cr = cairo_create(s);
    draw(cr);
    cairo_destroy(cr);
    const Image out = image_from_cairo(s);
    cairo_surface_destroy(s);
    const int y0 = half == 0 ? TILE_SIZE : 0;
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++)
            px[y * TILE_SIZE + x] = out.at(x, y0 + y);
}

void set_rgb(cairo_t* cr, Rgb c, double a = 1.0)
{
    cairo_set_source_rgba(cr, c.r / 255, c.g / 255, c.b / 255, a);
}

// A blade of seaweed from (x, bottom) up to height h, waving with phase t.
void seaweed_blade(cairo_t* cr, double x, double bottom, double h, double width, double t, Rgb c, const TileDef& d)
{
    const int steps = 12;
    for (int i = 0; i < steps; i++) {
        const double a = double(i) / steps, b = double(i + 1) / steps;
        auto sway = [&](double f) { return 2.6 * f * std::sin(f * 5.0 - t); };
        set_rgb(cr, fog(mix(c, rgb(0xB8E070), a * 0.5), d));
        cairo_set_line_width(cr, width * (1.0 - 0.6 * a));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, x + sway(a), bottom - a * h);
        cairo_line_to(cr, x + sway(b), bottom - b * h);
        cairo_stroke(cr);
    }
}

void draw_seaweed(Pixels& px, const TileDef& d)
{
    const double t = 2 * PI * d.phase / 3;
    const Rgb green = rgb(0x2F8A3C), dark = rgb(0x1E6B4A);
    auto plant = [&](cairo_t* cr, double bottom, double scale_h) {
        seaweed_blade(cr, 4.5, bottom, 21 * scale_h, 3.2, t, dark, d);
        seaweed_blade(cr, 11.5, bottom, 17 * scale_h, 3.0, t + 1.3, dark, d);
        seaweed_blade(cr, 8.0, bottom, 29 * scale_h, 3.6, t + 0.6, green, d);
    };
    if (d.variant == 2)
        with_cairo(px, TILE_SIZE, [&](cairo_t* cr) { plant(cr, 16.5, 0.5); });
    else
        tall_half(px, d, d.variant, [&](cairo_t* cr) { plant(cr, 32.5, 1.0); });
}

void draw_kelp(Pixels& px, const TileDef& d)
{
    // Phase 0..4 leans from one side to the other and back (ping-pong);
    // still kelp in shallower water stands with a slight lean.
    const bool still = !(d.look == ANIMATED_LOOK && d.shade == NUM_SHADES - 1);
    const double lean = still ? 1.2 : (d.phase - 2) * 1.6;
    tall_half(px, d, d.variant, [&](cairo_t* cr) {
        auto at = [&](double f) { return 8.0 + lean * f * f * 1.8; };
        const Rgb stalk = fog(rgb(0x7A7A2A), d), leaf = fog(rgb(0x9C8E2E), d);
        set_rgb(cr, stalk);
        cairo_set_line_width(cr, 2.0);
        cairo_move_to(cr, 8, 32);
        for (int i = 1; i <= 16; i++) {
            const double f = i / 16.0;
            cairo_line_to(cr, at(f), 32 - 31 * f);
        }
        cairo_stroke(cr);
        for (int i = 1; i <= 5; i++) {
            const double f = i / 6.0;
            const double x = at(f), y = 32 - 31 * f;
            const double side = (i % 2) ? 1 : -1;
            set_rgb(cr, leaf);
            cairo_save(cr);
            cairo_translate(cr, x + side * 3.2, y);
            cairo_rotate(cr, side * (0.5 + lean * 0.08));
            cairo_scale(cr, 3.4, 1.5);
            cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
            cairo_restore(cr);
            cairo_fill(cr);
        }
        set_rgb(cr, fog(rgb(0xC8B040), d));
        cairo_arc(cr, at(1.0), 2.0, 1.6, 0, 2 * PI);
        cairo_fill(cr);
    });
}

// Little bubbles rising through a column of water; y repeats every tile
// so a stream can stand on a vent and be stacked.
void rising_bubbles(cairo_t* cr, int phase, double bottom_limit)
{
    constexpr int NUM = 3;
    const double xs[] = {7.0, 9.5, 6.5}, ys[] = {3.0, 8.5, 14.0}, rs[] = {1.6, 1.1, 1.3};
    static_assert(std::size(xs) == NUM && std::size(ys) == NUM && std::size(rs) == NUM, "a place and size each");
    for (int i = 0; i < NUM; i++) {
        double y = ys[i] - phase * TILE_SIZE / 3.0;
        while (y < 0)
            y += TILE_SIZE;
        if (y > bottom_limit)
            continue;
        const double x = xs[i] + std::sin(y * 0.6) * 1.2;
        cairo_set_source_rgba(cr, 0.85, 0.95, 1.0, 0.95);
        cairo_set_line_width(cr, 1.0);
        cairo_arc(cr, x, y, rs[i], 0, 2 * PI);
        cairo_stroke(cr);
    }
}

void draw_vent(Pixels& px, const TileDef& d)
{
    fill_water(px, d);
    with_cairo(px, TILE_SIZE, [&](cairo_t* cr) {
        rising_bubbles(cr, d.phase, 10.0);
        set_rgb(cr, fog(rgb(look_of(d.look).rock), d));
        cairo_move_to(cr, 1, 16);
        cairo_curve_to(cr, 3, 11, 5, 9, 6, 9);
        cairo_line_to(cr, 10, 9);
        cairo_curve_to(cr, 11, 9, 13, 11, 15, 16);
        cairo_close_path(cr);
        cairo_fill(cr);
        set_rgb(cr, fog(rgb(look_of(d.look).rock_dark), d));
        cairo_rectangle(cr, 6.5, 9, 3, 2);
        cairo_fill(cr);
        set_rgb(cr, fog(rgb(0xFFB050), d), 0.5 + 0.25 * d.phase);
        cairo_rectangle(cr, 7, 9, 2, 1);
        cairo_fill(cr);
    });
}

void draw_stream(Pixels& px, const TileDef& d)
{
    fill_water(px, d);
    with_cairo(px, TILE_SIZE, [&](cairo_t* cr) { rising_bubbles(cr, d.phase, TILE_SIZE); });
}

void draw_anemone(Pixels& px, const TileDef& d)
{
    fill_water(px, d);
    const Rgb body = d.variant ? rgb(0x8A3C9E) : rgb(0xD0506A);
    const Rgb tips = d.variant ? rgb(0xE8A0F0) : rgb(0xFFC0A0);
    const double t = 2 * PI * d.phase / 3;
    with_cairo(px, TILE_SIZE, [&](cairo_t* cr) {
        constexpr int TENTACLES = 7;
        for (int i = 0; i < TENTACLES; i++) {
            const double a = -PI / 2 + (i - 3) * 0.32;
            const double sway = 1.4 * std::sin(t + i * 0.9);
            const double x0 = 8 + (i - 3) * 1.1, y0 = 10;
            const double x1 = 8 + std::cos(a) * 7 + sway, y1 = 10 + std::sin(a) * 7;
            set_rgb(cr, fog(body, d));
            cairo_set_line_width(cr, 1.6);
            cairo_move_to(cr, x0, y0);
            cairo_curve_to(cr, x0, y0 - 3, x1 - sway, y1 + 2, x1, y1);
            cairo_stroke(cr);
            set_rgb(cr, fog(tips, d));
            cairo_arc(cr, x1, y1, 0.9, 0, 2 * PI);
            cairo_fill(cr);
        }
        set_rgb(cr, fog(mix(body, rgb(look_of(d.look).rock_dark), 0.3), d));
        cairo_move_to(cr, 4, 16);
        cairo_curve_to(cr, 4, 12, 5, 10, 8, 10);
        cairo_curve_to(cr, 11, 10, 12, 12, 12, 16);
        cairo_close_path(cr);
        cairo_fill(cr);
    });
}

void draw_coral(Pixels& px, const TileDef& d)
{
    fill_water(px, d);
    with_cairo(px, TILE_SIZE, [&](cairo_t* cr) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        if (d.variant == 0) {
            // Branching coral.
            set_rgb(cr, fog(rgb(0xF07838), d));
            cairo_set_line_width(cr, 2.2);
            const double b[][4] = {{8, 16, 8, 9}, {8, 11, 4, 6},  {8, 10, 12, 4}, {4, 6, 3, 2},
                                   {4, 7, 7, 2},  {12, 5, 14, 1}, {10, 7, 9, 2}};
            for (auto& s : b) {
                cairo_move_to(cr, s[0], s[1]);
                cairo_line_to(cr, s[2], s[3]);
                cairo_stroke(cr);
            }
            set_rgb(cr, fog(rgb(0xFFC090), d));
            for (auto& s : b) {
                cairo_arc(cr, s[2], s[3], 0.9, 0, 2 * PI);
                cairo_fill(cr);
            }
        } else if (d.variant == 1) {
            // Sea fan.
            set_rgb(cr, fog(rgb(0xC83C78), d));
            cairo_move_to(cr, 8, 16);
            cairo_curve_to(cr, 0, 10, 0, 2, 6, 2);
            cairo_curve_to(cr, 8, 0, 10, 0, 11, 2);
            cairo_curve_to(cr, 16, 2, 16, 10, 8, 16);
            cairo_fill(cr);
            set_rgb(cr, fog(rgb(0xF08CB0), d));
            cairo_set_line_width(cr, 0.8);
            for (int i = 0; i < 5; i++) {
                cairo_move_to(cr, 8, 15);
                cairo_line_to(cr, 2.5 + i * 2.7, 3.5);
            }
            cairo_stroke(cr);
        } else {
            // Tube sponges.
            const double tubes[][3] = {{4, 7, 2.3}, {8.5, 3, 2.6}, {12.5, 8, 2.1}};
            for (auto& tb : tubes) {
                set_rgb(cr, fog(rgb(0x8C5AC8), d));
                cairo_rectangle(cr, tb[0] - tb[2], tb[1], 2 * tb[2], 16 - tb[1]);
                cairo_fill(cr);
                set_rgb(cr, fog(rgb(0x3A2060), d));
                cairo_save(cr);
                cairo_translate(cr, tb[0], tb[1]);
                cairo_scale(cr, tb[2], 1.0);
                cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
                cairo_restore(cr);
                cairo_fill(cr);
            }
        }
    });
}

// The waves cross the surface tile this many pixels down: with the waves
// on the fifth row of tiles (y 64), the hero gliding to the surface spot
// (y 60, his helmet a few pixels lower) comes up with his helmet through
// the waterline.
constexpr double WAVE_Y = 3.0;

void draw_surface(Pixels& px, const TileDef& d)
{
    // The wave repeats every 4 tiles; the two phases swap crests and troughs.
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            const double wx = d.variant * TILE_SIZE + x;
            const double wave = WAVE_Y + 1.6 * std::sin(2 * PI * wx / 64 + PI * d.phase) +
                                0.8 * std::sin(2 * PI * wx / 21.333 - PI * d.phase);
            Rgb c;
            if (y < wave)
                c = SKY_LOW;
            else if (y < wave + 1.2)
                c = FOAM;
            else
                c = mix(rgb(0x7CD2E8), water(SHARED_LOOK, 0), std::fmin(1.0, (y - wave) / 9.0));
            px[y * TILE_SIZE + x] = pack(c);
        }
}

void draw_caustic(Pixels& px, const TileDef& d)
{
    // Ripples of sunlight drifting across the water: soft bright ribbons,
    // repeating every 3 tiles across and every tile down.
    const double t = 2 * PI * d.phase / 3;
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            const double u = 2 * PI * (d.variant * TILE_SIZE + x) / 48.0, v = 2 * PI * y / 16.0;
            const double a = std::sin(u + 0.9 * std::sin(v + t) + t);
            const double b = std::sin(2 * u - v + 0.7 * std::sin(u - t));
            const double ribbon = std::fmax(0.0, a * b);
            const double light = 0.30 * std::pow(ribbon, 3.0) + 0.06 * (1 - y / 16.0);
            px[y * TILE_SIZE + x] = pack(mix(water(SHARED_LOOK, 0), rgb(0xE0FAFF), light));
        }
}

void draw_light_ray(Pixels& px, const TileDef& d)
{
    // Slanted shafts of sunlight that fade out downwards and flicker; the
    // pattern repeats every 4 tiles across.
    const double strength = d.phase ? 0.30 : 0.45;
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            const double wx = d.variant * TILE_SIZE + x + y * 0.5 + (d.phase ? 1.0 : 0.0);
            const double ray = 0.5 + 0.5 * std::cos(2 * PI * wx / 32.0);
            const double fade = 1.0 - y / 18.0;
            const double light = ray > 0.55 ? strength * fade * (ray - 0.55) / 0.45 : 0.0;
            px[y * TILE_SIZE + x] = pack(mix(water(SHARED_LOOK, 0), rgb(0xF0FFFF), light));
        }
}

void draw_water(Pixels& px, const TileDef& d)
{
    fill_water(px, d);
    if (d.kind == TileKind::WaterBlend) {
        for (int y = 0; y < TILE_SIZE; y++)
            for (int x = 0; x < TILE_SIZE; x++)
                px[y * TILE_SIZE + x] =
                    pack(mix(water(d.look, d.shade), water(d.look, d.shade + 1), (y + 0.5) / TILE_SIZE));
    } else if (d.variant == 1) {
        // Drifting specks of sea snow.
        const int specks[][2] = {{3, 4}, {12, 2}, {9, 11}};
        for (auto& s : specks)
            px[s[1] * TILE_SIZE + s[0]] = pack(mix(water(d.look, d.shade), rgb(look_of(d.look).speck), 0.35));
    }
}

void draw_crystal(Pixels& px, const TileDef& d, const TileMask& m)
{
    paint_solid(px, d, m);
    with_cairo(px, TILE_SIZE, [&](cairo_t* cr) {
        // It glows, brighter and dimmer, but never glints: it cannot be taken.
        const double glow = d.phase ? 0.9 : 0.55;
        cairo_pattern_t* halo = cairo_pattern_create_radial(8, 9, 0, 8, 9, 7);
        cairo_pattern_add_color_stop_rgba(halo, 0, 0.5, 1.0, 0.95, glow * 0.6);
        cairo_pattern_add_color_stop_rgba(halo, 1, 0.5, 1.0, 0.95, 0);
        cairo_set_source(cr, halo);
        cairo_paint(cr);
        cairo_pattern_destroy(halo);
        const double shards[][6] = {{5, 13, 4, 6, 7, 12}, {7, 13, 8, 3, 10, 13}, {9, 13, 12, 7, 11, 13}};
        for (auto& s : shards) {
            cairo_move_to(cr, s[0], s[1]);
            cairo_line_to(cr, s[2], s[3]);
            cairo_line_to(cr, s[4], s[5]);
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, 0.35 + 0.3 * glow, 0.85, 0.95, 1);
            cairo_fill(cr);
        }
    });
}

void draw_shell(Pixels& px, const TileDef& d, const TileMask& m)
{
    paint_solid(px, d, m);
    with_cairo(px, TILE_SIZE, [&](cairo_t* cr) {
        // A scallop half buried in the sand.  It is part of the sea bed,
        // not something to take, so it never glints: now and then a small
        // bubble escapes from under it instead.
        set_rgb(cr, fog(rgb(0xE4D2C0), d));
        cairo_move_to(cr, 3, 8);
        cairo_curve_to(cr, 3, 2, 13, 2, 13, 8);
        cairo_close_path(cr);
        cairo_fill(cr);
        set_rgb(cr, fog(rgb(0xB09078), d));
        cairo_set_line_width(cr, 0.7);
        for (int i = 0; i < 5; i++) {
            cairo_move_to(cr, 8, 8);
            cairo_line_to(cr, 4 + i * 2, 4.0 + (i == 0 || i == 4 ? 1.5 : 0));
        }
        cairo_stroke(cr);
        if (d.phase) {
            set_rgb(cr, fog(rgb(0xB8D8E8), d), 0.8);
            cairo_set_line_width(cr, 0.8);
            cairo_arc(cr, 12.5, 2.5, 1.2, 0, 2 * PI);
            cairo_stroke(cr);
        }
    });
}

void draw_sky(Pixels& px, const TileDef& d)
{
    // Three kinds of sky tile make one gradient down to the waves: the top
    // one (with a thin streak of cloud) fades to the middle colour, middle
    // ones hold it, the lowest fades on to the colour over the waves.
    const Rgb SKY_MID = mix(SKY_TOP, SKY_LOW, 0.5);
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            const double f = (y + 0.5) / TILE_SIZE;
            Rgb c = d.variant == 0 ? mix(SKY_TOP, SKY_MID, f) : d.variant == 1 ? SKY_MID : mix(SKY_MID, SKY_LOW, f);
            if (d.variant == 0 && (y == 6 || y == 7)) {
                const double cloud = 0.5 + 0.5 * std::sin(2 * PI * x / 16.0 * (y == 6 ? 1 : 2));
                c = mix(c, rgb(0xFFFFFF), 0.35 * cloud);
            }
            px[y * TILE_SIZE + x] = pack(c);
        }
}

// ---- the wreck ------------------------------------------------------------------

const Rgb WOOD = rgb(0x8A6038), WOOD_DARK = rgb(0x3C2818), WOOD_LIGHT = rgb(0xB88A58);
const Rgb IRON = rgb(0x5C6670), RUST = rgb(0x9A5430), BRASS = rgb(0xC8A040);
constexpr int PLANK_H = 4; // a hull plank is this many pixels tall

// Sodden planks laid lengthways: each plank its own tone, grain running
// along it, a thin dark seam under it, and now and then a butt joint with
// its two nails.
void draw_timber(Pixels& px, const TileDef& d)
{
    constexpr int PLANKS = TILE_SIZE / PLANK_H;
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            const int plank = y / PLANK_H, in = y % PLANK_H;
            const double tone = 0.82 + 0.3 * noise(plank, 0, 23);
            const double grain = noise(x / 5, y, 24) * 0.5 + 0.5 * std::sin(x * 0.35 + y * 2.1 + plank);
            Rgb c = scale(mix(WOOD, WOOD_LIGHT, 0.25 * grain), tone);
            if (in == PLANK_H - 1)
                c = mix(c, WOOD_DARK, 0.55); // seam
            else if (in == 0)
                c = mix(c, WOOD_LIGHT, 0.2); // lit edge
            const bool butt = plank == 1 || plank == PLANKS - 1;
            const int butt_x = plank == 1 ? 5 : 12;
            if (butt && x == butt_x && in != PLANK_H - 1)
                c = mix(c, WOOD_DARK, 0.5);
            if (butt && (x == butt_x - 1 || x == butt_x + 1) && in == 1)
                c = mix(c, rgb(0x30302C), 0.6);
            if (noise(x, y, 22) > 0.95)
                c = mix(c, MOSS, 0.5); // weed growing on it
            px[y * TILE_SIZE + x] = pack(fog(c, d));
        }
}

// An iron hull plate, streaked with rust, riveted at the corners, with a
// round brass-rimmed porthole.
void draw_porthole(Pixels& px, const TileDef& d)
{
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            Rgb c = scale(IRON, 0.92 + 0.1 * noise(x, y, 31));
            const double streak = noise(x, 0, 32);
            if (streak > 0.7 && y > 8 * noise(x, 1, 33))
                c = mix(c, RUST, 0.45 * (streak - 0.7) / 0.3 + 0.2);
            if (x == 0 || y == 0)
                c = mix(c, rgb(0x8C96A0), 0.5);
            if (x == TILE_SIZE - 1 || y == TILE_SIZE - 1)
                c = mix(c, rgb(0x20262C), 0.6);
            px[y * TILE_SIZE + x] = pack(fog(c, d));
        }
    with_cairo(px, TILE_SIZE, [&](cairo_t* cr) {
        set_rgb(cr, fog(rgb(0x20262C), d));
        for (double rx : {2.5, 13.5})
            for (double ry : {2.5, 13.5}) {
                cairo_arc(cr, rx, ry, 0.9, 0, 2 * PI);
                cairo_fill(cr);
            }
        set_rgb(cr, fog(BRASS, d));
        cairo_arc(cr, 8, 8, 5.2, 0, 2 * PI);
        cairo_fill(cr);
        cairo_pattern_t* glass = cairo_pattern_create_radial(6.5, 6.5, 0.5, 8, 8, 4);
        const Rgb g0 = fog(rgb(0x3C8C8C), d), g1 = fog(rgb(0x0C2228), d);
        cairo_pattern_add_color_stop_rgb(glass, 0, g0.r / 255, g0.g / 255, g0.b / 255);
        cairo_pattern_add_color_stop_rgb(glass, 1, g1.r / 255, g1.g / 255, g1.b / 255);
        cairo_set_source(cr, glass);
        cairo_arc(cr, 8, 8, 3.8, 0, 2 * PI);
        cairo_fill(cr);
        cairo_pattern_destroy(glass);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
        cairo_rectangle(cr, 6, 6, 1, 1);
        cairo_fill(cr);
    });
}

// A fallen beam: wood over the water, lit on top, dark underneath.
void draw_beam(Pixels& px, const TileDef& d, const TileMask& m)
{
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            if (!mask_solid(m, x, y))
                continue;
            const double grain = 0.5 + 0.5 * std::sin(x * 0.8 + 2.0 * std::sin(y * 1.3));
            Rgb c = mix(WOOD, WOOD_LIGHT, 0.3 * grain);
            if (y == 0)
                c = mix(c, WOOD_LIGHT, 0.7);
            else if (y == BEAM_DEPTH - 1)
                c = mix(c, WOOD_DARK, 0.8);
            else if (y == BEAM_DEPTH - 2)
                c = mix(c, WOOD_DARK, 0.35);
            if (x == 4 && y > 0 && y < BEAM_DEPTH - 1)
                c = mix(c, WOOD_DARK, 0.5); // a joint
            if (x == 11 && y == 2)
                c = rgb(0x30302C); // a bolt
            px[y * TILE_SIZE + x] = pack(fog(c, d));
        }
}

// A cluster of glowing crystals growing out of a ledge into open water.
void draw_cluster(Pixels& px, const TileDef& d)
{
    fill_water(px, d);
    with_cairo(px, TILE_SIZE, [&](cairo_t* cr) {
        cairo_pattern_t* halo = cairo_pattern_create_radial(8, 12, 0, 8, 12, 9);
        cairo_pattern_add_color_stop_rgba(halo, 0, 0.55, 0.9, 1.0, 0.45);
        cairo_pattern_add_color_stop_rgba(halo, 1, 0.55, 0.9, 1.0, 0);
        cairo_set_source(cr, halo);
        cairo_paint(cr);
        cairo_pattern_destroy(halo);
        // Each shard: foot x, tip x, tip y, half width, and whether violet.
        const double shards[][5] = {{4, 2.5, 6, 1.8, 1},
                                    {8, 8.5, 1, 2.4, 0},
                                    {11.5, 13.5, 5, 1.9, 0},
                                    {6.5, 5.5, 9, 1.5, 0},
                                    {10, 10.5, 9, 1.4, 1}};
        for (auto& sh : shards) {
            const double r = sh[4] ? 0.75 : 0.45, g = sh[4] ? 0.55 : 0.95, b = 1.0;
            cairo_move_to(cr, sh[0] - sh[3], 16);
            cairo_line_to(cr, sh[1] - sh[3] * 0.6, sh[2] + 2);
            cairo_line_to(cr, sh[1], sh[2]);
            cairo_line_to(cr, sh[1] + sh[3] * 0.6, sh[2] + 2);
            cairo_line_to(cr, sh[0] + sh[3], 16);
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, r, g, b, 1);
            cairo_fill(cr);
            cairo_move_to(cr, sh[0], 16);
            cairo_line_to(cr, sh[1], sh[2]);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
            cairo_set_line_width(cr, 0.6);
            cairo_stroke(cr);
        }
    });
}

Pixels draw_tile(const TileDef& d, const TileMask& m)
{
    Pixels px{};
    fill_water(px, d);
    switch (d.kind) {
    case TileKind::Unused: px.fill(pack(water(SHARED_LOOK, NUM_SHADES - 1))); break;
    case TileKind::Water:
    case TileKind::WaterBlend: draw_water(px, d); break;
    case TileKind::Sky: draw_sky(px, d); break;
    case TileKind::Surface: draw_surface(px, d); break;
    case TileKind::Caustic: draw_caustic(px, d); break;
    case TileKind::LightRay: draw_light_ray(px, d); break;
    case TileKind::Rock:
    case TileKind::SlopeUp:
    case TileKind::SlopeDown:
    case TileKind::HalfRock:
    case TileKind::LowRock:
    case TileKind::Shelf:
    case TileKind::SandTop:
    case TileKind::Sand:
    case TileKind::OverhangL:
    case TileKind::OverhangR: paint_solid(px, d, m); break;
    case TileKind::Timber: draw_timber(px, d); break;
    case TileKind::Porthole: draw_porthole(px, d); break;
    case TileKind::Beam: draw_beam(px, d, m); break;
    case TileKind::Cluster: draw_cluster(px, d); break;
    case TileKind::Shell: draw_shell(px, d, m); break;
    case TileKind::Crystal: draw_crystal(px, d, m); break;
    case TileKind::Coral: draw_coral(px, d); break;
    case TileKind::Seaweed: draw_seaweed(px, d); break;
    case TileKind::Kelp: draw_kelp(px, d); break;
    case TileKind::Vent: draw_vent(px, d); break;
    case TileKind::Stream: draw_stream(px, d); break;
    case TileKind::Anemone: draw_anemone(px, d); break;
    }
    return px;
}

} // namespace

TileMask picture_mask(const TileDef& d)
{
    return solid_mask(d);
}

bool mask_solid(const TileMask& m, int x, int y)
{
    return (m[y] >> (15 - x)) & 1;
}

// Places named in the budget's message, at most.
constexpr int LONE_PLACES_SHOWN = 8;

std::array<TileDef, NUM_TILES> tileset_layout(const std::vector<LevelPictures>& levels)
{
    std::vector<TileDef> wanted;
    for (const LevelPictures& lv : levels)
        wanted.insert(wanted.end(), lv.pictures.begin(), lv.pictures.end());
    std::array<TileDef, NUM_TILES> defs{};
    std::array<bool, NUM_TILES> taken{};
    for (const AnimatedTile& a : ANIMATED_TILES)
        for (int p = 0; p < a.num_pictures; p++) {
            const int n = a.pictures[p];
            if (taken[n])
                datagen_fail("tile " + std::to_string(n) + " is animated twice");
            taken[n] = true;
            defs[n] = TileDef{a.kind, a.variant, a.shade, uint8_t(p), a.look};
        }
    // The still pictures in a fixed order, so that the same levels give
    // the same tile set.
    std::vector<TileDef> still;
    for (const TileDef& d : wanted)
        if (find_tile(defs, d) < 0 && std::find(still.begin(), still.end(), d) == still.end())
            still.push_back(d);
    auto key = [](const TileDef& d) { return std::make_tuple(d.look, int(d.kind), d.variant, d.shade, d.phase); };
    std::sort(still.begin(), still.end(), [&](const TileDef& x, const TileDef& y) { return key(x) < key(y); });
    const int room = int(std::count(taken.begin(), taken.end(), false));
    if (int(still.size()) > room) {
        // The budget, level by level: each level's own still pictures, and
        // those it shares with the others (the sky, the waves, a look two
        // levels take) counted once in the total.  The level that tips it
        // over is the first whose pictures, with those of the levels
        // before it, pass the room.  A picture shown at one place only is
        // one a shape shared with another place would save: most often
        // the place a change made odd (a wall opened, a lone rock).
        std::vector<TileDef> so_far;
        int tipped = 0;
        std::string each;
        for (const LevelPictures& lv : levels) {
            std::vector<TileDef> own;
            for (const TileDef& d : lv.pictures)
                if (find_tile(defs, d) < 0 && std::find(own.begin(), own.end(), d) == own.end())
                    own.push_back(d);
            for (const TileDef& d : own)
                if (std::find(so_far.begin(), so_far.end(), d) == so_far.end())
                    so_far.push_back(d);
            if (!tipped && int(so_far.size()) > room)
                tipped = lv.number;
            each += (each.empty() ? "" : ", ") + std::string("level ") + std::to_string(lv.number) + " " +
                    std::to_string(own.size());
        }
        std::vector<std::pair<TileDef, int>> uses;
        for (const LevelPictures& lv : levels)
            for (const TileDef& d : lv.pictures) {
                auto u = std::find_if(uses.begin(), uses.end(), [&](const auto& p) { return p.first == d; });
                if (u == uses.end())
                    uses.push_back({d, 1});
                else
                    u->second++;
            }
        std::string lone;
        int lone_count = 0;
        for (const LevelPictures& lv : levels)
            for (size_t i = 0; i < lv.pictures.size(); i++) {
                const TileDef& d = lv.pictures[i];
                if (find_tile(defs, d) >= 0 ||
                    std::find_if(uses.begin(), uses.end(), [&](const auto& p) { return p.first == d; })->second != 1)
                    continue;
                if (++lone_count <= LONE_PLACES_SHOWN)
                    lone += (lone.empty() ? "" : "; ") + std::string("level ") + std::to_string(lv.number) + ", row " +
                            std::to_string(i / MAP_COLS) + ", column " + std::to_string(i % MAP_COLS);
            }
        if (lone_count > LONE_PLACES_SHOWN)
            lone += "; and " + std::to_string(lone_count - LONE_PLACES_SHOWN) + " more";
        datagen_fail("the levels need " + std::to_string(still.size()) +
                     " still pictures, but the tile set has room for " + std::to_string(room) + " (" +
                     std::to_string(NUM_TILES) + " less " + std::to_string(NUM_TILES - room) +
                     " animated ones); with the levels before it, level " + std::to_string(tipped) +
                     " passes the room; each level takes (those it shares with others counted in each): " + each +
                     "; pictures shown at one place only: " + (lone.empty() ? "none" : lone) +
                     "; levels of one look share their rock, sand and water (the \"look:\" line)");
    }
    int next = 0;
    for (const TileDef& d : still) {
        while (taken[next])
            next++;
        taken[next] = true;
        defs[next++] = d;
    }
    return defs;
}

int find_tile(const std::array<TileDef, NUM_TILES>& defs, const TileDef& want)
{
    for (int n = 0; n < NUM_TILES; n++)
        if (defs[n] == want && defs[n].kind != TileKind::Unused)
            return n;
    return -1;
}

uint32_t water_colour(int look, int shade)
{
    return pack(water(look, shade));
}

TileSet build_tileset(const std::vector<LevelText>& levels)
{
    std::vector<LevelPictures> wanted;
    for (const LevelText& lv : levels)
        wanted.push_back({lv.number, level_pictures(lv)});
    TileSet ts;
    ts.defs = tileset_layout(wanted);
    ts.picture = Image(TILESET_W, TILESET_H);
    for (int n = 0; n < NUM_TILES; n++) {
        ts.masks[n] = solid_mask(ts.defs[n]);
        const Pixels px = draw_tile(ts.defs[n], ts.masks[n]);
        const int x0 = tile_sheet_x(n), y0 = tile_sheet_y(n);
        for (int y = 0; y < TILE_SIZE; y++)
            for (int x = 0; x < TILE_SIZE; x++) {
                const uint32_t c = px[y * TILE_SIZE + x];
                if (c == KEY_MAGENTA)
                    datagen_fail("tile " + std::to_string(n) + " has a see-through pixel");
                ts.picture.at(x0 + x, y0 + y) = c;
            }
    }
    return ts;
}
