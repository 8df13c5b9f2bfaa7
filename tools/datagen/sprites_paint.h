// sprites_paint.h -- cairo helpers and the stroke lettering used by the art.
#pragma once

#include "datagen.h"

#include <cairo.h>
#include <string>

// A transparent cairo canvas for one sprite or picture.
struct Canvas {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int w = 0, h = 0;
};
Canvas canvas_begin(int w, int h);
// Cuts the drawing against the key (image_from_cairo) and frees the canvas.
Image canvas_end(Canvas& c);

void set_rgb(cairo_t* cr, uint32_t rgb, double alpha = 1.0);
void ellipse_path(cairo_t* cr, double cx, double cy, double rx, double ry);
void rounded_rect_path(cairo_t* cr, double x, double y, double w, double h, double r);
// Fills the current path with a vertical gradient from top to bottom; the
// path is kept when preserve is true.
void fill_vgrad(cairo_t* cr, double y0, uint32_t top, double y1, uint32_t bottom, bool preserve = false);
// Strokes the current path with round ends, keeping or dropping it.
void stroke_round(cairo_t* cr, uint32_t rgb, double width, bool preserve = false);

uint32_t mix_rgb(uint32_t a, uint32_t b, double t); // t = 0 gives a
uint32_t scale_rgb(uint32_t c, double k);

Image mirror_x(const Image& img);
// Opaque pixels that touch the key (or the edge) get darker by factor k:
// the dark rim that keeps sprites readable over busy tiles.
void darken_rim(Image& img, double k);
// Every opaque pixel moved toward rgb by amount (0..1): the hit flash.
Image tint(const Image& img, uint32_t rgb, double amount);
// Copies src into a larger transparent picture at (dx, dy).
Image place(const Image& src, int w, int h, int dx, int dy);

// Stroke lettering: capitals, digits and , . - ! ' : ? drawn from short
// polylines on a 4 x 6 grid, a dark outline under a two-colour gradient.
struct Lettering {
    double cell_w = 15, cell_h = 16; // box of one glyph
    double advance = 16;             // pen step per character
    double pad = 2.2;                // inset of the grid inside the box
    double weight = 2.2;             // stroke width of the letter body
    double outline = 1.6;            // extra width of the dark outline (per side)
    uint32_t top = 0xFFF4B0, bottom = 0xE89A20, edge = 0x20140A;
};
// Width of a text in pixels.
double lettering_width(const Lettering& l, const std::string& text);
// Draws text with its first box's top-left at (x, y).
void draw_lettering(cairo_t* cr, const Lettering& l, double x, double y, const std::string& text);
// True if the lettering has a glyph for c (space counts).
bool lettering_has(char c);
