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
#include <cmath>
#include <cstdio>

namespace {

constexpr double PI = 3.14159265358979323846;

// ---- colours ------------------------------------------------------------------

struct Rgb { double r, g, b; };

Rgb rgb(uint32_t c) { return {double((c >> 16) & 0xFF), double((c >> 8) & 0xFF), double(c & 0xFF)}; }
uint32_t pack(Rgb c)
{
    auto clamp8 = [](double v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); };
    return key_safe((clamp8(c.r) << 16) | (clamp8(c.g) << 8) | clamp8(c.b));
}
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }

// Water colour of each shade, from just under the surface to the sea bed.
constexpr uint32_t WATER_SHADES[] = {
    0x4AB6D2, 0x3A9EC2, 0x2E86AE, 0x236E98, 0x1A5882, 0x13446A, 0x0D3254, 0x08223F,
};
static_assert(sizeof(WATER_SHADES) / sizeof(WATER_SHADES[0]) == NUM_SHADES, "one colour per shade");

Rgb water(int shade) { return rgb(WATER_SHADES[shade]); }
// Far things take on the colour of the water around them.
Rgb fog(Rgb c, int shade) { return mix(c, water(shade), 0.05 + 0.045 * shade); }

const Rgb SKY_TOP = rgb(0xCDEBF7), SKY_LOW = rgb(0xA6D8F0);
const Rgb ROCK = rgb(0x7A6A5C), ROCK_DARK = rgb(0x3E342E), ROCK_LIGHT = rgb(0xA89684);
const Rgb MOSS = rgb(0x5E8C3A);
const Rgb SAND = rgb(0xCBAE78), SAND_DARK = rgb(0x9C8052), SAND_LIGHT = rgb(0xE6D09A);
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
    uint8_t num_pictures;
    int16_t pictures[5];
};
// One row per animated tile picture set.  The numbers match the game's
// tile animation table: 3-frame cycles, 2-frame blinks, 5-frame strips.
constexpr AnimatedTile ANIMATED_TILES[] = {
    {TileKind::Seaweed, 0, NUM_SHADES - 1, 3, {275, 300, 325}},
    {TileKind::Seaweed, 1, NUM_SHADES - 1, 3, {276, 301, 326}},
    {TileKind::Seaweed, 2, NUM_SHADES - 1, 3, {277, 302, 327}},
    {TileKind::Vent, 0, NUM_SHADES - 1, 3, {350, 375, 400}},
    {TileKind::Stream, 0, NUM_SHADES - 1, 3, {351, 376, 401}},
    {TileKind::Anemone, 0, NUM_SHADES - 1, 3, {352, 377, 402}},
    {TileKind::Anemone, 1, NUM_SHADES - 1, 3, {353, 378, 403}},
    {TileKind::Caustic, 0, 0, 3, {229, 279, 354}},
    {TileKind::Caustic, 1, 0, 3, {230, 280, 355}},
    {TileKind::Caustic, 2, 0, 3, {231, 281, 356}},
    {TileKind::Surface, 0, 0, 2, {254, 304}},
    {TileKind::Surface, 1, 0, 2, {255, 305}},
    {TileKind::Surface, 2, 0, 2, {256, 306}},
    {TileKind::Surface, 3, 0, 2, {257, 307}},
    {TileKind::Shell, 0, NUM_SHADES - 1, 2, {232, 282}},
    {TileKind::LightRay, 0, 0, 2, {329, 379}},
    {TileKind::LightRay, 1, 0, 2, {330, 380}},
    {TileKind::LightRay, 2, 0, 2, {331, 381}},
    {TileKind::LightRay, 3, 0, 2, {332, 382}},
    {TileKind::Crystal, 0, NUM_SHADES - 1, 2, {357, 407}},
    {TileKind::Kelp, 0, NUM_SHADES - 1, 5, {425, 426, 427, 428, 429}},
    {TileKind::Kelp, 1, NUM_SHADES - 1, 5, {450, 451, 452, 453, 454}},
};
constexpr int NUM_ANIMATED_TILES = 22;
static_assert(sizeof(ANIMATED_TILES) / sizeof(ANIMATED_TILES[0]) == NUM_ANIMATED_TILES, "animated tile rows");

