// web_layer.cpp -- the browser's side of the game: the calls that tell
// the page where the game is and wait on it.
// The drawing side, the waits themselves and SDL_WaitEvent are in
// sdl_web.js.
#include "web_layer.h"

#include <cstdlib>

extern "C" {
// In sdl_web.js.
int vp_web_option(const char* name, int fallback);
void vp_web_frame_shown(int frame);
void vp_web_wait_play_again();
char* vp_web_music_file();
}

long web_option(const char* name, long fallback)
{
    return vp_web_option(name, int(fallback));
}

void web_frame_shown(long frame)
{
    vp_web_frame_shown(int(frame));
}

void web_wait_play_again()
{
    vp_web_wait_play_again();
}

Mix_Music* web_load_music()
{
    char* name = vp_web_music_file();
    // The browser's mixer hands the bytes to the page's audio engine, which
    // tells the format from the bytes themselves.
    Mix_Music* music = name[0] ? Mix_LoadMUS(name) : nullptr;
    std::free(name);
    return music;
}
