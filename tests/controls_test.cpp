// controls_test.cpp -- events become held-key bits and loop flags.
#include "controls.h"
#include "test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

void push_key(Uint8 type, SDLKey key)
{
    SDL_Event e = {};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_init_video();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        ctrl_player = 0;
        exit_game = 0;
        next_level = 0;
    }
};

TEST_F(ControlsTest, EveryPendingEventIsHandledInQueueOrder)
{
    push_key(SDL_KEYDOWN, SDLK_LEFT);
    push_key(SDL_KEYDOWN, SDLK_RIGHT);
    push_key(SDL_KEYDOWN, SDLK_LALT);
    push_key(SDL_KEYUP, SDLK_RIGHT);
    push_key(SDL_KEYDOWN, SDLK_SPACE); // not a game key
    process_controls();
    EXPECT_EQ(ctrl_player, CTRL_LEFT | CTRL_ACTION);

    // Pressed and released within one frame: the bit ends clear.
    push_key(SDL_KEYDOWN, SDLK_RIGHT);
    push_key(SDL_KEYUP, SDLK_RIGHT);
    push_key(SDL_KEYUP, SDLK_LALT);
    process_controls();
    EXPECT_EQ(ctrl_player, CTRL_LEFT);
    EXPECT_EQ(exit_game, 0);
    EXPECT_EQ(next_level, 0);
}

TEST_F(ControlsTest, EscapeQuitAndBackspaceSetTheLoopFlags)
{
    push_key(SDL_KEYDOWN, SDLK_BACKSPACE);
    process_controls();
    EXPECT_EQ(next_level, 1);
    EXPECT_EQ(exit_game, 0);

    push_key(SDL_KEYDOWN, SDLK_ESCAPE);
    push_key(SDL_KEYDOWN, SDLK_LEFT);
    process_controls();
    EXPECT_EQ(exit_game, 1);
    EXPECT_EQ(ctrl_player, CTRL_LEFT) << "ESC sets no key bit; later events still count";

    exit_game = 0;
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    process_controls();
    EXPECT_EQ(exit_game, 1);
}

} // namespace