// Static pictures, in the order they take the free numbers: kind, how many
// variants, and for which water shades there is one.  Plants and shells
// that animate in the deepest water have still pictures for the others.
enum class Shades : uint8_t { One, All, AllButLast };
struct StaticTile {
    TileKind kind;
    uint8_t variants;
    Shades shades;
};
constexpr StaticTile STATIC_TILES[] = {
    {TileKind::Water, 2, Shades::All},
    {TileKind::WaterBlend, 1, Shades::AllButLast},   // shade n to n+1
    {TileKind::Sky, 2, Shades::One},                  // upper and lower half of the sky
    {TileKind::Rock, 16, Shades::All},
    {TileKind::SlopeUp, 1, Shades::All},
    {TileKind::SlopeDown, 1, Shades::All},
    {TileKind::HalfRock, 4, Shades::All},
    {TileKind::LowRock, 4, Shades::All},
    {TileKind::Shelf, 4, Shades::All},
    {TileKind::SandTop, 4, Shades::All},
    {TileKind::Sand, 1, Shades::All},
    {TileKind::Coral, 3, Shades::All},
    {TileKind::Seaweed, 3, Shades::AllButLast},
    {TileKind::Kelp, 2, Shades::AllButLast},
    {TileKind::Anemone, 2, Shades::AllButLast},
    {TileKind::Shell, 1, Shades::AllButLast},
    {TileKind::OverhangL, 1, Shades::All},
    {TileKind::OverhangR, 1, Shades::All},
    {TileKind::Timber, 1, Shades::All},
    {TileKind::Porthole, 1, Shades::All},
    {TileKind::Beam, 1, Shades::All},
    {TileKind::Cluster, 1, Shades::All},
};
constexpr int NUM_STATIC_TILES = 22;
static_assert(sizeof(STATIC_TILES) / sizeof(STATIC_TILES[0]) == NUM_STATIC_TILES, "static tile rows");

// ---- drawing -----------------------------------------------------------------

using Pixels = std::array<uint32_t, TILE_SIZE * TILE_SIZE>;

// Shape of the solid part of a tile (rounded where a side is open).
void rounded_box(cairo_t* cr, double x0, double y0, double x1, double y1,
                 double r_tl, double r_tr, double r_br, double r_bl)
{
    cairo_new_path(cr);
    cairo_move_to(cr, x0 + r_tl, y0);
    cairo_line_to(cr, x1 - r_tr, y0);
    if (r_tr > 0) cairo_arc(cr, x1 - r_tr, y0 + r_tr, r_tr, -PI / 2, 0);
    cairo_line_to(cr, x1, y1 - r_br);
    if (r_br > 0) cairo_arc(cr, x1 - r_br, y1 - r_br, r_br, 0, PI / 2);
    cairo_line_to(cr, x0 + r_bl, y1);
    if (r_bl > 0) cairo_arc(cr, x0 + r_bl, y1 - r_bl, r_bl, PI / 2, PI);
    cairo_line_to(cr, x0, y0 + r_tl);
    if (r_tl > 0) cairo_arc(cr, x0 + r_tl, y0 + r_tl, r_tl, PI, 3 * PI / 2);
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
    case TileKind::SandTop:
        return OPEN_N | ((d.variant & 1) ? OPEN_W : 0) | ((d.variant & 2) ? OPEN_E : 0);
    case TileKind::Shell: return OPEN_N;
    case TileKind::OverhangL: return OPEN_E | OPEN_S;
    case TileKind::OverhangR: return OPEN_W | OPEN_S;
    case TileKind::Shelf:
        return OPEN_N | OPEN_S | ((d.variant & 1) ? OPEN_W : 0) | ((d.variant & 2) ? OPEN_E : 0);
    default: return 0;
    }
}

constexpr double CORNER = 5.0;   // radius of a rock corner between two open sides

