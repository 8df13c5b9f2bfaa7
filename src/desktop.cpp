// desktop.cpp -- the desktop program's manners: window name, class and
// icon, fitting scale, full screen, pause and mute.  See desktop.h.
#include "desktop.h"

#include "controls.h"
#include "gfx.h"
#include "sound_out.h"
#include "sdl_kind.h"
#include "settings.h"

#include <SDL_mixer.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifndef __EMSCRIPTEN__
#include <strings.h>
#endif

uint8_t flag_manners;
uint8_t flag_pause;
uint8_t flag_mute;
uint8_t flag_fullscreen;
uint8_t flag_start_mute;
uint8_t flag_start_fullscreen;
int nb_start_scale;
int nb_music_volume = 10;
int nb_effects_volume = 10;
const char* settings_source = "the settings";

static bool had_focus;    // a window that never had the focus cannot lose it
static bool pause_shown;  // the paused picture is on the screen, the sound stopped
static bool pause_redraw; // the window must be shown again (exposed, resized)
static SDL_Surface* icon; // kept: SDL may look at it again for a new window
static int chosen_scale;  // the window's whole scale; -1: none of ours, 0: not chosen yet

int fit_scale(int area_w, int area_h, const WindowFrame& frame)
{
    int scale = FIT_MAX_SCALE;
    while (scale > 1 && (SCREEN_W * scale + frame.left + frame.right > area_w ||
                         SCREEN_H * scale + frame.top + frame.bottom > area_h))
        scale--;
    return scale;
}

int fullscreen_scale(int screen_w, int screen_h)
{
    const int scale = std::min(screen_w / SCREEN_W, screen_h / SCREEN_H);
    return scale >= 1 ? scale : 1;
}

DeskArea place_window(const DeskArea& work, const WindowFrame& frame, int scale)
{
    const int outer_w = SCREEN_W * scale + frame.left + frame.right;
    const int outer_h = SCREEN_H * scale + frame.top + frame.bottom;
    const DeskArea in = {work.x + std::max(0, (work.w - outer_w) / 2) + frame.left,
                         work.y + std::max(0, (work.h - outer_h) / 2) + frame.top, SCREEN_W * scale, SCREEN_H * scale};
    return in;
}

int whole_scale(const char* text)
{
    int scale = 0;
    for (const char* c = text; *c; c++) {
        if (*c < '0' || *c > '9' || scale > FIT_MAX_SCALE)
            return 0;
        scale = scale * 10 + (*c - '0');
    }
    return scale >= 1 && scale <= FIT_MAX_SCALE ? scale : 0;
}

int choose_scale(const char* asked, const char* source, const DeskArea& work, const WindowFrame& frame, char* note,
                 size_t note_size)
{
    note[0] = '\0';
    const int fit = fit_scale(work.w, work.h, frame);
    if (!asked)
        return fit;
    const int whole = whole_scale(asked);
    if (whole >= 1 && whole <= fit)
        return whole;
    char* end = nullptr;
    const double number = std::strtod(asked, &end);
    const bool is_number = *asked && end && *end == '\0' && number >= 1.0 && number <= FIT_MAX_SCALE;
    // SDL makes a window of any size: a scale of its own that fits is its to make.
    if (is_number && whole == 0 && SCREEN_W * number + frame.left + frame.right <= work.w &&
        SCREEN_H * number + frame.top + frame.bottom <= work.h)
        return -1;
    if (is_number)
        std::snprintf(note, note_size,
                      "%s=%s: a window that large does not fit the screen's work area of %d x %d; it is made %d "
                      "times the game's size",
                      source, asked, work.w, work.h, fit);
    else
        std::snprintf(note, note_size, "%s=%s is no scale from 1 to %d; the window is made %d times the game's size",
                      source, asked, FIT_MAX_SCALE, fit);
    return fit;
}

static bool env_is_1(const char* name)
{
    const char* v = std::getenv(name);
    return v && std::strcmp(v, "1") == 0;
}

void desktop_before_sdl()
{
    if (flag_manners)
        setenv("SDL_VIDEO_X11_WMCLASS", WINDOW_CLASS, 0);
}

// The mixer's channel calls may only be made while it is open (after
// closing it they would read its freed channels).
static bool mixer_open()
{
    return Mix_QuerySpec(nullptr, nullptr, nullptr) != 0;
}

