// fuzz_bmp.cpp -- the pictures: each input is decoded as every picture of
// the game and as one of no particular size; an accepted picture must
// have a size its name allows, and is converted to the display's format
// as the game converts it.
#include "fuzz_support.h"

#include "gfx.h"

#include <SDL.h>

static const sPictureNeed ANY_SIZE = {"other.bmp", 1, 1, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE};

static void try_as(const uint8_t* data, size_t size, const sPictureNeed& need)
{
    char why[200] = "";
    SDL_Surface* pic = decode_bmp(data, size, need.name, why, sizeof why);
    if (!pic) {
        fuzz_check_reason(why, need.name);
        return;
    }
    if (pic->w < need.min_w || pic->w > need.max_w || pic->h < need.min_h || pic->h > need.max_h)
        fuzz_fail("%s accepted at %d x %d", need.name, pic->w, pic->h);
    SDL_Surface* shown = SDL_DisplayFormat(pic);
    if (shown)
        SDL_FreeSurface(shown);
    SDL_FreeSurface(pic);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_init_video();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int i = 0; i < NB_PICTURES; i++)
        try_as(data, size, tab_pictures[i]);
    try_as(data, size, ANY_SIZE);
    return 0;
}
