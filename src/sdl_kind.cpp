// sdl_kind.cpp -- which SDL 1.2 the game is running on.  See sdl_kind.h.
#include "sdl_kind.h"

#include <SDL.h>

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
