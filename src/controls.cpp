// controls.cpp -- keyboard, gamepad and quit events turned into held-key bits.
#include "controls.h"

#include "desktop.h"
#include "game.h"
#include "player.h"

#include <cstdlib>

uint32_t ctrl_player;
uint8_t exit_game;
uint8_t next_level;

void process_key_down(int key)
{
    switch (key) {
    case SDLK_LEFT: ctrl_player |= CTRL_LEFT; break;
    case SDLK_RIGHT: ctrl_player |= CTRL_RIGHT; break;
    case SDLK_LALT: ctrl_player |= CTRL_ACTION; break;
    case SDLK_BACKSPACE: // restart the level; the level number stays
        // Not once the hero has reached the surface (the glide, the tally,
        // the end screens): the level is won, and restarting it during the
        // tally would bank its pearls twice.
        if (flag_player_no_move == 0 && flag_bonus_endlevel == TALLY_NONE)
            next_level = 1;
        break;
    default: break;
    }
}

void process_key_up(int key)
{
    switch (key) {
    case SDLK_LEFT: ctrl_player &= ~CTRL_LEFT; break;
    case SDLK_RIGHT: ctrl_player &= ~CTRL_RIGHT; break;
    case SDLK_LALT: ctrl_player &= ~CTRL_ACTION; break;
    default: break;
    }
}

// ---- gamepad ---------------------------------------------------------------

namespace {

struct PadButtonKey {
    Uint8 button;
    SDLKey key;
};
constexpr int PAD_BUTTON_KEY_COUNT = 5;
constexpr PadButtonKey PAD_BUTTON_KEYS[PAD_BUTTON_KEY_COUNT] = {
    {PAD_A, SDLK_LALT},          // jump, leave a message screen
    {PAD_B, SDLK_LCTRL},         // start a game at the title screen
    {PAD_BACK, SDLK_ESCAPE},     // quit
    {PAD_START, SDLK_BACKSPACE}, // start the level again
    {PAD_Y, SDLK_p},             // pause (the desktop program only)
};
static_assert(sizeof PAD_BUTTON_KEYS / sizeof PAD_BUTTON_KEYS[0] == PAD_BUTTON_KEY_COUNT, "one key per mapped button");

// The three things on a pad that walk; each holds its own direction and
// the pad walks while any of them points (CTRL_LEFT / CTRL_RIGHT bits).
enum PadSource { SOURCE_HAT, SOURCE_DPAD, SOURCE_STICK, SOURCE_COUNT };
uint32_t pad_source_dir[SOURCE_COUNT];
constexpr int PAD_DIRECTION_COUNT = 2;
constexpr uint32_t PAD_DIRECTIONS[PAD_DIRECTION_COUNT] = {CTRL_LEFT, CTRL_RIGHT};
uint32_t pad_dir; // the directions the pad's key events hold now

bool pad_tried;
SDL_Joystick* pad;
// The second key event of a pad move that stands for two; it must be
// handled right after the first, before any later event.
SDL_Event pad_pending;
bool pad_has_pending;

void open_gamepad()
{
    pad_tried = true;
    // The Xbox layout whatever the pad; a setting of the player's own wins.
    setenv("SDL12COMPAT_USE_GAME_CONTROLLERS", "1", 0);
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0 || SDL_NumJoysticks() < 1)
        return;
    pad = SDL_JoystickOpen(0);
    if (pad) // SDL sends events only of opened pads: all events below are its
        SDL_JoystickEventState(SDL_ENABLE);
}

SDLKey direction_key(uint32_t dir)
{
    return dir == CTRL_LEFT ? SDLK_LEFT : SDLK_RIGHT;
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
            make_key_event(event, down ? SDL_KEYDOWN : SDL_KEYUP, m.key);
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

void translate_event(SDL_Event& event)
{
    // Opened at the first event, which comes as soon as the title window
    // shows, so the pad can start the first game.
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
        if (event.key.keysym.sym == SDLK_ESCAPE)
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
static uint32_t held_now()
{
    const Uint8* keys = SDL_GetKeyState(nullptr);
    uint32_t held = pad_dir;
    if (keys[SDLK_LEFT])
        held |= CTRL_LEFT;
    if (keys[SDLK_RIGHT])
        held |= CTRL_RIGHT;
    if (keys[SDLK_LALT] || (pad && SDL_JoystickGetButton(pad, PAD_A)))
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
