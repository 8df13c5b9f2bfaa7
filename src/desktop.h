// desktop.h -- the desktop program's manners around the game: the window's
// name, class and icon, a window scale that fits the screen, full screen
// at F11, pause (P, the pad's Y, the window losing its focus or being
// minimised) and mute (M).
//
// The desktop module owns flag_manners, flag_pause, flag_mute and
// flag_fullscreen.  Only the desktop program itself (run_game) sets
// flag_manners; the headless runner, the bot, the soak, the tests and the
// browser page leave it clear, so for them none of these keys or window
// events do anything and the game never pauses.  None of it touches the
// game's own state: a paused game is simply given no frames.
#pragma once

#include <SDL.h>
#include <cstddef>
#include <cstdint>

constexpr uint8_t PAUSE_KEY = 0x01;    // P or the pad's Y
constexpr uint8_t PAUSE_FOCUS = 0x02;  // the window lost its focus
constexpr uint8_t PAUSE_HIDDEN = 0x04; // the window is minimised

constexpr const char* WINDOW_TITLE = "Voreva Pellu";
constexpr const char* WINDOW_CLASS = "voreva-pellu"; // StartupWMClass of the menu entry
constexpr const char* ICON_FILE = "icon.bmp";

constexpr int FIT_MAX_SCALE = 8;     // the launcher's own largest --scale
constexpr int PAUSE_DIM_ALPHA = 144; // 0..255, how dark the paused picture goes

extern uint8_t flag_manners;    // 1: the desktop program; keys and window events act
extern uint8_t flag_pause;      // PAUSE_* bits; paused while any is set
extern uint8_t flag_mute;       // 1: music and effects silent
extern uint8_t flag_fullscreen; // 1: the window fills the screen
// What the settings (settings.h) ask of the start, written before
// init_desktop; the launcher's options win over them.
extern uint8_t flag_start_mute;       // 1: start silent
extern uint8_t flag_start_fullscreen; // 1: start in full screen
extern int nb_start_scale;            // the window's scale; 0: fit the work area
extern int nb_music_volume;           // 0 to 10 (VOLUME_MAX), the music's level
extern int nb_effects_volume;         // 0 to 10, the effects' level
extern const char* settings_source;   // names the settings in a line about them

// A rectangle of the desktop, in pixels: the work area (the screen less
// its panels and docks) or a window.
struct DeskArea {
    int x, y, w, h;
};
// The window manager's decorations round a window, in pixels.
struct WindowFrame {
    int top, left, bottom, right;
};
// What a frame is taken to be until the window manager tells: a title bar
// of up to 48 pixels, no side or bottom borders.
constexpr WindowFrame FRAME_GUESS = {48, 0, 0, 0};

// The largest whole scale of the 320 x 240 picture whose window, with
// its frame, fits an area of area_w x area_h pixels (1 at least,
// FIT_MAX_SCALE at most).
int fit_scale(int area_w, int area_h, const WindowFrame& frame);
// The largest whole scale of the picture that a whole screen holds, for
// full screen (1 at least; no upper bound).
int fullscreen_scale(int screen_w, int screen_h);
// Where the inside of a window `scale` times the picture goes so that
// it and its frame lie centred in the work area (at its top left corner
// when it is larger).
DeskArea place_window(const DeskArea& work, const WindowFrame& frame, int scale);

// The scale a text asks for ("3"): a whole number from 1 to
// FIT_MAX_SCALE, or 0 for anything else ("2.5", "0", "", "x").
int whole_scale(const char* text);

// The window's scale in a work area, when `asked` (a text, or null for
// none) names one: the whole scale asked for when its window fits with
// the frame, else the largest that fits; a number that is no whole scale
// (2.5) but whose window fits is left to SDL (-1).  Whenever the scale
// asked for is not had, `note` says so in one line (else it is left
// empty); `source` names where it was asked (the variable's name).
int choose_scale(const char* asked, const char* source, const DeskArea& work, const WindowFrame& frame, char* note,
                 size_t note_size);

// Before SDL_Init, when flag_manners is set: the window's class, which
// SDL reads as it starts (a setting of the player's own wins).
void desktop_before_sdl();
// After SDL_Init and before the first video mode, when flag_manners is
// set: the window's scale (nb_window_scale), one that fits the screen
// unless one is asked for (SDL12COMPAT_WINDOW_SCALING, else the
// settings' nb_start_scale), the title and the icon, and the launcher's
// wishes VOREVA_PELLU_MUTE=1 and VOREVA_PELLU_FULLSCREEN=1 (or the
// settings').
void init_desktop();
// After every new video mode: the first one's window is made to fit the
// work area with the frame the window manager really gives it (a smaller
// or larger scale, the video mode set again) and placed inside that area;
// full screen shows the largest whole multiple of the picture, centred on
// black; back to full screen when it is wanted.
void desktop_video_mode();

// Looks at an event before the game does.  True when it was the desktop
// program's own (P, M, F11, a focus change, an exposed window) and the
// game must not see it.  `in_play` is false on the title screen, where
// there is nothing to pause.  Does nothing without flag_manners.
bool desktop_event(const SDL_Event& event, bool in_play);

// Called once a turn of the level loop.  While paused: starts the pause
// when it is new (the music and effects stop, the picture dims and says
// PAUSED), shows the picture again when needed, and returns true: the
// loop then gives the game no frame.  Once the pause ends the sound goes
// on and false is returned.
bool desktop_paused();
// Forgets any pause (a new game, or a test starting afresh).
void reset_desktop();
