// controls_test.cpp -- events become held-key bits and loop flags.
#include "Voreva_Pellu.h"
#include "controls.h"
#include "desktop.h"
#include "test_support.h"

#include <SDL.h>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_init_video();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {}
        ctrl_player = 0;
        exit_game = 0;
        next_level = 0;
        reset_gamepad();
    }
};

TEST_F(ControlsTest, EveryPendingEventIsHandledInQueueOrder)
{
    push_key_event(SDL_KEYDOWN, SDLK_LEFT);
    push_key_event(SDL_KEYDOWN, SDLK_RIGHT);
    push_key_event(SDL_KEYDOWN, SDLK_LALT);
    push_key_event(SDL_KEYUP, SDLK_RIGHT);
    push_key_event(SDL_KEYDOWN, SDLK_TAB); // not a game key
    process_controls();
    EXPECT_EQ(ctrl_player, CTRL_LEFT | CTRL_ACTION);

    // Pressed and released within one frame: the bit ends clear.
    push_key_event(SDL_KEYDOWN, SDLK_RIGHT);
    push_key_event(SDL_KEYUP, SDLK_RIGHT);
    push_key_event(SDL_KEYUP, SDLK_LALT);
    process_controls();
    EXPECT_EQ(ctrl_player, CTRL_LEFT);
    EXPECT_EQ(exit_game, 0);
    EXPECT_EQ(next_level, 0);
}

