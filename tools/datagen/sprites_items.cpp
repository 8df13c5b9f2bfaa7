// sprites_items.cpp -- collectibles, score pop-ups, the big font, the three
// blinking messages and the oxygen icon.
#include "sprites_gen.h"
#include "sprites_paint.h"

#include <cmath>
#include <iterator>

namespace {

// Draws the collectibles, the pop-up and message texts, the big font and the oxygen icon, each on
// its own cairo canvas that canvas_end turns into an Image. The pearl, gem, bottle and life
// painters darken the rim first and then blit a star from a second canvas, so the glint keeps its
// full brightness. Text sprites share one painter and differ in the Lettering they pass.
// draw_item_sprites runs all of this and stores by sprite number into a vector that must already
// reach index 219, because it assigns slots and never grows it.
constexpr double RIM = 0.6;

// ---- pearl ---------------------------------------------------------------------

constexpr int PEARL_SIZE = 10, PEARL_FRAMES = 4;
// Size of the glint star per frame: none, small, big, small.
constexpr std::array<double, PEARL_FRAMES> PEARL_GLINT = {0, 2.2, 4.2, 2.8};

// Two crossed strokes of half-length r with a white dot in the middle. The four arm points form
// one path, so a single stroke_round paints both lines.
void star(cairo_t* cr, double x, double y, double r, uint32_t rgb)
{
    // The dot has a fixed radius of 0.9, so without this exit a glint of size 0 would still leave
    // a white speck.
    if (r <= 0)
        return;
    cairo_move_to(cr, x - r, y);
    cairo_line_to(cr, x + r, y);
    cairo_move_to(cr, x, y - r);
    cairo_line_to(cr, x, y + r);
    stroke_round(cr, rgb, 0.9);
    ellipse_path(cr, x, y, 0.9, 0.9);
    set_rgb(cr, 0xFFFFFF);
    cairo_fill(cr);
}

// The body is painted and rimmed first, then the star is laid over it; this relies on blit leaving
// out the key pixels around the star.
Image draw_pearl(int frame)
{
    Canvas c = canvas_begin(PEARL_SIZE, PEARL_SIZE);
    cairo_t* cr = c.cr;
    ellipse_path(cr, 5, 5.5, 3.6, 3.6);
    // The ramp starts in a tiny circle up and left of the centre, which puts the highlight there.
    // Its outer radius of 3.8 is larger than the drawn 3.6, so the edge falls just short of the
    // last stop.
    cairo_pattern_t* p = cairo_pattern_create_radial(3.8, 4.2, 0.4, 5, 5.5, 3.8);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 1.0, 1.0);
    cairo_pattern_add_color_stop_rgb(p, 0.6, 0.93, 0.90, 0.96);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.70, 0.68, 0.82);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // cairo_set_source took its own reference, so this drops only the one made by the create call.
    cairo_pattern_destroy(p);
    Image img = canvas_end(c);
    // Milder than RIM: the factor scales brightness, so 0.8 darkens less than 0.6.
    darken_rim(img, 0.8);
    Canvas g = canvas_begin(PEARL_SIZE, PEARL_SIZE);
    // At the largest glint, 4.2, the arms run from -0.7 to 7.7, so the left and top ones are
    // clipped by the canvas.
    star(g.cr, 3.5, 3.5, PEARL_GLINT[frame], 0xFFF8D0);
    blit(img, canvas_end(g), 0, 0);
    return img;
}

// ---- gems ----------------------------------------------------------------------

constexpr int GEM_SIZE = 14, GEM_FRAMES = 3;
// body fills the whole outline, light the table and one facet line, dark the right side of the
// pavilion.
struct GemColours {
    uint32_t light, body, dark;
};
// The order of the rows below must match gem_first in draw_item_sprites, since both are indexed by
// kind.
constexpr int GEM_KINDS = 3;
// One row per kind: ruby, emerald, sapphire.
constexpr std::array<GemColours, GEM_KINDS> GEM_COLOURS = {{
    {0xFFA0A8, 0xE0202E, 0x7A0A14},
    {0xA8FFC0, 0x20C050, 0x0A6A24},
    {0xA8D0FF, 0x2A6AF0, 0x0C2A8A},
}};
constexpr std::array<double, GEM_FRAMES> GEM_GLINT = {0, 2.5, 4.5};

