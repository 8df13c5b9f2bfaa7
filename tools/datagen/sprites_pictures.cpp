// sprites_pictures.cpp -- the title picture (menu.bmp), the panel behind the
// score and lives (panel.bmp) and the picture of the won game (fin_pic.bmp).
//
// All three are fully opaque.  The title is shown as it is; the panel and
// the final picture are colour-keyed by the game, so they never use the key.
#include "sprites_gen.h"
#include "sprites_paint.h"

#include "game.h"

#include <cmath>
#include <string>
#include <iterator>

namespace {

// Paints three large pictures in two stages: scenery and stroke lettering with cairo, then, once
// opaque() has turned the canvas into an Image, panel-font text and finished sprites stamped
// straight onto the pixels. Each picture ends with a key_safe pass over its pixels, which has to
// stay behind the last blit. The title and final pictures scatter their scenery with one Lcg
// handed from helper to helper by reference, so adding, removing or moving a helper that draws
// numbers shifts what follows it. Those two also need the sprite vector already filled.
constexpr int SCREEN_W = 320, SCREEN_H = 240;
constexpr int PANEL_W = 320, PANEL_H = 40;

// A small fixed pseudo-random sequence so the scenery is the same every run.
struct Lcg {
    // Unsigned, so the multiplication below wraps modulo 2^32 by definition; the generator depends
    // on that wrap.
    uint32_t state;
    // Uses the upper 24 bits, since the low bits of such a generator repeat after short periods.
    // The result is at least 0 and below 1: the largest is 16777215 / 16777216.
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 24);
    }
};

// Ends the canvas, so nothing can be drawn through c afterwards. Pixels the drawing left uncovered
// come back as the key and turn black.
Image opaque(Canvas& c)
{
    Image img = canvas_end(c);
    for (uint32_t& p : img.px)
        if (p == KEY_MAGENTA)
            p = 0x000000; // nothing may stay see-through
    return img;
}

// With k = 1 this is a plain blit at (x, y).
void blit_scaled(Image& dst, const Image& sprite, int k, int x, int y)
{
    blit(dst, scale_image(sprite, k), x, y);
}

// ---- title ---------------------------------------------------------------------

constexpr int SEA_BED_Y = 196;

// What the title screen teaches: the goal, two lines under the name, and
// the keys on a board at the right, one action a row: what it does in
// white, its keys in gold (the controls table's first, then the keys a
// desktop player reaches for, as controls.cpp's key map has them).
constexpr int GOAL_LINES = 2;
// Top of the first goal line. The second sits 13 lower and is 10 high, so it ends at 83, clear of
// the board at 92.
constexpr int GOAL_Y = 60;
// One row of the board; both strings are printed in the 8x8 font, so their lengths decide whether
// they fit.
struct TitleKey {
    const char* action;
    const char* keys;
};
// Also sets the board's height: 16 * 6 + 10 = 106, from 92 down to 198. A seventh row would bring
// it to 214, just above the prompt band at 216.
constexpr int KEY_ROWS = 6;
// clang-format off
constexpr TitleKey TITLE_KEYS[] = {
    {"START",   "LEFT CTRL/ENTER"},
    {"WALK",    "ARROWS"},
    {"JUMP",    "LEFT ALT/SPACE"},
    {"RESTART", "BACKSPACE"},
    {"PAUSE",   "P/ENTER"},
    {"QUIT",    "ESC"},
};
// clang-format on
static_assert(std::size(TITLE_KEYS) == KEY_ROWS, "one row per key");
// The longest action, "RESTART", has 7 letters, which leaves one blank column before the keys.
constexpr int ACTION_CHARS = 8;          // the action column, in 8-pixel glyphs
// With the width below, the right edge is at 112 + 204 = 316, just inside the 320-pixel screen.
constexpr int KEYS_X = 112, KEYS_Y = 92; // top-left of the board
// 24 glyphs take 192 pixels, and 6 on either side make 204. The longest key text, "LEFT
// CTRL/ENTER", uses 15 of its 16 places.
constexpr int KEYS_W = 204;              // room for 8 + 16 glyphs and a margin
// An 8-pixel glyph and an equal gap.
constexpr int KEYS_ROW = 16;             // pixels from one row to the next

