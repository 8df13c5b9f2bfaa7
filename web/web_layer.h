// web_layer.h -- what the browser build adds around the game: the page's
// options, the frame count the page can watch and its holds, the end of
// a game and its replay and the compressed music.
// Built only with emscripten.
#pragma once

#include <SDL_mixer.h>

// An integer option from the page's address (?seed=7&stop=120), or
// `fallback` when it is absent or not a number.
long web_option(const char* name, long fallback);

// Tells the page that frame `frame` of play is on the canvas, and holds
// the game there while the page is paused (hidden, or the window left) or
// asks for it: the address's "stop" option (and the page's
// Module.vpContinue(next)) let a test look at one moment of a game and
// press keys before the next frame reads them.
void web_frame_shown(long frame);

// Tells the page the player quit, and waits until the player asks to
// play again.
void web_wait_play_again();

// The music as the page carries it (compressed, in the data package), or
// nullptr when the page carries none.
Mix_Music* web_load_music();