// Paints from back to front: the full outline in the body colour, then the light and dark facets
// over it. What they leave uncovered stays in the body colour.
Image draw_gem(int kind, int frame)
{
    const GemColours& k = GEM_COLOURS[kind];
    Canvas c = canvas_begin(GEM_SIZE, GEM_SIZE);
    cairo_t* cr = c.cr;
    // a cut stone: table on top, crown facets, pointed pavilion
    const double top = 2.5, girdle = 6, bottom = 13.2, l = 1, r = 13;
    cairo_move_to(cr, 4, top);
    cairo_line_to(cr, 10, top);
    cairo_line_to(cr, r, girdle);
    cairo_line_to(cr, 7, bottom);
    cairo_line_to(cr, l, girdle);
    cairo_close_path(cr);
    set_rgb(cr, k.body);
    cairo_fill(cr);
    cairo_move_to(cr, 4, top);
    cairo_line_to(cr, 10, top);
    cairo_line_to(cr, 9, girdle);
    cairo_line_to(cr, 5, girdle);
    cairo_close_path(cr);
    set_rgb(cr, k.light);
    cairo_fill(cr);
    // The shaded facet shares the outline's right corner and its point, so no body colour shows
    // along that edge.
    cairo_move_to(cr, 9, girdle);
    cairo_line_to(cr, r, girdle);
    cairo_line_to(cr, 7, bottom);
    cairo_close_path(cr);
    set_rgb(cr, k.dark);
    cairo_fill(cr);
    cairo_move_to(cr, 5, girdle);
    cairo_line_to(cr, 7, bottom);
    stroke_round(cr, k.light, 0.6);
    Image img = canvas_end(c);
    darken_rim(img, RIM);
    // On its own canvas so that darken_rim above has not touched it.
    Canvas g = canvas_begin(GEM_SIZE, GEM_SIZE);
    star(g.cr, 4.5, 3.2, GEM_GLINT[frame], 0xFFFFFF);
    blit(img, canvas_end(g), 0, 0);
    return img;
}

// ---- oxygen bottle -------------------------------------------------------------

constexpr int BOTTLE_W = 14, BOTTLE_H = 20, BOTTLE_FRAMES = 3;

Image draw_bottle(int frame)
{
    Canvas c = canvas_begin(BOTTLE_W, BOTTLE_H);
    cairo_t* cr = c.cr;
    // valve and handle
    cairo_rectangle(cr, 5.5, 1.5, 3, 3);
    set_rgb(cr, 0x8A8A90);
    cairo_fill(cr);
    cairo_move_to(cr, 4, 1.8);
    cairo_line_to(cr, 10, 1.8);
    stroke_round(cr, 0x303038, 1.4);
    // cylinder
    rounded_rect_path(cr, 3, 4, 8, 15.5, 3);
    // Runs across the cylinder from x = 3 to 11. The brightest stop at 0.35 falls at 3 + 0.35 * 8
    // = 5.8, left of the middle, which makes the flat shape look round.
    cairo_pattern_t* p = cairo_pattern_create_linear(3, 0, 11, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.80, 0.95);
    cairo_pattern_add_color_stop_rgb(p, 0.35, 0.92, 0.98, 1.0);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.20, 0.50, 0.80);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // label band with "O2"
    cairo_rectangle(cr, 3, 9.5, 8, 5);
    set_rgb(cr, 0xF0F0F0);
    cairo_fill(cr);
    // No outline and three equal colours give flat print. The advance of 3.6 is smaller than the
    // 5-pixel box, so the two boxes overlap to fit the narrow label.
    Lettering l;
    l.cell_w = 5;
    l.cell_h = 5;
    l.advance = 3.6;
    l.pad = 0.9;
    l.weight = 0.9;
    l.outline = 0;
    l.top = 0x1A3A8A;
    l.bottom = 0x1A3A8A;
    l.edge = 0x1A3A8A;
    draw_lettering(cr, l, 3.6, 9.5, "O2");
    Image img = canvas_end(c);
    darken_rim(img, RIM);
    // a sparkle that runs up the side
    Canvas g = canvas_begin(BOTTLE_W, BOTTLE_H);
    // The star's y goes 17, 12, 7 over the three frames, and it is largest in the middle one.
    star(g.cr, 5.0, 17 - frame * 5, frame == 1 ? 2.5 : 1.5, 0xFFFFFF);
    blit(img, canvas_end(g), 0, 0);
    return img;
}

// ---- extra life ----------------------------------------------------------------

constexpr int LIFE_SIZE = 16, LIFE_FRAMES = 3;

