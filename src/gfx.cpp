// gfx.cpp -- display, off-screen surfaces, pictures, sprites and fonts.
#include "gfx.h"

#include "le.h"
#include "maps.h"
#include "player.h"
#include "sdl_kind.h"
#include "Voreva_Pellu.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <iterator>

SDL_Surface* screen;
SDL_Surface* buffer;
SDL_Surface* panel;
SDL_Surface* pic_panel;
SDL_Surface* pic_fin;
SDL_Surface* pic_sprites;
SDL_Surface* pic_tileset;
SDL_Surface* pic_fontes8;
SDL_Rect crds_sprites[NB_SPRITES];
uint8_t flag_panel;
int nb_window_scale = 1;

static constexpr int FONT8_SIZE = 8;     // pixels a glyph
static constexpr int FONT8_PER_ROW = 40; // glyphs a row of font3.bmp
static constexpr int FONT8_ROWS = 3;     // glyph rows the texts reach
static constexpr int BIGFONT_FIRST = 32; // tab_big_font[c - 32]
static constexpr int BIGFONT_LAST = 122;
static constexpr uint8_t NO_GLYPH = 255;
static constexpr int PANEL_SHIFT = 2;          // pixels, when flag_panel is 1
static constexpr int HERO_VIEW_CENTRE = 149;   // pixels, hero x kept in view
static constexpr Uint32 SCREEN_RMASK = 0xF800; // R5 G6 B5, the 16-bit video surface's own layout
static constexpr Uint32 SCREEN_GMASK = 0x07E0;
static constexpr Uint32 SCREEN_BMASK = 0x001F;
static constexpr int NB_COLOURS16 = 65536; // values of a 16-bit pixel
static constexpr Uint32 WAIT_LOOK_MS = 10; // ms between looks for an event where nothing can sleep

#ifdef __EMSCRIPTEN__
static void note_key(const SDL_Surface* s, bool keyed, Uint32 key);
#endif
static SDL_Surface* own_screen;         // what the game draws on while the window is scaled
static bool scaling_set;                // set_video_mode has set sdl12-compat's window scale
static bool video_scaled;               // the video surface is the window's size, the picture expanded into it
static Uint32 tab_colour[NB_COLOURS16]; // 16-bit pixel -> the window's 32-bit pixel
static SDL_PixelFormat tab_colour_from; // the formats tab_colour was made for
static SDL_PixelFormat tab_colour_to;
static bool tab_colour_made;

// Sprite of each character from ' ' to 'z': capitals and small letters
// share the glyphs 119..144; 255 draws nothing.
#define G_ 255
const uint8_t tab_big_font[] = {
    G_,  148, G_,  G_,  G_,  G_,  G_,  G_,  G_,  G_,  //  !"#$%&'()
    G_,  G_,  145, 147, 146, G_,  158, 149, 150, 151, // *+,-./0123
    152, 153, 154, 155, 156, 157, G_,  G_,  G_,  G_,  // 456789:;<=
    G_,  G_,  G_,  119, 120, 121, 122, 123, 124, 125, // >?@ABCDEFG
    126, 127, 128, 129, 130, 131, 132, 133, 134, 135, // HIJKLMNOPQ
    136, 137, 138, 139, 140, 141, 142, 143, 144, G_,  // RSTUVWXYZ[
    G_,  G_,  G_,  G_,  G_,  119, 120, 121, 122, 123, // \]^_`abcde
    124, 125, 126, 127, 128, 129, 130, 131, 132, 133, // fghijklmno
    134, 135, 136, 137, 138, 139, 140, 141, 142, 143, // pqrstuvwxy
    144,                                              // z
};
#undef G_
static_assert(std::size(tab_big_font) == NB_BIGFONT_CHARS && NB_BIGFONT_CHARS == BIGFONT_LAST - BIGFONT_FIRST + 1,
              "one entry per character");

void ComplainAndExit(const char* message, bool own_message)
{
    std::fprintf(stderr, "Problem: %s\n", own_message ? message : SDL_GetError());
    std::exit(1);
}

// Opens a data file for reading without ever blocking: a FIFO or a device
// put in its place is refused before a byte is read (opening a FIFO with
// no writer would wait for ever).  The descriptor, or -1 with the reason
// in `reason` and in `*opened` whether the name could be opened at all;
// `*size` gets the file's size.
static int open_regular(const char* name, const char** reason, bool* opened, size_t* size)
{
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    *opened = fd >= 0;
    if (fd < 0) {
        *reason = std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0)
        *reason = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        *reason = std::strerror(EISDIR);
    else if (!S_ISREG(st.st_mode))
        *reason = "not a regular file";
    else {
        *size = size_t(st.st_size);
        return fd;
    }
    close(fd);
    return -1;
}

