// pad_mapped_test.cpp -- on a handheld a key mapper turns the pad into key
// presses, and the launcher says so (VOREVA_PELLU_PAD_MAPPED=1): the game
// must then leave the pad alone, or every button would act twice, and the
// keys must still play.
//
// Its own program: the pad is looked for once, at the first event.
#include "controls.h"
#include "test_support.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

TEST(PadMapped, ThePadIsNotOpenedAndKeysStillPlay)
{
    setenv(PAD_MAPPED_VARIABLE, "1", 1);
    test_init_video();
    ASSERT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_LALT;
    ASSERT_EQ(SDL_PushEvent(&key), 0);
    process_controls(); // the first event: where the pad would be opened
    EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u) << "the pad was opened beside the key mapper";
    EXPECT_EQ(ctrl_player, CTRL_ACTION) << "the mapper's jump key no longer jumps";
}