// A small brass diving helmet, the hero's own.
Image draw_life(int frame)
{
    Canvas c = canvas_begin(LIFE_SIZE, LIFE_SIZE);
    cairo_t* cr = c.cr;
    // Lifts the helmet in frame 1. There is hardly room for more: the dome top at 1.2, less 0.6
    // and half the 0.9 outline, ends at 0.15.
    const double bob = frame == 1 ? -0.6 : 0;
    rounded_rect_path(cr, 2, 11.5 + bob, 12, 4, 1.5);
    fill_vgrad(cr, 11.5, 0xFFE79A, 15.5, 0xB07414);
    ellipse_path(cr, 8, 7 + bob, 6, 5.8);
    fill_vgrad(cr, 1, 0xFFF0B8, 13, 0xB87818, true);
    stroke_round(cr, 0x4A2C06, 0.9);
    ellipse_path(cr, 8, 7.3 + bob, 3.2, 3.2);
    set_rgb(cr, 0x1E4E6E);
    cairo_fill_preserve(cr);
    stroke_round(cr, 0x4A2C06, 0.9);
    cairo_move_to(cr, 6.5, 6.8 + bob);
    cairo_line_to(cr, 7.5, 5.6 + bob);
    stroke_round(cr, 0xDFF6FF, 1.0);
    Image img = canvas_end(c);
    darken_rim(img, RIM);
    Canvas g = canvas_begin(LIFE_SIZE, LIFE_SIZE);
    // Radius 0, 1.8 and 3.2 for frames 0, 1 and 2; the star does not follow the bob.
    star(g.cr, 12.5, 3.0, frame == 2 ? 3.2 : (frame == 1 ? 1.8 : 0), 0xFFFFFF);
    blit(img, canvas_end(g), 0, 0);
    return img;
}

// ---- lettering sprites ---------------------------------------------------------

Image draw_text_sprite(const Lettering& l, const std::string& text)
{
    // Rounded up so a fractional text width does not lose its last column. The sprite's size thus
    // follows from the text and the lettering.
    const int w = int(std::ceil(lettering_width(l, text)));
    const int h = int(std::ceil(l.cell_h));
    Canvas c = canvas_begin(w, h);
    draw_lettering(c.cr, l, 0, 0, text);
    return canvas_end(c);
}

// The big font: 15 x 16 glyphs on a 16-pixel pitch, gold with a dark edge.
constexpr int BIG_W = 15, BIG_H = 16;
// clang-format off
constexpr std::array<char, spr::BIG_FONT_COUNT> BIG_FONT_CHARS = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N',
    'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', ',', '.',
    '-', '!', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};

// The advance equals the box width because each sprite holds a single glyph; no second letter is
// ever placed after it.
Lettering big_lettering()
{
    Lettering l;
    l.cell_w = BIG_W; l.cell_h = BIG_H; l.advance = BIG_W;
    l.pad = 2.4; l.weight = 2.3; l.outline = 1.2;
    l.top = 0xFFF6C0; l.bottom = 0xF09A1C; l.edge = 0x2A1402;
    return l;
}

// The blinking messages: smaller letters, one colour scheme each.
struct MessageStyle { int sprite; const char* text; uint32_t top, bottom; };
// Must equal the number of rows: a larger count would compile and leave a zeroed row, which means
// sprite 0 with a null text.
constexpr int MESSAGE_COUNT = 3;
constexpr std::array<MessageStyle, MESSAGE_COUNT> MESSAGES = {{
    {spr::MSG_GET_READY, "GET READY", 0xFFFFFF, 0x40D0FF},
    {spr::MSG_SECRET_BONUS, "SECRET BONUS", 0xF0FFD0, 0x40E060},
    {spr::MSG_LOW_OXYGEN, "LOW OXYGEN", 0xFFF0A0, 0xFF3020},
}};
// clang-format on

Lettering message_lettering(uint32_t top, uint32_t bottom)
{
    Lettering l;
    l.cell_w = 12;
    l.cell_h = 14;
    l.advance = 13;
    l.pad = 2.2;
    l.weight = 2.0;
    l.outline = 1.1;
    l.top = top;
    l.bottom = bottom;
    l.edge = 0x0A0A18;
    return l;
}

