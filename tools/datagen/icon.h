// icon.h -- the game's icons, drawn from its own sprites: the desktop's
// menu entry and window, and the web page's manifest, tab and home screen.
#pragma once

#include "datagen.h"

#include <string>
#include <vector>

// The icons the data compiler writes, one row each (icon<size>.png).
struct IconRow {
    int size;    // pixels of the icon (square)
    int zoom;    // sprite pixels become zoom x zoom icon pixels
    bool opaque; // the sea fills the whole square, for systems that round it themselves
};
constexpr int ICON_COUNT = 5;
extern const IconRow tab_icons[];

// The icon of one row: the diver standing on a big bubble with two small
// ones rising beside him, on a rounded tile of sea water (outside the tile
// the icon is transparent), or on a square of it when the row is opaque.
// The sprites are enlarged by whole pixels, so the art stays crisp.
// Returns a cairo ARGB32 surface.
cairo_surface_t* draw_icon(const std::vector<Image>& sprites, const IconRow& row);

constexpr int WINDOW_ICON_SIZE = 48; // pixels of icon.bmp, the window's own icon
// Writes icon<size>.png for every row into outdir, and the 48-pixel one
// again as icon.bmp (its see-through pixels in the key colour).
void gen_icon(const std::string& outdir);