void draw_water(cairo_t* cr, int w, int h)
{
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0.0, 0.36, 0.74, 0.88);
    cairo_pattern_add_color_stop_rgb(p, 0.35, 0.10, 0.42, 0.66);
    cairo_pattern_add_color_stop_rgb(p, 1.0, 0.02, 0.10, 0.24);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Each ray is 14 wide at the surface and widens by spread on both sides while leaning 40 to the
// right, so it ends 34 to 70 wide at h. It fades to nothing there and leaves no hard lower edge.
void draw_light_rays(cairo_t* cr, Lcg& rng, int count, double h)
{
    for (int i = 0; i < count; i++) {
        // Spaces the rays evenly, 50 apart for a count of 6, plus up to 20 of jitter. The 300.0
        // keeps the division from truncating.
        const double x = 20 + i * 300.0 / count + rng.next() * 20;
        const double spread = 10 + rng.next() * 18;
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + 14, 0);
        cairo_line_to(cr, x + 14 + spread + 40, h);
        cairo_line_to(cr, x + 40 - spread, h);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.16);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

// Fills from the top of the screen down to a wavy line made of two sines, then adds short glints
// just below it.
void draw_surface(cairo_t* cr, double y)
{
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, SCREEN_W, 0);
    // Walks back from right to left so the outline does not cross itself. The width is a multiple
    // of 4, so the last point falls exactly on x = 0.
    for (int x = SCREEN_W; x >= 0; x -= 4)
        cairo_line_to(cr, x, y + 2.0 * std::sin(x * 0.09) + 1.2 * std::sin(x * 0.23));
    cairo_close_path(cr);
    fill_vgrad(cr, 0, 0xB8F0FF, y + 3, 0x6AC8EC);
    for (int x = 0; x < SCREEN_W; x += 9) {
        cairo_move_to(cr, x, y + 2.0 * std::sin(x * 0.09) + 3);
        cairo_line_to(cr, x + 5, y + 2.0 * std::sin((x + 5) * 0.09) + 4);
        stroke_round(cr, 0xD8F8FF, 1.0);
    }
}

// The two sines move the crest at most 9 pixels above or below top.
void draw_sea_bed(cairo_t* cr, Lcg& rng, double top)
{
    // dunes
    cairo_move_to(cr, 0, SCREEN_H);
    for (int x = 0; x <= SCREEN_W; x += 4)
        cairo_line_to(cr, x, top + 6 * std::sin(x * 0.025) + 3 * std::sin(x * 0.07 + 1));
    cairo_line_to(cr, SCREEN_W, SCREEN_H);
    cairo_close_path(cr);
    fill_vgrad(cr, top - 8, 0xD8BC7A, SCREEN_H, 0x6A4E26);
    // pebbles
    for (int i = 0; i < 40; i++) {
        // The offset of 12 is more than the dunes' deepest dip of 9, so every pebble's centre lies
        // on sand.
        const double x = rng.next() * SCREEN_W, y = top + 12 + rng.next() * (SCREEN_H - top - 12);
        ellipse_path(cr, x, y, 1 + rng.next() * 1.5, 0.7 + rng.next());
        set_rgb(cr, rng.next() < 0.5 ? 0x8A6A3A : 0xEED8A0);
        cairo_fill(cr);
    }
}

// (x, y, w, h) is the bounding box: the flat base lies on y + h and the peak at 55 percent of the
// width.
void draw_rock(cairo_t* cr, double x, double y, double w, double h)
{
    cairo_move_to(cr, x, y + h);
    cairo_curve_to(cr, x, y + h * 0.3, x + w * 0.3, y, x + w * 0.55, y);
    cairo_curve_to(cr, x + w * 0.85, y, x + w, y + h * 0.4, x + w, y + h);
    cairo_close_path(cr);
    fill_vgrad(cr, y, 0x7A8A98, y + h, 0x2A3440, true);
    stroke_round(cr, 0x1A2028, 1.0);
}

// (x, y) is the root and the weed grows upward in 6-pixel steps. h is rounded down to whole steps:
// 26 gives 4 steps, 24 pixels tall.
void draw_weed(cairo_t* cr, double x, double y, double h, double sway, uint32_t rgb)
{
    cairo_move_to(cr, x, y);
    const int steps = int(h / 6);
    for (int i = 1; i <= steps; i++)
        cairo_line_to(cr, x + sway * std::sin(i * 0.8), y - i * 6);
    // The wide dark stroke keeps the path so the narrower bright one can run along it, leaving a
    // dark border on both sides.
    stroke_round(cr, scale_rgb(rgb, 0.6), 4.0, true);
    stroke_round(cr, rgb, 2.2);
}

