// controls.cpp -- keyboard, gamepad and quit events turned into held-key bits.
#include "controls.h"

#include "desktop.h"
#include "game.h"
#include "player.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <strings.h>

uint32_t ctrl_player;
uint8_t exit_game;
uint8_t next_level;

// ---- the key map -------------------------------------------------------------

// One row per action: its name in the settings, where it acts, its keys.
// clang-format off
const KeyActionInfo tab_key_actions[] = {
    {"start",      AT_TITLE,           {SDLK_LCTRL, SDLK_RETURN, SDLK_KP_ENTER}},
    {"left",       AT_TITLE | IN_PLAY, {SDLK_LEFT}},
    {"right",      AT_TITLE | IN_PLAY, {SDLK_RIGHT}},
    {"jump",       AT_TITLE | IN_PLAY, {SDLK_LALT, SDLK_SPACE}},
    {"restart",    IN_PLAY,            {SDLK_BACKSPACE}},
    {"quit",       AT_TITLE | IN_PLAY, {SDLK_ESCAPE}},
    {"pause",      IN_PLAY,            {SDLK_p, SDLK_RETURN, SDLK_KP_ENTER}},
    {"mute",       AT_TITLE | IN_PLAY, {SDLK_m}},
    {"fullscreen", AT_TITLE | IN_PLAY, {SDLK_F11}},
};
// clang-format on
static_assert(std::size(tab_key_actions) == NB_KEY_ACTIONS, "one row per action");
// The keys that walk and jump are held at the title screen too, so that
// play starts holding just the keys still down.

SDLKey tab_key_map[NB_KEY_ACTIONS][KEYS_PER_ACTION];
static bool tab_key_given[NB_KEY_ACTIONS]; // set_action_keys gave it its keys
static bool key_map_made;

void reset_key_map()
{
    for (int a = 0; a < NB_KEY_ACTIONS; a++) {
        for (int k = 0; k < KEYS_PER_ACTION; k++)
            tab_key_map[a][k] = tab_key_actions[a].defaults[k];
        tab_key_given[a] = false;
    }
    key_map_made = true;
}

bool key_does(KeyAction action, int key)
{
    if (!key_map_made)
        reset_key_map();
    if (key == SDLK_UNKNOWN)
        return false;
    for (SDLKey k : tab_key_map[action])
        if (k == key)
            return true;
    return false;
}

SDLKey first_key(KeyAction action)
{
    if (!key_map_made)
        reset_key_map();
    return tab_key_map[action][0];
}

KeyAction action_named(const char* name)
{
    for (int a = 0; a < NB_KEY_ACTIONS; a++)
        if (strcasecmp(name, tab_key_actions[a].name) == 0)
            return KeyAction(a);
    return NB_KEY_ACTIONS;
}

SDLKey key_named(const char* name)
{
#ifdef __EMSCRIPTEN__ // the browser's keys are numbered otherwise, and it reads no settings
    (void)name;
#else
    if (!*name)
        return SDLK_UNKNOWN;
    for (int k = SDLK_FIRST + 1; k < SDLK_LAST; k++) {
        const char* n = SDL_GetKeyName(SDLKey(k));
        if (n && strcasecmp(n, name) == 0 && strcasecmp(n, "unknown key") != 0)
            return SDLKey(k);
    }
#endif
    return SDLK_UNKNOWN;
}

void settle_key_map()
{
    for (bool& given : tab_key_given)
        given = false;
}

static int nb_keys_of(int action)
{
    int n = 0;
    while (n < KEYS_PER_ACTION && tab_key_map[action][n] != SDLK_UNKNOWN)
        n++;
    return n;
}

static void drop_key(int action, SDLKey key)
{
    int to = 0;
    for (int k = 0; k < KEYS_PER_ACTION; k++)
        if (tab_key_map[action][k] != key)
            tab_key_map[action][to++] = tab_key_map[action][k];
    while (to < KEYS_PER_ACTION)
        tab_key_map[action][to++] = SDLK_UNKNOWN;
}