// Reads up to `cap` bytes; the count read, or -1 with errno set.
static ssize_t read_up_to(int fd, uint8_t* dst, size_t cap)
{
    size_t got = 0;
    while (got < cap) {
        const ssize_t n = read(fd, dst + got, cap - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += size_t(n);
    }
    return ssize_t(got);
}

size_t read_data_file(const char* name, uint8_t* dst, size_t cap, const char* missing_message)
{
    char text[200];
    const char* reason;
    bool opened;
    size_t size;
    const int fd = open_regular(name, &reason, &opened, &size);
    ssize_t got = -1;
    if (fd >= 0) {
        got = read_up_to(fd, dst, cap);
        if (got < 0)
            reason = std::strerror(errno);
        close(fd);
    }
    if (got >= 0)
        return size_t(got);
    if (!opened) // the game's own words, then which file and why
        std::snprintf(text, sizeof text, "%s: %s: %s", missing_message, name, reason);
    else
        std::snprintf(text, sizeof text, "%s cannot be read: %s", name, reason);
    ComplainAndExit(text, true);
}

bool say_why(char* why, size_t why_size, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(why, why_size, fmt, args);
    va_end(args);
    return false;
}

bool check_file_size(const char* name, size_t size, size_t expected, char* why, size_t why_size)
{
    if (size == expected)
        return true;
    return say_why(why, why_size, "%s is %s than %zu bytes", name, size > expected ? "longer" : "shorter", expected);
}

int open_data_file(const char* name, size_t* size, char* why, size_t why_size)
{
    const char* reason;
    bool opened;
    const int fd = open_regular(name, &reason, &opened, size);
    if (fd < 0) {
        if (!opened && errno == ENOENT)
            std::snprintf(why, why_size, "%s: file not found", name);
        else
            std::snprintf(why, why_size, "%s cannot be read: %s", name, reason);
    }
    return fd;
}

uint8_t* read_whole_file(const char* name, size_t max_bytes, size_t* size, char* why, size_t why_size)
{
    size_t file_size = 0;
    const int fd = open_data_file(name, &file_size, why, why_size);
    if (fd < 0)
        return nullptr;
    uint8_t* bytes = nullptr;
    if (file_size > max_bytes) {
        std::snprintf(why, why_size, "%s: over %zu bytes", name, max_bytes);
    } else if (!(bytes = static_cast<uint8_t*>(std::malloc(file_size > 0 ? file_size : 1)))) {
        std::snprintf(why, why_size, "%s cannot be read: %s", name, std::strerror(ENOMEM));
    } else {
        const ssize_t got = read_up_to(fd, bytes, file_size);
        if (got != ssize_t(file_size)) {
            std::snprintf(why, why_size, "%s cannot be read: %s", name,
                          got < 0 ? std::strerror(errno) : "it changed while it was read");
            std::free(bytes);
            bytes = nullptr;
        }
    }
    close(fd);
    if (bytes)
        *size = file_size;
    return bytes;
}

// The pictures the game reads, and the sizes it can draw them at.
// clang-format off
const sPictureNeed tab_pictures[] = {
    {"panel.bmp", SCREEN_W, PANEL_H, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE},
    {"fin_pic.bmp", SCREEN_W, SCREEN_H, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE},
    {"sprites.bmp", 1, 1, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE}, // sprites.idx is checked against it
    {"blocks.bmp", TILESET_W, TILESET_H, TILESET_W, TILESET_H},  // tile numbers count down its columns
    {"font3.bmp", FONT8_PER_ROW * FONT8_SIZE, FONT8_ROWS * FONT8_SIZE, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE},
    {"menu.bmp", 1, 1, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE},
    {"icon.bmp", 1, 1, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE}, // the window's icon, desktop program only
};
// clang-format on
static_assert(std::size(tab_pictures) == NB_PICTURES, "one entry per picture");
static constexpr sPictureNeed ANY_PICTURE = {"", 1, 1, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE};

static constexpr size_t BMP_FILE_HEADER = 14;
static constexpr uint32_t BMP_INFO_HEADER = 40; // the plain Windows header
static constexpr uint32_t BMP_V5_HEADER = 124;  // the largest later one
static constexpr uint32_t BMP_MASKS = 12;       // red, green, blue masks after a plain header
static constexpr uint32_t BI_RGB = 0;
static constexpr uint32_t BI_BITFIELDS = 3;

// "NAME: reason" into why; gives false.
__attribute__((format(printf, 4, 5))) static bool refuse_bmp(char* why, size_t why_size, const char* name,
                                                             const char* fmt, ...)
{
    const int n = std::snprintf(why, why_size, "%s: ", name);
    if (n >= 0 && size_t(n) < why_size) {
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(why + n, why_size - size_t(n), fmt, args);
        va_end(args);
    }
    return false;
}

bool check_bmp(const uint8_t* bytes, size_t size, const char* name, char* why, size_t why_size)
{
    const sPictureNeed* need = &ANY_PICTURE;
    for (const sPictureNeed& p : tab_pictures)
        if (std::strcmp(p.name, name) == 0)
            need = &p;
    if (size < BMP_FILE_HEADER + 4 || bytes[0] != 'B' || bytes[1] != 'M')
        return refuse_bmp(why, why_size, name, "not a BMP picture");
    const uint32_t info = le32(bytes + 14);
    if (info < BMP_INFO_HEADER || info > BMP_V5_HEADER)
        return refuse_bmp(why, why_size, name, "unknown BMP header of %u bytes", unsigned(info));
    if (size < BMP_FILE_HEADER + info)
        return refuse_bmp(why, why_size, name, "cut inside its header");
    const uint32_t pixels_at = le32(bytes + 10);
    const int32_t w = int32_t(le32(bytes + 18));
    const int32_t h_signed = int32_t(le32(bytes + 22)); // below 0: rows stored top down
    const unsigned planes = le16(bytes + 26);
    const unsigned bpp = le16(bytes + 28);
    const uint32_t compression = le32(bytes + 30);
    if (planes != 1)
        return refuse_bmp(why, why_size, name, "%u planes, not 1", planes);
    if (bpp != 24 && bpp != 32)
        return refuse_bmp(why, why_size, name, "depth of %u bits, the game reads 24- or 32-bit pictures", bpp);
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && bpp == 32))
        return refuse_bmp(why, why_size, name, "compressed (method %u), the game reads plain pixels",
                          unsigned(compression));
    const int64_t h = h_signed < 0 ? -int64_t(h_signed) : h_signed;
    if (w < need->min_w || w > need->max_w || h < need->min_h || h > need->max_h) {
        if (need->min_w == need->max_w && need->min_h == need->max_h)
            return refuse_bmp(why, why_size, name, "%d x %lld pixels, the game needs %d x %d", int(w), (long long)h,
                              need->min_w, need->min_h);
        return refuse_bmp(why, why_size, name, "%d x %lld pixels, the game needs %d x %d to %d x %d", int(w),
                          (long long)h, need->min_w, need->min_h, need->max_w, need->max_h);
    }
    const uint64_t header_end =
        BMP_FILE_HEADER + info + (compression == BI_BITFIELDS && info == BMP_INFO_HEADER ? BMP_MASKS : 0);
    const uint64_t row = (uint64_t(w) * bpp + 31) / 32 * 4; // rows are padded to 4 bytes
    if (pixels_at < header_end)
        return refuse_bmp(why, why_size, name, "its pixels start inside its header");
    if (pixels_at + row * uint64_t(h) > size)
        return refuse_bmp(why, why_size, name, "%zu bytes, its %d x %lld pixels need %llu", size, int(w), (long long)h,
                          (unsigned long long)(pixels_at + row * uint64_t(h)));
    return true;
}