// Grows a binary tree with an explicit stack instead of recursion. Depths 0 to 3 give 1 + 2 + 4 +
// 8 = 15 branches, the last 8 with a pale tip. The branch pushed last is drawn first, and that
// order also decides which random numbers each branch gets.
void draw_coral(cairo_t* cr, double x, double y, double size, uint32_t rgb, Lcg& rng)
{
    // A branch still to be drawn: its start, its angle in radians, its length and its distance
    // from the trunk.
    struct Branch {
        double x, y, a, len;
        int depth;
    };
    // y grows downward, so an angle of -pi/2 points the trunk up.
    std::vector<Branch> stack = {{x, y, -M_PI / 2, size, 0}};
    while (!stack.empty()) {
        Branch b = stack.back();
        stack.pop_back();
        const double ex = b.x + b.len * std::cos(b.a), ey = b.y + b.len * std::sin(b.a);
        cairo_move_to(cr, b.x, b.y);
        cairo_line_to(cr, ex, ey);
        // Widths by depth are 3.2, 2.5, 1.8 and 1.2; the last would be 1.1 without the lower
        // limit.
        stroke_round(cr, rgb, std::max(1.2, 3.2 - b.depth * 0.7));
        if (b.depth < 3) {
            // Both children start at this branch's end and are shorter, by 0.72 and 0.68. The
            // depth test above is what ends the loop.
            stack.push_back({ex, ey, b.a - 0.5 - rng.next() * 0.2, b.len * 0.72, b.depth + 1});
            stack.push_back({ex, ey, b.a + 0.45 + rng.next() * 0.2, b.len * 0.68, b.depth + 1});
        } else {
            ellipse_path(cr, ex, ey, 1.4, 1.4);
            set_rgb(cr, mix_rgb(rgb, 0xFFFFFF, 0.5));
            cairo_fill(cr);
        }
    }
}

// Centres stay inside the given box, but a ring of up to 4.7 radius may reach past it.
void draw_ring_bubbles(cairo_t* cr, Lcg& rng, int count, double x0, double x1, double y0, double y1)
{
    for (int i = 0; i < count; i++) {
        const double x = x0 + rng.next() * (x1 - x0), y = y0 + rng.next() * (y1 - y0);
        const double r = 1.2 + rng.next() * 3.5;
        ellipse_path(cr, x, y, r, r);
        stroke_round(cr, 0xCFF4FF, 0.9);
        ellipse_path(cr, x - r * 0.35, y - r * 0.35, r * 0.25, r * 0.25);
        set_rgb(cr, 0xFFFFFF);
        cairo_fill(cr);
    }
}

// (x, y) is the middle of the body and dir is 1 for right or -1 for left. The scaling mirrors the
// shape, so neither dir nor s may be 0: cairo rejects such a matrix.
void draw_fish(cairo_t* cr, double x, double y, double s, int dir, uint32_t rgb)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, dir * s, s);
    cairo_move_to(cr, -6, 0);
    cairo_curve_to(cr, -2, -3.5, 3, -3.5, 6, 0);
    cairo_curve_to(cr, 3, 3.5, -2, 3.5, -6, 0);
    cairo_line_to(cr, -9, -3);
    cairo_line_to(cr, -9, 3);
    cairo_close_path(cr);
    // Cairo stores path points already transformed and does not save the path with the state, so
    // the fish outline survives this restore and is filled below.
    cairo_restore(cr);
    set_rgb(cr, rgb);
    cairo_fill(cr);
    // Drawn after the restore, so the offset repeats the scale and mirroring by hand.
    ellipse_path(cr, x + dir * s * 3.2, y - s * 0.6, s * 0.6, s * 0.6);
    set_rgb(cr, 0x081018);
    cairo_fill(cr);
}

} // namespace

// Each target pixel reads its source by integer division: with k = 2, columns 0 and 1 both take
// source column 0. No blending, so edges stay hard and key pixels remain exact.
Image scale_image(const Image& img, int k)
{
    Image out(img.w * k, img.h * k);
    for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++)
            out.at(x, y) = img.at(x / k, y / k);
    return out;
}

