// web_main.cpp -- the game in a browser tab: the desktop's loops, whose
// 40 ms sleep hands the tab back to the browser (the build's ASYNCIFY
// turns SDL_Delay into a real pause); each shown frame is told to the page.
//
// The page's address may carry options, for replays and tests:
//   seed=N  the random seed (default: the clock, like the desktop game)
//   stop=N  hold the game once frame N of play is on the canvas, until
//           the page's Module.vpContinue(next) lets it go on
#include "Voreva_Pellu.h"
#include "web_layer.h"

#include <SDL_mixer.h>
#include <cstdlib>
#include <ctime>

int main()
{
    const unsigned seed = unsigned(web_option("seed", long(std::time(nullptr))));

    game_startup(seed);
    Mix_AllocateChannels(MIX_CHANNELS); // the browser's mixer opens 32; the desktop's has 8
    play_games(web_frame_shown);
    std::exit(0);
}
