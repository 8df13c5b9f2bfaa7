// desktop_test.cpp -- the desktop program's pause, keys and window scale:
// a paused game gets no frame at all, only a real loss of focus pauses,
// and runs without the desktop's manners never pause.
#include "Voreva_Pellu.h"
#include "bulles.h"
#include "controls.h"
#include "desktop.h"
#include "entities.h"
#include "game.h"
#include "gfx.h"
#include "glibc_rand.h"
#include "player.h"
#include "test_support.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

void push_active(Uint8 state, bool gain)
{
    SDL_Event e = {};
    e.type = SDL_ACTIVEEVENT;
    e.active.state = state;
    e.active.gain = gain ? 1 : 0;
    SDL_PushEvent(&e);
}

void drain_events()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {}
}

// What a frame of play may change: the creatures, the bubbles, the hero,
// the oxygen, the score, the timers, and what the screen shows.
struct World {
    std::vector<uint8_t> game;
    std::vector<uint8_t> screen;
};

World take_world()
{
    World w;
    auto add = [&w](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        w.game.insert(w.game.end(), b, b + n);
    };
    add(tab_ents, sizeof tab_ents);
    add(ent_datas, sizeof ent_datas);
    add(tab_bulles, sizeof tab_bulles);
    add(tab_timer_bulles, sizeof tab_timer_bulles);
    add(tab_anim_perles, sizeof tab_anim_perles);
    add(&score, sizeof score);
    add(&player_x, sizeof player_x);
    add(&player_y, sizeof player_y);
    add(&player_oxygene, sizeof player_oxygene);
    add(&timer_get_ready, sizeof timer_get_ready);
    add(&timer_player_hit, sizeof timer_player_hit);
    SDL_Surface* s = screen; // the game's own picture, which a scaled window shows expanded
    const uint8_t* px = static_cast<const uint8_t*>(s->pixels);
    w.screen.assign(px, px + size_t(s->pitch) * s->h);
    return w;
}

void put_block(int fd, const std::vector<uint8_t>& v)
{
    const uint32_t n = uint32_t(v.size());
    if (write(fd, &n, sizeof n) != ssize_t(sizeof n) || write(fd, v.data(), n) != ssize_t(n))
        _exit(1);
}

bool get_block(FILE* f, std::vector<uint8_t>& v)
{
    uint32_t n = 0;
    if (fread(&n, sizeof n, 1, f) != 1)
        return false;
    v.resize(n);
    return fread(v.data(), 1, n, f) == n;
}

// Runs `play` in a child process that starts from this very state (every
// variable of the game as it is now) and gives back the world it ends
// with; the two runs can thus be compared whatever the game keeps from
// earlier games.
bool world_in_child(void (*play)(), World& out)
{
    int fd[2];
    if (pipe(fd) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        play();
        const World w = take_world();
        put_block(fd[1], w.game);
        put_block(fd[1], w.screen);
        _exit(0);
    }
    close(fd[1]);
    FILE* f = fdopen(fd[0], "rb");
    const bool ok = f && get_block(f, out.game) && get_block(f, out.screen);
    if (f)
        fclose(f);
    int status = 0;
    waitpid(pid, &status, 0);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr unsigned PAUSE_SEED = 1234; // the random numbers restarted here as the pause begins
constexpr int FRAMES_AFTER = 41;      // frames of play once the pause is over

// The game played on without a pause, from the frame that read P.
void play_straight()
{
    flag_manners = 0;
    reset_desktop();
    ctrl_player = 0; // let go during the pause in the other run
    glibc_srand(PAUSE_SEED);
    glibc_rand();
    for (int i = 0; i < FRAMES_AFTER; i++)
        level_tick();
}

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        flag_manners = 1; // as the desktop program runs
        reset_desktop();
        exit_game = 0;
    }
    void TearDown() override
    {
        flag_manners = 0;
        reset_desktop();
    }
    // Level 1 from its data, past the get-ready pause, the rand sequence
    // restarted so that two runs can be compared.
    void start_level()
    {
        game_startup(1);
        push_key_event(SDL_KEYDOWN, SDLK_LCTRL);
        title_screen();
        drain_events();
        new_game();
        init_level();
        glibc_srand(7);
        for (int i = 0; i < 80; i++)
            ASSERT_TRUE(level_tick());
    }
};

