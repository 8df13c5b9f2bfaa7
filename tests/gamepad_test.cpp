// gamepad_test.cpp -- a gamepad plays the game: a virtual controller made
// through SDL 2 (which sdl12-compat runs on) presses real buttons, and the
// game's controls must turn them into the keyboard's held-key bits.
//
// Its own program: the pad is looked for once, at the first event, so the
// virtual controller must exist before the controls see any event.
#include "Voreva_Pellu.h"
#include "controls.h"
#include "test_support.h"

#include <SDL.h>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// The few SDL 2 calls that make and move a virtual controller.
struct Sdl2 {
    int (*init_subsystem)(Uint32);
    int (*attach_virtual)(int type, int naxes, int nbuttons, int nhats);
    void* (*joystick_open)(int index);
    int (*set_button)(void* joystick, int button, Uint8 value);
    int (*set_axis)(void* joystick, int axis, Sint16 value);
    const char* (*get_error)();
};
constexpr Uint32 SDL2_INIT_JOYSTICK = 0x200, SDL2_INIT_GAMECONTROLLER = 0x2000;
constexpr int SDL2_JOYSTICK_TYPE_GAMECONTROLLER = 1;
// A virtual game controller with every button of the layout SDL names.
constexpr int VIRTUAL_AXES = 6, VIRTUAL_BUTTONS = 15;

template <typename F> bool load(void* lib, const char* name, F& fn)
{
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

class GamepadTest : public ::testing::Test {
public: // the steps' lambdas move the pad
    // One virtual controller for the whole program: the controls take the
    // first pad there is, once.
    static inline Sdl2 sdl2 = {};
    static inline void* pad = nullptr;

    void SetUp() override
    {
        if (pad) {
            release_all();
            return;
        }
        // SDL 2 drops pad input while no window has focus, as under the
        // dummy video driver, unless told not to.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        test_init_video();
        void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            GTEST_SKIP() << "SDL 1.2 here does not run on SDL 2: no virtual controller";
        ASSERT_TRUE(load(lib, "SDL_InitSubSystem", sdl2.init_subsystem) &&
                    load(lib, "SDL_JoystickAttachVirtual", sdl2.attach_virtual) &&
                    load(lib, "SDL_JoystickOpen", sdl2.joystick_open) &&
                    load(lib, "SDL_JoystickSetVirtualButton", sdl2.set_button) &&
                    load(lib, "SDL_JoystickSetVirtualAxis", sdl2.set_axis) &&
                    load(lib, "SDL_GetError", sdl2.get_error));
        ASSERT_EQ(sdl2.init_subsystem(SDL2_INIT_JOYSTICK | SDL2_INIT_GAMECONTROLLER), 0) << sdl2.get_error();
        const int index = sdl2.attach_virtual(SDL2_JOYSTICK_TYPE_GAMECONTROLLER, VIRTUAL_AXES, VIRTUAL_BUTTONS, 0);
        ASSERT_GE(index, 0) << sdl2.get_error();
        pad = sdl2.joystick_open(index);
        ASSERT_NE(pad, nullptr) << sdl2.get_error();

        release_all();
    }

    // Every button up and the stick centred, seen by the controls, which
    // look for the pad at their first event.
    void release_all()
    {
        for (int b = 0; b < VIRTUAL_BUTTONS; b++)
            button(b, false);
        sdl2.set_axis(pad, PAD_STICK_X, 0);
        SDL_Event wake = {};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
        process_controls();
        ctrl_player = 0;
        exit_game = next_level = 0;
    }

    void button(int b, bool down) { sdl2.set_button(pad, b, down); }
};

TEST_F(GamepadTest, RealPadButtonsAndStickHoldTheKeyBits)
{
    struct Step {
        const char* what;
        void (*act)(GamepadTest&);
        uint32_t held;
    };
    const Step steps[] = {
        {"A pressed", [](GamepadTest& t) { t.button(PAD_A, true); }, CTRL_ACTION},
        {"d-pad right as well", [](GamepadTest& t) { t.button(PAD_DPAD_RIGHT, true); }, CTRL_ACTION | CTRL_RIGHT},
        {"A let go", [](GamepadTest& t) { t.button(PAD_A, false); }, CTRL_RIGHT},
        {"d-pad let go", [](GamepadTest& t) { t.button(PAD_DPAD_RIGHT, false); }, 0},
        {"stick full left", [](GamepadTest& t) { t.sdl2.set_axis(t.pad, PAD_STICK_X, -32768); }, CTRL_LEFT},
        {"stick centred", [](GamepadTest& t) { t.sdl2.set_axis(t.pad, PAD_STICK_X, 0); }, 0},
        {"d-pad left", [](GamepadTest& t) { t.button(PAD_DPAD_LEFT, true); }, CTRL_LEFT},
    };
    for (const Step& s : steps) {
        s.act(*this);
        process_controls();
        EXPECT_EQ(ctrl_player, s.held) << s.what;
    }
    EXPECT_EQ(exit_game, 0);
    button(PAD_START, true);
    process_controls();
    EXPECT_EQ(next_level, 1) << "Start begins the level again";
    button(PAD_BACK, true);
    process_controls();
    EXPECT_EQ(exit_game, 1) << "Back quits";
}

TEST_F(GamepadTest, RealPadStartsTheGameAtTheTitleScreen)
{
    button(PAD_B, true);
    SDL_PumpEvents(); // the button's event queued before the quit below
    // The quit behind the pad's button only keeps a title screen that
    // missed the button from waiting for ever: it must not be reached.
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    title_screen();
    SDL_Event e;
    bool quit_left = false;
    while (SDL_PollEvent(&e))
        quit_left = quit_left || e.type == SDL_QUIT;
    EXPECT_TRUE(quit_left) << "the title screen did not start at B";
    EXPECT_EQ(exit_game, 0);
}

} // namespace