// Layers from back to front: water, rays, surface, fish, sea bed, plants, bubbles, lettering,
// boards. The 8x8 text and the sprites follow, because they are drawn into the Image and not
// through cairo.
Image draw_menu_picture(const std::vector<Image>& sprites)
{
    Canvas c = canvas_begin(SCREEN_W, SCREEN_H);
    cairo_t* cr = c.cr;
    // A different seed rearranges all the scattered scenery at once.
    Lcg rng{20240611u};
    draw_water(cr, SCREEN_W, SCREEN_H);
    draw_light_rays(cr, rng, 6, SEA_BED_Y);
    draw_surface(cr, 10);
    for (int i = 0; i < 5; i++)
        draw_fish(cr, 8 + i * 20 + rng.next() * 8, 150 + rng.next() * 20, 1.0 + rng.next() * 0.4, 1, 0x2A5A80);
    draw_sea_bed(cr, rng, SEA_BED_Y);
    draw_rock(cr, 4, 178, 46, 34);
    draw_rock(cr, 262, 170, 58, 44);
    draw_rock(cr, 236, 192, 30, 20);
    draw_coral(cr, 60, 212, 16, 0xF06A8A, rng);
    draw_coral(cr, 226, 208, 13, 0xF0A040, rng);
    draw_coral(cr, 300, 200, 11, 0xC070F0, rng);
    for (int i = 0; i < 7; i++)
        draw_weed(cr, 80 + i * 4 + rng.next() * 3, 222, 26 + rng.next() * 22, 2 + rng.next() * 2, 0x3AA85A);
    for (int i = 0; i < 5; i++)
        draw_weed(cr, 246 + i * 4, 218, 20 + rng.next() * 18, 2, 0x58B840);
    draw_ring_bubbles(cr, rng, 14, 10, 116, 96, 200);

    // title: the game's name in large gold letters
    Lettering title;
    title.cell_w = 26;
    title.cell_h = 36;
    title.advance = 24.5;
    title.pad = 3.5;
    title.weight = 4.2;
    title.outline = 2.2;
    title.top = 0xFFF8C8;
    title.bottom = 0xF08A10;
    title.edge = 0x1A0C02;
    const std::string name = "VOREVA PELLU";
    const double tw = lettering_width(title, name);
    // A one-colour copy with the same metrics, drawn first and shifted 3 right and 3 down, so the
    // gold letters cover all but its edge.
    Lettering shadow = title;
    shadow.top = shadow.bottom = shadow.edge = 0x04142A;
    draw_lettering(cr, shadow, (SCREEN_W - tw) / 2 + 3, 19, name);
    draw_lettering(cr, title, (SCREEN_W - tw) / 2, 16, name);

    // the goal, under the name
    Lettering goal;
    goal.cell_w = 8;
    goal.cell_h = 10;
    goal.advance = 8.2;
    goal.pad = 1.4;
    goal.weight = 1.5;
    goal.outline = 0.8;
    goal.top = 0xFFFFFF;
    goal.bottom = 0xFFE08A;
    goal.edge = 0x02060E;
    // The number comes from the game's own constant, so the text follows if the goal changes.
    const std::string goal_lines[] = {
        "CLIMB FROM THE SEA BED TO THE SURFACE,",
        "BRING BACK " + std::to_string(PEARLS_FOR_NECKLACE) + " PEARLS FOR THE NECKLACE!",
    };
    static_assert(std::size(goal_lines) == GOAL_LINES, "an entry for each of GOAL_LINES");
    for (int i = 0; i < GOAL_LINES; i++)
        draw_lettering(cr, goal, (SCREEN_W - lettering_width(goal, goal_lines[i])) / 2, GOAL_Y + 13 * i, goal_lines[i]);

    // the keys, on a dark board
    rounded_rect_path(cr, KEYS_X, KEYS_Y, KEYS_W, KEYS_ROW * KEY_ROWS + 10, 6);
    // Partly transparent, so the scenery still shows through. The path is kept for the border.
    set_rgb(cr, 0x041020, 0.78);
    cairo_fill_preserve(cr);
    stroke_round(cr, 0x8AD0FF, 1.0);

    // the start prompt on a dark band
    rounded_rect_path(cr, 16, 216, SCREEN_W - 32, 20, 6);
    set_rgb(cr, 0x041020, 0.78);
    cairo_fill_preserve(cr);
    stroke_round(cr, 0x8AD0FF, 1.0);
    Lettering prompt;
    prompt.cell_w = 11;
    prompt.cell_h = 14;
    prompt.advance = 11.4;
    prompt.pad = 2.0;
    prompt.weight = 1.9;
    prompt.outline = 1.0;
    prompt.top = 0xFFFFFF;
    prompt.bottom = 0x8ADCFF;
    prompt.edge = 0x02060E;
    const std::string start = "PRESS ENTER TO START";
    draw_lettering(cr, prompt, (SCREEN_W - lettering_width(prompt, start)) / 2, 219, start);
    // Ends the canvas; from here on only pixel operations on pic are possible.
    Image pic = opaque(c);

    // the keys in the panel's own font, what they do in white and their names in gold
    for (int i = 0; i < KEY_ROWS; i++) {
        // Rows start at 98 and the last at 178, so its glyphs end at 186, inside the board's lower
        // edge at 198.
        const int y = KEYS_Y + 6 + KEYS_ROW * i;
        font8_print(pic, KEYS_X + 6, y, TITLE_KEYS[i].action, 0xFFFFFF);
        // The gold column starts at 112 + 6 + 64 = 182.
        font8_print(pic, KEYS_X + 6 + 8 * ACTION_CHARS, y, TITLE_KEYS[i].keys, 0xFFD060);
    }

    // the cast, from the real sprites
    blit_scaled(pic, sprites[spr::JELLY_PINK], 1, 86, 96);
    blit_scaled(pic, sprites[spr::SHARK_L_A], 1, 6, 100);
    blit_scaled(pic, sprites[spr::CRAB_REST], 1, 100, 200);
    // The hero's place below is worked out from this y of 144: 144 + 2 - 44 = 102. His 44 rows
    // then end on 145, the doubled top row of the bubble, so moving the bubble means moving him
    // too.
    blit_scaled(pic, sprites[spr::BUBBLE3], 2, 44, 144);
    blit_scaled(pic, sprites[spr::BUBBLE1], 2, 16, 186);
    blit_scaled(pic, sprites[spr::BUBBLE2], 1, 92, 160);
    // the hero stands on his bubble: his feet row on its top line
    blit_scaled(pic, sprites[spr::HERO_STAND], 2, 47, 144 + 2 - 2 * HERO_H);
    // Last, so that scenery, font and sprites are all covered.
    for (uint32_t& p : pic.px)
        p = key_safe(p);
    return pic;
}

