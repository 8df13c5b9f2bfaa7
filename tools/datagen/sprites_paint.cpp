// sprites_paint.cpp -- cairo helpers and the stroke lettering of the art.
#include "sprites_paint.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

// Turns cairo drawing into sprite images and recolours the results. A canvas is opened here, path
// helpers add shapes, the fill and stroke helpers paint them and drop the path unless told to
// preserve it, and canvas_end yields the Image and frees the canvas. After that, helpers work on
// pixels, where KEY_MAGENTA means transparent and must survive recolouring. Lettering looks up
// polylines in a glyph table and strokes them through the same context, relying on the round caps
// and joins set here.
Canvas canvas_begin(int w, int h)
{
    Canvas c;
    c.w = w;
    c.h = h;
    c.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    c.cr = cairo_create(c.surface);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    return c;
}

// Reads the pixels before the context and surface are destroyed. Call it once per canvas; a copy
// of c.cr kept by the caller dangles afterwards.
Image canvas_end(Canvas& c)
{
    Image img = image_from_cairo(c.surface);
    cairo_destroy(c.cr);
    cairo_surface_destroy(c.surface);
    c.cr = nullptr;
    c.surface = nullptr;
    return img;
}

// One channel as 0..1, with shift 16 for red, 8 for green, 0 for blue: 0xF09A1C at 16 gives 240 /
// 255 = 0.94.
static double chan(uint32_t rgb, int shift)
{
    return ((rgb >> shift) & 0xFF) / 255.0;
}

void set_rgb(cairo_t* cr, uint32_t rgb, double alpha)
{
    cairo_set_source_rgba(cr, chan(rgb, 16), chan(rgb, 8), chan(rgb, 0), alpha);
}

// Draws a unit circle under a scaled matrix. The matrix is restored before anyone strokes, so the
// line keeps an even width instead of being stretched with the ellipse. rx and ry must not be 0,
// which would make the matrix singular.
void ellipse_path(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Keeps cairo_arc from drawing a line from the previous current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// cairo_arc joins each arc to the one before with a straight line, so the sides need no calls of
// their own, and closing the path adds the top edge. r should be at most half of w and of h: a 12
// by 4 plate with r = 1.5 keeps straight runs of 9 and 1.
void rounded_rect_path(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

// y0 and y1 are coordinates of the canvas's current space, not offsets into the shape. Parts of
// the path beyond them take the nearer end colour.
void fill_vgrad(cairo_t* cr, double y0, uint32_t top, double y1, uint32_t bottom, bool preserve)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, chan(top, 16), chan(top, 8), chan(top, 0));
    cairo_pattern_add_color_stop_rgb(p, 1, chan(bottom, 16), chan(bottom, 8), chan(bottom, 0));
    cairo_set_source(cr, p);
    if (preserve)
        cairo_fill_preserve(cr);
    else
        cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Leaves its colour, width, cap and join set in the context, so later direct cairo calls inherit
// them.
void stroke_round(cairo_t* cr, uint32_t rgb, double width, bool preserve)
{
    set_rgb(cr, rgb);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (preserve)
        cairo_stroke_preserve(cr);
    else
        cairo_stroke(cr);
}

// Blends the channels separately and rounds: 0x20 and 0xFF at t = 0.5 give 143.5, stored as 144. t
// must lie in 0..1, since a result outside 0..255 would spill into other channels.
uint32_t mix_rgb(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double v = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
        out |= uint32_t(std::lround(v)) << shift;
    }
    return out;
}

// With k = 0.6, 0xE0202E becomes 0x86131C (224 to 134, 32 to 19, 46 to 28). Only the upper end is
// clamped, so k must not be negative.
uint32_t scale_rgb(uint32_t c, double k)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        double v = ((c >> shift) & 0xFF) * k;
        if (v > 255)
            v = 255;
        out |= uint32_t(std::lround(v)) << shift;
    }
    return out;
}

Image mirror_x(const Image& img)
{
    Image out(img.w, img.h);
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++)
            out.at(img.w - 1 - x, y) = img.at(x, y);
    return out;
}

// The rim is one pixel thick and follows the four direct neighbours; a key pixel touching only at
// a corner does not count.
void darken_rim(Image& img, double k)
{
    // Neighbours and colours are read from this untouched copy, so the outcome does not depend on
    // scan order.
    const Image src = img;
    auto is_key = [&](int x, int y) {
        // The bounds tests come first and short-circuit, so at() is reached only with valid
        // coordinates. Outside counts as key, which gives shapes cut by the border a rim there
        // too.
        return x < 0 || y < 0 || x >= src.w || y >= src.h || src.at(x, y) == KEY_MAGENTA;
    };
    for (int y = 0; y < src.h; y++)
        for (int x = 0; x < src.w; x++) {
            if (src.at(x, y) == KEY_MAGENTA)
                continue;
            // A stored colour equal to KEY_MAGENTA would read as a hole, hence key_safe.
            if (is_key(x - 1, y) || is_key(x + 1, y) || is_key(x, y - 1) || is_key(x, y + 1))
                img.at(x, y) = key_safe(scale_rgb(src.at(x, y), k));
        }
}

