// Voreva_Pellu.cpp -- start-up, title screen, and the game, level and
// frame loops.  This module holds no rules of its own: it calls every
// other module in the fixed order of a frame, and the rules reach it only
// through the loop flags.
#include "Voreva_Pellu.h"

#include "bulles.h"
#include "controls.h"
#include "desktop.h"
#include "entities.h"
#include "game.h"
#include "gfx.h"
#include "glibc_rand.h"
#include "maps.h"
#include "player.h"
#include "settings.h"
#include "sdl_kind.h"
#include "snd.h"
#include "sound_out.h"

#include <SDL.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

uint8_t flag_ingame = 1;

Mix_Music* VorevaPellu_musique;
Mix_Chunk* bonus_sound;
Mix_Chunk* collision_sound;
Mix_Chunk* jump_sound;
Mix_Chunk* pop_sound;

#ifndef __EMSCRIPTEN__ // the desktop only
// Descriptors 0 to 2 closed at start would be taken by the first files
// SDL opens (the X connection among them), and the status lines would be
// written into it: they are put on /dev/null first.
static void open_closed_std_fds()
{
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int got = open("/dev/null", O_RDWR); // the lowest free one: fd itself
            if (got != fd && got >= 0)
                close(got);
        }
}

// Where SDL ends up when it finds no screen: it would play on unseen.
static constexpr const char* tab_unseen_drivers[] = {"offscreen", "dummy"};