// SDL_mixer's volume calls write what its thread reads without taking
// the audio lock: the game takes it round them.
static void apply_volume()
{
    if (!mixer_open())
        return;
    constexpr int VOLUME_STEPS = 10; // the settings' 0 to 10
    SDL_LockAudio();
    Mix_VolumeMusic(flag_mute ? 0 : MIX_MAX_VOLUME * nb_music_volume / VOLUME_STEPS);
    Mix_Volume(-1, flag_mute ? 0 : MIX_MAX_VOLUME * nb_effects_volume / VOLUME_STEPS);
    SDL_UnlockAudio();
}

#ifndef __EMSCRIPTEN__
// The work area, the frame and the renderers come from SDL 2 under
// sdl12-compat (sdl_kind.h); with another SDL the whole screen stands for
// the work area.
// The work area of the display our window is on (the first before it
// exists): the screen less its panels and docks, as the window manager
// publishes it (_NET_WORKAREA under X).  False where SDL 2 cannot say.
static bool work_area(DeskArea& area)
{
    const sSdl2Calls& sdl2 = sdl2_calls();
    if (!sdl2.usable_bounds)
        return false;
    void* window = sdl2.get_window();
    const int display = window && sdl2.window_display ? std::max(0, sdl2.window_display(window)) : 0;
    Sdl2Rect r;
    if (sdl2.usable_bounds(display, &r) != 0 || r.w < 1 || r.h < 1)
        return false;
    area = {r.x, r.y, r.w, r.h};
    return true;
}

// The frame the window manager has put round our window; false while it
// has not said (no window manager, or not yet).
static bool real_frame(WindowFrame& frame)
{
    const sSdl2Calls& sdl2 = sdl2_calls();
    void* window = sdl2.get_window ? sdl2.get_window() : nullptr;
    if (!window || !sdl2.borders)
        return false;
    WindowFrame f = {0, 0, 0, 0};
    if (sdl2.borders(window, &f.top, &f.left, &f.bottom, &f.right) != 0)
        return false;
    frame = f;
    return true;
}

// Full screen and any scaled window show the picture at whole multiples
// only: sdl12-compat draws its 320 x 240 surface through SDL 2's logical
// size, which otherwise stretches it to fill the screen's height (3.2
// times on 1366 x 768) with uneven pixels; SDL centres it on black.
static void whole_multiples_only()
{
    const sSdl2Calls& sdl2 = sdl2_calls();
    void* window = sdl2.get_window ? sdl2.get_window() : nullptr;
    void* renderer = window && sdl2.get_renderer ? sdl2.get_renderer(window) : nullptr;
    if (renderer && sdl2.integer_scale)
        sdl2.integer_scale(renderer, 1);
}

// A renderer asked for by name that SDL 2 does not have would leave it to
// try them all, OpenGL among them (five times the memory on a machine
// without a GPU): it falls back to the software renderer, with a line.
static void check_render_driver()
{
    const char* asked = std::getenv("SDL_RENDER_DRIVER");
    const sSdl2Calls& sdl2 = sdl2_calls();
    if (!asked || !*asked || !sdl2.nb_render_drivers || !sdl2.render_driver)
        return;
    char have[200] = "";
    const int n = sdl2.nb_render_drivers();
    for (int i = 0; i < n; i++) {
        Sdl2RendererInfo info;
        if (sdl2.render_driver(i, &info) != 0 || !info.name)
            continue;
        if (strcasecmp(info.name, asked) == 0)
            return;
        std::snprintf(have + std::strlen(have), sizeof have - std::strlen(have), "%s%s", *have ? ", " : "", info.name);
    }
    std::printf("SDL_RENDER_DRIVER=%s: SDL has no such renderer (it has %s); the software renderer draws\n", asked,
                have);
    std::fflush(stdout);
    setenv("SDL_RENDER_DRIVER", "software", 1);
}
#else
static bool work_area(DeskArea&)
{
    return false;
}
static bool real_frame(WindowFrame&)
{
    return false;
}
static void whole_multiples_only()
{
}
static void check_render_driver()
{
}
#endif

static DeskArea work;            // the desktop's work area, as found at start-up
static char asked_text[40];      // the window scale asked for, as written
static const char* asked_scale;  // asked_text, or null: fit the work area
static const char* asked_source; // where it was asked
static bool window_fitted;       // the first window has been fitted and placed