// The pause holds the whole game: through a hundred turns of the loop
// nothing moves, not even the random numbers; and a game paused in the
// middle then ends up exactly where the same game played straight on
// does.
TEST_F(DesktopTest, NoFrameAdvancesWhilePaused)
{
    in_dir(DATA_DIR, [&] {
        start_level();
        Mix_CloseAudio();         // no audio thread to lose in the child process
        ctrl_player = CTRL_RIGHT; // walking as the pause comes
        push_key_event(SDL_KEYDOWN, SDLK_p);
        ASSERT_TRUE(level_tick()) << "the frame that reads P is still played";
        EXPECT_EQ(flag_pause, PAUSE_KEY);
        World straight;
        ASSERT_TRUE(world_in_child(play_straight, straight));

        glibc_srand(PAUSE_SEED);
        const int first_rand = glibc_rand();
        glibc_srand(PAUSE_SEED);
        const World held = take_world();
        const fixed_t oxygen = player_oxygene;
        for (int i = 0; i < 100; i++)
            ASSERT_FALSE(level_tick()) << "turn " << i << " made a frame while paused";
        const World now = take_world();
        EXPECT_TRUE(held.game == now.game) << "creatures, bubbles, the hero or a timer moved while paused";
        EXPECT_EQ(player_oxygene, oxygen);
        EXPECT_EQ(glibc_rand(), first_rand) << "a random number was drawn while paused";
        EXPECT_FALSE(held.screen == now.screen) << "the paused screen does not show the pause";

        // Keys other than the desktop's own wait while paused.
        push_key_event(SDL_KEYDOWN, SDLK_BACKSPACE);
        push_key_event(SDL_KEYDOWN, SDLK_LALT);
        ASSERT_FALSE(level_tick());
        EXPECT_EQ(next_level, 0) << "BACKSPACE restarted a paused level";
        EXPECT_EQ(ctrl_player & CTRL_ACTION, 0u) << "a jump was held while paused";
        push_key_event(SDL_KEYUP, SDLK_RIGHT); // letting go still counts
        ASSERT_FALSE(level_tick());
        EXPECT_EQ(ctrl_player, 0u);

        push_key_event(SDL_KEYDOWN, SDLK_p);
        ASSERT_TRUE(level_tick()) << "P again did not resume";
        EXPECT_EQ(flag_pause, 0);
        for (int i = 1; i < FRAMES_AFTER; i++)
            ASSERT_TRUE(level_tick());
        const World paused = take_world();
        EXPECT_TRUE(paused.game == straight.game) << "the paused game went elsewhere than the one played on";
        EXPECT_TRUE(paused.screen == straight.screen) << "the paused game shows another picture";
    });
}

// ESC and the window's close button quit a paused game.
TEST_F(DesktopTest, QuitWorksWhilePaused)
{
    struct Case {
        const char* what;
        bool close;
    };
    for (const Case& c : {Case{"ESC", false}, Case{"close button", true}}) {
        in_dir(DATA_DIR, [&] {
            start_level();
            push_key_event(SDL_KEYDOWN, SDLK_p);
            level_tick();
            ASSERT_FALSE(level_tick());
            if (c.close) {
                SDL_Event e = {};
                e.type = SDL_QUIT;
                SDL_PushEvent(&e);
            } else {
                push_key_event(SDL_KEYDOWN, SDLK_ESCAPE);
            }
            EXPECT_FALSE(level_tick());
            EXPECT_EQ(exit_game, 1) << c.what;
            EXPECT_FALSE(level_running()) << c.what;
        });
        reset_desktop();
        exit_game = 0;
    }
}

