// sprites_sea.cpp -- bubbles, the whale and the sea creatures.
//
// The bubble tops and the whale's back are laid out pixel-exact from the
// tables the game's physics reads (sprites_gen.h), so the hero stands on
// exactly what is drawn; the rest is free cairo art.
#include "sprites_gen.h"
#include "sprites_paint.h"

#include <cmath>
#include <iterator>

namespace {

constexpr double RIM = 0.55; // how much darker the outer pixel ring is

// ---- bubbles ---------------------------------------------------------------

constexpr std::array<int, BUBBLE_SIZES> BUBBLE_H = {9, 16, 22, 26};
// The largest size has three frames, so it runs through pulse steps 0, 1, 0 and doesn't reach the
// -1 step that draws the bottom in.
constexpr std::array<int, BUBBLE_SIZES> BUBBLE_FRAMES = {4, 4, 4, 3};
// Index of frame 0 for each size; the other frames go into the slots straight after it, so those
// ids have to stay consecutive.
constexpr std::array<int, BUBBLE_SIZES> BUBBLE_FIRST = {spr::BUBBLE0, spr::BUBBLE1, spr::BUBBLE2, spr::BUBBLE3};
// Pulse of the lower half per frame, in pixels at the bubble's widest.
constexpr int PULSE_STEPS = 4;
// Read through frame % PULSE_STEPS. It drives two things that must stay in step: how far the lower
// edge moves, and how far the reflections in draw_bubble turn.
constexpr std::array<double, PULSE_STEPS> BUBBLE_PULSE = {0, 1, 0, -1};
// The offset is rounded per column, so a small value moves just the middle. With 0.6 a column
// shifts by one pixel where the sine factor is above about 0.83; with 2.0 the middle shifts by
// two.
constexpr std::array<double, BUBBLE_SIZES> BUBBLE_PULSE_AMP = {0.6, 1.2, 1.6, 2.0};
constexpr uint32_t BUBBLE_LIT = 0xF4FFFF, BUBBLE_SHADE = 0x3C8CC4, BUBBLE_GLINT = 0xFFFFFF, BUBBLE_INNER = 0x9ADCF4,
                   BUBBLE_FILM = 0x2E6E9E;

// Outline of one bubble frame as a first and a last row per column, both inclusive. The vectors
// hold w entries each, and h is one more than the lowest bottom row.
struct BubbleShape {
    int w = 0, h = 0;
    std::vector<int> top, bottom;
    // The column is tested before top and bottom are indexed. The rim tests ask about x - 1 and x
    // + 1, so they do pass -1 and w here, and without this order they would read outside the
    // vectors.
    bool inside(int x, int y) const { return x >= 0 && x < w && y >= top[x] && y <= bottom[x]; }
};

// Builds the outline from the physics table. The top edge is taken over unchanged in every frame
// and the pulse goes into the lower edge alone, so the surface the hero stands on doesn't move
// with the animation.
BubbleShape bubble_shape(int size, int frame)
{
    BubbleShape s;
    s.top = BUBBLE_TOP_ROWS[size];
    s.w = int(s.top.size());
    const double pulse = BUBBLE_PULSE[frame % PULSE_STEPS] * BUBBLE_PULSE_AMP[size];
    const int base = BUBBLE_H[size] - 1;
    s.bottom.resize(s.w);
    for (int c = 0; c < s.w; c++) {
        // Half a sine wave across the width, sampled at column centres: close to 0 at both sides
        // and close to 1 in the middle. This keeps the sides fixed while the belly swells.
        const double bell = std::sin(M_PI * (c + 0.5) / s.w);
        // The lower edge mirrors the top edge, then adds the rounded pulse. For size 1 the base
        // row is 15, so a column with top 3 ends at row 12 at rest; near the middle, where 1.2
        // rounds to 1, frame 1 moves the edge one row down and frame 3 one row up.
        s.bottom[c] = base - s.top[c] + int(std::lround(pulse * bell));
        s.h = std::max(s.h, s.bottom[c] + 1);
    }
    return s;
}

// Works in two layers. The reflections are drawn with cairo on a canvas of their own, then a pixel
// loop goes over the exact outline and decides for each inside pixel whether it shows rim,
// reflection, inner shadow or nothing. Cairo therefore has no say in the silhouette.
Image draw_bubble(int size, int frame)
{
    const BubbleShape s = bubble_shape(size, frame);
    Canvas c = canvas_begin(s.w, s.h);
    cairo_t* cr = c.cr;
    const double cx = s.w / 2.0, cy = s.h / 2.0, r = s.w / 2.0;
    // the bright window reflection, upper left, and the faint inner light
    // that slides round as the bubble wobbles
    const double turn = 0.25 * BUBBLE_PULSE[frame % PULSE_STEPS];
    // Starts from an empty path, because cairo_arc draws a straight line from the current point to
    // the arc's start if there is one.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r * 0.62, M_PI * (1.10 + turn * 0.2), M_PI * 1.45);
    // The one pixel minimum keeps the reflection visible on the smallest bubble, where 0.16 of the
    // radius would be thinner than that.
    stroke_round(cr, BUBBLE_GLINT, std::max(1.0, r * 0.16));
    // The smallest bubble has room for the main reflection alone; the lower right arc and the
    // round spot start with size 1.
    if (size > 0) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r * 0.68, M_PI * (0.12 + turn * 0.2), M_PI * 0.38);
        stroke_round(cr, BUBBLE_INNER, std::max(1.0, r * 0.10));
        ellipse_path(cr, cx + r * 0.28, cy - r * 0.45, r * 0.09 + 0.4, r * 0.09 + 0.4);
        set_rgb(cr, BUBBLE_GLINT);
        cairo_fill(cr);
    }
    // From here on the art is a plain pixel source. A pixel that still equals KEY_MAGENTA is one
    // where cairo drew nothing.
    Image art = canvas_end(c);
    // An inside pixel is on the rim if at least one of its four direct neighbours is outside.
    // Diagonal neighbours don't count, which keeps the ring one pixel thin.
    auto on_rim = [&](int x, int y) {
        return s.inside(x, y) &&
               (!s.inside(x - 1, y) || !s.inside(x + 1, y) || !s.inside(x, y - 1) || !s.inside(x, y + 1));
    };
    // lit from the upper left: +1 facing the light, -1 facing away
    auto light_at = [&](int x, int y) {
        // The vertical distance is scaled by w / h, so a bubble that isn't as high as it is wide
        // is lit as if it were a circle.
        const double dx = x + 0.5 - cx, dy = (y + 0.5 - cy) * s.w / s.h;
        // With an odd width and height the middle pixel lies exactly on the centre and its
        // distance is 0; the lower limit keeps the division below defined.
        const double len = std::max(0.001, std::hypot(dx, dy));
        // Cosine of the angle between the pixel's direction and the upper left diagonal. A pixel
        // straight to the left gives 1 / sqrt(2), about 0.71, which the rim turns into a mix of
        // about 0.85 towards BUBBLE_LIT.
        return (-dx - dy) / (len * std::sqrt(2.0));
    };
    Image img(s.w, s.h);
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++) {
            // Pixels outside the outline are left as the new image has them.
            if (!s.inside(x, y))
                continue;
            const double light = light_at(x, y);
            // The order of the cases matters. The rim comes first, so a reflection that reaches
            // the edge can't break the outline; the film shadow comes last and fills just pixels
            // the reflections left free. It is a second ring inside the rim, for sizes 2 and 3, on
            // the side turned away from the light.
            if (on_rim(x, y)) {
                img.at(x, y) = key_safe(mix_rgb(BUBBLE_SHADE, BUBBLE_LIT, 0.5 + 0.5 * light));
            } else if (art.at(x, y) != KEY_MAGENTA) {
                img.at(x, y) = art.at(x, y);
            } else if (size >= 2 && light < -0.35 &&
                       (on_rim(x - 1, y) || on_rim(x + 1, y) || on_rim(x, y - 1) || on_rim(x, y + 1))) {
                img.at(x, y) = BUBBLE_FILM; // the film's shadowed inner edge
            }
        }
    return img;
}