// Traces the solid shape of a tile; returns false for tiles with none.
bool trace_solid(cairo_t* cr, const TileDef& d)
{
    const int open = open_sides(d);
    const double s = TILE_SIZE;
    auto corner = [&](int a, int b) { return ((open & a) && (open & b)) ? CORNER : 0.0; };
    switch (d.kind) {
    case TileKind::Rock:
        rounded_box(cr, 0, 0, s, s, corner(OPEN_N, OPEN_W), corner(OPEN_N, OPEN_E),
                    corner(OPEN_S, OPEN_E), corner(OPEN_S, OPEN_W));
        return true;
    case TileKind::Crystal:
    case TileKind::Sand:
    case TileKind::Timber:
    case TileKind::Porthole:
        rounded_box(cr, 0, 0, s, s, 0, 0, 0, 0);
        return true;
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
    case TileKind::Beam:
        rounded_box(cr, 0, 0, s, BEAM_DEPTH, 0, 0, 0, 0);
        return true;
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
        rounded_box(cr, 0, 0, s, SHELF_DEPTH, (open & OPEN_W) ? 2 : 0, (open & OPEN_E) ? 2 : 0,
                    (open & OPEN_E) ? 4 : 0, (open & OPEN_W) ? 4 : 0);
        return true;
    default:
        return false;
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
constexpr double STONES[NUM_STONES][2] = {{3, 3}, {11, 2}, {7, 8}, {14, 10}, {2, 12}, {9, 14}};

double stone_shade(int x, int y, bool& border)
{
    double best = 1e9, second = 1e9;
    int which = 0;
    for (int i = 0; i < NUM_STONES; i++) {
        double dx = std::fabs(x + 0.5 - STONES[i][0]), dy = std::fabs(y + 0.5 - STONES[i][1]);
        dx = std::fmin(dx, TILE_SIZE - dx);
        dy = std::fmin(dy, TILE_SIZE - dy);
        const double dist = std::sqrt(dx * dx + dy * dy);
        if (dist < best) { second = best; best = dist; which = i; }
        else if (dist < second) second = dist;
    }
    border = second - best < 1.1;
    return 0.82 + 0.09 * (which % 3) + 0.10 * noise(x, y, 7);
}

// Colours the solid part of a tile from its mask: rock or sand texture,
// lit rims on top, shadows underneath, a dark outline against the water.
void paint_solid(Pixels& px, const TileDef& d, const TileMask& m)
{
    const int open = open_sides(d);
    const bool sandy = d.kind == TileKind::SandTop || d.kind == TileKind::Sand || d.kind == TileKind::Shell;
    auto solid = [&](int x, int y) {
        if (x < 0) return !(open & OPEN_W);
        if (x >= TILE_SIZE) return !(open & OPEN_E);
        if (y < 0) return !(open & OPEN_N);
        if (y >= TILE_SIZE) return !(open & OPEN_S);
        return mask_solid(m, x, y);
    };
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            if (!mask_solid(m, x, y))
                continue;
            Rgb c;
            if (sandy) {
                const double ripple = std::sin((x * 0.7 + y * 1.9) + 2.0 * std::sin(x * 0.4));
                c = mix(SAND, SAND_DARK, 0.25 + 0.25 * ripple * (ripple > 0.6));
                if (noise(x, y, 3) > 0.86) c = mix(c, SAND_DARK, 0.6);
                if (noise(x, y, 4) > 0.93) c = mix(c, SAND_LIGHT, 0.8);
            } else {
                bool border = false;
                const double k = stone_shade(x, y, border);
                c = border ? mix(ROCK, ROCK_DARK, 0.55) : scale(ROCK, k);
            }
            // Distance to open water above and below, for rims and shadows.
            int up = 0;
            while (up < 3 && solid(x, y - up - 1)) up++;
            int down = 0;
            while (down < 3 && solid(x, y + down + 1)) down++;
            const bool edge = !solid(x - 1, y) || !solid(x + 1, y) || !solid(x, y - 1) || !solid(x, y + 1);
            if (up < 3) {
                // Lit top: moss on rock, pale sand.
                const Rgb lit = sandy ? SAND_LIGHT : (noise(x, y, 11) > 0.45 ? MOSS : ROCK_LIGHT);
                c = mix(c, lit, up == 0 ? 0.85 : up == 1 ? 0.55 : 0.25);
            } else if (down < 2) {
                c = mix(c, ROCK_DARK, down == 0 ? 0.7 : 0.4);
            } else if (edge) {
                c = mix(c, sandy ? SAND_DARK : ROCK_DARK, 0.6);
            }
            px[y * TILE_SIZE + x] = pack(fog(c, d.shade));
        }
}

void fill_water(Pixels& px, int shade)
{
    px.fill(pack(water(shade)));
}

// Runs a cairo drawing over the current pixels.
template <class F>
void with_cairo(Pixels& px, int w, F draw)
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
template <class F>
void tall_half(Pixels& px, int shade, int half, F draw)
{
    Image img(TILE_SIZE, 2 * TILE_SIZE, pack(water(shade)));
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
void seaweed_blade(cairo_t* cr, double x, double bottom, double h, double width, double t, Rgb c, int shade)
{
    const int steps = 12;
    for (int i = 0; i < steps; i++) {
        const double a = double(i) / steps, b = double(i + 1) / steps;
        auto sway = [&](double f) { return 2.6 * f * std::sin(f * 5.0 - t); };
        set_rgb(cr, fog(mix(c, rgb(0xB8E070), a * 0.5), shade));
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
        seaweed_blade(cr, 4.5, bottom, 21 * scale_h, 3.2, t, dark, d.shade);
        seaweed_blade(cr, 11.5, bottom, 17 * scale_h, 3.0, t + 1.3, dark, d.shade);
        seaweed_blade(cr, 8.0, bottom, 29 * scale_h, 3.6, t + 0.6, green, d.shade);
    };
    if (d.variant == 2)
        with_cairo(px, TILE_SIZE, [&](cairo_t* cr) { plant(cr, 16.5, 0.5); });
    else
        tall_half(px, d.shade, d.variant, [&](cairo_t* cr) { plant(cr, 32.5, 1.0); });
}

void draw_kelp(Pixels& px, const TileDef& d)
{
    // Phase 0..4 leans from one side to the other and back (ping-pong);
    // still kelp in shallower water stands with a slight lean.
    const bool still = d.shade != NUM_SHADES - 1;
    const double lean = still ? 1.2 : (d.phase - 2) * 1.6;
    tall_half(px, d.shade, d.variant, [&](cairo_t* cr) {
        auto at = [&](double f) { return 8.0 + lean * f * f * 1.8; };
        const Rgb stalk = fog(rgb(0x7A7A2A), d.shade), leaf = fog(rgb(0x9C8E2E), d.shade);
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
        set_rgb(cr, fog(rgb(0xC8B040), d.shade));
        cairo_arc(cr, at(1.0), 2.0, 1.6, 0, 2 * PI);
        cairo_fill(cr);
    });
}

// Little bubbles rising through a column of water; y repeats every tile
// so a stream can stand on a vent and be stacked.
void rising_bubbles(cairo_t* cr, int phase, double bottom_limit)
{
    constexpr int NUM = 3;
    const double xs[NUM] = {7.0, 9.5, 6.5}, ys[NUM] = {3.0, 8.5, 14.0}, rs[NUM] = {1.6, 1.1, 1.3};
    for (int i = 0; i < NUM; i++) {
        double y = ys[i] - phase * TILE_SIZE / 3.0;
        while (y < 0) y += TILE_SIZE;
        if (y > bottom_limit) continue;
        const double x = xs[i] + std::sin(y * 0.6) * 1.2;
        cairo_set_source_rgba(cr, 0.85, 0.95, 1.0, 0.95);
        cairo_set_line_width(cr, 1.0);
        cairo_arc(cr, x, y, rs[i], 0, 2 * PI);
        cairo_stroke(cr);
    }
}

void draw_vent(Pixels& px, const TileDef& d)
{
    fill_water(px, d.shade);
    with_cairo(px, TILE_SIZE, [&](cairo_t* cr) {
        rising_bubbles(cr, d.phase, 10.0);
        set_rgb(cr, fog(ROCK, d.shade));
        cairo_move_to(cr, 1, 16);
        cairo_curve_to(cr, 3, 11, 5, 9, 6, 9);
        cairo_line_to(cr, 10, 9);
        cairo_curve_to(cr, 11, 9, 13, 11, 15, 16);
        cairo_close_path(cr);
        cairo_fill(cr);
        set_rgb(cr, fog(ROCK_DARK, d.shade));
        cairo_rectangle(cr, 6.5, 9, 3, 2);
        cairo_fill(cr);
        set_rgb(cr, fog(rgb(0xFFB050), d.shade), 0.5 + 0.25 * d.phase);
        cairo_rectangle(cr, 7, 9, 2, 1);
        cairo_fill(cr);
    });
}

void draw_stream(Pixels& px, const TileDef& d)
{
    fill_water(px, d.shade);
    with_cairo(px, TILE_SIZE, [&](cairo_t* cr) { rising_bubbles(cr, d.phase, TILE_SIZE); });
}

void draw_anemone(Pixels& px, const TileDef& d)
{
    fill_water(px, d.shade);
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
            set_rgb(cr, fog(body, d.shade));
            cairo_set_line_width(cr, 1.6);
            cairo_move_to(cr, x0, y0);
            cairo_curve_to(cr, x0, y0 - 3, x1 - sway, y1 + 2, x1, y1);
            cairo_stroke(cr);
            set_rgb(cr, fog(tips, d.shade));
            cairo_arc(cr, x1, y1, 0.9, 0, 2 * PI);
            cairo_fill(cr);
        }
        set_rgb(cr, fog(mix(body, ROCK_DARK, 0.3), d.shade));
        cairo_move_to(cr, 4, 16);
        cairo_curve_to(cr, 4, 12, 5, 10, 8, 10);
        cairo_curve_to(cr, 11, 10, 12, 12, 12, 16);
        cairo_close_path(cr);
        cairo_fill(cr);
    });
}

