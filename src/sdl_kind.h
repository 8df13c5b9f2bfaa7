// sdl_kind.h -- which SDL 1.2 the game is running on, found at run time.
//
// The game is written to the SDL 1.2 interface, which two libraries
// give: sdl12-compat, SDL 1.2 drawn and played through SDL 2 (a Linux
// desktop's SDL 1.2 today, and the one the handheld package bundles), and
// the classic SDL 1.2 that older systems and some handheld firmwares
// ship.  A few of the game's ways to the screen and the speaker are for
// sdl12-compat alone: the sound doubler (sound_out.h), which spares
// SDL 2's resampler, and the scaled window that sdl12-compat enlarges or
// whose SDL 2 surface present() writes (gfx.h).  They ask here; with a
// classic SDL the game opens its video mode and its mixer the ordinary
// SDL 1.2 way.  Nothing here is state: the answer comes from the library
// loaded, so the same binary takes either.
#pragma once

#include <SDL.h>

// The first patch level sdl12-compat gives as its version (1.2.50 on);
// the classic SDL 1.2 stopped at 1.2.15.
constexpr int SDL12COMPAT_FIRST_PATCH = 50;

// True when the SDL 1.2 linked at run time is sdl12-compat over SDL 2.
bool sdl_over_sdl2();

#ifndef __EMSCRIPTEN__
// SDL 2 under sdl12-compat knows what SDL 1.2 cannot say: the window's own
// surface (present() writes the picture there, gfx.cpp), the desktop's
// work area, the window manager's frame and the renderers (desktop.cpp).
// Its own types, as far as these calls need them (SDL 2 keeps its binary
// interface for all its versions).
struct Sdl2Rect {
    int x, y, w, h;
};
struct Sdl2PixelFormat {
    Uint32 format;
    void* palette;
    Uint8 BitsPerPixel, BytesPerPixel, padding[2];
    Uint32 Rmask, Gmask, Bmask, Amask;
};
struct Sdl2Surface {
    Uint32 flags;
    Sdl2PixelFormat* format;
    int w, h, pitch;
    void* pixels;
};
struct Sdl2RendererInfo {
    const char* name;
    Uint32 flags, num_texture_formats, texture_formats[16];
    int max_texture_width, max_texture_height;
};

// The SDL 2 calls the game makes, each null where it cannot be had (a
// classic SDL 1.2, an SDL 2 without it).
struct sSdl2Calls {
    void* (*get_window)(); // sdl12-compat's SDL12COMPAT_GetWindow
    Sdl2Surface* (*window_surface)(void*);
    int (*update_window_surface)(void*);
    void* (*get_renderer)(void*);
    int (*renderer_info)(void*, Sdl2RendererInfo*);
    int (*wait_timeout)(void*, int); // SDL_WaitEventTimeout
    int (*usable_bounds)(int, Sdl2Rect*);
    int (*window_display)(void*);
    int (*borders)(void*, int*, int*, int*, int*);
    void (*set_position)(void*, int, int);
    int (*integer_scale)(void*, int);
    int (*nb_render_drivers)();
    int (*render_driver)(int, Sdl2RendererInfo*);
};

// The calls, looked for once, at the first asking (after SDL_Init: SDL 2
// is loaded by then).
const sSdl2Calls& sdl2_calls();
#endif
