// controls.h -- keyboard, gamepad and quit events turned into held-key bits.
//
// The controls module owns ctrl_player, the loop flags exit_game and
// next_level, and the key map tab_key_map.  It only ever sets the flags;
// the game shell clears them.  The key map is changed only through
// set_action_keys and reset_key_map (the settings, the tests).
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

// ---- the key map -------------------------------------------------------
//
// What each key does: every action has a short list of keys.  The
// defaults are the keys of the game's controls table (Left Ctrl starts,
// Left Alt jumps, ...) and beside them the keys a desktop player expects:
// Return and keypad Enter start and pause, Space jumps.  Only the desktop
// program's settings change it; everything else plays the defaults.
enum KeyAction {
    ACTION_START,      // start a game at the title screen
    ACTION_LEFT,       // walk left (held)
    ACTION_RIGHT,      // walk right (held)
    ACTION_JUMP,       // jump, leave a message screen (held)
    ACTION_RESTART,    // start the level again
    ACTION_QUIT,       // quit, at the title screen too
    ACTION_PAUSE,      // pause and resume (the desktop program)
    ACTION_MUTE,       // music and effects off and on (the desktop program)
    ACTION_FULLSCREEN, // full screen and back (the desktop program)
    NB_KEY_ACTIONS
};
constexpr int KEYS_PER_ACTION = 4; // keys one action may have
constexpr uint8_t AT_TITLE = 0x01; // an action of the title screen
constexpr uint8_t IN_PLAY = 0x02;  // an action of play (message screens too)

struct KeyActionInfo {
    const char* name;                 // its name in the settings ("jump")
    uint8_t states;                   // AT_TITLE | IN_PLAY: where a key of it acts
    SDLKey defaults[KEYS_PER_ACTION]; // SDLK_UNKNOWN after the last
};
extern const KeyActionInfo tab_key_actions[]; // NB_KEY_ACTIONS
// The keys of each action now, SDLK_UNKNOWN after the last.
extern SDLKey tab_key_map[NB_KEY_ACTIONS][KEYS_PER_ACTION];

// True when `key` is one of the action's keys.
bool key_does(KeyAction action, int key);
// The action's first key (what a gamepad button stands for), or SDLK_UNKNOWN.
SDLKey first_key(KeyAction action);
// Back to the default keys.
void reset_key_map();
// The action named `name` ("jump"), or NB_KEY_ACTIONS.
KeyAction action_named(const char* name);
// The key SDL names `name` ("left ctrl", "Space", any case), or SDLK_UNKNOWN.
SDLKey key_named(const char* name);
// Gives the action these keys (1 to KEYS_PER_ACTION of them) in place of
// its own, unless that would make a key do two things in one state: a key
// that another action has from the defaults is taken from it (when it
// keeps a key of its own), one it was given by set_action_keys is not,
// and the change is then refused with the reason in `why`.
bool set_action_keys(KeyAction action, const SDLKey* keys, int nb_keys, char* why, size_t why_size);
// From now on the keys given so far count as defaults: a later
// set_action_keys may take them (the launcher's options over the file's).
void settle_key_map();

constexpr int EVENT_QUEUE_SIZE = 127; // events read in a frame that may have filled SDL's queue of 128

// Reads every waiting event into ctrl_player and the loop flags.  When
// it read a full queue, events may have been lost, and the held keys are
// then set to what the keyboard and the pad really hold.
void process_controls();
// Sets the held bit of a key that walks or jumps (CTRL_ACTION); a key
// that restarts the level sets next_level, unless it is won already.
void process_key_down(int key);
// Clears the held bit of a key that walks or jumps.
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
// Set to 1 when a key mapper turns the pad into key presses (a handheld's).
constexpr const char* PAD_MAPPED_VARIABLE = "VOREVA_PELLU_PAD_MAPPED";

// Starts SDL's joystick subsystem and opens the first pad, once, unless
// VOREVA_PELLU_PAD_MAPPED=1 says that a key mapper already turns it into
// key presses.  The start-up calls it before the mixer's thread starts.
void open_gamepad();
// Rewrites a joystick event of the first pad as the key event it stands
// for (left unchanged when it stands for none).  When a pad move stands for
// two key events (the d-pad rocked from left to right), the second waits
// for take_pending_key().  Keys, quit and other events pass unchanged.
// Opens the pad first if the start-up has not.
void translate_event(SDL_Event& event);
// The second key event of the last pad move, once; false when there is none.
// A second one not taken before the next translate_event() is dropped.
bool take_pending_key(SDL_Event& event);
// Forgets the pad's held directions (the tests start from a centred pad).
void reset_gamepad();