SDL_Surface* decode_bmp(const uint8_t* bytes, size_t size, const char* name, char* why, size_t why_size)
{
    if (!check_bmp(bytes, size, name, why, why_size))
        return nullptr;
    SDL_Surface* s = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes, int(size)), 1);
    if (!s)
        std::snprintf(why, why_size, "%s: %s", name, SDL_GetError());
    return s;
}

SDL_Surface* read_bmp(const char* name, char* why, size_t why_size)
{
    size_t size = 0;
    uint8_t* bytes = read_whole_file(name, BMP_MAX_BYTES, &size, why, why_size);
    if (!bytes)
        return nullptr;
    SDL_Surface* s = decode_bmp(bytes, size, name, why, why_size);
    std::free(bytes);
    return s;
}

// The video mode of a window nb_window_scale times the game's picture.
static bool scaled_video_mode()
{
    if (!sdl_over_sdl2()) {
        // A classic SDL 1.2 makes the window the video mode's size: the
        // video surface is the whole window, at 32 bits, and present()
        // expands the game's picture into it.
        video_scaled = true;
        return SDL_SetVideoMode(SCREEN_W * nb_window_scale, SCREEN_H * nb_window_scale, 32, SDL_SWSURFACE);
    }
    // sdl12-compat makes the window nb_window_scale times the video mode;
    // present() writes the picture enlarged into the window (or hands SDL
    // to enlarge).  A video mode of the game's size keeps sdl12-compat's
    // own buffers small.
    char scale[16];
    std::snprintf(scale, sizeof scale, "%d", nb_window_scale);
    setenv("SDL12COMPAT_WINDOW_SCALING", scale, 1);
    scaling_set = true;
    return SDL_SetVideoMode(SCREEN_W, SCREEN_H, SCREEN_BPP, SDL_SWSURFACE);
}

SDL_Surface* set_video_mode()
{
    video_scaled = false;
    if (nb_window_scale <= 1) {
        if (scaling_set) // a window of the game's size again (the tests)
            setenv("SDL12COMPAT_WINDOW_SCALING", "1", 1);
        // Always 16 bits: depth 0 would take a desktop's 32.  A second call
        // may return a new surface; the old pointer is then dead.
        screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, SCREEN_BPP, SDL_HWSURFACE);
        return screen;
    }
    // The game draws its picture on a surface of its own.
    if (!scaled_video_mode())
        return screen = nullptr;
    if (!own_screen)
        own_screen = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, SCREEN_BPP, SCREEN_RMASK, SCREEN_GMASK,
                                          SCREEN_BMASK, 0);
    screen = own_screen;
    return screen;
}

static bool same_format(const SDL_PixelFormat* a, const SDL_PixelFormat* b)
{
    return a->BitsPerPixel == b->BitsPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask && a->Bmask == b->Bmask &&
           a->Amask == b->Amask;
}

// Every 16-bit pixel's colour in the window's format, as SDL's own
// conversion gives it (its blitter rounds a few greens one step below
// SDL_GetRGB's): a picture looks the same at any scale.
static void make_tab_colour(SDL_PixelFormat* from, SDL_PixelFormat* to)
{
    if (tab_colour_made && same_format(from, &tab_colour_from) && same_format(to, &tab_colour_to))
        return;
    constexpr int side = 256; // a square of every 16-bit value
    static_assert(side * side == NB_COLOURS16, "one pixel a value");
    SDL_Surface* all = SDL_CreateRGBSurface(SDL_SWSURFACE, side, side, 16, from->Rmask, from->Gmask, from->Bmask, 0);
    if (!all)
        ComplainAndExit(nullptr, false);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            static_cast<Uint16*>(all->pixels)[y * all->pitch / 2 + x] = Uint16(y * side + x);
    SDL_Surface* into = SDL_ConvertSurface(all, to, SDL_SWSURFACE);
    SDL_FreeSurface(all);
    if (!into)
        ComplainAndExit(nullptr, false);
    for (int y = 0; y < side; y++)
        std::memcpy(tab_colour + y * side, static_cast<Uint8*>(into->pixels) + y * into->pitch, side * sizeof(Uint32));
    SDL_FreeSurface(into);
    tab_colour_from = *from;
    tab_colour_to = *to;
    tab_colour_made = true;
}