Image tint(const Image& img, uint32_t rgb, double amount)
{
    // Works on a copy, so the caller keeps the untinted frame. Key pixels are skipped because
    // mixing them would turn the background into visible colour.
    Image out = img;
    for (uint32_t& p : out.px)
        if (p != KEY_MAGENTA)
            p = key_safe(mix_rgb(p, rgb, amount));
    return out;
}

Image place(const Image& src, int w, int h, int dx, int dy)
{
    Image out(w, h);
    blit(out, src, dx, dy);
    return out;
}

// ---- stroke lettering ------------------------------------------------------

namespace {

// One glyph: its character and its strokes, "x y x y ..." polylines on a
// 4-wide, 6-high grid (y downward), separated by '|'.  A polyline of one
// point is a dot.
struct StrokeGlyph {
    char ch;
    const char* strokes;
};

// Must equal the number of rows: extra rows do not compile, and missing ones leave entries with
// null strokes.
constexpr int STROKE_GLYPH_COUNT = 43;
constexpr std::array<StrokeGlyph, STROKE_GLYPH_COUNT> STROKE_GLYPHS = {{
    {'A', "0 6 0 2 1.5 0 2.5 0 4 2 4 6 | 0 3.6 4 3.6"},
    {'B', "0 0 0 6 3 6 4 5 4 4 3 3 0 3 | 0 0 2.8 0 3.8 0.9 3.8 2.1 2.8 3"},
    {'C', "4 1 3 0 1 0 0 1 0 5 1 6 3 6 4 5"},
    {'D', "0 0 0 6 2.4 6 4 4.4 4 1.6 2.4 0 0 0"},
    {'E', "4 0 0 0 0 6 4 6 | 0 3 3 3"},
    {'F', "4 0 0 0 0 6 | 0 3 3 3"},
    {'G', "4 1 3 0 1 0 0 1 0 5 1 6 3 6 4 5 4 3.4 2.2 3.4"},
    {'H', "0 0 0 6 | 4 0 4 6 | 0 3 4 3"},
    {'I', "0.8 0 3.2 0 | 2 0 2 6 | 0.8 6 3.2 6"},
    {'J', "4 0 4 5 3 6 1 6 0 5"},
    {'K', "0 0 0 6 | 4 0 0.6 3.2 | 1.6 2.6 4 6"},
    {'L', "0 0 0 6 4 6"},
    {'M', "0 6 0 0 2 3 4 0 4 6"},
    {'N', "0 6 0 0 4 6 4 0"},
    {'O', "1 0 3 0 4 1 4 5 3 6 1 6 0 5 0 1 1 0"},
    {'P', "0 6 0 0 3 0 4 1 4 2 3 3 0 3"},
    {'Q', "1 0 3 0 4 1 4 5 3 6 1 6 0 5 0 1 1 0 | 2.4 4.2 4 6"},
    {'R', "0 6 0 0 3 0 4 1 4 2 3 3 0 3 | 2 3 4 6"},
    {'S', "4 1 3 0 1 0 0 1 0 2 1 3 3 3 4 4 4 5 3 6 1 6 0 5"},
    {'T', "0 0 4 0 | 2 0 2 6"},
    {'U', "0 0 0 5 1 6 3 6 4 5 4 0"},
    {'V', "0 0 0 3 2 6 4 3 4 0"},
    {'W', "0 0 0.6 6 2 3 3.4 6 4 0"},
    {'X', "0 0 4 6 | 4 0 0 6"},
    {'Y', "0 0 2 3 4 0 | 2 3 2 6"},
    {'Z', "0 0 4 0 0 6 4 6"},
    {'0', "1 0 3 0 4 1 4 5 3 6 1 6 0 5 0 1 1 0 | 3 1.8 1 4.2"},
    {'1', "0.8 1.2 2 0 2 6 | 0.8 6 3.2 6"},
    {'2', "0 1 1 0 3 0 4 1 4 2.2 0 6 4 6"},
    {'3', "0 1 1 0 3 0 4 1 4 2 3 3 4 4 4 5 3 6 1 6 0 5 | 1.6 3 3 3"},
    {'4', "3 6 3 0 0 4 4 4"},
    {'5', "4 0 0 0 0 3 3 3 4 4 4 5 3 6 1 6 0 5"},
    {'6', "3.4 0 1 0 0 1 0 5 1 6 3 6 4 5 4 4 3 3 0 3"},
    {'7', "0 0 4 0 1.4 6"},
    {'8', "1 0 3 0 4 1 4 2 3 3 1 3 0 2 0 1 1 0 | 1 3 0 4 0 5 1 6 3 6 4 5 4 4 3 3"},
    {'9', "4 3 1 3 0 2 0 1 1 0 3 0 4 1 4 5 3 6 0.6 6"},
    {',', "2 5.4 2 6 1.2 7"},
    {'.', "2 6"},
    {'-', "0.6 3.2 3.4 3.2"},
    {'!', "2 0 2 3.8 | 2 6"},
    {'\'', "2 0 2 1.6"},
    {':', "2 1.6 | 2 5"},
    {'?', "0 1 1 0 3 0 4 1 4 2 2 3.4 2 4 | 2 6"},
}};

// Folds a..z to capitals, then searches the table in order. Returns null for an unknown character
// and also for a space, which has no row, so callers must tell the two apart.
const char* glyph_strokes(char c)
{
    if (c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    for (const StrokeGlyph& g : STROKE_GLYPHS)
        if (g.ch == c)
            return g.strokes;
    return nullptr;
}

// Adds the glyph's polylines to the current path, grid mapped into the box.
void glyph_path(cairo_t* cr, const char* strokes, double x, double y, double sx, double sy)
{
    std::string all(strokes);
    std::stringstream parts(all);
    std::string part;
    while (std::getline(parts, part, '|')) {
        std::stringstream nums(part);
        std::vector<double> v;
        double d;
        while (nums >> d)
            v.push_back(d);
        // Reading stops at the first token that is not a number, so this catches empty parts and a
        // coordinate without its partner. The even count also keeps v[i + 1] below in range.
        if (v.size() < 2 || v.size() % 2 != 0)
            datagen_fail("bad stroke glyph data: " + all);
        // In the big font (pad 2.4, sx 2.55, sy 1.867) the bar of 'A', "0 3.6 4 3.6", runs from
        // (2.4, 9.12) to (12.6, 9.12).
        cairo_move_to(cr, x + v[0] * sx, y + v[1] * sy);
        if (v.size() == 2) { // a dot: a zero-length stroke with round ends
            cairo_line_to(cr, x + v[0] * sx, y + v[1] * sy);
            continue;
        }
        for (size_t i = 2; i < v.size(); i += 2)
            cairo_line_to(cr, x + v[i] * sx, y + v[i + 1] * sy);
    }
}

} // namespace

// Units of the stroke table; changing them rescales every glyph.
constexpr double GRID_W = 4, GRID_H = 6;

bool lettering_has(char c)
{
    return c == ' ' || glyph_strokes(c) != nullptr;
}

double lettering_width(const Lettering& l, const std::string& text)
{
    // Must come first, since size() - 1 would wrap around on an empty text.
    if (text.empty())
        return 0;
    // The last character takes its full cell instead of a step: "100" with advance 7 and cell 7 is
    // 2 * 7 + 7 = 21.
    return l.advance * double(text.size() - 1) + l.cell_w;
}

void draw_lettering(cairo_t* cr, const Lettering& l, double x, double y, const std::string& text)
{
    const double sx = (l.cell_w - 2 * l.pad) / GRID_W;
    const double sy = (l.cell_h - 2 * l.pad) / GRID_H;
    // All outlines first, then all bodies, so neighbours never cut each other.
    for (int pass = 0; pass < 2; pass++) {
        // Both passes start from the same pen position so bodies land on their outlines.
        double pen = x;
        for (char c : text) {
            const char* strokes = glyph_strokes(c);
            // A space passes this test and only moves the pen.
            if (c != ' ' && !strokes)
                datagen_fail(std::string("no stroke glyph for '") + c + "'");
            if (strokes) {
                // Drops any path the caller left, which would otherwise be stroked with the glyph.
                cairo_new_path(cr);
                glyph_path(cr, strokes, pen + l.pad, y + l.pad, sx, sy);
                if (pass == 0) {
                    // The outline shows on both sides of the body, hence twice: weight 2.3 and
                    // outline 1.2 give a 4.7 wide stroke.
                    stroke_round(cr, l.edge, l.weight + 2 * l.outline);
                } else {
                    // Spans the grid height, not the single glyph, so low marks such as the full
                    // stop take the bottom colour.
                    cairo_pattern_t* g = cairo_pattern_create_linear(0, y + l.pad, 0, y + l.cell_h - l.pad);
                    cairo_pattern_add_color_stop_rgb(g, 0, chan(l.top, 16), chan(l.top, 8), chan(l.top, 0));
                    cairo_pattern_add_color_stop_rgb(g, 1, chan(l.bottom, 16), chan(l.bottom, 8), chan(l.bottom, 0));
                    cairo_set_source(cr, g);
                    cairo_set_line_width(cr, l.weight);
                    cairo_stroke(cr);
                    cairo_pattern_destroy(g);
                }
            }
            pen += l.advance;
        }
    }
}