void init_desktop()
{
    if (!flag_manners)
        return;
    check_render_driver();
    // The window's scale: the one asked for, else the largest that fits
    // the work area with a frame as large as FRAME_GUESS, before our own
    // window exists; desktop_video_mode then fits the real frame.  The
    // game expands its picture itself (see gfx.h; set_video_mode tells
    // sdl12-compat the scale); a scale that is no whole number but fits
    // is left to SDL.
    // Chosen once: a second start-up in the process would find our own.
    if (chosen_scale == 0) {
        const SDL_VideoInfo* info = SDL_GetVideoInfo();
        if (!work_area(work)) {
            work = {0, 0, SCREEN_W, SCREEN_H};
            if (info && info->current_w > 0 && info->current_h > 0)
                work = {0, 0, info->current_w, info->current_h};
        }
        asked_source = "SDL12COMPAT_WINDOW_SCALING"; // the player's own, or the launcher's --scale
        asked_scale = nullptr;
        if (const char* v = std::getenv(asked_source)) {
            std::snprintf(asked_text, sizeof asked_text, "%s", v);
            asked_scale = asked_text;
        } else if (nb_start_scale > 0) {
            static char source[300];
            std::snprintf(source, sizeof source, "%s: scale", settings_source);
            std::snprintf(asked_text, sizeof asked_text, "%d", nb_start_scale);
            asked_source = source;
            asked_scale = asked_text;
        }
        char note[300];
        chosen_scale = choose_scale(asked_scale, asked_source, work, FRAME_GUESS, note, sizeof note);
        if (chosen_scale == -1) // SDL's own scaling
            asked_scale = nullptr;
        else if (asked_scale) // ours from now on: set_video_mode sets the scale, SDL must not see 1000
            setenv(asked_source, "1", 1);
    }
    if (chosen_scale >= 1)
        nb_window_scale = chosen_scale;
    SDL_WM_SetCaption(WINDOW_TITLE, WINDOW_TITLE);
    // The icon is a nicety: without it the game plays on, and says nothing.
    char why[200];
    if (!icon)
        icon = read_bmp(ICON_FILE, why, sizeof why);
    if (icon) {
        SDL_SetColorKey(icon, SDL_SRCCOLORKEY, SDL_MapRGB(icon->format, 255, 0, 255));
        SDL_WM_SetIcon(icon, nullptr);
    }
    flag_mute = flag_start_mute || env_is_1("VOREVA_PELLU_MUTE");
    flag_fullscreen = flag_start_fullscreen || env_is_1("VOREVA_PELLU_FULLSCREEN");
    apply_volume();
}

static void set_fullscreen(bool on)
{
    SDL_Surface* s = SDL_GetVideoSurface();
    if (s && bool(s->flags & SDL_FULLSCREEN) != on)
        SDL_WM_ToggleFullScreen(s);
    s = SDL_GetVideoSurface();
    flag_fullscreen = s && (s->flags & SDL_FULLSCREEN) ? 1 : 0;
    whole_multiples_only();
    pause_redraw = true;
}

// The first window, once the window manager has framed it: as large as
// fits the work area with that frame (the video mode set again when the
// guess was wrong), and placed inside the area.
static void fit_first_window()
{
    window_fitted = true;
    if (chosen_scale < 1)
        return; // SDL's own scaling
    WindowFrame frame = FRAME_GUESS;
    real_frame(frame);
    char note[300];
    const int scale = choose_scale(asked_scale, asked_source, work, frame, note, sizeof note);
    if (*note) {
        std::printf("%s\n", note);
        std::fflush(stdout);
    }
    if (scale != nb_window_scale) {
        chosen_scale = nb_window_scale = scale;
        if (!set_video_mode())
            ComplainAndExit(nullptr, false);
    }
#ifndef __EMSCRIPTEN__
    const sSdl2Calls& sdl2 = sdl2_calls();
    void* window = sdl2.get_window ? sdl2.get_window() : nullptr;
    if (window && sdl2.set_position) {
        // Asked for is where the frame goes: X window managers put a
        // window's frame where it asks to be (its gravity is the top left
        // corner's), and SDL passes the position on as it is.
        const DeskArea at = place_window(work, frame, scale);
        sdl2.set_position(window, at.x - frame.left, at.y - frame.top);
    }
#endif
}

