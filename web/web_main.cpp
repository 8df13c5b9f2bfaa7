// web_main.cpp -- the game in a browser tab: the desktop's loops, whose
// 40 ms sleep hands the tab back to the browser (the build's ASYNCIFY
// turns SDL_Delay into a real pause); each shown frame is told to the page.
// When the player quits, the page offers to play again, and the game
// starts again at its title without reloading the page.
//
// The page's address may carry options, for replays and tests:
//   seed=N  the random seed (default: the clock, like the desktop game)
//   stop=N  hold the game once frame N of play is on the canvas, until
//           the page's Module.vpContinue(next) lets it go on
#include "Voreva_Pellu.h"
#include "controls.h"
#include "snd.h"
#include "web_layer.h"

#include <SDL_mixer.h>
#include <cstdlib>
#include <ctime>

int main()
{
    const unsigned seed = unsigned(web_option("seed", long(std::time(nullptr))));

    // The page carries the music compressed, not as the desktop's WAV file:
    // start-up finds no WAV (and says so on the console), and the music
    // comes from the page's own file instead.
    game_startup(seed);
    Mix_AllocateChannels(MIX_CHANNELS); // the browser's mixer opens 32; the desktop's has 8
    if (!VorevaPellu_musique) {
        VorevaPellu_musique = web_load_music();
        jouer_musique(VorevaPellu_musique);
    }
    sPlayHooks hooks;
    hooks.after_frame = web_frame_shown;
    for (;;) {
        play_games(hooks);
        Mix_HaltMusic();
        web_wait_play_again();
        exit_game = 0;
        ctrl_player = 0; // as at start-up: keys let go after Esc never reached the game
        jouer_musique(VorevaPellu_musique);
    }
}