// One frame per size, on a canvas of the resting width and height. Eight rays with a droplet each
// leave the centre empty, as the film is gone.
Image draw_bubble_burst(int size)
{
    const int w = int(BUBBLE_TOP_ROWS[size].size()), h = BUBBLE_H[size];
    Canvas c = canvas_begin(w, h);
    cairo_t* cr = c.cr;
    // The shorter side sets the radius, so the rays fit both ways on a bubble that is wider than
    // high.
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0;
    constexpr int SPLASH_RAYS = 8;
    for (int i = 0; i < SPLASH_RAYS; i++) {
        // The half step puts the rays at 22.5, 67.5, 112.5 degrees and so on, so none runs exactly
        // along a pixel row or column.
        const double a = 2 * M_PI * (i + 0.5) / SPLASH_RAYS;
        // A ray ends at 0.92 of the radius. Half of a stroke 0.16 wide adds another 0.08, which
        // just reaches the full radius without crossing it.
        const double r0 = r * 0.45, r1 = r * 0.92;
        cairo_move_to(cr, cx + r0 * std::cos(a), cy + r0 * std::sin(a));
        cairo_line_to(cr, cx + r1 * std::cos(a), cy + r1 * std::sin(a));
        stroke_round(cr, i % 2 ? BUBBLE_LIT : BUBBLE_INNER, std::max(1.0, r * 0.16));
        // The droplets lie nearer the centre than the rays begin and are turned by 0.4 radians, so
        // they show in the gaps between them.
        const double rd = r * 0.30;
        ellipse_path(cr, cx + rd * std::cos(a + 0.4), cy + rd * std::sin(a + 0.4), 0.7, 0.7);
        set_rgb(cr, BUBBLE_GLINT);
        cairo_fill(cr);
    }
    return canvas_end(c);
}

// ---- whale -------------------------------------------------------------------

constexpr int WHALE_H = 34;
constexpr int WHALE_FRAMES = 3;
// Fluke height per frame: up, level, down (the swim stroke).
constexpr std::array<double, WHALE_FRAMES> WHALE_FLUKE_DY = {-5, 0, 5};
// Radians; a positive value turns the flipper clockwise on screen. It goes up and down together
// with the flukes.
constexpr std::array<double, WHALE_FRAMES> WHALE_FIN_TILT = {-0.25, 0.1, 0.4};
constexpr uint32_t WHALE_BACK = 0x3E5E8E, WHALE_SIDE = 0x5A7EB0, WHALE_BELLY = 0xB8C8DC, WHALE_GROOVE = 0x8EA2C0,
                   WHALE_EYE = 0x101820, WHALE_MOUTH = 0x243650;
// Top edge of the nose and of the tail stock, where there is no back to stand on.
constexpr int WHALE_NOSE_COLS = 6;
// Rows for columns 0 to 5, used by whale_top where the back table has a negative entry.
constexpr std::array<int, WHALE_NOSE_COLS> WHALE_NOSE_TOP = {14, 9, 7, 5, 4, 4};
// The tail stock covers columns 66 to 71. whale_bottom has its last bend at column 66 too, so the
// two have to be changed together.
constexpr int WHALE_STOCK_FIRST = 66, WHALE_STOCK_COLS = 6;
constexpr std::array<int, WHALE_STOCK_COLS> WHALE_STOCK_TOP = {13, 14, 15, 16, 16, 17};

// Top row of the body in column c. The physics table wins wherever it has an entry, so the drawn
// outline follows the surface the hero walks on; the two drawn tables just fill in the ends.
// Columns 6 to 65 must have a non-negative back entry, since for them the stock index would be
// negative.
double whale_top(int c)
{
    if (WHALE_BACK_LEFT[c] >= 0)
        return WHALE_BACK_LEFT[c] + WHALE_BACK_ROW0;
    if (c < WHALE_NOSE_COLS)
        return WHALE_NOSE_TOP[c];
    // draw_whale asks for one column beyond the stock. Column 72 would give index 6, which the
    // limit turns into 5, so it repeats the last row, 17.
    return WHALE_STOCK_TOP[std::min(c - WHALE_STOCK_FIRST, WHALE_STOCK_COLS - 1)];
}

// Four curves joined without a step: 28.5 at x = 9, 31.5 at x = 34 and 23.5 at x = 66 come out the
// same from both sides. Changing a constant in one piece means changing its neighbour, or the
// belly gets a notch.
double whale_bottom(int c) // bottom edge (exclusive) of the body
{
    const double x = c + 0.5;
    if (x < 9)
        return 21 + 7.5 * std::sqrt(x / 9);
    if (x < 34)
        return 28.5 + 3.0 * std::sin(M_PI / 2 * (x - 9) / 25);
    if (x < 66)
        return 31.5 - 8.0 * (x - 34) / 32;
    return 23.5 - 0.6 * (x - 66);
}

// Swimming left; the right-swimming frames are its mirror images.
Image draw_whale(int frame)
{
    // Paint order is depth order here: flukes, body, then the details on top, and the flipper
    // last. The pixel corrections to the back need the finished image, so they come after
    // canvas_end.
    Canvas c = canvas_begin(WHALE_W, WHALE_H);
    cairo_t* cr = c.cr;
    const double fdy = WHALE_FLUKE_DY[frame];
    // flukes behind the body
    const double fy = 20 + fdy;
    cairo_move_to(cr, 67, 18.5);
    cairo_line_to(cr, 72, fy - 3);
    cairo_line_to(cr, 79.8, fy - 8.5);
    cairo_line_to(cr, 76.5, fy);
    cairo_line_to(cr, 79.8, fy + 8.5);
    cairo_line_to(cr, 72, fy + 3);
    cairo_line_to(cr, 67, 21.5);
    cairo_close_path(cr);
    set_rgb(cr, WHALE_BACK);
    cairo_fill(cr);
    // body from the profile
    cairo_move_to(cr, 0, whale_top(0) + 0.5);
    // Column 73, exclusive. The body runs past x = 67, where the flukes begin, so it covers their
    // root and no gap opens as they swing.
    const int body_end = WHALE_STOCK_FIRST + WHALE_STOCK_COLS + 1;
    // Along the top from nose to tail, then back along the belly, which gives one closed outline.
    // The points lie at column centres, so the slanted lines between them don't follow whole
    // pixels; the loop near the end makes the back exact again.
    for (int col = 0; col < body_end; col++)
        cairo_line_to(cr, col + 0.5, whale_top(col));
    for (int col = body_end - 1; col >= 0; col--)
        cairo_line_to(cr, col + 0.5, whale_bottom(col));
    cairo_close_path(cr);
    // Runs from row 2 to row 32. The change from flank to belly lies between the stops 0.45 and
    // 0.72, which is about row 15.5 to row 23.6.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 2, 0, 32);
    cairo_pattern_add_color_stop_rgb(p, 0.0, 0.24, 0.37, 0.56);
    cairo_pattern_add_color_stop_rgb(p, 0.45, 0.35, 0.49, 0.69);
    cairo_pattern_add_color_stop_rgb(p, 0.72, 0.72, 0.78, 0.86);
    cairo_pattern_add_color_stop_rgb(p, 1.0, 0.80, 0.85, 0.91);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this gives up just the one from its
    // creation. Leaving it out would leak a pattern per frame.
    cairo_pattern_destroy(p);
    // throat grooves
    for (int i = 0; i < 4; i++) {
        // Each groove lies 1.6 rows lower than the last, starts one pixel further in and ends two
        // pixels earlier, following the narrowing throat.
        const double y = 25.5 + i * 1.6;
        cairo_move_to(cr, 5 + i, y);
        cairo_curve_to(cr, 14, y + 0.8, 24, y + 0.8, 32 - i * 2, y + 0.2);
        stroke_round(cr, WHALE_GROOVE, 0.7);
    }
    // mouth line and eye
    cairo_move_to(cr, 1.5, 22);
    cairo_curve_to(cr, 6, 23.5, 11, 24, 17, 23);
    stroke_round(cr, WHALE_MOUTH, 1.0);
    ellipse_path(cr, 15.5, 19.5, 1.3, 1.3);
    set_rgb(cr, WHALE_EYE);
    cairo_fill(cr);
    ellipse_path(cr, 15.1, 19.0, 0.45, 0.45);
    set_rgb(cr, 0xFFFFFF);
    cairo_fill(cr);
    // blowhole and a few barnacle spots on the head
    ellipse_path(cr, 12, 3.8, 1.2, 0.6);
    set_rgb(cr, WHALE_MOUTH);
    cairo_fill(cr);
    for (int i = 0; i < 5; i++) {
        ellipse_path(cr, 22 + i * 7.5, 7 + (i % 2) * 2 + i * 0.8, 0.8, 0.6);
        set_rgb(cr, WHALE_SIDE, 1.0);
        cairo_fill(cr);
    }
    // flipper
    cairo_save(cr);
    cairo_translate(cr, 26, 25.5);
    cairo_rotate(cr, WHALE_FIN_TILT[frame]);
    ellipse_path(cr, 3.5, 2.5, 6.0, 2.2);
    cairo_restore(cr);
    set_rgb(cr, 0x4A6C9E);
    cairo_fill(cr);
    Image img = canvas_end(c);
    // The back is exact: nothing above it, and its top row always solid.
    for (int col = 0; col < WHALE_W; col++) {
        const int depth = WHALE_BACK_LEFT[col];
        if (depth < 0)
            continue;
        const int top = depth + WHALE_BACK_ROW0;
        // Removes what the slanted or smoothed outline left above the standing row.
        for (int y = 0; y < top; y++)
            img.at(col, y) = KEY_MAGENTA;
        // Fills downwards from the standing row and stops at the first pixel that is already
        // painted, so it closes a gap at the edge and leaves the body's shading alone.
        for (int y = top; y < WHALE_H && img.at(col, y) == KEY_MAGENTA; y++)
            img.at(col, y) = WHALE_BACK;
    }
    darken_rim(img, RIM);
    return img;
}

