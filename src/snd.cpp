// snd.cpp -- music and sound effects.
#include "snd.h"

#include "Voreva_Pellu.h"

#include <cstdio>

static Mix_Chunk* load_effect(const char* name)
{
    SDL_RWops* rw = SDL_RWFromFile(name, "rb");
    if (!rw) // Mix_LoadWAV_RW would not free a null stream anyway
        return nullptr;
    return Mix_LoadWAV_RW(rw, 1);
}

int load_sounds()
{
    // Both messages end without a line feed: the next output goes on after them.
    VorevaPellu_musique = Mix_LoadMUS("VorevaPellu.wav");
    if (!VorevaPellu_musique)
        std::printf("Erreur lors du chargement d'une musique");
    bonus_sound = load_effect("bonus.wav");
    collision_sound = load_effect("collision.wav");
    jump_sound = load_effect("jump.wav");
    pop_sound = load_effect("pop.wav");
    if (!bonus_sound || !collision_sound || !jump_sound || !pop_sound)
        std::printf("Erreur lors du chargement d'un son");
    std::fflush(stdout);
    return 1;
}

void jouer_musique(Mix_Music* music)
{
    if (music) // SDL_mixer would stop the music and complain on a null one
        Mix_PlayMusic(music, -1);
}

void jouer_son(Mix_Chunk* chunk)
{
    if (chunk)
        Mix_PlayChannelTimed(-1, chunk, 0, -1);
}