// One row of src, each pixel `factor` times across; the common factors
// get a loop of their own.
static void expand_row(const Uint16* src, Uint32* dst, int w, int factor)
{
    switch (factor) {
    case 1: { // four pixels a turn: the loop's own count and test are most of a pixel's cost
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            dst[x] = tab_colour[src[x]];
            dst[x + 1] = tab_colour[src[x + 1]];
            dst[x + 2] = tab_colour[src[x + 2]];
            dst[x + 3] = tab_colour[src[x + 3]];
        }
        for (; x < w; x++)
            dst[x] = tab_colour[src[x]];
        break;
    }
    case 2:
        for (int x = 0; x < w; x++, dst += 2)
            dst[0] = dst[1] = tab_colour[src[x]];
        break;
    case 3:
        for (int x = 0; x < w; x++, dst += 3)
            dst[0] = dst[1] = dst[2] = tab_colour[src[x]];
        break;
    case 4:
        for (int x = 0; x < w; x++, dst += 4)
            dst[0] = dst[1] = dst[2] = dst[3] = tab_colour[src[x]];
        break;
    default:
        for (int x = 0; x < w; x++)
            for (int k = 0; k < factor; k++)
                *dst++ = tab_colour[src[x]];
        break;
    }
}

// src expanded `factor` times into the 32-bit pixels of the given format.
static void expand_pixels(SDL_Surface* src, Uint8* pixels, int pitch, SDL_PixelFormat* format, int factor)
{
    make_tab_colour(src->format, format);
    const size_t row_bytes = size_t(src->w) * factor * sizeof(Uint32);
    for (int y = 0; y < src->h; y++) {
        const Uint16* in = reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
        Uint8* out = pixels + size_t(y) * factor * pitch;
        expand_row(in, reinterpret_cast<Uint32*>(out), src->w, factor);
        for (int k = 1; k < factor; k++)
            std::memcpy(out + size_t(k) * pitch, out, row_bytes);
    }
}

void expand_picture(SDL_Surface* src, SDL_Surface* dst, int factor)
{
    if (SDL_MUSTLOCK(dst))
        SDL_LockSurface(dst);
    expand_pixels(src, static_cast<Uint8*>(dst->pixels), dst->pitch, dst->format, factor);
    if (SDL_MUSTLOCK(dst))
        SDL_UnlockSurface(dst);
}

#ifndef __EMSCRIPTEN__
// The window's own pixels.  SDL 1.2 on SDL 2 (sdl12-compat) shows the video
// surface by copying it into a texture and the texture into the window,
// converting its format twice on the way: at 960 x 720 that costs five
// times a whole frame of the game.  When SDL 2 draws with its software
// renderer, the window has a surface of its own, which that renderer
// itself draws into and puts on the screen; the expanded picture is
// written straight into it instead.  Found at run time: sdl12-compat
// gives its window (SDL12COMPAT_GetWindow), SDL 2 the rest.  Anything
// else -- another SDL, another renderer, a window whose surface is not
// exactly the scaled picture (full screen) -- goes the ordinary way.
//
// SDL 2's calls are found in sdl_kind.h.
static SDL_Surface* window_format; // a 1 x 1 surface in the window surface's format
static Sdl2Surface* shown_direct;  // the window's surface, when present() last wrote there

// The window's surface when the picture may go straight into it, else nullptr.
static Sdl2Surface* direct_window(void** window)
{
    const sSdl2Calls& sdl2 = sdl2_calls();
    if (!sdl2.window_surface || !sdl2.update_window_surface || !sdl2.get_renderer || !sdl2.renderer_info)
        return nullptr;
    *window = sdl2.get_window();
    void* renderer = *window ? sdl2.get_renderer(*window) : nullptr;
    Sdl2RendererInfo info;
    if (!renderer || sdl2.renderer_info(renderer, &info) != 0 || !info.name || std::strcmp(info.name, "software") != 0)
        return nullptr;
    Sdl2Surface* s = sdl2.window_surface(*window);
    if (!s || !s->pixels || !s->format || s->format->BytesPerPixel != 4 || s->w != SCREEN_W * nb_window_scale ||
        s->h != SCREEN_H * nb_window_scale)
        return nullptr;
    const Sdl2PixelFormat& f = *s->format;
    SDL_PixelFormat* have = window_format ? window_format->format : nullptr;
    if (!have || have->Rmask != f.Rmask || have->Gmask != f.Gmask || have->Bmask != f.Bmask || have->Amask != f.Amask) {
        if (window_format)
            SDL_FreeSurface(window_format);
        window_format = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, f.Rmask, f.Gmask, f.Bmask, f.Amask);
        if (!window_format)
            return nullptr;
    }
    return s;
}

// The window systems on which SDL 2 sleeps until an event comes (on the
// others its wait looks for one every millisecond).
static constexpr const char* tab_waiting_drivers[] = {"x11", "wayland"};

// SDL 2's own wait may be used: it is there, the window system lets it
// sleep, and no joystick makes it look every millisecond instead.
static bool sdl2_can_wait()
{
    const sSdl2Calls& sdl2 = sdl2_calls();
    char name[32] = "";
    if (!sdl2.wait_timeout || SDL_NumJoysticks() > 0 || !SDL_VideoDriverName(name, sizeof name))
        return false;
    for (const char* d : tab_waiting_drivers)
        if (std::strcmp(name, d) == 0)
            return true;
    return false;
}
#endif