TEST_F(ControlsTest, EscapeQuitAndBackspaceSetTheLoopFlags)
{
    push_key_event(SDL_KEYDOWN, SDLK_BACKSPACE);
    process_controls();
    EXPECT_EQ(next_level, 1);
    EXPECT_EQ(exit_game, 0);

    push_key_event(SDL_KEYDOWN, SDLK_ESCAPE);
    push_key_event(SDL_KEYDOWN, SDLK_LEFT);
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

// ---- gamepad: joystick events injected with SDL_PushEvent -------------------

void push_button(Uint8 type, Uint8 button)
{
    SDL_Event e = {};
    e.type = type;
    e.jbutton.type = type;
    e.jbutton.button = button;
    e.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

void push_hat(Uint8 value)
{
    SDL_Event e = {};
    e.type = SDL_JOYHATMOTION;
    e.jhat.type = SDL_JOYHATMOTION;
    e.jhat.value = value;
    SDL_PushEvent(&e);
}

void push_axis(Uint8 axis, Sint16 value)
{
    SDL_Event e = {};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.type = SDL_JOYAXISMOTION;
    e.jaxis.axis = axis;
    e.jaxis.value = value;
    SDL_PushEvent(&e);
}

TEST_F(ControlsTest, PadButtonsActAsTheirKeys)
{
    push_button(SDL_JOYBUTTONDOWN, PAD_A);
    process_controls();
    EXPECT_EQ(ctrl_player, CTRL_ACTION) << "A holds the action key";
    push_button(SDL_JOYBUTTONUP, PAD_A);
    process_controls();
    EXPECT_EQ(ctrl_player, 0u);

    // B (the start key), X and Y do nothing during play.
    for (Uint8 b : {Uint8(PAD_B), Uint8(2), Uint8(3)}) {
        push_button(SDL_JOYBUTTONDOWN, b);
        push_button(SDL_JOYBUTTONUP, b);
    }
    process_controls();
    EXPECT_EQ(ctrl_player, 0u);
    EXPECT_EQ(exit_game, 0);
    EXPECT_EQ(next_level, 0);

    push_button(SDL_JOYBUTTONDOWN, PAD_START);
    process_controls();
    EXPECT_EQ(next_level, 1) << "Start begins the level again";
    EXPECT_EQ(exit_game, 0);
    push_button(SDL_JOYBUTTONDOWN, PAD_BACK);
    process_controls();
    EXPECT_EQ(exit_game, 1) << "Back quits";
}

// Each row: pad events in order, then the direction bits held after them.
struct PadWalk {
    const char* what;
    std::vector<std::function<void()>> events;
    uint32_t held;
};

TEST_F(ControlsTest, PadDirectionsWalkThroughTheKeyBits)
{
    // clang-format off
    const PadWalk cases[] = {
        {"hat left", {[] { push_hat(SDL_HAT_LEFT); }}, CTRL_LEFT},
        {"hat down-right", {[] { push_hat(SDL_HAT_RIGHTDOWN); }}, CTRL_RIGHT},
        {"hat up walks not", {[] { push_hat(SDL_HAT_UP); }}, 0},
        {"hat rocked left to right in one frame",
         {[] { push_hat(SDL_HAT_LEFT); }, [] { push_hat(SDL_HAT_RIGHT); }}, CTRL_RIGHT},
        {"hat rocked and let go in one frame",
         {[] { push_hat(SDL_HAT_LEFT); }, [] { push_hat(SDL_HAT_RIGHT); }, [] { push_hat(SDL_HAT_CENTERED); }}, 0},
        {"hat released", {[] { push_hat(SDL_HAT_LEFT); }, [] { push_hat(SDL_HAT_CENTERED); }}, 0},
        {"d-pad buttons", {[] { push_button(SDL_JOYBUTTONDOWN, PAD_DPAD_RIGHT); }}, CTRL_RIGHT},
        {"d-pad right let go while left held",
         {[] { push_button(SDL_JOYBUTTONDOWN, PAD_DPAD_LEFT); },
          [] { push_button(SDL_JOYBUTTONDOWN, PAD_DPAD_RIGHT); },
          [] { push_button(SDL_JOYBUTTONUP, PAD_DPAD_RIGHT); }},
         CTRL_LEFT},
        {"stick pushed left", {[] { push_axis(PAD_STICK_X, -32768); }}, CTRL_LEFT},
        {"stick pushed right", {[] { push_axis(PAD_STICK_X, 32767); }}, CTRL_RIGHT},
        {"stick barely moved", {[] { push_axis(PAD_STICK_X, PAD_STICK_PUSHED - 1); }}, 0},
        {"stick eased back but not centred",
         {[] { push_axis(PAD_STICK_X, -PAD_STICK_PUSHED); }, [] { push_axis(PAD_STICK_X, -PAD_STICK_CENTRED); }},
         CTRL_LEFT},
        {"stick centred",
         {[] { push_axis(PAD_STICK_X, PAD_STICK_PUSHED); }, [] { push_axis(PAD_STICK_X, PAD_STICK_CENTRED - 1); }},
         0},
        {"vertical axis walks not", {[] { push_axis(PAD_STICK_X + 1, -32768); }}, 0},
        {"stick still holds left after the hat lets go",
         {[] { push_hat(SDL_HAT_LEFT); }, [] { push_axis(PAD_STICK_X, -32768); }, [] { push_hat(SDL_HAT_CENTERED); }},
         CTRL_LEFT},
    };
    // clang-format on
    for (const PadWalk& c : cases) {
        SetUp();
        for (const auto& push : c.events)
            push();
        process_controls();
        EXPECT_EQ(ctrl_player, c.held) << c.what;
        EXPECT_EQ(exit_game, 0) << c.what;
    }
}

TEST_F(ControlsTest, PadAndKeyboardShareTheHeldBits)
{
    // Walking right with the pad while jumping with the keyboard: one set of bits.
    push_hat(SDL_HAT_RIGHT);
    push_key_event(SDL_KEYDOWN, SDLK_LALT);
    process_controls();
    EXPECT_EQ(ctrl_player, CTRL_RIGHT | CTRL_ACTION);
    push_button(SDL_JOYBUTTONUP, PAD_A); // released on the pad: the same key
    push_hat(SDL_HAT_CENTERED);
    process_controls();
    EXPECT_EQ(ctrl_player, 0u);
}

// Runs the title screen over the events queued so far, with a marker and
// a quit behind them: true when it stopped at the last of them, the marker
// still queued (the quit only keeps a wrong title screen from waiting for
// ever).  The queue is left empty.
bool title_stops_at_last_event()
{
    SDL_Event marker = {};
    marker.type = SDL_USEREVENT;
    SDL_PushEvent(&marker);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    title_screen();
    SDL_Event e;
    const bool stopped = SDL_PollEvent(&e) == 1 && e.type == SDL_USEREVENT;
    while (SDL_PollEvent(&e)) {}
    return stopped;
}

TEST_F(ControlsTest, PadStartsTheGameAtTheTitleScreen)
{
    push_button(SDL_JOYBUTTONDOWN, 2); // X: no start
    push_button(SDL_JOYBUTTONDOWN, PAD_B);
    EXPECT_TRUE(title_stops_at_last_event()) << "the title screen did not stop at B";
    EXPECT_EQ(exit_game, 0);
}

} // namespace

namespace {

// Each row: the bits held as the title screen comes up, the events it
// sees up to and including the start key, and the bits play starts with.
struct TitleKeys {
    const char* what;
    uint32_t before;
    std::vector<std::function<void()>> events;
    uint32_t after;
};

TEST_F(ControlsTest, PlayStartsHoldingJustTheKeysStillDown)
{
    const auto start = [] { push_key_event(SDL_KEYDOWN, SDLK_LCTRL); };
    // clang-format off
    const TitleKeys cases[] = {
        {"jump let go at the title after leaving the last game", CTRL_ACTION,
         {[] { push_key_event(SDL_KEYUP, SDLK_LALT); }, start}, 0},
        {"a walking key still down", CTRL_LEFT, {start}, CTRL_LEFT},
        {"a key pressed at the title and held", 0, {[] { push_key_event(SDL_KEYDOWN, SDLK_RIGHT); }, start}, CTRL_RIGHT},
        {"pressed and let go at the title", 0,
         {[] { push_key_event(SDL_KEYDOWN, SDLK_RIGHT); }, [] { push_key_event(SDL_KEYUP, SDLK_RIGHT); }, start}, 0},
        {"A let go on the pad", CTRL_ACTION, {[] { push_button(SDL_JOYBUTTONUP, PAD_A); }, start}, 0},
        {"hat rocked from left to right", 0,
         {[] { push_hat(SDL_HAT_LEFT); }, [] { push_hat(SDL_HAT_RIGHT); }, start}, CTRL_RIGHT},
    };
    // clang-format on
    for (const TitleKeys& c : cases) {
        SetUp();
        ctrl_player = c.before;
        for (const auto& push : c.events)
            push();
        title_screen();
        EXPECT_EQ(ctrl_player, c.after) << c.what;
        EXPECT_EQ(exit_game, 0) << c.what;
    }

    // Backspace at the title starts no restart of a level not yet begun.
    SetUp();
    push_key_event(SDL_KEYDOWN, SDLK_BACKSPACE);
    start();
    title_screen();
    EXPECT_EQ(next_level, 0);
}

} // namespace

namespace {

// What one key press did, at the title screen or in play.
enum Did { STARTS, QUITS, HOLDS_JUMP, PAUSES, RESTARTS, NOTHING };

Did press_at_title(SDLKey key)
{
    ctrl_player = 0;
    exit_game = 0;
    push_key_event(SDL_KEYDOWN, key);
    if (title_stops_at_last_event())
        return exit_game ? QUITS : STARTS;
    return ctrl_player & CTRL_ACTION ? HOLDS_JUMP : NOTHING;
}

Did press_in_play(SDLKey key, bool manners)
{
    flag_manners = manners;
    reset_desktop();
    ctrl_player = 0;
    exit_game = next_level = 0;
    push_key_event(SDL_KEYDOWN, key);
    process_controls();
    const Did did = exit_game     ? QUITS
                    : flag_pause  ? PAUSES
                    : next_level  ? RESTARTS
                    : ctrl_player ? (ctrl_player == CTRL_ACTION ? HOLDS_JUMP : NOTHING)
                                  : NOTHING;
    flag_manners = 0;
    reset_desktop();
    return did;
}

class KeyMapTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        reset_key_map();
    }
    void TearDown() override { reset_key_map(); }
};

