// fuzz_support.cpp -- what the loaders' fuzzers share.
#include "fuzz_support.h"

#include "gfx.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Brings up SDL once per process for the fuzzers and makes blank surfaces for them; a failed
// set-up step or refusal check here ends in fuzz_fail, which aborts.
static constexpr int MIX_RATE = 22050; // Hz, as the game opens the mixer
static constexpr int MIX_CHUNK = 1024; // samples a buffer

void fuzz_init_video()
{
    static bool done = false;
    if (done)
        return;
    // The last argument 1 overrides drivers already set in the environment; SDL_Init reads both
    // variables, so they are set before it.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0)
        fuzz_fail("SDL_Init: %s", SDL_GetError());
    init_surfaces();
    done = true;
}

void fuzz_init_audio()
{
    // Comes first because it selects the dummy audio driver and starts SDL's audio before the
    // mixer opens.
    fuzz_init_video();
    static bool done = false;
    if (!done && Mix_OpenAudio(MIX_RATE, AUDIO_S16SYS, 2, MIX_CHUNK) != 0)
        fuzz_fail("Mix_OpenAudio: %s", Mix_GetError());
    done = true;
}

SDL_Surface* fuzz_blank_surface(int w, int h)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, SCREEN_BPP, 0, 0, 0, 0);
    if (!s)
        fuzz_fail("no surface of %d x %d: %s", w, h, SDL_GetError());
    return s;
}

void fuzz_fail(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::fputs("fuzz: ", stderr);
    std::vfprintf(stderr, fmt, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

void fuzz_check_reason(const char* why, const char* name)
{
    // Compares only the length of name: for "hmap1" the first 5 characters, so an empty reason
    // fails.
    if (std::strncmp(why, name, std::strlen(name)) != 0)
        fuzz_fail("refused with the reason \"%s\", which does not name %s", why, name);
}
