// icon.cpp -- the game's icons: the diver riding a bubble, made from the
// finished sprites so the menu and the home screen show the hero the
// player will steer.
#include "icon.h"

#include "sprites_gen.h"
#include "sprites_paint.h"

#include <algorithm>
#include <iterator>

// The sprites are laid out on a small square of size / zoom pixels, then
// that square is enlarged by zoom to the icon's size.
// clang-format off
const IconRow tab_icons[] = {
    // size zoom opaque
    {  48,  1, false}, // the desktop's window and menu entry
    { 256,  4, false}, // the desktop's menu entry
    { 192,  4, false}, // the web page's manifest and tab
    { 512,  8, false}, // the web page's manifest (splash screen, install)
    { 180,  3, true},  // the web page's Apple touch icon: the system rounds its corners
};
// clang-format on
static_assert(std::size(tab_icons) == ICON_COUNT);

namespace {

constexpr int BIG_BUBBLE = 3;            // the largest bubble size carries the diver
constexpr uint32_t WATER_TOP = 0x3FA9D6; // sunlit water near the surface
constexpr uint32_t WATER_BOTTOM = 0x082A52;
constexpr uint32_t TILE_EDGE = 0x041830;
constexpr double CORNER = 0.18;     // tile corner radius, share of the size
constexpr double EDGE_WIDTH = 0.03; // tile outline, share of the size

// Diver on the big bubble, centred on a base x base square of sprite pixels.
Image sprite_layer(const std::vector<Image>& sprites, int base)
{
    Image layer(base, base);
    const Image& bubble = sprites[spr::BUBBLE3];
    const Image& hero = sprites[spr::HERO_STAND];
    const std::vector<int>& top = BUBBLE_TOP_ROWS[BIG_BUBBLE];

    const int hero_dx = (bubble.w - hero.w) / 2; // hero's left column over the bubble
    // His feet rest on the highest point of the bubble under his body.
    int surface = bubble.h;
    for (int c = HERO_BODY_X0; c <= HERO_BODY_X1; c++)
        surface = std::min(surface, top[size_t(hero_dx + c)]);
    const int hero_dy = surface - HERO_FEET_ROW - 1; // hero's top row, bubble rows
    const int group_h = bubble.h - hero_dy;          // hero top to bubble bottom
    const int bx = (base - bubble.w) / 2;
    const int by = (base - group_h) / 2 - hero_dy;
    blit(layer, bubble, bx, by);
    blit(layer, hero, bx + hero_dx, by + hero_dy);

    // Two small bubbles on their way up, left and right of the diver, only
    // where there is room for them.
    const Image& small = sprites[spr::BUBBLE0];
    const Image& mid = sprites[spr::BUBBLE1];
    if (bx >= small.w)
        blit(layer, small, bx - small.w + 2, by + hero_dy + 2);
    if (base - (bx + bubble.w) >= mid.w / 2)
        blit(layer, mid, bx + bubble.w - mid.w / 3, by + hero_dy + hero.h / 3);
    return layer;
}

} // namespace

cairo_surface_t* draw_icon(const std::vector<Image>& sprites, const IconRow& row)
{
    const int size = row.size;
    if (size % row.zoom != 0)
        datagen_fail("icon of " + std::to_string(size) + " pixels: not a whole multiple of its zoom");
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(s);

    if (row.opaque) {
        cairo_rectangle(cr, 0, 0, size, size);
        fill_vgrad(cr, 0, WATER_TOP, size, WATER_BOTTOM, false);
    } else {
        const double edge = std::max(1.0, size * EDGE_WIDTH);
        rounded_rect_path(cr, edge / 2, edge / 2, size - edge, size - edge, size * CORNER);
        fill_vgrad(cr, 0, WATER_TOP, size, WATER_BOTTOM, true);
        set_rgb(cr, TILE_EDGE);
        cairo_set_line_width(cr, edge);
        cairo_stroke(cr);
    }

    cairo_surface_t* art = cairo_from_image(scale_image(sprite_layer(sprites, size / row.zoom), row.zoom));
    cairo_set_source_surface(cr, art, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(art);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

void gen_icon(const std::string& outdir)
{
    const std::vector<Image> sprites = draw_all_sprites();
    for (const IconRow& row : tab_icons) {
        cairo_surface_t* s = draw_icon(sprites, row);
        const std::string path = outdir + "/icon" + std::to_string(row.size) + ".png";
        if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS)
            datagen_fail("cannot write " + path);
        if (row.size == WINDOW_ICON_SIZE) // the game sets it on its own window
            save_bmp(outdir + "/icon.bmp", image_from_cairo(s));
        cairo_surface_destroy(s);
    }
}
