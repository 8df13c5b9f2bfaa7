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
#include "maps.h"
#include "player.h"
#include "snd.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

uint8_t flag_ingame = 1;

Mix_Music* VorevaPellu_musique;
Mix_Chunk* bonus_sound;
Mix_Chunk* collision_sound;
Mix_Chunk* jump_sound;
Mix_Chunk* pop_sound;

static constexpr int AUDIO_RATE = 22050;      // Hz
static constexpr Uint16 AUDIO_FORMAT = AUDIO_S16LSB;
static constexpr int AUDIO_CHANNELS = 2;      // stereo
static constexpr int AUDIO_CHUNK = 256;       // sample frames a mixing buffer
static constexpr int START_LIVES = 3;

void game_startup(unsigned seed)
{
    std::srand(seed);
    desktop_before_sdl();
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0) // no game at all: say so, and fail
        ComplainAndExit(nullptr, false);
    std::atexit(SDL_Quit);
    std::printf("SDL Succesfully initialized\n");
    if (Mix_OpenAudio(AUDIO_RATE, AUDIO_FORMAT, AUDIO_CHANNELS, AUDIO_CHUNK) == -1)
        std::printf("%s\n", SDL_GetError());
    if (load_sounds() == 1) {
        std::printf("Sons chargés\n");
        jouer_musique(VorevaPellu_musique);
    }
    std::fflush(stdout);
    init_desktop(); // before the first video mode: the window's scale, name and icon
    init_gfx();
    exit_game = 0;
}

// A key event at the title screen, for the held-key bits only.
static void title_key(const SDL_Event& event)
{
    if (event.type == SDL_KEYUP)
        process_key_up(event.key.keysym.sym);
    else if (event.type == SDL_KEYDOWN && event.key.keysym.sym != SDLK_BACKSPACE)
        process_key_down(event.key.keysym.sym); // ESC and the start key set no bit
}

void title_screen()
{
    if (SDL_Init(SDL_INIT_VIDEO) == -1) {
        std::fprintf(stderr, "Erreur d'initialisation de la SDL : %s\n", SDL_GetError());
        std::exit(1);
    }
    if (!set_video_mode()) {
        std::fprintf(stderr, "Impossible de charger le mode vidéo : %s\n", SDL_GetError());
        std::exit(1);
    }
    desktop_video_mode();
    // Shown as it is: no conversion, no colour key; a missing or broken
    // picture leaves the display as it was, and the wait still happens.
    char why[200];
    SDL_Surface* title = read_bmp("menu.bmp", why, sizeof why);
    if (title) {
        SDL_Rect at = {0, 0, 0, 0};
        SDL_BlitSurface(title, nullptr, screen, &at);
    }
    SDL_Flip(screen);

    bool done = false;
    SDL_Event event;
    while (!done && SDL_WaitEvent(&event)) {
        translate_event(event); // a gamepad's start button arrives as the start key
        if (desktop_event(event, false)) { // F11, M, focus: the title is shown again
            SDL_Flip(screen);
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
        const bool quit = event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE);
        if (quit)
            exit_game = 1;
        if (quit || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_LCTRL))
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
            if (flag_secret == 0) {
                player_bulle_y = PLAYER_NO_SUPPORT;
                if (flag_bonus_endlevel == 0) {
                    save_crds_player();
                    dpl_player();
                    player_col_mapx();
                    player_jump();
                    player_dive();
                }
                dpl_player_baleine();
                col_bulles_player();
                dec_timer_bulle();
                pop_bulles();
                if (flag_bonus_endlevel == 0) {
                    dpl_player_bulle();
                    player_col_mapy();
                }
            }
        }
        calc_offset_mapy();
        draw_map();
        draw_panel();
        draw_score();
        draw_lives();
    }
    aff_bonus_endlevel(); // whatever the flags: it also ends the game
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

void play_games(void (*after_frame)(long frame))
{
    long frame = 0; // frames of play, counted across levels and games
    while (exit_game != 1) {
        title_screen();
        if (exit_game == 1) // quit at the title: no game starts
            break;
        new_game();
        while (game_running()) {
            init_level();
            while (level_running()) {
                if (level_tick()) {
                    if (after_frame)
                        after_frame(frame);
                    frame++;
                }
                SDL_Delay(FRAME_DELAY_MS);
            }
        }
    }
}

void run_game(unsigned seed)
{
    flag_manners = 1; // the desktop program: pause, mute, full screen, its window's name
    game_startup(seed);
    play_games(nullptr);
    std::exit(0);
}