int wait_event(SDL_Event* event)
{
#ifndef __EMSCRIPTEN__
    if (sdl2_can_wait()) {
        for (;;) {
            SDL_Event peeked;
            if (event ? SDL_PollEvent(event) != 0
                      : (SDL_PumpEvents(), SDL_PeepEvents(&peeked, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0))
                return 1;
            // Asleep until the window system has something for SDL 2,
            // which sdl12-compat then turns into the game's events (or
            // drops, as the mouse's: then the game sleeps again).
            sdl2_calls().wait_timeout(nullptr, -1);
        }
    }
#endif
    if (event)
        return SDL_WaitEvent(event);
    SDL_Event peeked;
    for (;;) { // SDL_WaitEvent's own way: a look every 10 ms
        SDL_PumpEvents();
        if (SDL_PeepEvents(&peeked, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0)
            return 1;
        SDL_Delay(WAIT_LOOK_MS);
    }
}

void present()
{
    SDL_Surface* video = SDL_GetVideoSurface();
    if (video && video != screen && video_scaled) { // a classic SDL's window-sized video surface
        expand_picture(screen, video, nb_window_scale);
        SDL_Flip(video);
        return;
    }
#ifndef __EMSCRIPTEN__
    // Into the window's own pixels whenever they can be had, at 1x as at
    // any other scale: even a window of the game's size costs sdl12-compat
    // two conversions of every pixel (565 into its ARGB8888 texture, the
    // texture into the window's XRGB8888), where a factor-1 pass through
    // the colour table is one.
    void* window = nullptr;
    shown_direct = video ? direct_window(&window) : nullptr;
    if (Sdl2Surface* direct = shown_direct) {
        expand_pixels(screen, static_cast<Uint8*>(direct->pixels), direct->pitch, window_format->format,
                      nb_window_scale);
        sdl2_calls().update_window_surface(window);
        return;
    }
#endif
    if (!video || video == screen) {
        SDL_Flip(screen);
        return;
    }
    SDL_BlitSurface(screen, nullptr, video, nullptr); // the same format: a plain copy
    SDL_Flip(video);                                  // sdl12-compat enlarges it
}

static SDL_Surface* make_surface(int w, int h)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, screen->format->BitsPerPixel, 0, 0, 0, 0);
    if (!s)
        ComplainAndExit(nullptr, false);
    return s;
}

void init_surfaces()
{
    if (!set_video_mode())
        ComplainAndExit(nullptr, false);
    if (!buffer)
        buffer = make_surface(SCREEN_W, BUFFER_H);
    if (!panel)
        panel = make_surface(SCREEN_W, PANEL_H);
}

// The value of the pixel at p, of bpp bytes.
static Uint32 read_pixel(const Uint8* p, int bpp)
{
    switch (bpp) {
    case 1: return *p;
    case 2: return *reinterpret_cast<const Uint16*>(p);
    case 3: // low byte first
        return Uint32(p[0]) | Uint32(p[1]) << 8 | Uint32(p[2]) << 16;
    default: return *reinterpret_cast<const Uint32*>(p);
    }
}

bool holds_pixel(SDL_Surface* s, Uint32 value)
{
    if (SDL_MUSTLOCK(s))
        SDL_LockSurface(s);
    bool found = false;
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < s->h && !found; y++) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w && !found; x++) {
            found = read_pixel(row + x * bpp, bpp) == value;
        }
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    return found;
}

SDL_Surface* to_screen_format(SDL_Surface* s)
{
#ifdef __EMSCRIPTEN__
    return SDL_DisplayFormat(s); // the browser's SDL keeps its pictures its own way
#endif
    const SDL_PixelFormat* from = s->format;
    const SDL_PixelFormat* to = screen->format;
    const bool own = (from->BytesPerPixel == 4 || (from->BytesPerPixel == 3 && SDL_BYTEORDER == SDL_LIL_ENDIAN)) &&
                     !from->palette && from->Rloss == 0 && from->Gloss == 0 && from->Bloss == 0 &&
                     to->BytesPerPixel == 2 && !to->palette;
    if (!own) // the video mode is always the screen's format, scaled window or not
        return SDL_DisplayFormat(s);
    // SDL's own conversion keeps the top bits of each 8-bit channel, as here.
    SDL_Surface* out = SDL_CreateRGBSurface(SDL_SWSURFACE, s->w, s->h, 16, to->Rmask, to->Gmask, to->Bmask, 0);
    if (!out)
        return nullptr;
    if (SDL_MUSTLOCK(s))
        SDL_LockSurface(s);
    // Copied out of the formats: the compiler cannot know that the rows
    // written leave them alone.
    const int bpp = from->BytesPerPixel, w = s->w;
    const int rs = from->Rshift, gs = from->Gshift, bs = from->Bshift;
    const int rl = to->Rloss, gl = to->Gloss, bl = to->Bloss, rd = to->Rshift, gd = to->Gshift, bd = to->Bshift;
    // The usual case, blue, green, red bytes into R5 G6 B5, with its shifts known.
    const bool usual = SDL_BYTEORDER == SDL_LIL_ENDIAN && rs == 16 && gs == 8 && bs == 0 && rl == 3 && gl == 2 &&
                       bl == 3 && rd == 11 && gd == 5 && bd == 0;
    for (int y = 0; y < s->h; y++) {
        const Uint8* in = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        Uint16* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        if (usual) {
            for (int x = 0; x < w; x++, in += bpp)
                row[x] = Uint16((in[2] >> 3) << 11 | (in[1] >> 2) << 5 | in[0] >> 3);
            continue;
        }
        for (int x = 0; x < w; x++, in += bpp) {
            const Uint32 v = read_pixel(in, bpp);
            const Uint32 r = (v >> rs) & 0xFF, g = (v >> gs) & 0xFF, b = (v >> bs) & 0xFF;
            row[x] = Uint16((r >> rl) << rd | (g >> gl) << gd | (b >> bl) << bd);
        }
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    return out;
}

SDL_Surface* load_bmp(const char* file, bool colour_key)
{
    char why[200];
    SDL_Surface* loaded = read_bmp(file, why, sizeof why);
    if (!loaded)
        ComplainAndExit(why, true);
    SDL_Surface* converted = to_screen_format(loaded);
    SDL_FreeSurface(loaded);
    if (!converted) // a picture we cannot draw is as fatal as a missing one
        ComplainAndExit(nullptr, false);
    const Uint32 key = SDL_MapRGB(converted->format, 255, 0, 255);
    // A picture with no pixel of the key colour draws the same without
    // the key, and an opaque blit is a plain row copy: cheaper per tile.
    // The browser's SDL draws an unkeyed picture in other colours, so
    // there every picture keeps its key.
#ifdef __EMSCRIPTEN__
    const bool keep_key = true;
#else
    const bool keep_key = false;
#endif
    const bool keyed = colour_key && (keep_key || holds_pixel(converted, key));
    if (keyed)
        SDL_SetColorKey(converted, SDL_SRCCOLORKEY, key);
#ifdef __EMSCRIPTEN__
    note_key(converted, keyed, key);
#endif
    return converted;
}

static void reload(SDL_Surface*& pic, const char* file)
{
    if (pic) {
#ifdef __EMSCRIPTEN__
        note_key(pic, false, 0); // its place may go to another surface
#endif
        SDL_FreeSurface(pic);
    }
    pic = load_bmp(file, true);
}

bool check_sprite_index(const uint8_t* bytes, size_t size, int sheet_w, int sheet_h, SDL_Rect* rects, char* why,
                        size_t why_size)
{
    if (!check_file_size("sprites.idx", size, SPRITES_IDX_SIZE, why, why_size))
        return false;
    for (int n = 0; n < NB_SPRITES; n++) {
        const uint8_t* rec = bytes + n * SPRITE_RECORD_SIZE;
        const int x = le16s(rec), y = le16s(rec + 2);
        const int w = le16(rec + 4), h = le16(rec + 6);
        if (x < 0 || y < 0 || x + w > sheet_w || y + h > sheet_h)
            return say_why(why, why_size, "sprites.idx: sprite %d lies outside sprites.bmp", n);
        rects[n] = {int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)};
    }
    return true;
}

