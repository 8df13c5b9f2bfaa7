// gfx.cpp -- display, off-screen surfaces, pictures, sprites and fonts.
#include "gfx.h"

#include "le.h"
#include "maps.h"
#include "player.h"
#include "Voreva_Pellu.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

static constexpr int FONT8_SIZE = 8;      // pixels a glyph
static constexpr int FONT8_PER_ROW = 40;  // glyphs a row of font3.bmp
static constexpr int FONT8_ROWS = 3;      // glyph rows the texts reach
static constexpr int BIGFONT_FIRST = 32;  // tab_big_font[c - 32]
static constexpr int BIGFONT_LAST = 122;
static constexpr uint8_t NO_GLYPH = 255;
static constexpr int PANEL_SHIFT = 2;     // pixels, when flag_panel is 1
static constexpr int HERO_VIEW_CENTRE = 149; // pixels, hero x kept in view

// Sprite of each character from ' ' to 'z': capitals and small letters
// share the glyphs 119..144; 255 draws nothing.
#define G_ 255
const uint8_t tab_big_font[91] = {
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
static_assert(sizeof(tab_big_font) == BIGFONT_LAST - BIGFONT_FIRST + 1, "one entry per character");

void ComplainAndExit(const char* message, bool own_message)
{
    std::fprintf(stderr, "Problem: %s\n", own_message ? message : SDL_GetError());
    std::exit(1);
}

// Opens a data file for reading without ever blocking: a FIFO or a device
// put in its place is refused before a byte is read (opening a FIFO with
// no writer would wait for ever).  The descriptor, or -1 with the reason
// in `reason` and in `*opened` whether the name could be opened at all.
static int open_regular(const char* name, const char** reason, bool* opened)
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
    else
        return fd;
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
    const int fd = open_regular(name, &reason, &opened);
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

uint8_t* read_whole_file(const char* name, size_t max_bytes, size_t* size, char* why, size_t why_size)
{
    const char* reason;
    bool opened;
    const int fd = open_regular(name, &reason, &opened);
    if (fd < 0) {
        if (!opened && errno == ENOENT)
            std::snprintf(why, why_size, "%s: file not found", name);
        else
            std::snprintf(why, why_size, "%s cannot be read: %s", name, reason);
        return nullptr;
    }
    uint8_t* bytes = nullptr;
    struct stat st;
    if (fstat(fd, &st) == 0 && uint64_t(st.st_size) > max_bytes) {
        std::snprintf(why, why_size, "%s: over %zu bytes", name, max_bytes);
    } else if (!(bytes = static_cast<uint8_t*>(std::malloc(st.st_size > 0 ? size_t(st.st_size) : 1)))) {
        std::snprintf(why, why_size, "%s cannot be read: %s", name, std::strerror(ENOMEM));
    } else {
        const ssize_t got = read_up_to(fd, bytes, size_t(st.st_size));
        if (got != ssize_t(st.st_size)) {
            std::snprintf(why, why_size, "%s cannot be read: %s", name,
                          got < 0 ? std::strerror(errno) : "it changed while it was read");
            std::free(bytes);
            bytes = nullptr;
        }
    }
    close(fd);
    if (bytes)
        *size = size_t(st.st_size);
    return bytes;
}

// The pictures the game reads, and the sizes it can draw them at.
const sPictureNeed tab_pictures[NB_PICTURES] = {
    {"panel.bmp", SCREEN_W, PANEL_H, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE},
    {"fin_pic.bmp", SCREEN_W, SCREEN_H, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE},
    {"sprites.bmp", 1, 1, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE}, // sprites.idx is checked against it
    {"blocks.bmp", TILESET_W, TILESET_H, TILESET_W, TILESET_H},  // tile numbers count down its columns
    {"font3.bmp", FONT8_PER_ROW * FONT8_SIZE, FONT8_ROWS * FONT8_SIZE, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE},
    {"menu.bmp", 1, 1, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE},
    {"icon.bmp", 1, 1, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE}, // the window's icon, desktop program only
};
static_assert(sizeof tab_pictures / sizeof tab_pictures[0] == NB_PICTURES, "one entry per picture");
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
        return refuse_bmp(why, why_size, name, "%zu bytes, its %d x %lld pixels need %llu", size, int(w),
                          (long long)h, (unsigned long long)(pixels_at + row * uint64_t(h)));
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

SDL_Surface* set_video_mode()
{
    // Always 16 bits: depth 0 would take a desktop's 32.  A second call
    // may return a new surface; the old pointer is then dead.
    screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, SCREEN_BPP, SDL_HWSURFACE);
    return screen;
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

bool holds_pixel(SDL_Surface* s, Uint32 value)
{
    if (SDL_MUSTLOCK(s))
        SDL_LockSurface(s);
    bool found = false;
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < s->h && !found; y++) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w && !found; x++) {
            const Uint8* p = row + x * bpp;
            Uint32 v = 0;
            switch (bpp) {
            case 1:
                v = *p;
                break;
            case 2:
                v = *reinterpret_cast<const Uint16*>(p);
                break;
            case 3: // low byte first
                v = Uint32(p[0]) | Uint32(p[1]) << 8 | Uint32(p[2]) << 16;
                break;
            default:
                v = *reinterpret_cast<const Uint32*>(p);
                break;
            }
            found = v == value;
        }
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    return found;
}