void desktop_video_mode()
{
    if (!flag_manners)
        return;
    if (!window_fitted)
        fit_first_window();
    whole_multiples_only();
    if (flag_fullscreen)
        set_fullscreen(true);
}

// SDL_ACTIVEEVENT: focus and minimising.  The mouse entering or leaving
// the window is no reason to pause.
static void focus_event(const SDL_ActiveEvent& a)
{
    if (a.state & SDL_APPINPUTFOCUS) {
        if (a.gain)
            had_focus = true;
        if (a.gain)
            flag_pause &= ~PAUSE_FOCUS;
        else if (had_focus)
            flag_pause |= PAUSE_FOCUS;
    }
    if (a.state & SDL_APPACTIVE) {
        if (a.gain)
            flag_pause &= ~PAUSE_HIDDEN;
        else
            flag_pause |= PAUSE_HIDDEN;
    }
    pause_redraw = true;
}

bool desktop_event(const SDL_Event& event, bool in_play)
{
    if (!flag_manners)
        return false;
    switch (event.type) {
    case SDL_ACTIVEEVENT: focus_event(event.active); return true;
    case SDL_VIDEOEXPOSE: pause_redraw = true; return true;
    case SDL_KEYDOWN: {
        const int key = event.key.keysym.sym;
        if (key_does(ACTION_PAUSE, key)) {
            if (!in_play) // the title's, when the key also starts (Return)
                return false;
            flag_pause ^= PAUSE_KEY;
            return true;
        }
        if (key_does(ACTION_MUTE, key)) {
            flag_mute ^= 1;
            apply_volume();
            remember_setting(CHANGED_MUTE, flag_mute);
            return true;
        }
        if (key_does(ACTION_FULLSCREEN, key)) {
            set_fullscreen(!flag_fullscreen);
            remember_setting(CHANGED_FULLSCREEN, flag_fullscreen);
            return true;
        }
        return false;
    }
    case SDL_KEYUP: {
        const int key = event.key.keysym.sym;
        return (in_play && key_does(ACTION_PAUSE, key)) || key_does(ACTION_MUTE, key) ||
               key_does(ACTION_FULLSCREEN, key);
    }
    default: return false;
    }
}

// The last frame, dimmed, with PAUSED across its middle in the big font.
static void draw_pause()
{
    SDL_Surface* s = screen;
    if (!s)
        return;
    SDL_Surface* shade = SDL_CreateRGBSurface(SDL_SWSURFACE, s->w, s->h, s->format->BitsPerPixel, s->format->Rmask,
                                              s->format->Gmask, s->format->Bmask, 0);
    if (shade) {
        SDL_FillRect(shade, nullptr, SDL_MapRGB(shade->format, 0, 0, 0));
        SDL_SetAlpha(shade, SDL_SRCALPHA, PAUSE_DIM_ALPHA);
        SDL_BlitSurface(shade, nullptr, s, nullptr);
        SDL_FreeSurface(shade);
    }
    const char* text = "PAUSED";
    const int w = int(std::strlen(text)) * BIGFONT_ADVANCE;
    print_bigfont_on(s, (s->w - w) / 2, (s->h - BIGFONT_HEIGHT) / 2, text);
}

// The sound stops with the game: the device is closed under the mixer
// (no audio thread wakes while paused) or, where it cannot be opened again
// as it was, paused.  Either way the mixer is not called, and the music
// and effects go on from the very sample they stopped at.
static void stop_sound(bool stop)
{
    if (mixer_open() && !sound_pause(stop))
        SDL_PauseAudio(stop ? 1 : 0);
}

bool desktop_paused()
{
    if (flag_pause == 0) {
        if (pause_shown) {
            pause_shown = false;
            stop_sound(false);
        }
        return false;
    }
    if (!pause_shown) {
        pause_shown = true;
        stop_sound(true);
        draw_pause();
        pause_redraw = true;
    }
    if (pause_redraw && screen) {
        present();
        pause_redraw = false;
    }
    return true;
}

void reset_desktop()
{
    if (pause_shown)
        stop_sound(false);
    flag_pause = 0;
    had_focus = false;
    pause_shown = false;
    pause_redraw = false;
}