// ---- jellyfish ---------------------------------------------------------------

constexpr int JELLY_W = 24, JELLY_H = 26, JELLY_FRAMES = 3;
// The bell fades from light at the top to body at the hem; body also colours the mouth arms, rim
// the outline and tentacle the thin threads.
struct JellyColours {
    uint32_t light, body, rim, tentacle;
};
constexpr int JELLY_KINDS = 3;
// One row per kind: pink, blue, violet.
constexpr std::array<JellyColours, JELLY_KINDS> JELLY_COLOURS = {{
    {0xFFD8EC, 0xEE6AB0, 0xA8306E, 0xF8A8D4},
    {0xD8F0FF, 0x5AA8F0, 0x2A5EA8, 0x9CD0FF},
    {0xF0DCFF, 0xA674EE, 0x6038A8, 0xCCA8FF},
}};
// Half width and half height of the bell. The bell gets narrower as it gets taller, 9.5 by 7 up to
// 7.2 by 9, which reads as the squeeze of a swimming stroke.
constexpr std::array<double, JELLY_FRAMES> JELLY_RX = {9.5, 8.5, 7.2};
constexpr std::array<double, JELLY_FRAMES> JELLY_RY = {7.0, 8.0, 9.0};

// Kind selects just the colours, so the three kinds share the same shapes and movement. Tentacles
// and mouth arms are painted first and the bell hides where they begin.
Image draw_jelly(int kind, int frame)
{
    const JellyColours& k = JELLY_COLOURS[kind];
    Canvas c = canvas_begin(JELLY_W, JELLY_H);
    cairo_t* cr = c.cr;
    // The hem line, from which everything hangs. It is the same in each frame, so the bell's top
    // moves while the hem stays put.
    const double cx = 12, base = 12.5;
    const double rx = JELLY_RX[frame], ry = JELLY_RY[frame];
    // tentacles
    constexpr int TENTACLES = 5;
    for (int i = 0; i < TENTACLES; i++) {
        // Spreads the five roots over the middle 80 percent of the bell. In frame 0 that is from x
        // = 4.4 to 19.6 in steps of 3.8; as the bell narrows, the roots draw together with it.
        const double x0 = cx - rx * 0.8 + i * (rx * 1.6) / (TENTACLES - 1);
        cairo_move_to(cr, x0, base);
        for (int s = 1; s <= 6; s++) {
            const double y = base + s * 2.1;
            // A phase of 2.1 radians per frame is close to a third of a turn, so the three frames
            // join into a loop. The 1.3 per tentacle keeps neighbours out of step.
            const double x = x0 + 1.6 * std::sin(s * 0.9 + frame * 2.1 + i * 1.3);
            // The last point is at 12.5 + 6 * 2.1 = 25.1, just above the limit of 25.2. The limit
            // takes effect if the tentacles are made longer.
            cairo_line_to(cr, x, std::min(y, JELLY_H - 0.8));
        }
        stroke_round(cr, k.tentacle, 1.1);
    }
    // two frilled mouth arms
    for (int i = -1; i <= 1; i += 2) {
        cairo_move_to(cr, cx + i * 1.5, base);
        cairo_curve_to(cr, cx + i * (2.5 + frame), base + 4, cx - i * 1.5, base + 6, cx + i * (1.5 + frame * 0.5),
                       base + 9);
        stroke_round(cr, k.body, 2.0);
    }
    // bell: a dome with a scalloped hem
    cairo_new_path(cr);
    cairo_arc(cr, cx, base, 1, M_PI, 2 * M_PI);
    cairo_new_path(cr);
    // A unit half circle is stretched to rx by ry to get the dome.
    cairo_save(cr);
    cairo_translate(cr, cx, base);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
    // Restored before the hem is added, so the hem uses plain pixel coordinates and the later
    // outline isn't stretched along with the dome.
    cairo_restore(cr);
    constexpr int SCALLOPS = 4;
    // Runs from right to left, because the arc ended at the right end of the hem. In frame 0 the
    // first scallop goes from x = 21.5 to 16.75. Control points two rows down pull the curve 1.5
    // rows below the hem, which is where the gradient ends.
    for (int i = SCALLOPS; i > 0; i--) {
        const double xa = cx - rx + (2 * rx) * i / SCALLOPS;
        const double xb = cx - rx + (2 * rx) * (i - 1) / SCALLOPS;
        cairo_curve_to(cr, xa, base + 2, xb, base + 2, xb, base);
    }
    cairo_close_path(cr);
    // The outline stroke that follows still needs this path, hence the true at the end.
    fill_vgrad(cr, base - ry, k.light, base + 1.5, k.body, true);
    stroke_round(cr, k.rim, 0.9);
    // highlight
    ellipse_path(cr, cx - rx * 0.45, base - ry * 0.55, rx * 0.22, ry * 0.16);
    set_rgb(cr, 0xFFFFFF);
    cairo_fill(cr);
    Image img = canvas_end(c);
    // A rim factor of its own instead of RIM.
    darken_rim(img, 0.7);
    return img;
}

// ---- eels --------------------------------------------------------------------

constexpr int EEL_W = 48, EEL_H = 20;
// The calm 48 by 20 area sits 16 pixels in from the left and top. That leaves 80 - 48 - 16 = 16
// columns on the right for the lunge and 44 - 20 - 16 = 8 rows below.
constexpr int EEL_ATTACK_W = 80, EEL_ATTACK_H = 44;
constexpr int EEL_ATTACK_SHIFT = 16; // the game draws attack frames this far up and left
constexpr int EEL_FRAMES = 4;
constexpr uint32_t EEL_BODY = 0x86AE34, EEL_BELLY = 0xD8E07A, EEL_SPOT = 0x4E6C1A, EEL_FIN = 0x5E7E1E,
                   EEL_EYE = 0xFFE040, EEL_MOUTH = 0x5A1010, EEL_TOOTH = 0xFFFFF0;

struct Pt {
    double x, y;
};

// A body drawn as a tube along a spine, thin at the tail, thick at the head.
void eel_tube(cairo_t* cr, const std::vector<Pt>& spine, double r_tail, double r_head)
{
    const int n = int(spine.size());
    // fin ridge first
    cairo_move_to(cr, spine[0].x, spine[0].y - r_tail);
    for (int i = 1; i < n; i++) {
        // The radius grows evenly along the spine. From 1.2 at the tail to 3.8 at the head it is
        // 2.5 half way.
        const double r = r_tail + (r_head - r_tail) * i / (n - 1);
        cairo_line_to(cr, spine[i].x, spine[i].y - r - 0.9);
    }
    stroke_round(cr, EEL_FIN, 1.6);
    // Two full passes, first the body discs and then the belly. In a single pass each new body
    // disc would paint over the belly of the one before it.
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < n; i++) {
            const double r = r_tail + (r_head - r_tail) * i / (n - 1);
            if (pass == 0)
                ellipse_path(cr, spine[i].x, spine[i].y, r, r);
            else
                ellipse_path(cr, spine[i].x, spine[i].y + r * 0.45, r * 0.8, r * 0.45);
            set_rgb(cr, pass == 0 ? EEL_BODY : EEL_BELLY);
            cairo_fill(cr);
        }
    // A spot on every fourth spine point, leaving out the first three and the last three, where
    // the tail is thin and the head goes on.
    for (int i = 3; i < n - 3; i += 4) {
        ellipse_path(cr, spine[i].x + 0.5, spine[i].y - 1.0 + (i % 8 ? 0.8 : 0), 0.9, 0.8);
        set_rgb(cr, EEL_SPOT);
        cairo_fill(cr);
    }
}

