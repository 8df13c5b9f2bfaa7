// png_write.h -- writes a picture of the display as a PNG file.
#pragma once

#include <SDL.h>

// Saves `surface` (any pixel format) as an 8-bit RGB PNG.  The pixels are
// stored uncompressed, so the same picture always gives the same bytes.
// Returns false, with errno set, when the file cannot be written; a file
// begun and not finished is removed.
bool save_surface_png(SDL_Surface* surface, const char* path);