bool set_action_keys(KeyAction action, const SDLKey* keys, int nb_keys, char* why, size_t why_size)
{
    if (!key_map_made)
        reset_key_map();
    if (nb_keys < 1 || nb_keys > KEYS_PER_ACTION) {
        std::snprintf(why, why_size, "%s takes 1 to %d keys", tab_key_actions[action].name, KEYS_PER_ACTION);
        return false;
    }
    // First every clash, so that a refusal changes nothing.
    for (int i = 0; i < nb_keys; i++) {
        if (keys[i] == SDLK_UNKNOWN) {
            std::snprintf(why, why_size, "no such key");
            return false;
        }
        for (int j = 0; j < i; j++)
            if (keys[j] == keys[i]) {
                std::snprintf(why, why_size, "%s is named twice", SDL_GetKeyName(keys[i]));
                return false;
            }
        for (int other = 0; other < NB_KEY_ACTIONS; other++) {
            if (other == action || !(tab_key_actions[other].states & tab_key_actions[action].states) ||
                !key_does(KeyAction(other), keys[i]))
                continue;
            if (tab_key_given[other] || nb_keys_of(other) == 1) {
                std::snprintf(why, why_size, "%s already does %s%s", SDL_GetKeyName(keys[i]),
                              tab_key_actions[other].name, tab_key_given[other] ? "" : ", its only key");
                return false;
            }
        }
    }
    for (int i = 0; i < nb_keys; i++)
        for (int other = 0; other < NB_KEY_ACTIONS; other++)
            if (other != action && (tab_key_actions[other].states & tab_key_actions[action].states))
                drop_key(other, keys[i]);
    for (int k = 0; k < KEYS_PER_ACTION; k++)
        tab_key_map[action][k] = k < nb_keys ? keys[k] : SDLK_UNKNOWN;
    tab_key_given[action] = true;
    return true;
}

void process_key_down(int key)
{
    if (key_does(ACTION_LEFT, key))
        ctrl_player |= CTRL_LEFT;
    else if (key_does(ACTION_RIGHT, key))
        ctrl_player |= CTRL_RIGHT;
    else if (key_does(ACTION_JUMP, key))
        ctrl_player |= CTRL_ACTION;
    else if (key_does(ACTION_RESTART, key)) { // restart the level; the level number stays
        // Not once the hero has reached the surface (the glide, the tally,
        // the end screens): the level is won, and restarting it during the
        // tally would bank its pearls twice.
        if (flag_player_no_move == 0 && flag_bonus_endlevel == TALLY_NONE)
            next_level = 1;
    }
}

void process_key_up(int key)
{
    if (key_does(ACTION_LEFT, key))
        ctrl_player &= ~CTRL_LEFT;
    else if (key_does(ACTION_RIGHT, key))
        ctrl_player &= ~CTRL_RIGHT;
    else if (key_does(ACTION_JUMP, key))
        ctrl_player &= ~CTRL_ACTION;
}

// ---- gamepad ---------------------------------------------------------------