// The head at (hx, hy) pointing at angle a, jaws open by gape (radians).
void eel_head(cairo_t* cr, double hx, double hy, double a, double gape)
{
    cairo_save(cr);
    cairo_translate(cr, hx, hy);
    cairo_rotate(cr, a);
    // lower jaw
    cairo_save(cr);
    // A positive angle turns clockwise on screen, so for a head facing right the jaw drops. The
    // inner restore undoes this turn, so the upper head stays where it is.
    cairo_rotate(cr, gape);
    cairo_move_to(cr, -3, 0);
    cairo_line_to(cr, 7.5, 0.4);
    cairo_line_to(cr, 6.5, 2.4);
    cairo_line_to(cr, -3, 3.2);
    cairo_close_path(cr);
    set_rgb(cr, EEL_BELLY);
    cairo_fill(cr);
    cairo_restore(cr);
    // The limit is strict: the gape of 0.05 in EEL_GAPE counts as shut and shows no teeth, while
    // the 0.06 of the calm frames opens a thin line.
    if (gape > 0.05) { // open mouth and teeth
        cairo_move_to(cr, -2, 0);
        cairo_line_to(cr, 7.5, -0.2);
        // The point 7.5 along the jaw, turned by the gape, so the red wedge follows the dropping
        // jaw. For a gape of 0.75 it is at about (5.5, 5.1).
        cairo_line_to(cr, 7.5 * std::cos(gape), 7.5 * std::sin(gape));
        cairo_close_path(cr);
        set_rgb(cr, EEL_MOUTH);
        cairo_fill(cr);
        for (int t = 0; t < 3; t++) {
            const double tx = 1.5 + t * 2.2;
            cairo_move_to(cr, tx - 0.6, -0.1);
            cairo_line_to(cr, tx, 1.3);
            cairo_line_to(cr, tx + 0.6, -0.1);
            set_rgb(cr, EEL_TOOTH);
            cairo_fill(cr);
        }
    }
    // upper head
    cairo_move_to(cr, -5, -4);
    cairo_curve_to(cr, 0, -5.5, 6, -3.5, 8.5, -0.6);
    cairo_line_to(cr, 8.5, 0.2);
    cairo_line_to(cr, -5, 1.8);
    cairo_close_path(cr);
    set_rgb(cr, EEL_BODY);
    cairo_fill(cr);
    ellipse_path(cr, 3.2, -2.2, 1.3, 1.2);
    set_rgb(cr, EEL_EYE);
    cairo_fill(cr);
    ellipse_path(cr, 3.5, -2.2, 0.55, 0.8);
    set_rgb(cr, 0x000000);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Facing right, calm: a gentle wave runs down the body.
Image draw_eel_calm(int frame)
{
    Canvas c = canvas_begin(EEL_W, EEL_H);
    std::vector<Pt> spine;
    constexpr int SEGMENTS = 40;
    // A quarter turn per frame, so frame 4 would equal frame 0 and the loop has no jump.
    const double phase = 2 * M_PI * frame / EEL_FRAMES;
    for (int i = 0; i <= SEGMENTS; i++) {
        const double t = double(i) / SEGMENTS;
        // The swing shrinks from 3.6 pixels at the tail to 0.4 at the head, which keeps the head
        // almost still.
        const double amp = 3.2 * (1 - t) + 0.4;
        // Subtracting the phase moves the wave crests towards larger t, that is towards the head,
        // as the frames advance.
        spine.push_back({3 + t * 34, 10.5 + amp * std::sin(2 * M_PI * t * 1.2 - phase)});
    }
    eel_tube(c.cr, spine, 1.2, 3.8);
    // The head's origin is 2.5 pixels beyond the last spine point at x = 37. Its snout reaches 8.5
    // further, to 48, the right edge of the frame. The jaws open slightly in odd frames.
    eel_head(c.cr, 39.5, spine.back().y, 0, 0.06 * (frame % 2));
    Image img = canvas_end(c);
    darken_rim(img, RIM);
    return img;
}

// Facing right, lunging: the front of the body rears up and the jaws snap.
constexpr std::array<double, EEL_FRAMES> EEL_GAPE = {0.25, 0.75, 0.05, 0.55};
// Extra length of the lunge in pixels. The longest reach, 10, falls in the frame where the gape is
// down to 0.05, so the bite closes at full stretch.
constexpr std::array<double, EEL_FRAMES> EEL_REACH = {2, 6, 10, 5};

Image draw_eel_attack(int frame)
{
    Canvas c = canvas_begin(EEL_ATTACK_W, EEL_ATTACK_H);
    // Offsets that put the tail where the calm frame has it, allowing for the shift with which the
    // game draws these frames.
    const double ox = EEL_ATTACK_SHIFT, oy = EEL_ATTACK_SHIFT;
    const double reach = EEL_REACH[frame];
    std::vector<Pt> spine;
    constexpr int SEGMENTS = 44;
    for (int i = 0; i <= SEGMENTS; i++) {
        const double t = double(i) / SEGMENTS;
        const double x = ox + 3 + t * (32 + reach);
        // The rear half stays down. From the middle on the lift grows with the square of the
        // distance, so it starts without a kink; in frame 2 the head ends up 14 + 10 * 0.4 = 18
        // pixels higher.
        const double lift = t < 0.5 ? 0 : std::pow((t - 0.5) / 0.5, 2) * (14 + reach * 0.4);
        // The wave fades to nothing at the head, so the lift alone decides how high the jaws are.
        const double wave = 2.2 * (1 - t) * std::sin(2 * M_PI * t - frame);
        spine.push_back({x, oy + 11 + wave - lift});
    }
    eel_tube(c.cr, spine, 1.2, 4.2);
    const Pt& h = spine.back();
    // Taking the direction over the last three segments gives a steadier angle than a single one.
    // 60 percent of it is used, so the head points up less steeply than the neck.
    const Pt& b = spine[spine.size() - 4];
    eel_head(c.cr, h.x + 1, h.y, std::atan2(h.y - b.y, h.x - b.x) * 0.6, EEL_GAPE[frame]);
    Image img = canvas_end(c);
    darken_rim(img, RIM);
    return img;
}

// ---- shark -------------------------------------------------------------------

constexpr int SHARK_W = 48, SHARK_H = 26;
constexpr uint32_t SHARK_BACK = 0x5C7288, SHARK_BELLY = 0xE6ECF0, SHARK_FIN = 0x4A5E72, SHARK_EYE = 0x0A0A10,
                   SHARK_MOUTH = 0x7A1420, SHARK_TOOTH = 0xFFFFFF, SHARK_GILL = 0x3A4A5A;
// Tail sweep per swim frame A, B, C, D (in pixels at the fin tips).
constexpr int SHARK_SWIM_FRAMES = 4;
constexpr std::array<double, SHARK_SWIM_FRAMES> SHARK_TAIL = {0, 2.5, 0, -2.5};

// Side view facing right; gape 0 = closed, 1 = half, 2 = wide open.
void shark_side(cairo_t* cr, double tail, int gape)
{
    // tail fin
    cairo_move_to(cr, 11, 11.5);
    cairo_line_to(cr, 1.5, 1.5 + tail);
    cairo_line_to(cr, 5, 12.5 + tail * 0.3);
    cairo_line_to(cr, 2.5, 21.5 + tail * 0.6);
    cairo_line_to(cr, 11, 14.5);
    cairo_close_path(cr);
    set_rgb(cr, SHARK_FIN);
    cairo_fill(cr);
    // dorsal fin
    cairo_move_to(cr, 20, 7.5);
    cairo_curve_to(cr, 22, 4, 23.5, 2, 25, 0.8);
    cairo_line_to(cr, 30, 7.5);
    cairo_close_path(cr);
    set_rgb(cr, SHARK_FIN);
    cairo_fill(cr);
    // body
    const double jaw = gape * 2.4;
    cairo_move_to(cr, 9.5, 12);
    cairo_curve_to(cr, 18, 7.5, 32, 5.5, 41, 8.5);
    cairo_curve_to(cr, 45, 10, 47.5, 12.5, 47.5, 13.5);
    cairo_line_to(cr, 44, 15.5 + jaw);
    cairo_curve_to(cr, 36, 19 + jaw * 0.6, 24, 20.5, 9.5, 14.5);
    cairo_close_path(cr);
    // The two middle stops are close together, at about rows 13 and 14.7, which makes a clear line
    // between the dark back and the pale belly.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 6, 0, 20);
    cairo_pattern_add_color_stop_rgb(p, 0.0, 0.30, 0.39, 0.47);
    cairo_pattern_add_color_stop_rgb(p, 0.50, 0.44, 0.53, 0.61);
    cairo_pattern_add_color_stop_rgb(p, 0.62, 0.88, 0.91, 0.93);
    cairo_pattern_add_color_stop_rgb(p, 1.0, 0.92, 0.94, 0.96);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // pectoral fin
    cairo_move_to(cr, 29, 17);
    cairo_line_to(cr, 23, 24.5);
    cairo_line_to(cr, 33, 18);
    cairo_close_path(cr);
    set_rgb(cr, SHARK_FIN);
    cairo_fill(cr);
    // gills
    for (int i = 0; i < 3; i++) {
        cairo_move_to(cr, 33 + i * 1.6, 11);
        cairo_line_to(cr, 32.4 + i * 1.6, 15);
        stroke_round(cr, SHARK_GILL, 0.6);
    }
    // mouth
    if (gape > 0) {
        cairo_move_to(cr, 36, 14.5);
        cairo_line_to(cr, 46.5, 13.2);
        cairo_line_to(cr, 44, 15.5 + jaw);
        cairo_close_path(cr);
        set_rgb(cr, SHARK_MOUTH);
        cairo_fill(cr);
        // Each round draws one upper and one lower tooth. The upper ones stay put; the lower ones
        // move down with the jaw, by 30 percent of it at the back and 90 percent at the front,
        // along the slope of the mouth's lower edge.
        for (int t = 0; t < 4; t++) {
            const double tx = 38.5 + t * 2.0;
            cairo_move_to(cr, tx - 0.7, 14.2 - t * 0.25);
            cairo_line_to(cr, tx, 15.8 - t * 0.2);
            cairo_line_to(cr, tx + 0.7, 14.0 - t * 0.25);
            set_rgb(cr, SHARK_TOOTH);
            cairo_fill(cr);
            cairo_move_to(cr, tx - 0.9, 15.5 + jaw * (0.3 + 0.2 * t));
            cairo_line_to(cr, tx - 0.2, 14.2 + jaw * (0.3 + 0.2 * t));
            cairo_line_to(cr, tx + 0.5, 15.5 + jaw * (0.3 + 0.2 * t));
            cairo_fill(cr);
        }
    } else {
        cairo_move_to(cr, 38, 15.2);
        cairo_curve_to(cr, 41, 15.6, 43, 15.2, 45, 14.4);
        stroke_round(cr, SHARK_GILL, 0.8);
    }
    // eye
    ellipse_path(cr, 40.5, 11, 1.1, 1.1);
    set_rgb(cr, SHARK_EYE);
    cairo_fill(cr);
}

Image draw_shark(double tail, int gape, double squeeze)
{
    Canvas c = canvas_begin(SHARK_W, SHARK_H);
    // These three calls scale the width about the middle column and not about x = 0. With a
    // squeeze of 0.6 the snout goes from 47.5 to 24 + 23.5 * 0.6 = 38.1, and the shark stays
    // centred in its frame while it turns.
    cairo_translate(c.cr, SHARK_W / 2.0, 0);
    cairo_scale(c.cr, squeeze, 1);
    cairo_translate(c.cr, -SHARK_W / 2.0, 0);
    shark_side(c.cr, tail, gape);
    Image img = canvas_end(c);
    darken_rim(img, RIM);
    return img;
}

// Head-on, half way through a turn.
Image draw_shark_front()
{
    Canvas c = canvas_begin(SHARK_W, SHARK_H);
    cairo_t* cr = c.cr;
    const double cx = SHARK_W / 2.0;
    cairo_move_to(cr, cx - 2.5, 6);
    cairo_line_to(cr, cx, 0.8);
    cairo_line_to(cr, cx + 2.5, 6);
    set_rgb(cr, SHARK_FIN);
    cairo_fill(cr);
    // Running side over -1 and 1 mirrors a part about the centre line; the fins, and below them
    // the eyes, are built this way.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, cx + side * 6, 15);
        cairo_line_to(cr, cx + side * 19, 22);
        cairo_line_to(cr, cx + side * 7, 19);
        cairo_close_path(cr);
        set_rgb(cr, SHARK_FIN);
        cairo_fill(cr);
    }
    // The round body is painted over the roots of the fins. It spans rows 5 to 22, the same rows
    // as its gradient.
    ellipse_path(cr, cx, 13.5, 8.5, 8.5);
    fill_vgrad(cr, 5, 0x50667C, 22, SHARK_BELLY);
    for (int side = -1; side <= 1; side += 2) {
        ellipse_path(cr, cx + side * 6.2, 11.5, 1.1, 1.2);
        set_rgb(cr, SHARK_EYE);
        cairo_fill(cr);
    }
    cairo_move_to(cr, cx - 4.5, 17);
    cairo_curve_to(cr, cx - 2, 15.5, cx + 2, 15.5, cx + 4.5, 17);
    stroke_round(cr, SHARK_MOUTH, 1.0);
    Image img = canvas_end(c);
    darken_rim(img, RIM);
    return img;
}