void parse_sprite_index(const uint8_t* bytes, size_t size, int sheet_w, int sheet_h)
{
    char why[120];
    SDL_Rect rects[NB_SPRITES];
    if (!check_sprite_index(bytes, size, sheet_w, sheet_h, rects, why, sizeof why))
        ComplainAndExit(why, true);
    std::memcpy(crds_sprites, rects, sizeof rects);
}

void init_gfx()
{
    init_surfaces();
    reload(pic_panel, "panel.bmp");
    reload(pic_fin, "fin_pic.bmp");
    reload(pic_sprites, "sprites.bmp");
    reload(pic_tileset, "blocks.bmp");
    reload(pic_fontes8, "font3.bmp");
    uint8_t idx[SPRITES_IDX_SIZE + 1]; // one byte more shows an over-long file
    const size_t size = read_data_file("sprites.idx", idx, sizeof idx, "sprites.idx file not found");
    parse_sprite_index(idx, size, pic_sprites->w, pic_sprites->h);
}

void flip()
{
    if (flag_ingame != 0) {
        SDL_Rect src = {0, 0, SCREEN_W, PANEL_H};
        SDL_Rect dst = {0, 0, 0, 0};
        copy_picture(panel, &src, screen, &dst);
        src = {int16_t(get_x_screen()), int16_t(offset_map_y % TILE_SIZE), SCREEN_W, SCREEN_H};
        dst = {0, PANEL_H, 0, 0};
        copy_picture(buffer, &src, screen, &dst);
    } else {
        SDL_Rect src = {0, 0, SCREEN_W, SCREEN_H};
        SDL_Rect dst = {0, 0, 0, 0};
        copy_picture(buffer, &src, screen, &dst);
    }
    present();
}

void clear_screen()
{
    SDL_Rect all = {0, 0, SCREEN_W, BUFFER_H};
    SDL_FillRect(buffer, &all, 0);
}

void draw_panel()
{
    // Shifted 2 pixels right, the blit clips the picture's left edge into
    // place and leaves panel columns 0 and 1 as they were (black).
    SDL_Rect src = {int16_t(flag_panel == 1 ? -PANEL_SHIFT : 0), 0, SCREEN_W, PANEL_H};
    SDL_Rect dst = {0, 0, 0, 0};
    copy_picture(pic_panel, &src, panel, &dst);
}

void draw_finpic()
{
    SDL_Rect src = {0, 0, SCREEN_W, SCREEN_H};
    SDL_Rect dst = {0, 0, 0, 0};
    copy_picture(pic_fin, &src, buffer, &dst);
}

int get_x_screen()
{
    // The playfield is exactly as wide as the view: this is always 0.
    int x = fix_px(player_x) - HERO_VIEW_CENTRE;
    if (x < 0)
        x = 0;
    if (x + SCREEN_W > MAP_W)
        x = 0;
    return x;
}