namespace {

// A button stands for the first key of its action, whatever the key map.
struct PadButtonKey {
    Uint8 button;
    KeyAction action;
};
constexpr int PAD_BUTTON_KEY_COUNT = 5;
constexpr PadButtonKey PAD_BUTTON_KEYS[] = {
    {PAD_A, ACTION_JUMP},        // jump, leave a message screen
    {PAD_B, ACTION_START},       // start a game at the title screen
    {PAD_BACK, ACTION_QUIT},     // quit
    {PAD_START, ACTION_RESTART}, // start the level again
    {PAD_Y, ACTION_PAUSE},       // pause (the desktop program only)
};
static_assert(std::size(PAD_BUTTON_KEYS) == PAD_BUTTON_KEY_COUNT, "one key per mapped button");

// The three things on a pad that walk; each holds its own direction and
// the pad walks while any of them points (CTRL_LEFT / CTRL_RIGHT bits).
enum PadSource { SOURCE_HAT, SOURCE_DPAD, SOURCE_STICK, SOURCE_COUNT };
uint32_t pad_source_dir[SOURCE_COUNT];
constexpr int PAD_DIRECTION_COUNT = 2;
constexpr uint32_t PAD_DIRECTIONS[] = {CTRL_LEFT, CTRL_RIGHT};
static_assert(std::size(PAD_DIRECTIONS) == PAD_DIRECTION_COUNT, "the stick's two ways");
uint32_t pad_dir; // the directions the pad's key events hold now

bool pad_tried;
SDL_Joystick* pad;
// The second key event of a pad move that stands for two; it must be
// handled right after the first, before any later event.
SDL_Event pad_pending;
bool pad_has_pending;

SDLKey direction_key(uint32_t dir)
{
    return first_key(dir == CTRL_LEFT ? ACTION_LEFT : ACTION_RIGHT);
}

// One source now points dir (0, CTRL_LEFT or CTRL_RIGHT): the key events
// for what the pad as a whole holds anew.  Releases come before presses.
void pad_direction(SDL_Event& event, PadSource source, uint32_t dir)
{
    pad_source_dir[source] = dir;
    uint32_t now = 0;
    for (uint32_t d : pad_source_dir)
        now |= d;
    const uint32_t released = pad_dir & ~now, pressed = now & ~pad_dir;
    pad_dir = now;

    SDL_Event keys[2];
    int n = 0;
    for (uint32_t bit : PAD_DIRECTIONS)
        if (released & bit)
            make_key_event(keys[n++], SDL_KEYUP, direction_key(bit));
    for (uint32_t bit : PAD_DIRECTIONS)
        if (pressed & bit)
            make_key_event(keys[n++], SDL_KEYDOWN, direction_key(bit));
    if (n > 0)
        event = keys[0];
    pad_has_pending = n > 1;
    if (pad_has_pending)
        pad_pending = keys[1];
}

uint32_t hat_direction(Uint8 hat)
{
    if (hat & SDL_HAT_LEFT)
        return CTRL_LEFT;
    return (hat & SDL_HAT_RIGHT) ? CTRL_RIGHT : 0;
}

// The stick needs a firm push to walk and a near return to stop, so it
// does not flicker at the edge.
uint32_t stick_direction(Sint16 x)
{
    const uint32_t was = pad_source_dir[SOURCE_STICK];
    if (x <= -PAD_STICK_PUSHED)
        return CTRL_LEFT;
    if (x >= PAD_STICK_PUSHED)
        return CTRL_RIGHT;
    if (x > -PAD_STICK_CENTRED && x < PAD_STICK_CENTRED)
        return 0;
    return was;
}

void pad_button(SDL_Event& event, Uint8 button, bool down)
{
    if (button == PAD_DPAD_LEFT || button == PAD_DPAD_RIGHT) {
        const uint32_t bit = button == PAD_DPAD_LEFT ? CTRL_LEFT : CTRL_RIGHT;
        const uint32_t dir = down ? pad_source_dir[SOURCE_DPAD] | bit : pad_source_dir[SOURCE_DPAD] & ~bit;
        pad_direction(event, SOURCE_DPAD, dir);
        return;
    }
    for (const PadButtonKey& m : PAD_BUTTON_KEYS)
        if (m.button == button) {
            make_key_event(event, down ? SDL_KEYDOWN : SDL_KEYUP, first_key(m.action));
            return;
        }
}

} // namespace

void make_key_event(SDL_Event& event, decltype(SDL_Event::type) type, SDLKey key)
{
    event = SDL_Event();
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
}

void push_key_event(decltype(SDL_Event::type) type, SDLKey key)
{
    SDL_Event event = SDL_Event();
    if (type == SDL_QUIT)
        event.type = SDL_QUIT;
    else
        make_key_event(event, type, key);
    SDL_PushEvent(&event);
}