// Which window events pause: only a focus that was had and then lost, or
// a minimised window; the pause lifts when that is undone.  Without the
// desktop's manners (the runner, the bot, the soak) nothing pauses.
TEST_F(DesktopTest, FocusAndKeysPauseOnlyTheDesktopProgram)
{
    enum Step { KEY_P, FOCUS_IN, FOCUS_OUT, MINIMISE, RESTORE, MOUSE_OUT };
    struct Case {
        const char* what;
        bool manners;
        std::vector<Step> steps;
        uint8_t pause;
    };
    const std::vector<Case> cases = {
        {"P", true, {KEY_P}, PAUSE_KEY},
        {"P twice", true, {KEY_P, KEY_P}, 0},
        {"focus lost after having it", true, {FOCUS_IN, FOCUS_OUT}, PAUSE_FOCUS},
        {"focus back", true, {FOCUS_IN, FOCUS_OUT, FOCUS_IN}, 0},
        {"focus lost, never had (no window manager)", true, {FOCUS_OUT}, 0},
        {"minimised", true, {MINIMISE}, PAUSE_HIDDEN},
        {"minimised and restored", true, {MINIMISE, RESTORE}, 0},
        {"pointer leaves the window", true, {FOCUS_IN, MOUSE_OUT}, 0},
        {"P, then focus lost and back: P still holds", true, {FOCUS_IN, KEY_P, FOCUS_OUT, FOCUS_IN}, PAUSE_KEY},
        {"headless: P", false, {KEY_P}, 0},
        {"headless: focus lost", false, {FOCUS_IN, FOCUS_OUT}, 0},
        {"headless: minimised", false, {MINIMISE}, 0},
    };
    test_init_video();
    for (const Case& c : cases) {
        flag_manners = c.manners;
        reset_desktop();
        drain_events();
        for (Step s : c.steps) {
            switch (s) {
            case KEY_P:
                push_key_event(SDL_KEYDOWN, SDLK_p);
                push_key_event(SDL_KEYUP, SDLK_p);
                break;
            case FOCUS_IN: push_active(SDL_APPINPUTFOCUS, true); break;
            case FOCUS_OUT: push_active(SDL_APPINPUTFOCUS, false); break;
            case MINIMISE: push_active(SDL_APPACTIVE, false); break;
            case RESTORE: push_active(SDL_APPACTIVE, true); break;
            case MOUSE_OUT: push_active(SDL_APPMOUSEFOCUS, false); break;
            }
            process_controls();
        }
        EXPECT_EQ(flag_pause, c.pause) << c.what;
    }
}

// P does nothing on the title screen, where there is nothing to pause.
TEST_F(DesktopTest, PAtTheTitleDoesNotPauseTheGameToCome)
{
    in_dir(DATA_DIR, [&] {
        game_startup(1);
        push_key_event(SDL_KEYDOWN, SDLK_p);
        push_key_event(SDL_KEYDOWN, SDLK_LCTRL);
        title_screen();
        EXPECT_EQ(flag_pause, 0);
    });
}

// M silences music and effects together, and brings both back.
TEST_F(DesktopTest, MTogglesAllSound)
{
    in_dir(DATA_DIR, [] {
        game_startup(1); // the mixer open, its channels there
        ASSERT_GT(Mix_AllocateChannels(-1), 0);
        ASSERT_EQ(flag_mute, 0);
        for (int volume : {0, MIX_MAX_VOLUME}) {
            push_key_event(SDL_KEYDOWN, SDLK_m);
            process_controls();
            EXPECT_EQ(flag_mute, volume == 0 ? 1 : 0);
            EXPECT_EQ(Mix_VolumeMusic(-1), volume) << "music";
            EXPECT_EQ(Mix_Volume(-1, -1), volume) << "effects";
        }
    });
}

// The settings' volumes, 0 to 10, turn the music and the effects down
// apart; M silences both and gives each its own level back.
TEST_F(DesktopTest, SettingsVolumesTurnEachDown)
{
    struct Case {
        int music, effects;
    };
    for (const Case& c : {Case{4, 7}, Case{0, 10}, Case{10, 1}}) {
        nb_music_volume = c.music;
        nb_effects_volume = c.effects;
        in_dir(DATA_DIR, [] { game_startup(1); });
        const int music = MIX_MAX_VOLUME * c.music / 10, effects = MIX_MAX_VOLUME * c.effects / 10;
        EXPECT_EQ(Mix_VolumeMusic(-1), music) << c.music;
        EXPECT_EQ(Mix_Volume(-1, -1), effects) << c.effects;
        for (bool muted : {true, false}) {
            push_key_event(SDL_KEYDOWN, SDLK_m);
            process_controls();
            EXPECT_EQ(Mix_VolumeMusic(-1), muted ? 0 : music);
            EXPECT_EQ(Mix_Volume(-1, -1), muted ? 0 : effects);
        }
    }
    nb_music_volume = nb_effects_volume = 10;
}

