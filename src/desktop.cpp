// desktop.cpp -- the desktop program's manners: window name, class and
// icon, fitting scale, full screen, pause and mute.  See desktop.h.
#include "desktop.h"

#include "gfx.h"

#include <SDL_mixer.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

uint8_t flag_manners;
uint8_t flag_pause;
uint8_t flag_mute;
uint8_t flag_fullscreen;

static bool had_focus;    // a window that never had the focus cannot lose it
static bool pause_shown;  // the paused picture is on the screen, the sound stopped
static bool pause_redraw; // the window must be shown again (exposed, resized)
static SDL_Surface* icon; // kept: SDL may look at it again for a new window
static int chosen_scale;  // the window's whole scale; -1: none of ours, 0: not chosen yet

int fit_scale(int screen_w, int screen_h)
{
    int scale = FIT_MAX_SCALE;
    while (scale > 1 && (SCREEN_W * scale > screen_w || SCREEN_H * scale + FIT_TITLE_BAR > screen_h))
        scale--;
    return scale;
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

static void apply_volume()
{
    if (!mixer_open())
        return;
    const int v = flag_mute ? 0 : MIX_MAX_VOLUME;
    Mix_VolumeMusic(v);
    Mix_Volume(-1, v);
}

void init_desktop()
{
    if (!flag_manners)
        return;
    // The window's scale: the one asked for, else the largest that fits
    // the screen as SDL found it, before our own window exists.  The game
    // expands its picture itself (see gfx.h; set_video_mode tells
    // sdl12-compat the scale); a scale asked for that is no whole number
    // from 1 to FIT_MAX_SCALE is left to SDL.
    // Chosen once: a second start-up in the process would find our own.
    if (chosen_scale == 0) {
        const char* asked = std::getenv("SDL12COMPAT_WINDOW_SCALING");
        const SDL_VideoInfo* info = SDL_GetVideoInfo();
        if (asked)
            chosen_scale = whole_scale(asked);
        else if (info && info->current_w > 0 && info->current_h > 0)
            chosen_scale = fit_scale(info->current_w, info->current_h);
        if (chosen_scale == 0)
            chosen_scale = -1; // SDL's own scaling, or none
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
    flag_mute = env_is_1("VOREVA_PELLU_MUTE");
    flag_fullscreen = env_is_1("VOREVA_PELLU_FULLSCREEN");
    apply_volume();
}

static void set_fullscreen(bool on)
{
    SDL_Surface* s = SDL_GetVideoSurface();
    if (s && bool(s->flags & SDL_FULLSCREEN) != on)
        SDL_WM_ToggleFullScreen(s);
    s = SDL_GetVideoSurface();
    flag_fullscreen = s && (s->flags & SDL_FULLSCREEN) ? 1 : 0;
    pause_redraw = true;
}

void desktop_video_mode()
{
    if (flag_manners && flag_fullscreen)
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
    case SDL_KEYDOWN:
        switch (event.key.keysym.sym) {
        case SDLK_p:
            if (in_play)
                flag_pause ^= PAUSE_KEY;
            return true;
        case SDLK_m:
            flag_mute ^= 1;
            apply_volume();
            return true;
        case SDLK_F11: set_fullscreen(!flag_fullscreen); return true;
        default: return false;
        }
    case SDL_KEYUP:
        switch (event.key.keysym.sym) {
        case SDLK_p:
        case SDLK_m:
        case SDLK_F11: return true;
        default: return false;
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

bool desktop_paused()
{
    if (flag_pause == 0) {
        if (pause_shown) {
            pause_shown = false;
            if (mixer_open()) {
                Mix_ResumeMusic();
                Mix_Resume(-1);
            }
        }
        return false;
    }
    if (!pause_shown) {
        pause_shown = true;
        if (mixer_open()) {
            Mix_PauseMusic();
            Mix_Pause(-1);
        }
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
    flag_pause = 0;
    had_focus = false;
    pause_shown = false;
    pause_redraw = false;
}