// ---- swordfish -----------------------------------------------------------------

constexpr int SWORD_W = 56, SWORD_H = 24, SWORD_FRAMES = 3;
constexpr uint32_t SWORD_FIN = 0x2A4496, SWORD_BILL = 0x3A4A6A, SWORD_STRIPE = 0x6A8AE0;
constexpr std::array<double, SWORD_FRAMES> SWORD_TAIL = {0, 2.5, -2.5};

// Same contract as shark_side: plain frame coordinates, with the caller's transform applied from
// outside. The full tail offset goes to the upper tip and half of it to the lower one.
void swordfish_side(cairo_t* cr, double tail)
{
    // crescent tail
    cairo_move_to(cr, 10, 12);
    cairo_curve_to(cr, 6, 8, 3, 4 + tail, 1, 1.5 + tail);
    cairo_curve_to(cr, 4, 8, 4, 16, 1.5, 22.5 + tail * 0.5);
    cairo_curve_to(cr, 4, 20, 7, 16, 10, 13);
    cairo_close_path(cr);
    set_rgb(cr, SWORD_FIN);
    cairo_fill(cr);
    // sail
    cairo_move_to(cr, 16, 9);
    cairo_curve_to(cr, 18, 3, 22, 0.8, 26, 0.8);
    cairo_curve_to(cr, 30, 1, 34, 4, 36, 8.5);
    cairo_close_path(cr);
    set_rgb(cr, SWORD_FIN);
    // The path is kept after the fill so that it can serve as the clip for the stripes, which are
    // drawn longer than the sail is high and get trimmed to its shape.
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    for (int i = 0; i < 5; i++) {
        cairo_move_to(cr, 18 + i * 4, 10);
        cairo_line_to(cr, 20 + i * 4, 0);
        stroke_round(cr, SWORD_STRIPE, 0.6);
    }
    // Without this the bill, body and eye would be cut to the sail's outline. It removes any clip
    // on the context, so a clip set by a caller wouldn't survive either.
    cairo_reset_clip(cr);
    // bill
    cairo_move_to(cr, 42, 11.2);
    cairo_line_to(cr, 55.5, 11.6);
    cairo_line_to(cr, 42, 13.0);
    cairo_close_path(cr);
    set_rgb(cr, SWORD_BILL);
    cairo_fill(cr);
    // body
    cairo_move_to(cr, 9, 12.5);
    cairo_curve_to(cr, 18, 7.5, 34, 6.5, 44, 11);
    cairo_line_to(cr, 45, 12.5);
    cairo_curve_to(cr, 34, 17.5, 18, 17.5, 9, 12.5);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 7, 0, 17);
    cairo_pattern_add_color_stop_rgb(p, 0.0, 0.14, 0.22, 0.50);
    cairo_pattern_add_color_stop_rgb(p, 0.45, 0.30, 0.44, 0.78);
    cairo_pattern_add_color_stop_rgb(p, 0.60, 0.80, 0.84, 0.92);
    cairo_pattern_add_color_stop_rgb(p, 1.0, 0.88, 0.90, 0.96);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // pectoral fin and eye
    cairo_move_to(cr, 34, 14);
    cairo_line_to(cr, 28, 20);
    cairo_line_to(cr, 37, 14.6);
    cairo_close_path(cr);
    set_rgb(cr, SWORD_FIN);
    cairo_fill(cr);
    ellipse_path(cr, 39.5, 10.8, 1.2, 1.2);
    set_rgb(cr, 0xFFFFFF);
    cairo_fill(cr);
    ellipse_path(cr, 39.8, 10.8, 0.7, 0.8);
    set_rgb(cr, 0x000000);
    cairo_fill(cr);
}

Image draw_swordfish(double tail, double squeeze)
{
    Canvas c = canvas_begin(SWORD_W, SWORD_H);
    // Squeezes about the middle column, 28. At 0.6 the tip of the bill goes from 55.5 to 44.5.
    cairo_translate(c.cr, SWORD_W / 2.0, 0);
    cairo_scale(c.cr, squeeze, 1);
    cairo_translate(c.cr, -SWORD_W / 2.0, 0);
    swordfish_side(c.cr, tail);
    Image img = canvas_end(c);
    darken_rim(img, RIM);
    return img;
}

