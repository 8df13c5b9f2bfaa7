// icon.h -- the desktop icon of the game, drawn from its own sprites.
#pragma once

#include "datagen.h"

#include <string>
#include <vector>

// Icon sizes written, in pixels (square).
constexpr int ICON_SIZE_COUNT = 2;
constexpr int ICON_SIZES[ICON_SIZE_COUNT] = {48, 256};

// The icon at one of ICON_SIZES: the diver standing on a big bubble with
// two small ones rising beside him, on a rounded tile of sea water.  The
// sprites are enlarged by whole pixels, so the art stays crisp; outside
// the tile the icon is transparent.  Returns a cairo ARGB32 surface.
cairo_surface_t* draw_icon(const std::vector<Image>& sprites, int size);

constexpr int WINDOW_ICON_SIZE = 48; // pixels of icon.bmp, the window's own icon
// Writes icon48.png and icon256.png into outdir, and the 48-pixel one
// again as icon.bmp (its see-through pixels in the key colour).
void gen_icon(const std::string& outdir);