SDL_Surface* load_bmp(const char* file, bool colour_key)
{
    char why[200];
    SDL_Surface* loaded = read_bmp(file, why, sizeof why);
    if (!loaded)
        ComplainAndExit(why, true);
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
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
    if (colour_key && (keep_key || holds_pixel(converted, key)))
        SDL_SetColorKey(converted, SDL_SRCCOLORKEY, key);
    return converted;
}

static void reload(SDL_Surface*& pic, const char* file)
{
    if (pic)
        SDL_FreeSurface(pic);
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
        SDL_BlitSurface(panel, &src, screen, &dst);
        src = {int16_t(get_x_screen()), int16_t(offset_map_y % TILE_SIZE), SCREEN_W, SCREEN_H};
        dst = {0, PANEL_H, 0, 0};
        SDL_BlitSurface(buffer, &src, screen, &dst);
    } else {
        SDL_Rect src = {0, 0, SCREEN_W, SCREEN_H};
        SDL_Rect dst = {0, 0, 0, 0};
        SDL_BlitSurface(buffer, &src, screen, &dst);
    }
    SDL_UpdateRect(screen, 0, 0, 0, 0);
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
    SDL_BlitSurface(pic_panel, &src, panel, &dst);
}

void draw_finpic()
{
    SDL_Rect src = {0, 0, SCREEN_W, SCREEN_H};
    SDL_Rect dst = {0, 0, 0, 0};
    SDL_BlitSurface(pic_fin, &src, buffer, &dst);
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
    case 1:
        *p = Uint8(pixel);
        break;
    case 2:
        *reinterpret_cast<Uint16*>(p) = Uint16(pixel);
        break;
    case 3: // low byte first
        p[0] = Uint8(pixel);
        p[1] = Uint8(pixel >> 8);
        p[2] = Uint8(pixel >> 16);
        break;
    default:
        *reinterpret_cast<Uint32*>(p) = pixel;
        break;
    }
    if (SDL_MUSTLOCK(buffer))
        SDL_UnlockSurface(buffer);
}

void draw_sprite(int x, int y, unsigned short sprite)
{
    if (sprite >= NB_SPRITES) // no such sprite: draw nothing rather than read past the index
        return;
    SDL_Rect src = crds_sprites[sprite]; // a copy: the blit clips it
    SDL_Rect dst = {int16_t(x), int16_t(y + offset_map_y % TILE_SIZE), 0, 0};
    SDL_BlitSurface(pic_sprites, &src, buffer, &dst);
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
        SDL_Rect src = crds_sprites[g]; // a copy: the blit clips it
        SDL_Rect at = {int16_t(x), int16_t(y), 0, 0};
        SDL_BlitSurface(pic_sprites, &src, dst, &at);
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
    SDL_BlitSurface(pic_fontes8, &src, to_panel ? panel : buffer, &dst);
}

void print_font8(int x, int y, const char* text, bool to_panel)
{
    for (; *text; text++, x += FONT8_SIZE)
        draw_char8(x, y, static_cast<unsigned char>(*text - 32), to_panel);
}

void draw_tile(int x, int y, unsigned short tile)
{
    SDL_Rect src = {int16_t(tile_sheet_x(tile)), int16_t(tile_sheet_y(tile)), TILE_SIZE, TILE_SIZE};
    SDL_Rect dst = {int16_t(x), int16_t(y), 0, 0};
    SDL_BlitSurface(pic_tileset, &src, buffer, &dst);
}