void draw_coral(Pixels& px, const TileDef& d)
{
    fill_water(px, d.shade);
    with_cairo(px, TILE_SIZE, [&](cairo_t* cr) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        if (d.variant == 0) {
            // Branching coral.
            set_rgb(cr, fog(rgb(0xF07838), d.shade));
            cairo_set_line_width(cr, 2.2);
            const double b[][4] = {{8, 16, 8, 9},  {8, 11, 4, 6}, {8, 10, 12, 4}, {4, 6, 3, 2},
                                   {4, 7, 7, 2},   {12, 5, 14, 1}, {10, 7, 9, 2}};
            for (auto& s : b) {
                cairo_move_to(cr, s[0], s[1]);
                cairo_line_to(cr, s[2], s[3]);
                cairo_stroke(cr);
            }
            set_rgb(cr, fog(rgb(0xFFC090), d.shade));
            for (auto& s : b) {
                cairo_arc(cr, s[2], s[3], 0.9, 0, 2 * PI);
                cairo_fill(cr);
            }
        } else if (d.variant == 1) {
            // Sea fan.
            set_rgb(cr, fog(rgb(0xC83C78), d.shade));
            cairo_move_to(cr, 8, 16);
            cairo_curve_to(cr, 0, 10, 0, 2, 6, 2);
            cairo_curve_to(cr, 8, 0, 10, 0, 11, 2);
            cairo_curve_to(cr, 16, 2, 16, 10, 8, 16);
            cairo_fill(cr);
            set_rgb(cr, fog(rgb(0xF08CB0), d.shade));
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
                set_rgb(cr, fog(rgb(0x8C5AC8), d.shade));
                cairo_rectangle(cr, tb[0] - tb[2], tb[1], 2 * tb[2], 16 - tb[1]);
                cairo_fill(cr);
                set_rgb(cr, fog(rgb(0x3A2060), d.shade));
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

void draw_surface(Pixels& px, const TileDef& d)
{
    // The wave repeats every 4 tiles; the two phases swap crests and troughs.
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            const double wx = d.variant * TILE_SIZE + x;
            const double wave = 6.5 + 1.6 * std::sin(2 * PI * wx / 64 + PI * d.phase)
                                + 0.8 * std::sin(2 * PI * wx / 21.333 - PI * d.phase);
            Rgb c;
            if (y < wave)
                c = mix(SKY_LOW, rgb(0x8CCCEA), y / 8.0);
            else if (y < wave + 1.2)
                c = FOAM;
            else
                c = mix(rgb(0x7CD2E8), water(0), std::fmin(1.0, (y - wave) / 7.0));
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
            px[y * TILE_SIZE + x] = pack(mix(water(0), rgb(0xE0FAFF), light));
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
            px[y * TILE_SIZE + x] = pack(mix(water(0), rgb(0xF0FFFF), light));
        }
}

void draw_water(Pixels& px, const TileDef& d)
{
    fill_water(px, d.shade);
    if (d.kind == TileKind::WaterBlend) {
        for (int y = 0; y < TILE_SIZE; y++)
            for (int x = 0; x < TILE_SIZE; x++)
                px[y * TILE_SIZE + x] = pack(mix(water(d.shade), water(d.shade + 1), (y + 0.5) / TILE_SIZE));
    } else if (d.variant == 1) {
        // Drifting specks of sea snow.
        const int specks[][2] = {{3, 4}, {12, 2}, {9, 11}};
        for (auto& s : specks)
            px[s[1] * TILE_SIZE + s[0]] = pack(mix(water(d.shade), rgb(0xDDEEFF), 0.35));
    }
}

void draw_crystal(Pixels& px, const TileDef& d, const TileMask& m)
{
    paint_solid(px, d, m);
    with_cairo(px, TILE_SIZE, [&](cairo_t* cr) {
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
        if (d.phase) {
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_rectangle(cr, 8, 2, 1, 3);
            cairo_rectangle(cr, 7, 3, 3, 1);
            cairo_fill(cr);
        }
    });
}

void draw_shell(Pixels& px, const TileDef& d, const TileMask& m)
{
    paint_solid(px, d, m);
    with_cairo(px, TILE_SIZE, [&](cairo_t* cr) {
        // A scallop half buried in the sand; it glints every other beat.
        set_rgb(cr, fog(rgb(0xF4E2D0), d.shade));
        cairo_move_to(cr, 3, 8);
        cairo_curve_to(cr, 3, 1, 13, 1, 13, 8);
        cairo_close_path(cr);
        cairo_fill(cr);
        set_rgb(cr, fog(rgb(0xC8A088), d.shade));
        cairo_set_line_width(cr, 0.7);
        for (int i = 0; i < 5; i++) {
            cairo_move_to(cr, 8, 8);
            cairo_line_to(cr, 4 + i * 2, 3.2 + (i == 0 || i == 4 ? 1.5 : 0));
        }
        cairo_stroke(cr);
        if (d.phase) {
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_rectangle(cr, 10, 1, 1, 5);
            cairo_rectangle(cr, 8, 3, 5, 1);
            cairo_fill(cr);
        }
    });
}

void draw_sky(Pixels& px, const TileDef& d)
{
    // Two tiles of sky make one gradient down to the waves, with a thin
    // streak of cloud in the upper one.
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            const double f = (d.variant * TILE_SIZE + y + 0.5) / (2 * TILE_SIZE);
            Rgb c = mix(SKY_TOP, SKY_LOW, f);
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
constexpr int PLANK_H = 4;   // a hull plank is this many pixels tall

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
            if (in == PLANK_H - 1) c = mix(c, WOOD_DARK, 0.55);        // seam
            else if (in == 0) c = mix(c, WOOD_LIGHT, 0.2);             // lit edge
            const bool butt = plank == 1 || plank == PLANKS - 1;
            const int butt_x = plank == 1 ? 5 : 12;
            if (butt && x == butt_x && in != PLANK_H - 1) c = mix(c, WOOD_DARK, 0.5);
            if (butt && (x == butt_x - 1 || x == butt_x + 1) && in == 1) c = mix(c, rgb(0x30302C), 0.6);
            if (noise(x, y, 22) > 0.95) c = mix(c, MOSS, 0.5);           // weed growing on it
            px[y * TILE_SIZE + x] = pack(fog(c, d.shade));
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
            if (streak > 0.7 && y > 8 * noise(x, 1, 33)) c = mix(c, RUST, 0.45 * (streak - 0.7) / 0.3 + 0.2);
            if (x == 0 || y == 0) c = mix(c, rgb(0x8C96A0), 0.5);
            if (x == TILE_SIZE - 1 || y == TILE_SIZE - 1) c = mix(c, rgb(0x20262C), 0.6);
            px[y * TILE_SIZE + x] = pack(fog(c, d.shade));
        }
    with_cairo(px, TILE_SIZE, [&](cairo_t* cr) {
        set_rgb(cr, fog(rgb(0x20262C), d.shade));
        for (double rx : {2.5, 13.5})
            for (double ry : {2.5, 13.5}) {
                cairo_arc(cr, rx, ry, 0.9, 0, 2 * PI);
                cairo_fill(cr);
            }
        set_rgb(cr, fog(BRASS, d.shade));
        cairo_arc(cr, 8, 8, 5.2, 0, 2 * PI);
        cairo_fill(cr);
        cairo_pattern_t* glass = cairo_pattern_create_radial(6.5, 6.5, 0.5, 8, 8, 4);
        const Rgb g0 = fog(rgb(0x3C8C8C), d.shade), g1 = fog(rgb(0x0C2228), d.shade);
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
            if (!mask_solid(m, x, y)) continue;
            const double grain = 0.5 + 0.5 * std::sin(x * 0.8 + 2.0 * std::sin(y * 1.3));
            Rgb c = mix(WOOD, WOOD_LIGHT, 0.3 * grain);
            if (y == 0) c = mix(c, WOOD_LIGHT, 0.7);
            else if (y == BEAM_DEPTH - 1) c = mix(c, WOOD_DARK, 0.8);
            else if (y == BEAM_DEPTH - 2) c = mix(c, WOOD_DARK, 0.35);
            if (x == 4 && y > 0 && y < BEAM_DEPTH - 1) c = mix(c, WOOD_DARK, 0.5);   // a joint
            if (x == 11 && y == 2) c = rgb(0x30302C);                               // a bolt
            px[y * TILE_SIZE + x] = pack(fog(c, d.shade));
        }
}

// A cluster of glowing crystals growing out of a ledge into open water.
void draw_cluster(Pixels& px, const TileDef& d)
{
    fill_water(px, d.shade);
    with_cairo(px, TILE_SIZE, [&](cairo_t* cr) {
        cairo_pattern_t* halo = cairo_pattern_create_radial(8, 12, 0, 8, 12, 9);
        cairo_pattern_add_color_stop_rgba(halo, 0, 0.55, 0.9, 1.0, 0.45);
        cairo_pattern_add_color_stop_rgba(halo, 1, 0.55, 0.9, 1.0, 0);
        cairo_set_source(cr, halo);
        cairo_paint(cr);
        cairo_pattern_destroy(halo);
        // Each shard: foot x, tip x, tip y, half width, and whether violet.
        const double shards[][5] = {{4, 2.5, 6, 1.8, 1}, {8, 8.5, 1, 2.4, 0}, {11.5, 13.5, 5, 1.9, 0},
                                    {6.5, 5.5, 9, 1.5, 0}, {10, 10.5, 9, 1.4, 1}};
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
    fill_water(px, d.shade);
    switch (d.kind) {
    case TileKind::Unused: fill_water(px, NUM_SHADES - 1); break;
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

bool mask_solid(const TileMask& m, int x, int y)
{
    return (m[y] >> (15 - x)) & 1;
}

std::array<TileDef, NUM_TILES> tileset_layout()
{
    std::array<TileDef, NUM_TILES> defs{};
    std::array<bool, NUM_TILES> taken{};
    for (const AnimatedTile& a : ANIMATED_TILES)
        for (int p = 0; p < a.num_pictures; p++) {
            const int n = a.pictures[p];
            if (taken[n])
                datagen_fail("tile " + std::to_string(n) + " is animated twice");
            taken[n] = true;
            defs[n] = TileDef{a.kind, a.variant, a.shade, uint8_t(p)};
        }
    int next = 0;
    auto place = [&](const TileDef& d) {
        while (next < NUM_TILES && taken[next])
            next++;
        if (next >= NUM_TILES)
            datagen_fail("the tile set has more than 500 pictures");
        taken[next] = true;
        defs[next++] = d;
    };
    for (const StaticTile& s : STATIC_TILES) {
        const int shades = s.shades == Shades::One ? 1 : s.shades == Shades::All ? NUM_SHADES : NUM_SHADES - 1;
        for (int v = 0; v < s.variants; v++)
            for (int sh = 0; sh < shades; sh++)
                place(TileDef{s.kind, uint8_t(v), uint8_t(sh), 0});
    }
    return defs;
}

int find_tile(const std::array<TileDef, NUM_TILES>& defs, TileKind kind, int variant, int shade)
{
    for (int n = 0; n < NUM_TILES; n++) {
        const TileDef& d = defs[n];
        if (d.kind == kind && d.variant == variant && d.shade == shade && d.phase == 0)
            return n;
    }
    return -1;
}

TileSet build_tileset()
{
    TileSet ts;
    ts.defs = tileset_layout();
    ts.picture = Image(TILESET_W, TILESET_H);
    for (int n = 0; n < NUM_TILES; n++) {
        ts.masks[n] = solid_mask(ts.defs[n]);
        const Pixels px = draw_tile(ts.defs[n], ts.masks[n]);
        const int x0 = TILE_SIZE * (n / TILESET_ROWS), y0 = TILE_SIZE * (n % TILESET_ROWS);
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