// Beside the controls table's keys, by default: Return and keypad Enter
// start at the title and pause the desktop program's play, Space jumps.
TEST_F(KeyMapTest, DefaultKeysBesideTheControlsTable)
{
    struct Case {
        SDLKey key;
        Did title, play, desktop_play;
    };
    // clang-format off
    const Case cases[] = {
        {SDLK_LCTRL,     STARTS,     NOTHING,    NOTHING},
        {SDLK_RETURN,    STARTS,     NOTHING,    PAUSES},
        {SDLK_KP_ENTER,  STARTS,     NOTHING,    PAUSES},
        {SDLK_LALT,      HOLDS_JUMP, HOLDS_JUMP, HOLDS_JUMP},
        {SDLK_SPACE,     HOLDS_JUMP, HOLDS_JUMP, HOLDS_JUMP},
        {SDLK_p,         NOTHING,    NOTHING,    PAUSES},
        {SDLK_BACKSPACE, NOTHING,    RESTARTS,   RESTARTS},
        {SDLK_ESCAPE,    QUITS,      QUITS,      QUITS},
        {SDLK_TAB,       NOTHING,    NOTHING,    NOTHING},
    };
    // clang-format on
    for (const Case& c : cases) {
        const char* name = SDL_GetKeyName(c.key);
        EXPECT_EQ(press_at_title(c.key), c.title) << name << " at the title";
        EXPECT_EQ(press_in_play(c.key, false), c.play) << name << " in play";
        EXPECT_EQ(press_in_play(c.key, true), c.desktop_play) << name << " in the desktop program's play";
    }
    // The pad's buttons still stand for the table's keys.
    EXPECT_EQ(first_key(ACTION_JUMP), SDLK_LALT);
    EXPECT_EQ(first_key(ACTION_START), SDLK_LCTRL);
}

