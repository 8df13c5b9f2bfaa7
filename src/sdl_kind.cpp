// sdl_kind.cpp -- which SDL 1.2 the game is running on.  See sdl_kind.h.
#include "sdl_kind.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

bool sdl_over_sdl2()
{
#ifdef __EMSCRIPTEN__
    return false; // the browser's SDL 1.2 is its own, in JavaScript
#else
    // The version of the library loaded, not of the headers built with.
    const SDL_version* v = SDL_Linked_Version();
    return v && v->major == 1 && v->minor == 2 && v->patch >= SDL12COMPAT_FIRST_PATCH;
#endif
}

#ifndef __EMSCRIPTEN__
template <typename F> static void find_function(F& f, void* lib, const char* name)
{
    f = reinterpret_cast<F>(dlsym(lib, name));
}

const sSdl2Calls& sdl2_calls()
{
    static sSdl2Calls calls;
    static bool looked;
    if (looked)
        return calls;
    looked = true;
    if (!sdl_over_sdl2()) // a classic SDL 1.2 has no SDL 2 underneath
        return calls;
    find_function(calls.get_window, RTLD_DEFAULT, "SDL12COMPAT_GetWindow");
    void* lib = calls.get_window ? dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD) : nullptr;
    if (!lib)
        return calls;
    find_function(calls.window_surface, lib, "SDL_GetWindowSurface");
    find_function(calls.update_window_surface, lib, "SDL_UpdateWindowSurface");
    find_function(calls.get_renderer, lib, "SDL_GetRenderer");
    find_function(calls.renderer_info, lib, "SDL_GetRendererInfo");
    find_function(calls.wait_timeout, lib, "SDL_WaitEventTimeout");
    find_function(calls.usable_bounds, lib, "SDL_GetDisplayUsableBounds");
    find_function(calls.window_display, lib, "SDL_GetWindowDisplayIndex");
    find_function(calls.borders, lib, "SDL_GetWindowBordersSize");
    find_function(calls.set_position, lib, "SDL_SetWindowPosition");
    find_function(calls.integer_scale, lib, "SDL_RenderSetIntegerScale");
    find_function(calls.nb_render_drivers, lib, "SDL_GetNumRenderDrivers");
    find_function(calls.render_driver, lib, "SDL_GetRenderDriverInfo");
    // The handle is kept: sdl12-compat holds the library loaded anyway.
    return calls;
}
#endif
