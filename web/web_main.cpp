// web_main.cpp -- the game's loops in a browser tab.  The same steps as
// run_game, in the same order, with the 40 ms sleep handing the tab back
// to the browser (the build's ASYNCIFY turns SDL_Delay into a real pause);
// each shown frame is told to the page.
//
// The page's address may carry options, for replays and tests:
//   seed=N  the random seed (default: the clock, like the desktop game)
//   stop=N  hold the game once frame N of play is on the canvas, until
//           the page's Module.vpContinue(next) lets it go on
#include "Voreva_Pellu.h"
#include "controls.h"
#include "web_layer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdlib>
#include <ctime>

int main()
{
    const unsigned seed = unsigned(web_option("seed", long(std::time(nullptr))));

    game_startup(seed);
    Mix_AllocateChannels(MIX_CHANNELS); // the browser's mixer opens 32; the desktop's has 8
    long frame = 0;                      // frames of play, counted across levels and games
    while (exit_game != 1) {
        title_screen();
        if (exit_game == 1) // quit at the title: no game starts
            break;
        new_game();
        while (game_running()) {
            init_level();
            while (level_running()) {
                game_frame();
                web_frame_shown(frame);
                frame++;
                SDL_Delay(FRAME_DELAY_MS);
            }
        }
    }
    std::exit(0);
}