// Uses neither sprites nor random numbers; everything is placed by fixed coordinates, with the
// portholes and the rivets sharing the holes table.
Image draw_panel_picture()
{
    Canvas c = canvas_begin(PANEL_W, PANEL_H);
    cairo_t* cr = c.cr;
    // slate background with a faint wave engraving
    cairo_rectangle(cr, 0, 0, PANEL_W, PANEL_H);
    fill_vgrad(cr, 0, 0x2E4A62, PANEL_H, 0x142434);
    // Starting at -10 lets the 20-pixel waves run off both sides, so no row begins or ends inside
    // the panel.
    for (int row = 0; row < 4; row++)
        for (int x = -10; x < PANEL_W; x += 20) {
            const double y = 6 + row * 9;
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + 5, y - 3, x + 10, y - 3, x + 10, y);
            cairo_curve_to(cr, x + 10, y + 3, x + 15, y + 3, x + 20, y);
            stroke_round(cr, 0x375670, 1.0);
        }
    // brass frame
    rounded_rect_path(cr, 1.5, 1.5, PANEL_W - 3, PANEL_H - 3, 5);
    // A wide dark stroke with a narrow bright one on the same path gives the brass its dark edges;
    // the plaque below repeats this.
    stroke_round(cr, 0x5A3A08, 3.0, true);
    stroke_round(cr, 0xE8B848, 1.4);
    // the plaque where the game prints the score and the lives
    rounded_rect_path(cr, 100.5, 3.5, 119, 25, 4);
    fill_vgrad(cr, 3, 0x0A1624, 29, 0x06101A, true);
    stroke_round(cr, 0x5A3A08, 2.6, true);
    stroke_round(cr, 0xF0C860, 1.0);
    // portholes left and right, with a fish and a bubble behind the glass
    const double holes[] = {50, 270};
    for (int i = 0; i < 2; i++) {
        const double hx = holes[i], hy = 20;
        ellipse_path(cr, hx, hy, 14, 14);
        fill_vgrad(cr, hy - 14, 0xFFE08A, hy + 14, 0x8A5A10, true);
        stroke_round(cr, 0x3A2404, 1.0);
        ellipse_path(cr, hx, hy, 10, 10);
        fill_vgrad(cr, hy - 10, 0x5AB8E8, hy + 10, 0x0C3A68, true);
        stroke_round(cr, 0x3A2404, 1.0);
        if (i == 0)
            draw_fish(cr, hx, hy + 1, 0.9, 1, 0xF0A030);
        else {
            ellipse_path(cr, hx + 1, hy + 1, 4, 4);
            stroke_round(cr, 0xDFF6FF, 1.0);
            ellipse_path(cr, hx - 3, hy - 5, 2, 2);
            stroke_round(cr, 0xDFF6FF, 0.8);
        }
        cairo_move_to(cr, hx - 6, hy - 6);
        cairo_line_to(cr, hx - 3, hy - 8);
        stroke_round(cr, 0xFFFFFF, 1.2);
        // Eight rivets 45 degrees apart on radius 12, midway between the glass at 10 and the outer
        // rim at 14.
        for (int r = 0; r < 8; r++) { // rivets round the rim
            const double a = r * M_PI / 4;
            ellipse_path(cr, hx + 12 * std::cos(a), hy + 12 * std::sin(a), 0.9, 0.9);
            set_rgb(cr, 0x5A3A08);
            cairo_fill(cr);
        }
    }
    // rivets along the frame
    for (int x = 12; x < PANEL_W; x += 24) {
        // Leaves out the columns across the plaque, which spans 100.5 to 219.5; of the 24-pixel
        // steps this drops 108 to 204.
        if (x > 94 && x < 226)
            continue;
        for (int y : {5, 35}) {
            // Keeps rivets off the portholes. 36, 60 and 276 are dropped, while 252 is exactly 18
            // from 270 and stays, so the rivets end up at 12, 84, 228, 252 and 300.
            if (std::fabs(x - holes[0]) < 18 || std::fabs(x - holes[1]) < 18)
                continue;
            ellipse_path(cr, x, y, 1.3, 1.3);
            set_rgb(cr, 0xE8B848);
            cairo_fill(cr);
        }
    }
    // three pearls under the plaque
    for (int i = 0; i < 3; i++) {
        ellipse_path(cr, 148 + i * 12, 34, 2.6, 2.6);
        fill_vgrad(cr, 31, 0xFFFFFF, 37, 0xB0A8C8);
    }
    Image pic = opaque(c);
    for (uint32_t& p : pic.px)
        p = key_safe(p);
    return pic;
}