// Settings that cannot work are not left to SDL: a window scale that does
// not fit gives the fit, an unknown renderer the software one, each with
// one line; the game plays on.  (Each in a fresh process: the scale is
// chosen once a process.)
TEST_F(DesktopTest, SettingsThatCannotWorkFallBackWithALine)
{
    use_death_test_style();
    struct Case {
        const char* name;
        const char* value;
        int scale; // the window's, on the dummy driver's 1024 x 768 screen
        const char* line;
    };
    // clang-format off
    const Case cases[] = {
        {"SDL12COMPAT_WINDOW_SCALING", "1000", 3, "SDL12COMPAT_WINDOW_SCALING=1000 is no scale from 1 to 8; the window is made 3 times"},
        {"SDL12COMPAT_WINDOW_SCALING", "8", 3, "SDL12COMPAT_WINDOW_SCALING=8: a window that large does not fit the screen's work area of 1024 x 768; it is made 3 times"},
        {"SDL12COMPAT_WINDOW_SCALING", "2", 2, "SDL Succesfully initialized"},
        {"SDL_RENDER_DRIVER", "bogus", 3, "SDL_RENDER_DRIVER=bogus: SDL has no such renderer \\(it has .*software.*\\); the software renderer draws"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                dup2(2, 1); // its lines where the death test reads them
                setenv(c.name, c.value, 1);
                in_dir(DATA_DIR, [] { game_startup(1); });
                const char* renderer = std::getenv("SDL_RENDER_DRIVER");
                const bool software = !renderer || std::strcmp(renderer, "software") == 0;
                std::fflush(stdout);
                std::_Exit(software && screen ? nb_window_scale : 100);
            },
            ::testing::ExitedWithCode(c.scale), c.line)
            << c.name << "=" << c.value;
    }
}

