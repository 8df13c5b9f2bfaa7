// snd.h -- music and sound effects.
//
// The snd module loads the music and the four effects into the handles
// that the main module holds, and plays them.  An empty handle (a file
// that failed to load, or no audio device) plays nothing.
#pragma once

#include <SDL_mixer.h>

int load_sounds();
void jouer_musique(Mix_Music* music);
void jouer_son(Mix_Chunk* chunk);