void putpixel(int x, int y, unsigned char r, unsigned char g, unsigned char b)
{
    const Uint32 pixel = SDL_MapRGB(buffer->format, r, g, b);
    const int bpp = buffer->format->BytesPerPixel;
    if (SDL_MUSTLOCK(buffer))
        SDL_LockSurface(buffer);
    Uint8* p = static_cast<Uint8*>(buffer->pixels) + (y + offset_map_y % TILE_SIZE) * buffer->pitch + x * bpp;
    switch (bpp) {
    case 1: *p = Uint8(pixel); break;
    case 2: *reinterpret_cast<Uint16*>(p) = Uint16(pixel); break;
    case 3: // low byte first
        p[0] = Uint8(pixel);
        p[1] = Uint8(pixel >> 8);
        p[2] = Uint8(pixel >> 16);
        break;
    default: *reinterpret_cast<Uint32*>(p) = pixel; break;
    }
    if (SDL_MUSTLOCK(buffer))
        SDL_UnlockSurface(buffer);
}

void fill_view(int x, int y, int w, int h, unsigned char r, unsigned char g, unsigned char b)
{
    if (w <= 0 || h <= 0)
        return;
    SDL_Rect area = {int16_t(x), int16_t(y + offset_map_y % TILE_SIZE), uint16_t(w), uint16_t(h)};
    SDL_FillRect(buffer, &area, SDL_MapRGB(buffer->format, r, g, b));
}

void draw_sprite(int x, int y, unsigned short sprite)
{
    if (sprite >= NB_SPRITES) // no such sprite: draw nothing rather than read past the index
        return;
    const SDL_Rect& src = crds_sprites[sprite]; // copy_picture leaves it as it is
    SDL_Rect dst = {int16_t(x), int16_t(y + offset_map_y % TILE_SIZE), 0, 0};
    copy_picture(pic_sprites, &src, buffer, &dst);
}

void print_bigfont_on(SDL_Surface* dst, int x, int y, const char* text)
{
    for (; *text; text++, x += BIGFONT_ADVANCE) {
        const signed char c = static_cast<signed char>(*text);
        if (c < BIGFONT_FIRST || c > BIGFONT_LAST) // no glyph: a space
            continue;
        const uint8_t g = tab_big_font[c - BIGFONT_FIRST];
        if (g == NO_GLYPH)
            continue;
        const SDL_Rect& src = crds_sprites[g]; // copy_picture leaves it as it is
        SDL_Rect at = {int16_t(x), int16_t(y), 0, 0};
        copy_picture(pic_sprites, &src, dst, &at);
    }
}

void print_bigfont(int x, int y, const char* text)
{
    print_bigfont_on(buffer, x, y + offset_map_y % TILE_SIZE, text); // as draw_sprite places a sprite
}

void draw_char8(int x, int y, unsigned char glyph, bool to_panel)
{
    SDL_Rect src = {int16_t(FONT8_SIZE * (glyph % FONT8_PER_ROW)), int16_t(FONT8_SIZE * (glyph / FONT8_PER_ROW)),
                    FONT8_SIZE, FONT8_SIZE};
    SDL_Rect dst = {int16_t(x), int16_t(y), 0, 0};
    copy_picture(pic_fontes8, &src, to_panel ? panel : buffer, &dst);
}

void print_font8(int x, int y, const char* text, bool to_panel)
{
    for (; *text; text++, x += FONT8_SIZE)
        draw_char8(x, y, static_cast<unsigned char>(*text - 32), to_panel);
}

// How copy_picture draws from src onto dst.
enum CopyKind {
    COPY_BY_SDL,  // anything else: SDL_BlitSurface
    COPY_ROWS,    // no key, no alpha: a plain copy of rows
    COPY_KEYED16, // 16 bits with the colour key: every pixel but the key's
    COPY_KEYED32, // the browser's 32 bits with the colour key
};

#ifdef __EMSCRIPTEN__
// The browser's SDL (web/sdl_web.js) keeps every surface's pixels in
// memory, RGBA bytes with an opaque alpha, rows of exactly the width, and
// keeps a picture's colour key to itself: the keys the game gave are
// noted here, as that SDL compares them (with the opaque alpha).
static constexpr int NB_KEYED = 8; // pictures with a key at once
static constexpr Uint32 OPAQUE_ALPHA = 0xFF000000;
static struct {
    const SDL_Surface* surface;
    Uint32 key;
} tab_keyed[NB_KEYED];

static void note_key(const SDL_Surface* s, bool keyed, Uint32 key)
{
    for (auto& k : tab_keyed)
        if (k.surface == s)
            k.surface = nullptr;
    if (!keyed)
        return;
    for (auto& k : tab_keyed)
        if (!k.surface) {
            k = {s, key | OPAQUE_ALPHA};
            return;
        }
}

static bool plain_rows(const SDL_Surface* s)
{
    return s && s->pixels && s->format->BytesPerPixel == 4 && s->pitch == s->w * 4;
}

static CopyKind copy_kind(const SDL_Surface* src, const SDL_Surface* dst, Uint32* key)
{
    if (!plain_rows(src) || !plain_rows(dst))
        return COPY_BY_SDL;
    for (const auto& k : tab_keyed)
        if (k.surface == src) {
            *key = k.key;
            return COPY_KEYED32;
        }
    // A picture whose key the game did not set here may have one all the same.
    return src == buffer || src == panel ? COPY_ROWS : COPY_BY_SDL;
}
#else
// A plain or keyed copy needs no alpha, no palette, the same pixel layout
// and nothing to lock.  (Tests that draw without pictures give nullptr:
// SDL then refuses the blit.)
static CopyKind copy_kind(const SDL_Surface* src, const SDL_Surface* dst, Uint32* key)
{
    if (!src || !dst)
        return COPY_BY_SDL;
    const SDL_PixelFormat* a = src->format;
    const SDL_PixelFormat* b = dst->format;
    if ((src->flags & SDL_SRCALPHA) || SDL_MUSTLOCK(src) || SDL_MUSTLOCK(dst) || a->palette || b->palette ||
        a->BytesPerPixel != b->BytesPerPixel || a->Rmask != b->Rmask || a->Gmask != b->Gmask || a->Bmask != b->Bmask ||
        a->Amask != b->Amask)
        return COPY_BY_SDL;
    if (!(src->flags & SDL_SRCCOLORKEY))
        return COPY_ROWS;
    *key = a->colorkey;
    return a->BytesPerPixel == 2 && a->Amask == 0 ? COPY_KEYED16 : COPY_BY_SDL;
}
#endif