bool take_pending_key(SDL_Event& event)
{
    if (!pad_has_pending)
        return false;
    event = pad_pending;
    pad_has_pending = false;
    return true;
}

void reset_gamepad()
{
    pad_has_pending = false;
    for (uint32_t& d : pad_source_dir)
        d = 0;
    pad_dir = 0;
}

void open_gamepad()
{
    if (pad_tried)
        return;
    pad_tried = true;
    // A key mapper (the handheld package's) turns the pad into key presses
    // itself: the pad is left to it, so that no button acts twice.
    const char* mapped = std::getenv(PAD_MAPPED_VARIABLE);
    if (mapped && std::strcmp(mapped, "1") == 0)
        return;
    // The Xbox layout whatever the pad; a setting of the player's own wins.
    setenv("SDL12COMPAT_USE_GAME_CONTROLLERS", "1", 0);
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0 || SDL_NumJoysticks() < 1)
        return;
    pad = SDL_JoystickOpen(0);
    if (pad) // SDL sends events only of opened pads: all events below are its
        SDL_JoystickEventState(SDL_ENABLE);
}

void translate_event(SDL_Event& event)
{
    // Opened by the start-up; the tools that start no game open it here.
    if (!pad_tried)
        open_gamepad();
    pad_has_pending = false; // one not taken is dropped (see controls.h)

    switch (event.type) {
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: pad_button(event, event.jbutton.button, event.type == SDL_JOYBUTTONDOWN); break;
    case SDL_JOYHATMOTION: pad_direction(event, SOURCE_HAT, hat_direction(event.jhat.value)); break;
    case SDL_JOYAXISMOTION:
        if (event.jaxis.axis == PAD_STICK_X)
            pad_direction(event, SOURCE_STICK, stick_direction(event.jaxis.value));
        break;
    default: break;
    }
}

static void handle_event(const SDL_Event& event)
{
    if (desktop_event(event, true)) // pause, mute, full screen
        return;
    switch (event.type) {
    case SDL_QUIT: exit_game = 1; break;
    case SDL_KEYDOWN:
        if (key_does(ACTION_QUIT, event.key.keysym.sym))
            exit_game = 1;
        else if (flag_pause == 0) // while paused a key waits; letting go still counts
            process_key_down(event.key.keysym.sym);
        break;
    case SDL_KEYUP: process_key_up(event.key.keysym.sym); break;
    default: break;
    }
}

#ifndef __EMSCRIPTEN__ // the browser's queue has no such limit
// The keys and pad inputs the game holds, as the keyboard and the pad
// really are now, whatever events were lost.
static bool any_held(const Uint8* keys, KeyAction action)
{
    for (SDLKey k : tab_key_map[action])
        if (k != SDLK_UNKNOWN && keys[k])
            return true;
    return false;
}

static uint32_t held_now()
{
    const Uint8* keys = SDL_GetKeyState(nullptr);
    uint32_t held = pad_dir;
    if (any_held(keys, ACTION_LEFT))
        held |= CTRL_LEFT;
    if (any_held(keys, ACTION_RIGHT))
        held |= CTRL_RIGHT;
    if (any_held(keys, ACTION_JUMP) || (pad && SDL_JoystickGetButton(pad, PAD_A)))
        held |= CTRL_ACTION;
    return held;
}
#endif

void process_controls()
{
    SDL_Event event;
    int read = 0;
    while (SDL_PollEvent(&event)) {
        read++;
        translate_event(event);
        handle_event(event);
        if (take_pending_key(event))
            handle_event(event);
    }
#ifndef __EMSCRIPTEN__
    // A full queue may have dropped events, key releases among them: the
    // held keys are then taken from the keyboard's real state.
    if (read >= EVENT_QUEUE_SIZE) {
        const uint32_t keys = CTRL_LEFT | CTRL_RIGHT | CTRL_ACTION;
        ctrl_player = (ctrl_player & ~keys) | held_now();
    }
#else
    (void)read;
#endif
}