// A remapped key acts, the keys it replaces no longer do, and no key ever
// does two things in one state: the defaults give way, a key given on
// purpose does not, and a refused change changes nothing.
TEST_F(KeyMapTest, RemappedKeysNeverDoTwoThingsInOneState)
{
    struct Set {
        KeyAction action;
        std::vector<SDLKey> keys;
        bool ok;
    };
    struct Check {
        KeyAction action;
        SDLKey key;
        bool does;
    };
    struct Case {
        const char* what;
        std::vector<Set> sets;
        std::vector<Check> checks;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"jump on X", {{ACTION_JUMP, {SDLK_x}, true}},
         {{ACTION_JUMP, SDLK_x, true}, {ACTION_JUMP, SDLK_LALT, false}, {ACTION_JUMP, SDLK_SPACE, false}}},
        {"jump on Return: pause and start give it up (jump keys are held at the title)", {{ACTION_JUMP, {SDLK_RETURN}, true}},
         {{ACTION_PAUSE, SDLK_RETURN, false}, {ACTION_PAUSE, SDLK_p, true}, {ACTION_START, SDLK_RETURN, false}, {ACTION_START, SDLK_LCTRL, true}}},
        {"then pause on Return again: refused", {{ACTION_JUMP, {SDLK_RETURN}, true}, {ACTION_PAUSE, {SDLK_RETURN}, false}},
         {{ACTION_JUMP, SDLK_RETURN, true}, {ACTION_PAUSE, SDLK_RETURN, false}, {ACTION_PAUSE, SDLK_p, true}}},
        {"jump on Left, walking left's only key: refused", {{ACTION_JUMP, {SDLK_LEFT}, false}},
         {{ACTION_LEFT, SDLK_LEFT, true}, {ACTION_JUMP, SDLK_LALT, true}, {ACTION_JUMP, SDLK_LEFT, false}}},
        {"start on Backspace: the title's, restart keeps it in play", {{ACTION_START, {SDLK_BACKSPACE}, true}},
         {{ACTION_START, SDLK_BACKSPACE, true}, {ACTION_RESTART, SDLK_BACKSPACE, true}, {ACTION_START, SDLK_LCTRL, false}}},
        {"walk on A and D", {{ACTION_LEFT, {SDLK_a}, true}, {ACTION_RIGHT, {SDLK_d, SDLK_RIGHT}, true}},
         {{ACTION_LEFT, SDLK_a, true}, {ACTION_LEFT, SDLK_LEFT, false}, {ACTION_RIGHT, SDLK_RIGHT, true}}},
        {"a key named twice, too many keys, none: refused",
         {{ACTION_JUMP, {SDLK_x, SDLK_x}, false}, {ACTION_JUMP, {SDLK_a, SDLK_b, SDLK_c, SDLK_d, SDLK_e}, false},
          {ACTION_JUMP, {}, false}, {ACTION_JUMP, {SDLK_UNKNOWN}, false}},
         {{ACTION_JUMP, SDLK_LALT, true}, {ACTION_JUMP, SDLK_x, false}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        reset_key_map();
        for (const Set& set : c.sets) {
            char why[200] = "";
            EXPECT_EQ(set_action_keys(set.action, set.keys.data(), int(set.keys.size()), why, sizeof why), set.ok)
                << c.what << ": " << why;
            if (!set.ok) {
                EXPECT_NE(why[0], '\0') << c.what << ": a refusal without a reason";
            }
        }
        for (const Check& k : c.checks)
            EXPECT_EQ(key_does(k.action, k.key), k.does)
                << c.what << ": " << tab_key_actions[k.action].name << " " << SDL_GetKeyName(k.key);
        // Whatever was set: no key does two things in a state.
        for (int a = 0; a < NB_KEY_ACTIONS; a++)
            for (int b = a + 1; b < NB_KEY_ACTIONS; b++)
                for (SDLKey k : tab_key_map[a]) {
                    const bool same_state = tab_key_actions[a].states & tab_key_actions[b].states;
                    EXPECT_FALSE(same_state && k != SDLK_UNKNOWN && key_does(KeyAction(b), k))
                        << c.what << ": " << SDL_GetKeyName(k) << " does " << tab_key_actions[a].name << " and "
                        << tab_key_actions[b].name;
                }
    }
}

// A remapped key plays: X jumps and leaves nothing to Left Alt, and the
// pad's A follows the jump to X.
TEST_F(KeyMapTest, RemappedKeyPlaysAndThePadFollows)
{
    const SDLKey x = SDLK_x, enter = SDLK_KP_ENTER;
    char why[200];
    ASSERT_TRUE(set_action_keys(ACTION_JUMP, &x, 1, why, sizeof why)) << why;
    ASSERT_TRUE(set_action_keys(ACTION_START, &enter, 1, why, sizeof why)) << why;
    EXPECT_EQ(press_in_play(SDLK_x, false), HOLDS_JUMP);
    EXPECT_EQ(press_in_play(SDLK_LALT, false), NOTHING);
    EXPECT_EQ(press_at_title(SDLK_LCTRL), NOTHING);
    EXPECT_EQ(press_at_title(SDLK_KP_ENTER), STARTS);
    ctrl_player = 0;
    push_button(SDL_JOYBUTTONDOWN, PAD_A);
    process_controls();
    EXPECT_EQ(ctrl_player, CTRL_ACTION) << "the pad's A no longer jumps";
    EXPECT_EQ(key_named("X"), SDLK_x);
    EXPECT_EQ(key_named("left ctrl"), SDLK_LCTRL);
    EXPECT_EQ(key_named("Enter"), SDLK_KP_ENTER);
    EXPECT_EQ(key_named("unknown key"), SDLK_UNKNOWN);
    EXPECT_EQ(key_named("no such key"), SDLK_UNKNOWN);
    EXPECT_EQ(action_named("Jump"), ACTION_JUMP);
    EXPECT_EQ(action_named("fly"), NB_KEY_ACTIONS);
}

} // namespace
