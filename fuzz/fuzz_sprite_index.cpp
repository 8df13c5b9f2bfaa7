// fuzz_sprite_index.cpp -- sprites.idx against a sheet of the real size;
// every sprite of an accepted index is drawn at the screen's edges.
#include "fuzz_support.h"

#include "gfx.h"

#include <cstring>

static constexpr int SHEET_W = 512, SHEET_H = 352; // pixels, as the data compiler draws sprites.bmp

// Where each sprite is drawn: inside, and hanging over every edge.
static const int tab_fuzz_spots[][2] = {{150, 100}, {-8, -8}, {316, 236}, {-40, 250}};

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_init_video();
    pic_sprites = fuzz_blank_surface(SHEET_W, SHEET_H);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SDL_Rect rects[NB_SPRITES];
    char why[160] = "";
    if (!check_sprite_index(data, size, SHEET_W, SHEET_H, rects, why, sizeof why)) {
        fuzz_check_reason(why, "sprites.idx");
        return 0;
    }
    for (const SDL_Rect& r : rects)
        if (r.x < 0 || r.y < 0 || r.x + r.w > SHEET_W || r.y + r.h > SHEET_H)
            fuzz_fail("accepted a sprite at %d,%d of %d x %d, outside the sheet", r.x, r.y, r.w, r.h);
    std::memcpy(crds_sprites, rects, sizeof rects);
    for (int n = 0; n < NB_SPRITES; n++)
        for (const auto& spot : tab_fuzz_spots)
            draw_sprite(spot[0], spot[1], uint16_t(n));
    return 0;
}
