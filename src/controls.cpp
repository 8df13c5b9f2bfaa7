// controls.cpp -- keyboard and quit events turned into held-key bits.
#include "controls.h"

#include <SDL.h>

uint32_t ctrl_player;
uint8_t exit_game;
uint8_t next_level;

void process_key_down(int key)
{
    switch (key) {
    case SDLK_LEFT:
        ctrl_player |= CTRL_LEFT;
        break;
    case SDLK_RIGHT:
        ctrl_player |= CTRL_RIGHT;
        break;
    case SDLK_LALT:
        ctrl_player |= CTRL_ACTION;
        break;
    case SDLK_BACKSPACE: // restart the level; the level number stays
        next_level = 1;
        break;
    default:
        break;
    }
}

void process_key_up(int key)
{
    switch (key) {
    case SDLK_LEFT:
        ctrl_player &= ~CTRL_LEFT;
        break;
    case SDLK_RIGHT:
        ctrl_player &= ~CTRL_RIGHT;
        break;
    case SDLK_LALT:
        ctrl_player &= ~CTRL_ACTION;
        break;
    default:
        break;
    }
}

void process_controls()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            exit_game = 1;
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE)
                exit_game = 1;
            else
                process_key_down(event.key.keysym.sym);
            break;
        case SDL_KEYUP:
            process_key_up(event.key.keysym.sym);
            break;
        default:
            break;
        }
    }
}