Image draw_swordfish_front()
{
    Canvas c = canvas_begin(SWORD_W, SWORD_H);
    cairo_t* cr = c.cr;
    const double cx = SWORD_W / 2.0;
    cairo_move_to(cr, cx - 2, 7);
    cairo_curve_to(cr, cx - 1.5, 3, cx, 1, cx, 0.8);
    cairo_curve_to(cr, cx, 1, cx + 1.5, 3, cx + 2, 7);
    set_rgb(cr, SWORD_FIN);
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, cx + side * 4, 14);
        cairo_line_to(cr, cx + side * 12, 20);
        cairo_line_to(cr, cx + side * 5, 17);
        cairo_close_path(cr);
        set_rgb(cr, SWORD_FIN);
        cairo_fill(cr);
    }
    // The body hides the roots of the dorsal and side fins. The bill comes after it here, unlike
    // in the side view, because it points at the viewer.
    ellipse_path(cr, cx, 12, 6, 6.2);
    fill_vgrad(cr, 6, 0x2A3C80, 18, 0xD8DCEA);
    ellipse_path(cr, cx, 11.5, 1.3, 1.3); // the bill, seen end on
    set_rgb(cr, SWORD_BILL);
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        ellipse_path(cr, cx + side * 4.3, 10, 1.0, 1.1);
        set_rgb(cr, 0x000000);
        cairo_fill(cr);
    }
    Image img = canvas_end(c);
    darken_rim(img, RIM);
    return img;
}

// ---- squid -------------------------------------------------------------------

constexpr int SQUID_W = 50, SQUID_H = 38, SQUID_FRAMES = 4;
// Columns 17 to 32 cover x from 17 to 33, so their middle is 25, on the border between two pixels.
constexpr double SQUID_CX = 25; // the middle of its contact box (columns 17..32)
constexpr uint32_t SQUID_BODY = 0xF4C4CC, SQUID_DARK = 0xC86878, SQUID_SPOT = 0xB04858, SQUID_ARM = 0xE8A0B0;
// Spread of the arms per frame: streamlined, opening, wide, closing.
constexpr std::array<double, SQUID_FRAMES> SQUID_SPREAD = {0.1, 0.5, 1.0, 0.7};

// The arms are placed by a factor u from -1 at the left to 1 at the right, and spread scales how
// far they fan out. Mantle and head don't change between frames, so the squid's body stays steady
// over its contact box.
Image draw_squid(int frame)
{
    Canvas c = canvas_begin(SQUID_W, SQUID_H);
    cairo_t* cr = c.cr;
    const double spread = SQUID_SPREAD[frame];
    const double cx = SQUID_CX;
    // arms
    constexpr int ARMS = 8;
    for (int i = 0; i < ARMS; i++) {
        const double u = (i - (ARMS - 1) / 2.0) / ((ARMS - 1) / 2.0); // -1..1
        // Arms 2 and 5 are a mirrored pair that is longer and, in the stroke below, thinner than
        // the other six.
        const double len = (i == 2 || i == 5) ? 16 : 12;
        // Opening moves the ends outwards and lifts the outer ones. The rightmost arm ends at (45,
        // 30) when wide open and at about (29.7, 33.6) when streamlined.
        const double ex = cx + u * (3 + 17 * spread), ey = 22 + len - spread * 4 * std::fabs(u);
        cairo_move_to(cr, cx + u * 3, 22);
        // The end point is kept a pixel above the bottom edge. The long arms need this when nearly
        // closed: with a spread of 0.1 they would end at about 37.8 and are held at 37.
        cairo_curve_to(cr, cx + u * (3 + 8 * spread), 26, ex - u * 2, ey - 4, ex, std::min(ey, SQUID_H - 1.0));
        stroke_round(cr, SQUID_ARM, (i == 2 || i == 5) ? 1.2 : 1.6);
    }
    // fins at the tip of the mantle
    cairo_move_to(cr, cx, 1);
    cairo_line_to(cr, cx - 10, 9);
    cairo_line_to(cr, cx, 12);
    cairo_line_to(cr, cx + 10, 9);
    cairo_close_path(cr);
    set_rgb(cr, SQUID_DARK);
    cairo_fill(cr);
    // mantle
    cairo_move_to(cr, cx, 0.5);
    cairo_curve_to(cr, cx + 6, 5, cx + 6.5, 14, cx + 5.5, 21);
    cairo_line_to(cr, cx - 5.5, 21);
    cairo_curve_to(cr, cx - 6.5, 14, cx - 6, 5, cx, 0.5);
    cairo_close_path(cr);
    fill_vgrad(cr, 0, 0xFFE8EC, 21, SQUID_BODY);
    for (int i = 0; i < 6; i++) {
        ellipse_path(cr, cx - 3 + (i % 3) * 3, 6 + i * 2.3, 0.7, 0.6);
        set_rgb(cr, SQUID_SPOT);
        cairo_fill(cr);
    }
    // head and eyes
    ellipse_path(cr, cx, 22, 5.5, 3);
    set_rgb(cr, SQUID_DARK);
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        ellipse_path(cr, cx + side * 3.6, 21.5, 1.6, 1.6);
        set_rgb(cr, 0xFFF2A0);
        cairo_fill(cr);
        ellipse_path(cr, cx + side * 3.6, 21.7, 0.8, 1.0);
        set_rgb(cr, 0x000000);
        cairo_fill(cr);
    }
    Image img = canvas_end(c);
    darken_rim(img, 0.65);
    return img;
}

// ---- octopus -------------------------------------------------------------------

constexpr int OCTO_W = 56, OCTO_H = 44, OCTO_FRAMES = 4;
constexpr double OCTO_CX = 27.5; // middle of its contact box (columns 10..44)
// It sits on the ground: its arms are cut flat on this row in every frame,
// so the animation never lifts it off its floor nor sinks it in.
constexpr int OCTO_FLOOR_ROW = 39;
constexpr uint32_t OCTO_LIGHT = 0xFFB070, OCTO_BODY = 0xE8682C, OCTO_DARK = 0xA83C14, OCTO_SUCKER = 0xFFD8B0;

Image draw_octopus(int frame)
{
    Canvas c = canvas_begin(OCTO_W, OCTO_H);
    cairo_t* cr = c.cr;
    const double cx = OCTO_CX;
    constexpr int ARMS = 8;
    // The clip is in force for the arms alone. The restore after the loop lifts it again before
    // the suckers and the head are drawn.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, OCTO_W, OCTO_FLOOR_ROW);
    cairo_clip(cr);
    for (int i = 0; i < ARMS; i++) {
        const double u = (i - (ARMS - 1) / 2.0) / ((ARMS - 1) / 2.0);
        // A quarter turn per frame closes the loop after four frames, and 1.1 radians per arm
        // makes the movement ripple from one arm to the next.
        const double wave = std::sin(frame * M_PI / 2 + i * 1.1);
        // The middle arms aim at about row 40.4, give or take one, which is below the cut in each
        // frame; this gives the flat edge on the floor. Towards the sides the arms end up to four
        // rows higher.
        const double ex = cx + u * 24 + wave * 2, ey = 41 + std::fabs(u) * -4 + wave * 1.0;
        // Lies between 1.5 and 3.5 in size and has the sign of the arm's side, so a tip curls
        // outwards however the wave stands.
        const double curl = (u < 0 ? -1 : 1) * (2.5 + wave);
        cairo_move_to(cr, cx + u * 8, 24);
        cairo_curve_to(cr, cx + u * 12, 32 + wave, ex - curl * 2, ey + 2, ex, ey);
        cairo_curve_to(cr, ex + curl, ey - 1.5, ex + curl * 0.2, ey - 3.5, ex - curl * 0.4, ey - 2);
        stroke_round(cr, i % 2 ? OCTO_BODY : OCTO_DARK, 3.4 - std::fabs(u));
    }
    cairo_restore(cr);
    // A separate loop, so that no arm drawn later covers a sucker. They don't depend on the frame.
    for (int i = 0; i < ARMS; i++) { // suckers along the inner arms
        const double u = (i - (ARMS - 1) / 2.0) / ((ARMS - 1) / 2.0);
        ellipse_path(cr, cx + u * 11, 31 + std::fabs(u) * 2, 0.8, 0.8);
        set_rgb(cr, OCTO_SUCKER);
        cairo_fill(cr);
    }
    // head
    const double breathe = 0.6 * std::sin(frame * M_PI / 2);
    ellipse_path(cr, cx, 15, 12.5 + breathe, 12);
    fill_vgrad(cr, 3, OCTO_LIGHT, 27, OCTO_DARK);
    for (int i = 0; i < 5; i++) {
        ellipse_path(cr, cx - 6 + i * 3.2, 6.5 + (i % 2) * 2, 1.0, 0.8);
        set_rgb(cr, OCTO_DARK);
        cairo_fill(cr);
    }
    ellipse_path(cr, cx - 5, 8, 2.5, 1.5);
    set_rgb(cr, 0xFFD8B8);
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        ellipse_path(cr, cx + side * 5, 17, 3.0, 3.2);
        set_rgb(cr, 0xFFFFFF);
        cairo_fill(cr);
        // The offset isn't multiplied by side, so both pupils sit a little to the right and the
        // eyes look the same way.
        ellipse_path(cr, cx + side * 5 + 0.6, 17.6, 1.5, 1.9);
        set_rgb(cr, 0x1A1030);
        cairo_fill(cr);
        ellipse_path(cr, cx + side * 5 + 0.1, 16.8, 0.5, 0.5);
        set_rgb(cr, 0xFFFFFF);
        cairo_fill(cr);
    }
    // a friendly smile: this one gives air
    cairo_move_to(cr, cx - 3, 22);
    cairo_curve_to(cr, cx - 1, 24, cx + 1, 24, cx + 3, 22);
    stroke_round(cr, OCTO_DARK, 1.0);
    Image img = canvas_end(c);
    darken_rim(img, RIM);
    return img;
}