// Score pop-ups: three phases that flash white, yellow, orange.
constexpr int POP_PHASES = 3;
struct PopColours {
    uint32_t top, bottom;
};
// Indexed by phase, in the order the sprite numbers run.
constexpr std::array<PopColours, POP_PHASES> POP_COLOURS = {{
    {0xFFFFFF, 0xC0F0FF},
    {0xFFFFA0, 0xFFD020},
    {0xFFD8A0, 0xFF7A20},
}};
// first_sprite starts a run of POP_PHASES consecutive numbers with the same text.
struct PopText {
    int first_sprite;
    const char* text;
};
constexpr int POP_KINDS = 4;
constexpr std::array<PopText, POP_KINDS> POP_TEXTS = {{
    {spr::POP_100, "100"},
    {spr::POP_500, "500"},
    {spr::POP_1000, "1000"},
    {spr::POP_LIFE, "1UP"},
}};

// phase must be 0..2, as it indexes POP_COLOURS unchecked. Only the colours depend on it, so the
// phases of one text have equal size.
Lettering pop_lettering(int phase)
{
    Lettering l;
    l.cell_w = 7;
    l.cell_h = 10;
    l.advance = 7;
    l.pad = 1.5;
    l.weight = 1.5;
    l.outline = 0.9;
    l.top = POP_COLOURS[phase].top;
    l.bottom = POP_COLOURS[phase].bottom;
    l.edge = 0x101020;
    return l;
}

// ---- oxygen icon -----------------------------------------------------------------

constexpr int OXY_W = 48, OXY_H = 9;

// The warning changes colours only, so both icons have the same shape and size.
Image draw_oxygen_icon(bool warning)
{
    Canvas c = canvas_begin(OXY_W, OXY_H);
    cairo_t* cr = c.cr;
    // The half-pixel inset keeps the 0.9 wide border inside the canvas: 0.5 - 0.45 leaves 0.05.
    rounded_rect_path(cr, 0.5, 0.5, OXY_W - 1, OXY_H - 1, 3);
    fill_vgrad(cr, 0, warning ? 0xC02818 : 0x1A4A78, OXY_H, warning ? 0x701008 : 0x0C2440, true);
    stroke_round(cr, warning ? 0xFFD040 : 0x8AD0FF, 0.9);
    Lettering l;
    l.cell_w = 7;
    l.cell_h = 7;
    l.advance = 6.6;
    l.pad = 1.2;
    l.weight = 1.0;
    l.outline = 0;
    l.top = l.bottom = l.edge = warning ? 0xFFF060 : 0xE8F8FF;
    draw_lettering(cr, l, 4.5, 1, "OXYGEN");
    return canvas_end(c);
}

} // namespace

// Each call writes fresh drawings to its own sprite numbers, so the groups can run in any order.
void draw_item_sprites(std::vector<Image>& s)
{
    for (int f = 0; f < PEARL_FRAMES; f++)
        s[spr::PEARL + f] = draw_pearl(f);
    // The gem runs are not adjacent, hence a table of first numbers: kind 2, frame 1 is 207 + 1 =
    // 208.
    const int gem_first[] = {spr::GEM_RED, spr::GEM_GREEN, spr::GEM_BLUE};
    static_assert(std::size(gem_first) == GEM_KINDS, "an entry for each of GEM_KINDS");
    for (int k = 0; k < GEM_KINDS; k++)
        for (int f = 0; f < GEM_FRAMES; f++)
            s[gem_first[k] + f] = draw_gem(k, f);
    for (int f = 0; f < BOTTLE_FRAMES; f++)
        s[spr::BOTTLE + f] = draw_bottle(f);
    for (int f = 0; f < LIFE_FRAMES; f++)
        s[spr::LIFE + f] = draw_life(f);

    const Lettering big = big_lettering();
    // Sprite numbers follow the order of BIG_FONT_CHARS: 'A' is 119 and '0' is 158. Reordering
    // that table changes which letter a number shows.
    for (int g = 0; g < spr::BIG_FONT_COUNT; g++)
        s[spr::BIG_FONT + g] = draw_text_sprite(big, std::string(1, BIG_FONT_CHARS[g]));
    for (const MessageStyle& m : MESSAGES)
        s[m.sprite] = draw_text_sprite(message_lettering(m.top, m.bottom), m.text);
    // For example "500" in phase 2 lands in 112 + 2 = 114.
    for (const PopText& p : POP_TEXTS)
        for (int phase = 0; phase < POP_PHASES; phase++)
            s[p.first_sprite + phase] = draw_text_sprite(pop_lettering(phase), p.text);
    s[spr::OXY_ICON] = draw_oxygen_icon(false);
    s[spr::OXY_ICON + 1] = draw_oxygen_icon(true);
}
