// controls.h -- keyboard, gamepad and quit events turned into held-key bits.
//
// The controls module owns ctrl_player and the loop flags exit_game and
// next_level.  It only ever sets the flags; the game shell clears them.
//
// A gamepad plays through the same keys: translate_event() rewrites the
// first pad's events as the key events they stand for, before anything
// reads them, so the title screen and the game see only keys.
#pragma once

#include <SDL.h>
#include <cstdint>

constexpr uint32_t CTRL_LEFT = 0x01;
constexpr uint32_t CTRL_RIGHT = 0x02;
constexpr uint32_t CTRL_ACTION = 0x80; // jump, leave a message screen

extern uint32_t ctrl_player; // held keys, CTRL_* bits
extern uint8_t exit_game;    // 1: quit after this frame
extern uint8_t next_level;   // 1: end the level loop after this frame

constexpr int EVENT_QUEUE_SIZE = 127; // events read in a frame that may have filled SDL's queue of 128

// Reads every waiting event into ctrl_player and the loop flags.  When
// it read a full queue, events may have been lost, and the held keys are
// then set to what the keyboard and the pad really hold.
void process_controls();
// Sets the held bit of Left, Right or Left Alt (action); Backspace sets next_level to restart the
// level, unless it is won already.
void process_key_down(int key);
// Clears the held bit of Left, Right or Left Alt.
void process_key_up(int key);

// A key event as the keyboard sends it; type is SDL_KEYDOWN or SDL_KEYUP.
void make_key_event(SDL_Event& event, decltype(SDL_Event::type) type, SDLKey key);
// Puts that key event on SDL's queue, or with type SDL_QUIT a quit event
// (key unused): how the replays, the autoplayer, the soak and the tests
// press keys and close the window.
void push_key_event(decltype(SDL_Event::type) type, SDLKey key);

// Gamepad buttons as SDL numbers them in its game-controller layout (the
// positions of an Xbox pad), which the game asks sdl12-compat for.
enum PadButton {
    PAD_A = 0,
    PAD_B = 1,
    PAD_Y = 3,
    PAD_BACK = 4,
    PAD_START = 6,
    PAD_DPAD_LEFT = 13,
    PAD_DPAD_RIGHT = 14,
};
constexpr int PAD_STICK_X = 0;             // the left stick's horizontal axis
constexpr Sint16 PAD_STICK_PUSHED = 16000; // beyond this the stick walks
constexpr Sint16 PAD_STICK_CENTRED = 8000; // back within this it stops

// Rewrites a joystick event of the first pad as the key event it stands
// for (left unchanged when it stands for none).  When a pad move stands for
// two key events (the d-pad rocked from left to right), the second waits
// for take_pending_key().  Keys, quit and other events pass unchanged.
// The first call opens the pad.
void translate_event(SDL_Event& event);
// The second key event of the last pad move, once; false when there is none.
// A second one not taken before the next translate_event() is dropped.
bool take_pending_key(SDL_Event& event);
// Forgets the pad's held directions (the tests start from a centred pad).
void reset_gamepad();