// ---- crab ----------------------------------------------------------------------

constexpr int CRAB_W = 24, CRAB_H = 16;
constexpr uint32_t CRAB_LIGHT = 0xFF8A5A, CRAB_BODY = 0xD8402A, CRAB_DARK = 0x8A1E12, CRAB_EYE = 0x101010;
// Resting poses differ in claws or eyes, and the two walking poses in the direction of the leg
// kick. A pose not named in a test below gets the resting value there.
enum class CrabPose { rest, claws_up, look, pinch, walk_a, walk_b };

// The crab with its body shifted dx pixels right inside a wider frame.
Image draw_crab(CrabPose pose, int dx, int w)
{
    Canvas c = canvas_begin(w, CRAB_H);
    cairo_t* cr = c.cr;
    // All coordinates below belong to the 24-wide crab. The shift is applied here once, and cx
    // comes from CRAB_W and not from w, so the crab has the same shape in a wider frame.
    cairo_translate(cr, dx, 0);
    const double cx = CRAB_W / 2.0;
    // legs, three a side
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 3; k++) {
            // In a walking pose the middle leg of a side goes against the two outer ones, and
            // walk_b reverses walk_a. The kick isn't mirrored, so equal legs on both sides move
            // the same way on screen.
            double kick = 0;
            if (pose == CrabPose::walk_a)
                kick = (k % 2 ? 1.2 : -1.2);
            if (pose == CrabPose::walk_b)
                kick = (k % 2 ? -1.2 : 1.2);
            const double x0 = cx + side * (3 + k * 1.6), y0 = 11;
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x0 + side * (3.5 + k * 0.8) + kick, 12.5);
            cairo_line_to(cr, x0 + side * (4.5 + k * 1.2) + kick, CRAB_H - 0.4);
            stroke_round(cr, CRAB_DARK, 1.1);
        }
    // claws
    const bool up = pose == CrabPose::claws_up;
    const double claw_y = up ? 3.5 : 6.5;
    // How far the pincers stand apart: nearly shut for a pinch, widest with the claws raised, and
    // half open in the other poses.
    const double open = pose == CrabPose::pinch ? 0.1 : (up ? 0.9 : 0.5);
    for (int side = -1; side <= 1; side += 2) {
        const double ax = cx + side * 6, hx = cx + side * 9.3;
        cairo_move_to(cr, ax, 9);
        cairo_line_to(cr, hx, claw_y + 2);
        stroke_round(cr, CRAB_BODY, 1.8);
        cairo_save(cr);
        // Puts the origin at the claw, so raising it moves its parts together; the arm is drawn
        // before this, in crab coordinates.
        cairo_translate(cr, hx, claw_y);
        ellipse_path(cr, 0, 0, 2.4, 2.0);
        set_rgb(cr, CRAB_BODY);
        cairo_fill(cr);
        cairo_move_to(cr, 0, -0.5);
        cairo_line_to(cr, side * 1.5, -2.8 - open * 1.5);
        stroke_round(cr, CRAB_BODY, 1.3);
        cairo_move_to(cr, side * 0.4, -0.6);
        cairo_line_to(cr, -side * 0.6, -2.8 - open);
        stroke_round(cr, CRAB_DARK, 1.1);
        cairo_restore(cr);
    }
    // eye stalks
    const double look = pose == CrabPose::look ? 1.0 : 0.0;
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, cx + side * 2, 7);
        cairo_line_to(cr, cx + side * 2.5 + look, 3);
        stroke_round(cr, CRAB_DARK, 0.9);
        ellipse_path(cr, cx + side * 2.5 + look, 2.5, 1.2, 1.2);
        set_rgb(cr, CRAB_EYE);
        cairo_fill(cr);
    }
    // shell
    ellipse_path(cr, cx, 9.5, 7.5, 4.2);
    fill_vgrad(cr, 5.3, CRAB_LIGHT, 13.7, CRAB_BODY);
    cairo_move_to(cr, cx - 3, 11.5);
    cairo_curve_to(cr, cx - 1, 12.5, cx + 1, 12.5, cx + 3, 11.5);
    stroke_round(cr, CRAB_DARK, 0.8);
    Image img = canvas_end(c);
    darken_rim(img, RIM);
    return img;
}

// ---- oyster --------------------------------------------------------------------
// A danger, and it must look like one: a dark, spiny shell that gapes open
// on a red maw set with white fangs, two yellow eyes on its lid.  There is
// no pearl in it: nothing in it can be taken.

constexpr int OYSTER_W = 16, OYSTER_H = 16, OYSTER_FRAMES = 3;
constexpr uint32_t SHELL_LIGHT = 0x8C5C84, SHELL_DARK = 0x34182C, SHELL_LINE = 0x24101E, MAW_DARK = 0x4A0810,
                   MAW_RED = 0xC8202C, FANG = 0xF6F0E0, EYE = 0xFFD020, PUPIL = 0x101010;
// Opening per frame. It scales the maw and the length of the fangs, and zero also selects the
// closed colours.
constexpr std::array<double, OYSTER_FRAMES> OYSTER_OPEN = {0, 2.5, 5.5};
constexpr int OYSTER_FANGS = 4;

// A row of fangs along a lip at height y, pointing down (dir 1) or up (-1).
void oyster_fangs(cairo_t* cr, double y, double dir, double len)
{
    for (int i = 0; i < OYSTER_FANGS; i++) {
        // The upward row is shifted by half the spacing of 3.2. The downward fangs stand at 3.2,
        // 6.4, 9.6 and 12.8 and the upward ones at 4.8, 8.0, 11.2 and 14.4, so the two rows
        // interlock.
        const double x = 3.2 + i * 3.2 + (dir > 0 ? 0 : 1.6);
        cairo_move_to(cr, x - 1.1, y);
        cairo_line_to(cr, x + 0.2, y + dir * len);
        cairo_line_to(cr, x + 1.1, y);
        cairo_close_path(cr);
    }
    set_rgb(cr, FANG);
    cairo_fill(cr);
}