// Back to front: cave, bubbles, cushion, thread, beads, clasp, chain and lettering, then the
// sprites on the finished pixels.
Image draw_final_picture(const std::vector<Image>& sprites)
{
    Canvas c = canvas_begin(SCREEN_W, SCREEN_H);
    cairo_t* cr = c.cr;
    Lcg rng{7321u};
    // a velvet cushion in a deep sea cave
    cairo_rectangle(cr, 0, 0, SCREEN_W, SCREEN_H);
    // The corners are 200 pixels from the centre, inside the outer radius of 220, so the ramp
    // reaches the whole screen.
    cairo_pattern_t* bg = cairo_pattern_create_radial(160, 120, 20, 160, 120, 220);
    cairo_pattern_add_color_stop_rgb(bg, 0, 0.10, 0.22, 0.40);
    cairo_pattern_add_color_stop_rgb(bg, 1, 0.02, 0.04, 0.10);
    cairo_set_source(cr, bg);
    cairo_fill(cr);
    cairo_pattern_destroy(bg);
    // Drawn before the cushion, which hides the bubbles that fall behind it.
    draw_ring_bubbles(cr, rng, 16, 8, 312, 40, 230);
    ellipse_path(cr, 160, 128, 118, 70);
    fill_vgrad(cr, 58, 0x7A1A3A, 198, 0x3A0818, true);
    stroke_round(cr, 0xE8B848, 2.0);

    // the necklace laid out on the cushion: a loop of pearls, clasp on top,
    // the largest pearls at the bottom by the pendant
    constexpr int PEARLS = 30;
    const double ncx = 160, ncy = 120, nrx = 96, nry = 56;
    // Maps t, one full turn clockwise from the top, to a bead's place and radius. t = 0 gives
    // (160, 80.8) with radius 4.6 and t = 0.5 gives (160, 176) with radius 7. The upper half is
    // flattened by 0.7; both halves meet at c = 0, where y is ncy either way, so the loop has no
    // jump.
    auto necklace = [&](double t, double& x, double& y, double& r) {
        const double a = 2 * M_PI * t;
        const double c = std::cos(a);
        x = ncx + nrx * std::sin(a);
        y = ncy - nry * c * (c > 0 ? 0.7 : 1.0);
        r = 4.6 + 2.4 * (1 - c) / 2;
    };
    // The last step has t = 1, back at the start, which closes the loop.
    for (int i = 0; i <= 2 * PEARLS; i++) { // the silk thread behind
        double x, y, r;
        necklace(double(i) / (2 * PEARLS), x, y, r);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    stroke_round(cr, 0xD8C8A0, 1.0);
    // The half step keeps beads off t = 0 and t = 0.5, so the clasp and the pendant chain sit
    // between two beads.
    for (int i = 0; i < PEARLS; i++) {
        double x, y, r;
        necklace((i + 0.5) / PEARLS, x, y, r);
        // A shadow under each bead, shifted down and right. Beads are painted in turn, so it can
        // also fall on the one before.
        ellipse_path(cr, x + 1.2, y + 1.5, r, r);
        set_rgb(cr, 0x1A0410, 0.6);
        cairo_fill(cr);
        ellipse_path(cr, x, y, r, r);
        cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.4, r * 0.1, x, y, r);
        cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(p, 0.55, 0.94, 0.91, 0.96);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.66, 0.62, 0.78);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        // One pattern is created per bead, so it has to be released inside the loop.
        cairo_pattern_destroy(p);
    }
    // golden clasp
    rounded_rect_path(cr, ncx - 5, ncy - nry * 0.7 - 3, 10, 6, 2);
    fill_vgrad(cr, ncy - nry * 0.7 - 3, 0xFFE89A, ncy - nry * 0.7 + 3, 0xB07414, true);
    stroke_round(cr, 0x4A2C06, 0.8);
    // pendant chain
    cairo_move_to(cr, ncx, ncy + nry);
    // Ends at 184. The doubled gem is placed at 176 and its stone starts about 5 rows down, at
    // 181, so it covers the chain's end.
    cairo_line_to(cr, ncx, ncy + nry + 8);
    stroke_round(cr, 0xF0C860, 1.4);

    Lettering head;
    head.cell_w = 18;
    head.cell_h = 22;
    head.advance = 18;
    head.pad = 2.6;
    head.weight = 2.8;
    head.outline = 1.5;
    head.top = 0xFFF8C8;
    head.bottom = 0xF09A18;
    head.edge = 0x1A0C02;
    const std::string congrats = "CONGRATULATIONS!";
    draw_lettering(cr, head, (SCREEN_W - lettering_width(head, congrats)) / 2, 10, congrats);
    Lettering line;
    line.cell_w = 12;
    line.cell_h = 14;
    line.advance = 12.5;
    line.pad = 2.2;
    line.weight = 1.9;
    line.outline = 1.0;
    line.top = 0xFFFFFF;
    line.bottom = 0xA8E0FF;
    line.edge = 0x02060E;
    const std::string l1 = "NOLQA'S NECKLACE IS WHOLE", l2 = "THANK YOU, BRAVE DIVER !";
    // The two lines start at 204 and 221 and are 14 high, so the lower one ends at 235 on the
    // 240-row screen.
    draw_lettering(cr, line, (SCREEN_W - lettering_width(line, l1)) / 2, 204, l1);
    draw_lettering(cr, line, (SCREEN_W - lettering_width(line, l2)) / 2, 221, l2);
    Image pic = opaque(c);
    // the pendant: a big sapphire, and the hero bowing beside the cushion
    blit_scaled(pic, sprites[spr::GEM_BLUE + 2], 2, 160 - 14, 176);
    // Doubled to 44 x 44, he covers rows 150 to 193 and stays above the text.
    blit_scaled(pic, sprites[spr::HERO_RIGHT], 2, 14, 150);
    blit_scaled(pic, sprites[spr::OCTOPUS + 1], 1, 258, 150);
    for (uint32_t& p : pic.px)
        p = key_safe(p);
    return pic;
}
