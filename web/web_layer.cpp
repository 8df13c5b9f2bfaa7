// web_layer.cpp -- the browser's side of the game: the one SDL call the
// browser's SDL lacks, the desktop's rand(), and the calls that tell the
// page where the game is.  The drawing side is in sdl_web.js.
#include "web_layer.h"

#include "glibc_rand.h"

#include <SDL.h>
#include <emscripten.h>

static constexpr int WAIT_POLL_MS = 20; // how often a waiting game looks for a key or the page

extern "C" {
// In sdl_web.js.
int vp_web_option(const char* name, int fallback);
int vp_web_frame(int frame);
int vp_web_holding();
void vp_web_waiting(int waiting);

// The browser's SDL has no SDL_WaitEvent: poll, sleeping between looks,
// so the page stays alive while the title screen waits for its key.
int SDL_WaitEvent(SDL_Event* event)
{
    vp_web_waiting(1);
    while (!SDL_PollEvent(event))
        emscripten_sleep(WAIT_POLL_MS);
    vp_web_waiting(0);
    return 1;
}

// The browser's C library draws another sequence from the same seed.
void srand(unsigned seed) { glibc_srand(seed); }
int rand() { return glibc_rand(); }
}

long web_option(const char* name, long fallback)
{
    return vp_web_option(name, int(fallback));
}

void web_frame_shown(long frame)
{
    if (vp_web_frame(int(frame)))
        while (vp_web_holding())
            emscripten_sleep(WAIT_POLL_MS);
}