// The launcher's --mute: the game starts silent.
TEST_F(DesktopTest, MuteAskedForStartsSilent)
{
    setenv("VOREVA_PELLU_MUTE", "1", 1);
    in_dir(DATA_DIR, [] { game_startup(1); });
    unsetenv("VOREVA_PELLU_MUTE");
    EXPECT_EQ(flag_mute, 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    EXPECT_EQ(Mix_Volume(-1, -1), 0);
}

// The window's scale: the largest whole one whose window and frame fit
// the work area; full screen: the largest whole one the screen holds.
TEST(FitScale, LargestWholeScaleThatFits)
{
    const WindowFrame openbox = {22, 1, 5, 1}; // a title bar and thin borders
    struct Case {
        int w, h;
        WindowFrame frame;
        int scale;
    };
    // clang-format off
    const Case cases[] = {
        {1366, 768, FRAME_GUESS, 3}, // a laptop: 720 + a title bar just fits
        {1366, 767, FRAME_GUESS, 2}, // a pixel less and it does not
        {1366, 738, FRAME_GUESS, 2}, // with a 30-pixel panel at the bottom
        {1366, 738, openbox, 2},     // 720 + 27 rows of frame: still too tall
        {1366, 747, openbox, 3},     // ... until the area has them
        {1280, 1024, FRAME_GUESS, 4},
        {1920, 1080, FRAME_GUESS, 4}, // 1008 rows with a title bar
        {1920, 1040, openbox, 4},     // a 40-pixel panel
        {3840, 2160, FRAME_GUESS, 8}, // no more than the launcher's own largest
        {640, 480, FRAME_GUESS, 1},
        {320, 200, FRAME_GUESS, 1},   // smaller than the game: still 1
        {1290, 1440, FRAME_GUESS, 4}, // the width decides
        {962, 800, openbox, 3},       // the side borders just fit
        {961, 800, openbox, 2},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(fit_scale(c.w, c.h, c.frame), c.scale) << c.w << "x" << c.h << " top " << c.frame.top;
    struct Full {
        int w, h, scale;
    };
    for (const Full& c : {Full{640, 480, 2}, Full{1366, 768, 3}, Full{1920, 1080, 4}, Full{320, 240, 1},
                          Full{800, 600, 2}, Full{3840, 2160, 9}, Full{300, 200, 1}})
        EXPECT_EQ(fullscreen_scale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

// The window and its frame lie inside the work area, centred in it, on
// whichever side the panels are.
TEST(FitScale, WindowPlacedInsideTheWorkArea)
{
    const WindowFrame frame = {22, 1, 5, 1};
    struct Case {
        DeskArea work;
        int scale;
        DeskArea inside;
    };
    // clang-format off
    const Case cases[] = {
        {{0, 0, 1366, 738}, 2, {363, 137, 640, 480}},   // a panel at the bottom
        {{0, 30, 1366, 738}, 2, {363, 167, 640, 480}},  // ... at the top
        {{48, 0, 1318, 768}, 3, {227, 32, 960, 720}},   // a dock on the left
        {{0, 0, 1920, 1040}, 4, {320, 48, 1280, 960}},
        {{0, 0, 640, 480}, 1, {160, 128, 320, 240}},
        {{0, 0, 300, 200}, 1, {1, 22, 320, 240}},       // too small: its top left corner
    };
    // clang-format on
    for (const Case& c : cases) {
        const DeskArea in = place_window(c.work, frame, c.scale);
        EXPECT_EQ(in.x, c.inside.x) << c.work.w << "x" << c.work.h;
        EXPECT_EQ(in.y, c.inside.y) << c.work.w << "x" << c.work.h;
        EXPECT_EQ(in.w, c.inside.w);
        EXPECT_EQ(in.h, c.inside.h);
        if (c.work.w >= in.w + 2 && c.work.h >= in.h + 27) { // it fits: frame and all inside the area
            EXPECT_GE(in.x - frame.left, c.work.x);
            EXPECT_GE(in.y - frame.top, c.work.y);
            EXPECT_LE(in.x + in.w + frame.right, c.work.x + c.work.w);
            EXPECT_LE(in.y + in.h + frame.bottom, c.work.y + c.work.h);
        }
    }
}

// A scale asked for is had when it fits; otherwise the fit, with one line.
TEST(FitScale, ScaleAskedForIsClampedToTheFitWithALine)
{
    const DeskArea laptop = {0, 0, 1366, 738}, big = {0, 0, 1280, 1024};
    struct Case {
        const char* asked;
        DeskArea work;
        int scale;
        bool note;
    };
    // clang-format off
    const Case cases[] = {
        {nullptr, laptop, 2, false},
        {"1", laptop, 1, false},
        {"2", laptop, 2, false},
        {"3", laptop, 2, true},     // --scale 3 under a panel
        {"8", big, 4, true},        // --scale 8 on 1280 x 1024
        {"1000", big, 4, true},     // sdl12-compat would stop the game
        {"2.5", big, -1, false},    // a scale of SDL's own, which fits
        {"4.5", big, 4, true},      // ... and one that does not
        {"bogus", big, 4, true},
        {"", big, 4, true},
        {"-2", big, 4, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        char note[300] = "x";
        EXPECT_EQ(choose_scale(c.asked, "SDL12COMPAT_WINDOW_SCALING", c.work, FRAME_GUESS, note, sizeof note), c.scale)
            << (c.asked ? c.asked : "none");
        EXPECT_EQ(*note != '\0', c.note) << (c.asked ? c.asked : "none") << ": " << note;
        if (c.note) {
            EXPECT_NE(std::strstr(note, "SDL12COMPAT_WINDOW_SCALING="), nullptr) << note;
            EXPECT_EQ(std::strchr(note, '\n'), nullptr) << "one line: " << note;
        }
    }
}

} // namespace

TEST(WholeScale, OnlyWholeNumbersTheGameCanMake)
{
    const struct {
        const char* text;
        int scale;
        // clang-format off
    } cases[] = {
        {"1", 1}, {"3", 3}, {"8", 8}, {"03", 3}, {"9", 0}, {"0", 0}, {"2.5", 0},
        {"", 0},  {"x", 0}, {"-3", 0}, {"99999999999999999999", 0},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(whole_scale(c.text), c.scale) << '"' << c.text << '"';
}