// The game's own copy of a picture of that kind.
static void copy_own(CopyKind kind, Uint32 key, SDL_Surface* src, const SDL_Rect* from, SDL_Surface* dst, SDL_Rect* at)
{
    // SDL_UpperBlit's clipping, step for step: the source rectangle to
    // the source, then the destination to its clip rectangle.
    int sx = from->x, sy = from->y, w = from->w, h = from->h;
    int dx = at->x, dy = at->y;
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (w > src->w - sx)
        w = src->w - sx;
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    if (h > src->h - sy)
        h = src->h - sy;
#ifdef __EMSCRIPTEN__
    const SDL_Rect clip = {0, 0, dst->w, dst->h}; // the browser's SDL clips to the surface
#else
    const SDL_Rect& clip = dst->clip_rect;
#endif
    int cut = clip.x - dx;
    if (cut > 0) {
        w -= cut;
        dx += cut;
        sx += cut;
    }
    cut = dx + w - clip.x - clip.w;
    if (cut > 0)
        w -= cut;
    cut = clip.y - dy;
    if (cut > 0) {
        h -= cut;
        dy += cut;
        sy += cut;
    }
    cut = dy + h - clip.y - clip.h;
    if (cut > 0)
        h -= cut;
    if (w <= 0 || h <= 0) {
        at->w = at->h = 0;
        return;
    }
    at->x = int16_t(dx);
    at->y = int16_t(dy);
    at->w = uint16_t(w);
    at->h = uint16_t(h);
    const int bpp = src->format->BytesPerPixel, in_pitch = src->pitch, out_pitch = dst->pitch;
    const Uint8* in = static_cast<const Uint8*>(src->pixels) + sy * in_pitch + sx * bpp;
    Uint8* out = static_cast<Uint8*>(dst->pixels) + dy * out_pitch + dx * bpp;
    if (kind == COPY_KEYED16) { // as SDL's keyed blit: the pixels that are not the key
        const Uint16 key16 = Uint16(key);
        for (int row = 0; row < h; row++, in += in_pitch, out += out_pitch) {
            const Uint16* i = reinterpret_cast<const Uint16*>(in);
            Uint16* o = reinterpret_cast<Uint16*>(out);
            for (int x = 0; x < w; x++)
                if (i[x] != key16)
                    o[x] = i[x];
        }
        return;
    }
    if (kind == COPY_KEYED32) {
        for (int row = 0; row < h; row++, in += in_pitch, out += out_pitch) {
            const Uint32* i = reinterpret_cast<const Uint32*>(in);
            Uint32* o = reinterpret_cast<Uint32*>(out);
            for (int x = 0; x < w; x++)
                if (i[x] != key)
                    o[x] = i[x];
        }
        return;
    }
    const size_t row_bytes = size_t(w) * bpp;
    constexpr size_t TILE_ROW = TILE_SIZE * 2; // bytes of a whole tile's row at 16 bits
    if (row_bytes == TILE_ROW)                 // the map's case: a copy of known size, made inline
        for (int row = 0; row < h; row++, in += in_pitch, out += out_pitch)
            std::memcpy(out, in, TILE_ROW);
    else
        for (int row = 0; row < h; row++, in += in_pitch, out += out_pitch)
            std::memcpy(out, in, row_bytes);
}

void copy_picture(SDL_Surface* src, const SDL_Rect* from, SDL_Surface* dst, SDL_Rect* at)
{
    Uint32 key = 0;
    const CopyKind kind = copy_kind(src, dst, &key);
    if (kind != COPY_BY_SDL) {
        copy_own(kind, key, src, from, dst, at);
        return;
    }
    SDL_Rect part = *from; // SDL_BlitSurface clips it; the caller's stays
    SDL_BlitSurface(src, &part, dst, at);
}

void draw_tile(int x, int y, unsigned short tile)
{
    const SDL_Rect src = {int16_t(tile_sheet_x(tile)), int16_t(tile_sheet_y(tile)), TILE_SIZE, TILE_SIZE};
    SDL_Rect dst = {int16_t(x), int16_t(y), 0, 0};
    copy_picture(pic_tileset, &src, buffer, &dst);
}

int shown_colour(int x, int y)
{
    const Uint8* pixels;
    int pitch;
    SDL_PixelFormat* format;
    SDL_Surface* video = SDL_GetVideoSurface();
#ifndef __EMSCRIPTEN__
    if (shown_direct) {
        pixels = static_cast<const Uint8*>(shown_direct->pixels);
        pitch = shown_direct->pitch;
        format = window_format->format;
    } else
#endif
    {
        if (video != screen && !video_scaled) { // the window shows the video surface enlarged
            x /= nb_window_scale;
            y /= nb_window_scale;
        }
        pixels = static_cast<const Uint8*>(video->pixels);
        pitch = video->pitch;
        format = video->format;
    }
    Uint8 r, g, b;
    SDL_GetRGB(read_pixel(pixels + y * pitch + x * format->BytesPerPixel, format->BytesPerPixel), format, &r, &g, &b);
    return r << 16 | g << 8 | b;
}