Image draw_oyster(int frame)
{
    Canvas c = canvas_begin(OYSTER_W, OYSTER_H);
    cairo_t* cr = c.cr;
    const double open = OYSTER_OPEN[frame];
    // lower shell, its belly on the sprite's bottom row in every frame: the
    // oyster sits on the sea bed
    cairo_move_to(cr, 0.5, 11);
    // The curve stays well short of its control points: with these at 17.4 and 17.6 its lowest
    // point is about 15.9, just inside the 16 rows.
    cairo_curve_to(cr, 2, 17.4, 13, 17.6, 15.5, 11);
    cairo_close_path(cr);
    fill_vgrad(cr, 11, SHELL_LIGHT, 16, SHELL_DARK);
    // the maw and the lower fangs
    const double gape = 1.2 + open * 0.55;
    ellipse_path(cr, 8, 11, 6.8, gape);
    set_rgb(cr, open > 0 ? MAW_DARK : SHELL_LINE);
    cairo_fill(cr);
    if (open > 0) {
        ellipse_path(cr, 8, 11 + gape * 0.35, 4.0, gape * 0.45);
        set_rgb(cr, MAW_RED);
        cairo_fill(cr);
    }
    oyster_fangs(cr, 11.6, -1, 1.6 + open * 0.25);
    // upper shell, hinged at the right, spines along its back
    cairo_save(cr);
    cairo_translate(cr, 15, 11);
    cairo_rotate(cr, -open * 0.09);
    cairo_translate(cr, -15, -11);
    cairo_move_to(cr, 0.5, 11);
    cairo_line_to(cr, 0.8, 8.0);
    // Points of the jagged back from left to right. They alternate between a notch and a spine
    // tip, the smaller row being the tip.
    const double spines[][2] = {{2.0, 6.6}, {1.6, 4.2},  {4.2, 5.2},  {5.0, 2.6},  {7.0, 4.4},
                                {8.6, 2.2}, {10.0, 4.4}, {12.0, 3.2}, {12.6, 5.6}, {14.8, 6.4}};
    for (const auto& p : spines)
        cairo_line_to(cr, p[0], p[1]);
    cairo_curve_to(cr, 15.4, 8, 15.6, 9.5, 15.5, 11);
    cairo_close_path(cr);
    fill_vgrad(cr, 3, SHELL_LIGHT, 11, SHELL_DARK, true);
    stroke_round(cr, SHELL_LINE, 0.5);
    // Drawn before the restore, so these fangs, and the eyes and brows after them, are part of the
    // lid and share its transform.
    oyster_fangs(cr, 10.4, 1, 1.6 + open * 0.25);
    // eyes on the lid: they narrow as it snaps shut
    for (double ex : {5.0, 9.0}) {
        ellipse_path(cr, ex, 7.6, 1.3, 1.0);
        set_rgb(cr, EYE);
        cairo_fill(cr);
        ellipse_path(cr, ex + 0.3, 7.7, 0.4, 0.8);
        set_rgb(cr, PUPIL);
        cairo_fill(cr);
    }
    // Two separate lines stroked together. Their inner ends are lower than the outer ones, which
    // makes the brows frown.
    cairo_move_to(cr, 3.4, 5.9);
    cairo_line_to(cr, 6.4, 6.8);
    cairo_move_to(cr, 10.6, 5.9);
    cairo_line_to(cr, 7.6, 6.8);
    stroke_round(cr, SHELL_LINE, 0.8);
    cairo_restore(cr);
    Image img = canvas_end(c);
    darken_rim(img, RIM);
    return img;
}

} // namespace

// Fills the sea part of the sprite table. The images are assigned by index and nothing is
// appended, so s must already be large enough for each id used here. Mirrored sprites are made
// from entries stored just before, so an original has to be drawn ahead of its mirror image.
void draw_sea_sprites(std::vector<Image>& s)
{
    for (int size = 0; size < BUBBLE_SIZES; size++) {
        for (int f = 0; f < BUBBLE_FRAMES[size]; f++)
            s[BUBBLE_FIRST[size] + f] = draw_bubble(size, f);
        s[spr::BUBBLE_BURST + size] = draw_bubble_burst(size);
    }
    // The third right-facing frame has an id of its own, so the ids are listed and not counted up
    // from the first. The assertion stops the build if a frame is added without its id.
    const int whale_right[] = {spr::WHALE_R, spr::WHALE_R + 1, spr::WHALE_R_C};
    static_assert(std::size(whale_right) == WHALE_FRAMES, "an entry for each of WHALE_FRAMES");
    for (int f = 0; f < WHALE_FRAMES; f++) {
        s[spr::WHALE_L + f] = draw_whale(f);
        s[whale_right[f]] = mirror_x(s[spr::WHALE_L + f]);
    }
    const int jelly_first[] = {spr::JELLY_PINK, spr::JELLY_BLUE, spr::JELLY_VIOLET};
    static_assert(std::size(jelly_first) == JELLY_KINDS, "an entry for each of JELLY_KINDS");
    for (int k = 0; k < JELLY_KINDS; k++)
        for (int f = 0; f < JELLY_FRAMES; f++)
            s[jelly_first[k] + f] = draw_jelly(k, f);
    for (int f = 0; f < EEL_FRAMES; f++) {
        // The drawing functions put the head on the right. The EEL_L ids take that picture as it
        // is and the EEL_R ids its mirror image, for the calm and the attack frames alike.
        s[spr::EEL_L_CALM + f] = draw_eel_calm(f);
        s[spr::EEL_R_CALM + f] = mirror_x(s[spr::EEL_L_CALM + f]);
        s[spr::EEL_L_ATTACK + f] = draw_eel_attack(f);
        s[spr::EEL_R_ATTACK + f] = mirror_x(s[spr::EEL_L_ATTACK + f]);
    }
    // shark: four swim frames each way, two jaw frames, three turn frames
    const int right_swim[] = {spr::SHARK_R_A, spr::SHARK_R_B, spr::SHARK_R_C, spr::SHARK_R_D};
    static_assert(std::size(right_swim) == SHARK_SWIM_FRAMES, "an entry for each of SHARK_SWIM_FRAMES");
    const int left_swim[] = {spr::SHARK_L_A, spr::SHARK_L_B, spr::SHARK_L_C, spr::SHARK_L_D};
    static_assert(std::size(left_swim) == SHARK_SWIM_FRAMES, "an entry for each of SHARK_SWIM_FRAMES");
    for (int f = 0; f < SHARK_SWIM_FRAMES; f++) {
        s[right_swim[f]] = draw_shark(SHARK_TAIL[f], 0, 1.0);
        s[left_swim[f]] = mirror_x(s[right_swim[f]]);
    }
    // The jaw frames also swing the tail, 1.5 pixels one way and then the other, so the shark
    // keeps swimming while it bites.
    s[spr::SHARK_R_JAW1] = draw_shark(1.5, 1, 1.0);
    s[spr::SHARK_R_JAW2] = draw_shark(-1.5, 2, 1.0);
    s[spr::SHARK_L_JAW1] = mirror_x(s[spr::SHARK_R_JAW1]);
    s[spr::SHARK_L_JAW2] = mirror_x(s[spr::SHARK_R_JAW2]);
    // Width factor for the frames on either side of the head-on view, shared by the shark and the
    // swordfish. The order of a turn is squeezed side view, front view, squeezed mirror image.
    constexpr double TURN_SQUEEZE = 0.6;
    s[spr::SHARK_TURN_R] = draw_shark(0, 0, TURN_SQUEEZE);
    s[spr::SHARK_TURN_MID] = draw_shark_front();
    s[spr::SHARK_TURN_L] = mirror_x(s[spr::SHARK_TURN_R]);
    for (int f = 0; f < SWORD_FRAMES; f++) {
        s[spr::SWORD_R + f] = draw_swordfish(SWORD_TAIL[f], 1.0);
        s[spr::SWORD_L + f] = mirror_x(s[spr::SWORD_R + f]);
    }
    s[spr::SWORD_TURN_R] = draw_swordfish(0, TURN_SQUEEZE);
    s[spr::SWORD_TURN_MID] = draw_swordfish_front();
    s[spr::SWORD_TURN_L] = mirror_x(s[spr::SWORD_TURN_R]);
    for (int f = 0; f < SQUID_FRAMES; f++)
        s[spr::SQUID + f] = draw_squid(f);
    for (int f = 0; f < OCTO_FRAMES; f++)
        s[spr::OCTOPUS + f] = draw_octopus(f);
    // crab: resting poses fill the 24-wide frame; a step right shifts the
    // body 1..3 pixels inside a 27-wide frame before the game moves it 4;
    // a step left starts after the game has moved it 3 left (then 1 more at
    // sprite 103), so its body sits 2, 2, 1 pixels in from a 26-wide frame.
    s[spr::CRAB_REST] = draw_crab(CrabPose::rest, 0, CRAB_W);
    s[spr::CRAB_CLAWS] = draw_crab(CrabPose::claws_up, 0, CRAB_W);
    s[spr::CRAB_EYES] = draw_crab(CrabPose::look, 0, CRAB_W);
    s[spr::CRAB_PINCH] = draw_crab(CrabPose::pinch, 0, CRAB_W);
    // The extra three columns are the largest shift of the step, so the last frame has the crab
    // against the right edge. The legs alternate between the two walking poses.
    s[spr::CRAB_R1] = draw_crab(CrabPose::walk_a, 1, CRAB_W + 3);
    s[spr::CRAB_R2] = draw_crab(CrabPose::walk_b, 2, CRAB_W + 3);
    s[spr::CRAB_R3] = draw_crab(CrabPose::walk_a, 3, CRAB_W + 3);
    // Two extra columns, matching the largest offset of this step. The crab moves left inside the
    // frame just in the last one.
    s[spr::CRAB_L1] = draw_crab(CrabPose::walk_a, 2, CRAB_W + 2);
    s[spr::CRAB_L2] = draw_crab(CrabPose::walk_b, 2, CRAB_W + 2);
    s[spr::CRAB_L3] = draw_crab(CrabPose::walk_a, 1, CRAB_W + 2);
    for (int f = 0; f < OYSTER_FRAMES; f++)
        s[spr::OYSTER + f] = draw_oyster(f);
}
