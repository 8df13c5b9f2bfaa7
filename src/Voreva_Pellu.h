// Voreva_Pellu.h -- start-up, the title screen, and the game, level and
// frame loops with the fixed order of work in a frame.
//
// The main module owns flag_ingame and the sound handles.  The game rules
// clear flag_ingame to show a full-screen message; snd fills the handles.
//
// The loops are split into steps so that tests, the headless runner and
// the benchmarks can drive the real game without the 40 ms sleep:
// game_startup, title_screen, new_game, init_level, game_frame.
#pragma once

#include <SDL_mixer.h>
#include <cstddef>
#include <cstdint>

constexpr int FRAME_DELAY_MS = 40;

extern uint8_t flag_ingame; // 0: a full-screen message or picture is shown

extern Mix_Music* VorevaPellu_musique; // "VorevaPellu.wav", looped
extern Mix_Chunk* bonus_sound;
extern Mix_Chunk* collision_sound;
extern Mix_Chunk* jump_sound;
extern Mix_Chunk* pop_sound;

// Start-up: seeds the game's random numbers (glibc_rand.h) with `seed`, starts SDL, audio, the sounds and
// the display.  Ends the program with a "Problem" line and status 1 when
// SDL cannot start at all.
void game_startup(unsigned seed);
// Shows "menu.bmp" and waits for the start key; ESC or a quit event
// there sets exit_game instead, and the caller then starts no game.
void title_screen();
// A new game: level 1, no banked pearls, 3 lives, score 0, flag_gameover cleared.
void new_game();
// One attempt at the current level: resets everything the level needs.
void init_level();
// One frame of play, ending with flip(); no delay.
void game_frame();
// One turn of the level loop: a frame of play, or while the desktop
// program is paused only its events and the paused picture.  True when
// a frame of play was made and shown.
bool level_tick();
// True while the level loop goes on.
bool level_running();
// True while the game loop goes on (a game is in progress).
bool game_running();
// What a caller adds to the title, game, level and frame loops: the game
// itself adds nothing; the runner, the autoplayer and the browser page
// feed keys, watch or stop through these.  Any hook may be null.  Frames
// count the frames of play from 0, across levels and games.
struct sPlayHooks {
    bool (*before_title)() = nullptr;               // false: the run ends instead of showing the title
    void (*after_title)() = nullptr;                // the title screen was left (exit_game set on a quit)
    void (*after_new_game)() = nullptr;             // a game is set up, its first level not yet
    void (*after_init_level)(long frame) = nullptr; // an attempt at a level is set up
    bool (*before_frame)(long frame) = nullptr;     // false: the run ends before this frame
    void (*after_frame)(long frame) = nullptr;      // this frame of play was made and shown
    int frame_delay_ms = FRAME_DELAY_MS;            // the sleep after each turn of the level loop (ms)
    void (*delay)(uint32_t ms) = nullptr;           // the loop's clock: sleeps that long (null: SDL_Delay)
};
// The title, game, level and frame loops, until the player quits or a
// hook ends the run; gives the number of frames of play made.
long play_games(const sPlayHooks& hooks);
// The last line of a headless run, for the runner and the autoplayer:
// "frames=N level=L lives=L score=S pearls=P hero=X,Y".
constexpr size_t FINAL_LINE_SIZE = 160;
void format_final_line(char* line, size_t size, long frames);
// The whole program, with the desktop's manners (desktop.h): start-up,
// then play_games; exits with status 0.
void run_game(unsigned seed);