static bool env_set(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

// With no display SDL falls back to a driver that shows nothing; unless
// the player asked for a driver by name, the game stops and says so.
// Before SDL starts: no display named at all (SDL would probe for one).
static void check_display_named()
{
    if (!env_set("SDL_VIDEODRIVER") && !env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY"))
        ComplainAndExit("no display: DISPLAY is not set", true);
}

// Once SDL has started: the display named could not be opened.
static void check_display_opened()
{
    char name[32] = "";
    if (env_set("SDL_VIDEODRIVER") || !SDL_VideoDriverName(name, sizeof name))
        return;
    for (const char* unseen : tab_unseen_drivers)
        if (std::strcmp(name, unseen) == 0) {
            char text[300];
            std::snprintf(text, sizeof text, "no display: cannot open the display %s",
                          env_set("DISPLAY") ? std::getenv("DISPLAY") : std::getenv("WAYLAND_DISPLAY"));
            ComplainAndExit(text, true);
        }
}

// Run at exit.  When Xlib ends the program on a lost X connection, SDL_Quit
// would spin on the dead display for ever, deaf to SIGTERM: a watchdog ends
// the program instead if SDL_Quit has not returned in time.
static constexpr unsigned QUIT_WATCHDOG_S = 2; // seconds
static void give_up(int)
{
    _exit(1);
}
static void quit_sdl()
{
    std::signal(SIGALRM, give_up);
    alarm(QUIT_WATCHDOG_S);
    SDL_Quit();
    alarm(0);
}

#endif

void game_startup(unsigned seed)
{
#ifndef __EMSCRIPTEN__ // a browser tab has neither descriptors, signals nor X
    open_closed_std_fds();
    std::signal(SIGPIPE, SIG_IGN); // stdout a closed pipe: the status lines are lost, the game plays on
#endif
    glibc_srand(seed);
    desktop_before_sdl();
#ifndef __EMSCRIPTEN__
    check_display_named();
#endif
    if (SDL_Init(SDL_INIT_VIDEO) != 0) // no game at all: say so, and fail
        ComplainAndExit(nullptr, false);
#ifndef __EMSCRIPTEN__
    std::atexit(quit_sdl);
    check_display_opened();
#else
    std::atexit(SDL_Quit);
#endif
    std::printf("SDL Succesfully initialized\n");
    // SDL is started once and whole before the mixer's thread runs: no
    // later start of one of its parts (the title used to start the video
    // again each time) writes what that thread reads.
    open_gamepad();
    // Sound is optional: without a device the game plays silent.
    // Over SDL 2, the device at 44100 Hz fed by our doubling, not SDL 2's
    // resampler; a classic SDL 1.2 plays the mixer's 22050 Hz itself.
    flag_double_sound = sdl_over_sdl2() ? 1 : 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(AUDIO_RATE, AUDIO_FORMAT, AUDIO_CHANNELS, AUDIO_CHUNK) == -1) {
        std::printf("no audio device (%s): the game plays silent\n", SDL_GetError());
    } else if (load_sounds() == 1) {
        std::printf("Sons chargés\n");
        jouer_musique(VorevaPellu_musique);
    }
    std::fflush(stdout);
    init_desktop(); // before the first video mode: the window's scale, name and icon
    init_gfx();     // the video mode, kept for the whole run
    desktop_video_mode();
#ifndef __EMSCRIPTEN__
    // The game has no use for the mouse; a fast one over the window would
    // fill SDL's event queue of 128 and push key releases out.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    SDL_EventState(SDL_MOUSEBUTTONDOWN, SDL_IGNORE);
    SDL_EventState(SDL_MOUSEBUTTONUP, SDL_IGNORE);
#endif
    exit_game = 0;
}

// A key event at the title screen, for the held-key bits only.
static void title_key(const SDL_Event& event)
{
    if (event.type == SDL_KEYUP)
        process_key_up(event.key.keysym.sym);
    else if (event.type == SDL_KEYDOWN && !key_does(ACTION_RESTART, event.key.keysym.sym))
        process_key_down(event.key.keysym.sym); // ESC and the start keys set no bit
}

void title_screen()
{
    // Only the picture: SDL and the video mode are the start-up's.
    // Shown as it is: no conversion, no colour key, and opaque whatever its
    // alpha (a picture saved with alpha 0 would not show at all), on a
    // cleared screen (the last game's end is still on it).  A missing or
    // broken picture leaves the screen cleared, says so once, and the wait
    // still happens.
    char why[200];
    SDL_Surface* title = read_bmp("menu.bmp", why, sizeof why);
    static bool said_missing;
    SDL_FillRect(screen, nullptr, 0);
    if (title) {
        SDL_SetAlpha(title, 0, SDL_ALPHA_OPAQUE);
        SDL_Rect at = {0, 0, 0, 0};
        SDL_BlitSurface(title, nullptr, screen, &at);
    } else {
        if (!said_missing)
            std::printf("%s; the title screen is left blank\n", why); // a note, as for a sound: play goes on
        said_missing = true;
    }
    present();

    bool done = false;
    SDL_Event event;
    while (!done && wait_event(&event)) {  // asleep until a key, not a look every 10 ms
        translate_event(event);            // a gamepad's start button arrives as the start key
        if (desktop_event(event, false)) { // F11, M, focus: the title is shown again
            present();
            continue;
        }
        // The walking and jump keys pressed or let go here reach the
        // controls, so play starts holding just the keys still down: the
        // jump key that left the last game is let go here, most often.
        title_key(event);
        SDL_Event second;
        if (take_pending_key(second))
            title_key(second);
        // Closing the window, SIGTERM or ESC here quits, as during play.
        const bool key_down = event.type == SDL_KEYDOWN;
        const bool quit = event.type == SDL_QUIT || (key_down && key_does(ACTION_QUIT, event.key.keysym.sym));
        if (quit)
            exit_game = 1;
        if (quit || (key_down && key_does(ACTION_START, event.key.keysym.sym)))
            done = true;
    }
    if (title)
        SDL_FreeSurface(title);
}

void new_game()
{
    num_map = 1;
    total_pearls = 0;
    lives = START_LIVES;
    score = 0;
    flag_gameover = 0;
}

void init_level()
{
    init_entities();
    load_map(num_map);
    init_ents_level();
    init_bulles();
    init_player();
    timer_get_ready = GET_READY_FRAMES;
    player_oxygene = OXYGEN_FULL;
    timer_oxygen_low = 0;
    last_oxygene = 0;
    // A new attempt leaves the hidden passage and any bottle's credit
    // behind, like everything else of the last one.
    flag_secret = 0;
    timer_secret_bonus = 0;
    timer_inc_oxygene = 0;
    next_level = 0;
    flag_restart = 0;
    flag_ingame = 1;
}

void game_frame()
{
    process_controls();
    test_endgame();
    if (flag_ingame != 0) {
        gere_secret_bonus();
        anim_tiles();
        if (timer_get_ready == 0) {
            gere_bulles();
            if (flag_secret == 0)
                gere_player(); // walk, map x, jump, sink, whale, bubbles, wear, pop_bulles, catch, map y
        }
        calc_offset_mapy();
        draw_map();
        draw_panel();
        draw_score();
        draw_lives();
    }
    aff_bonus_endlevel();   // whatever the flags: it also ends the game
    if (flag_ingame != 0) { // read again: the end of the game clears it
        anim_perles();
        gere_ents();
        aff_bulles();
        anim_player();
        aff_player();
        aff_txt_getready();
        aff_txt_oxygen_low();
        aff_txt_secret_bonus();
        aff_spr_bonus();
        gere_oxygene();
    }
    flip();
}

bool level_tick()
{
    if (flag_pause != 0) {
        process_controls(); // ESC, closing the window, P, M, F11, the focus
        if (desktop_paused())
            return false;
    }
    game_frame();
    return true;
}

bool level_running()
{
    return exit_game != 1 && next_level != 1 && flag_restart != 1;
}

bool game_running()
{
    return exit_game != 1 && flag_gameover != 1;
}

long play_games(const sPlayHooks& hooks)
{
    long frame = 0; // frames of play, counted across levels and games
    while (exit_game != 1) {
        if (hooks.before_title && !hooks.before_title())
            return frame;
        title_screen();
        if (hooks.after_title)
            hooks.after_title();
        if (exit_game == 1) // quit at the title: no game starts
            break;
        new_game();
        if (hooks.after_new_game)
            hooks.after_new_game();
        while (game_running()) {
            init_level();
            if (hooks.after_init_level)
                hooks.after_init_level(frame);
            while (level_running()) {
                if (hooks.before_frame && !hooks.before_frame(frame))
                    return frame;
                if (level_tick()) {
                    if (hooks.after_frame)
                        hooks.after_frame(frame);
                    frame++;
                } else if (level_running()) {
                    // Paused, and not on its way out (Esc, the close
                    // button): asleep until the player or the window
                    // system says something.
                    wait_event(nullptr);
                }
                if (hooks.frame_delay_ms > 0)
                    (hooks.delay ? hooks.delay : SDL_Delay)(uint32_t(hooks.frame_delay_ms));
            }
        }
    }
    return frame;
}

void format_final_line(char* line, size_t size, long frames)
{
    std::snprintf(line, size, "frames=%ld level=%u lives=%d score=%u pearls=%u hero=%d,%d", frames, unsigned(num_map),
                  int(lives), unsigned(score), unsigned(game_pearls()), fix_px(player_x), fix_px(player_y));
}

void run_game(unsigned seed)
{
    flag_manners = 1; // the desktop program: pause, mute, full screen, its window's name
    load_settings();  // the player's own keys, volumes and window, before SDL starts
    game_startup(seed);
    play_games(sPlayHooks());
    std::exit(0);
}
