// gfx.h -- display, off-screen surfaces, pictures, sprites and fonts.
//
// The gfx module owns the display `screen`, the off-screen playfield
// `buffer` (320 x 272, aligned to tile rows) and status `panel` (320 x 40),
// the five pictures the game draws from and the sprite index.  Nothing
// draws on the display during play: everything goes into buffer or panel
// and flip() composes them once per frame.  It also holds the one fatal
// exit, ComplainAndExit, and the careful file reader every loader uses.
//
// Other modules may write: flag_panel (maps, at each level load) and
// nb_window_scale (desktop, before the first video mode).  `screen` is
// replaced by the title screen when it sets the video mode.
//
// The game always draws one 320 x 240 x 16 `screen`.  When the desktop
// program's window is a whole number of times larger, `screen` is an
// ordinary surface of ours, the video mode stays 320 x 240 (sdl12-compat
// makes the window N times larger, and keeps its own buffers small), and
// present() expands `screen`, pixel by pixel, into the window's own
// surface of the window's size at 32 bits: SDL then shows a picture of
// exactly the window's size and format, with no scaling and no conversion
// of its own.  Where that surface cannot be reached present() copies
// `screen` into the video surface and SDL enlarges it.  A classic SDL 1.2
// (sdl_kind.h) enlarges nothing: there the video mode is the window's
// size at 32 bits and present() expands `screen` into the video surface.
// Otherwise `screen` is the video surface itself, as headless runs, the
// tests and the browser have it.
#pragma once

#include <SDL.h>
#include <cstddef>
#include <cstdint>

constexpr int SCREEN_W = 320;  // pixels
constexpr int SCREEN_H = 240;  // pixels
constexpr int SCREEN_BPP = 16; // every video mode call asks for 16 bits
constexpr int PANEL_H = 40;    // pixels, display rows 0..39 in play
constexpr int VIEW_H = 200;    // pixels of playfield below the panel
constexpr int BUFFER_H = 272;  // pixels, view plus room to scroll
constexpr int NB_SPRITES = 220;
constexpr size_t SPRITE_RECORD_SIZE = 8;                             // bytes: x, y, w, h, 16 bits each
constexpr size_t SPRITES_IDX_SIZE = NB_SPRITES * SPRITE_RECORD_SIZE; // bytes

extern SDL_Surface* screen;               // the display, 320 x 240 x 16
extern SDL_Surface* buffer;               // playfield, 320 x 272
extern SDL_Surface* panel;                // status panel, 320 x 40
extern SDL_Surface* pic_panel;            // "panel.bmp"
extern SDL_Surface* pic_fin;              // "fin_pic.bmp"
extern SDL_Surface* pic_sprites;          // "sprites.bmp"
extern SDL_Surface* pic_tileset;          // "blocks.bmp", 500 tiles of 16 x 16
extern SDL_Surface* pic_fontes8;          // "font3.bmp", 8 x 8 glyphs, 40 a row
extern SDL_Rect crds_sprites[NB_SPRITES]; // sprite rectangles in pic_sprites
extern uint8_t flag_panel;                // 1: panel picture drawn 2 pixels right
extern int nb_window_scale;               // whole times the window is 320 x 240 (desktop); 1: screen is the window

// Prints "Problem: <message>" (or SDL's error text) on stderr, exits 1.
[[noreturn]] void ComplainAndExit(const char* message, bool own_message);

// Reads at most `cap` bytes of the data file `name` into dst and returns
// how many it read; callers give room for one byte more than the file
// must hold, so that an over-long file shows.  Only a regular file is
// read, and opening never blocks.  A file that cannot be opened ends the
// game with "MISSING_MESSAGE: NAME: reason", one that opens but cannot be
// read (a directory, a FIFO, a device) with "NAME cannot be read: reason".
size_t read_data_file(const char* name, uint8_t* dst, size_t cap, const char* missing_message);

// The checking cores.  Each takes a data file's bytes, whatever they
// are, and never exits: it gives the parsed result, or false with the
// reason in `why`, which the game's loader prints as its "Problem" line
// and the fuzzers only look at.
//
// Formats into `why` as printf does and gives false, for `return say_why(...)`.
bool say_why(char* why, size_t why_size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// False with "NAME is shorter/longer than N bytes" unless size == expected.
bool check_file_size(const char* name, size_t size, size_t expected, char* why, size_t why_size);

// Opens a regular file for reading without blocking and sets *size; its
// descriptor (the caller closes it), or -1 with "NAME: file not found" or
// "NAME cannot be read: reason" in `why`.  Never exits.
int open_data_file(const char* name, size_t* size, char* why, size_t why_size);
// Reads a whole regular file into memory from malloc (the caller frees
// it) and sets *size; nullptr with "NAME: reason" or "NAME cannot be read:
// reason" in `why` when it is missing, not a regular file, unreadable or
// holds more than max_bytes.  Never blocks, never exits.
uint8_t* read_whole_file(const char* name, size_t max_bytes, size_t* size, char* why, size_t why_size);

// Pictures.  Every BMP is read whole and its header checked before SDL's
// reader sees it, so a broken header can neither make SDL allocate
// gigabytes nor give a picture the game cannot draw.
constexpr int PICTURE_MAX_SIDE = 2048;           // pixels, any picture
constexpr size_t BMP_MAX_HEADER = 14 + 124 + 12; // file header, largest info header, colour masks
constexpr size_t BMP_MAX_BYTES = size_t(PICTURE_MAX_SIDE) * PICTURE_MAX_SIDE * 4 + BMP_MAX_HEADER;

// The size in pixels a picture of the game must have.
struct sPictureNeed {
    const char* name;
    int min_w, min_h, max_w, max_h;
};
constexpr int NB_PICTURES = 7;
// A row per picture the game reads: its name and the sizes it draws it at.
extern const sPictureNeed tab_pictures[]; // NB_PICTURES

// Checks a BMP file's header against what the picture `name` must be
// (any other name: 1 x 1 to the largest side): a plain Windows header,
// 24 or 32 bits a pixel, uncompressed, a size the game draws, and all
// its rows inside the bytes given.  True when fine; otherwise false
// with "NAME: reason" in `why`.  Never exits.
bool check_bmp(const uint8_t* bytes, size_t size, const char* name, char* why, size_t why_size);
// check_bmp, then SDL's reader on the same bytes: the picture as loaded
// (not converted), or nullptr with "NAME: reason" in `why`.  Never exits.
SDL_Surface* decode_bmp(const uint8_t* bytes, size_t size, const char* name, char* why, size_t why_size);
// Reads the file `name` and decodes it as decode_bmp does.
SDL_Surface* read_bmp(const char* name, char* why, size_t why_size);

// Opens the video mode and points `screen` at the 320 x 240 x 16 picture
// the game draws: the video surface itself, or with nb_window_scale above
// 1 a surface of ours beside a window of that many times the size (it
// sets sdl12-compat's SDL12COMPAT_WINDOW_SCALING to that scale, or with a
// classic SDL opens a video mode of the window's size).
SDL_Surface* set_video_mode();
// SDL_WaitEvent(event) without its wakeups: over sdl12-compat on a window
// system where SDL 2 can sleep (and no joystick makes it look every
// millisecond) the game sleeps in SDL 2's own wait until an event comes;
// elsewhere SDL_WaitEvent, which looks every 10 ms.  With event nullptr
// it waits until an event is there and leaves it for the next
// SDL_PollEvent.  1, or 0 on an error.
int wait_event(SDL_Event* event);
// Shows `screen` in the window (the game's flip of the display).
void present();
// The colour, as 0xRRGGBB, the window shows at its pixel (x, y) since the
// last present(), read back from wherever that put it.
int shown_colour(int x, int y);
// Expands a 16-bit src into a 32-bit dst `factor` times its size (dst at
// least that large), each pixel a factor x factor square of the colour
// SDL's own conversion gives it: what present() writes into the window.
void expand_picture(SDL_Surface* src, SDL_Surface* dst, int factor);
// Video mode, buffer and panel (no pictures): what drawing needs.
void init_surfaces();
// Start-up: init_surfaces, the five pictures and "sprites.idx"; a missing or bad file ends the game.
void init_gfx();
// A copy of s in the screen's 16-bit format, pixel for pixel what SDL's
// own conversion gives, made by a plain loop for pictures of 8-bit
// channels (SDL's general converter takes a third of the game's start).
// nullptr when out of memory.
SDL_Surface* to_screen_format(SDL_Surface* s);
// read_bmp, converted to the display format; a picture that cannot be
// read ends the game with "Problem: NAME: reason".  With colour_key, the
// magenta key is set only when the converted picture holds a pixel of it.
SDL_Surface* load_bmp(const char* file, bool colour_key);
// True when some pixel of s has exactly the value `value` (in s's format).
bool holds_pixel(SDL_Surface* s, Uint32 value);
// Checks a sprite index of `size` bytes (it must be 1760) against a
// sheet of sheet_w x sheet_h pixels and fills rects[NB_SPRITES]; false
// with the reason on a wrong size or a record outside the sheet.
bool check_sprite_index(const uint8_t* bytes, size_t size, int sheet_w, int sheet_h, SDL_Rect* rects, char* why,
                        size_t why_size);
// check_sprite_index into crds_sprites; ends the game on a bad index.
void parse_sprite_index(const uint8_t* bytes, size_t size, int sheet_w, int sheet_h);

// End of frame: in play, the panel on rows 0..39 and the buffer below it (its rows shifted by
// offset_map_y % 16); otherwise the buffer's top 240 rows.  Then shows the display.
void flip();
// Fills the whole buffer (320 x 272) with black.
void clear_screen();
// Copies "panel.bmp" into panel, 2 px to the right when flag_panel is 1.
void draw_panel();
// Copies "fin_pic.bmp" into the buffer's top 320 x 240.
void draw_finpic();
// The view's left column in buffer: always 0, the map being as wide as the view.
int get_x_screen();
// Sets the buffer pixel at view (x, y) (rows shifted as draw_sprite does); no clipping.
void putpixel(int x, int y, unsigned char r, unsigned char g, unsigned char b);

// Fills the w x h rectangle at view (x, y) of buffer with one colour,
// mapped once: the pixels putpixel would set one by one.
void fill_view(int x, int y, int w, int h, unsigned char r, unsigned char g, unsigned char b);

// Sprites and fonts.
void draw_sprite(int x, int y, unsigned short sprite);
constexpr int BIGFONT_ADVANCE = 16; // pixels from one big letter to the next
constexpr int BIGFONT_HEIGHT = 16;  // pixels of a big letter
// Big-font text into buffer at view (x, y), as draw_sprite places a sprite.
void print_bigfont(int x, int y, const char* text);
// The big font onto any surface, at exactly (x, y): no scrolling offset.
void print_bigfont_on(SDL_Surface* dst, int x, int y, const char* text);
// Draws glyph number `glyph` of "font3.bmp" at exactly (x, y) of panel or buffer.
void draw_char8(int x, int y, unsigned char glyph, bool to_panel);
// Prints text in the 8 x 8 font, 8 px a character (glyph = character - 32).
void print_font8(int x, int y, const char* text, bool to_panel);
// SDL_BlitSurface(src, from, dst, at) with the same pixels and the same
// clipping (at gets the rectangle drawn), done by the game itself when src
// has dst's format, no alpha and nothing to lock: a plain copy of rows
// without a key (the tiles, the panel), every pixel but the key's with
// one at 16 bits (the sprites); in the browser, whose SDL keeps pixels
// in memory at 32 bits, the pictures with the keys load_bmp gave them and
// the buffer and panel.  Anything else goes to SDL.  `from` is left as it is.
void copy_picture(SDL_Surface* src, const SDL_Rect* from, SDL_Surface* dst, SDL_Rect* at);
// Draws tile `tile` of "blocks.bmp" at exactly (x, y) of buffer.
void draw_tile(int x, int y, unsigned short tile);

constexpr int NB_BIGFONT_CHARS = 91; // chars 32 .. 122
extern const uint8_t tab_big_font[]; // NB_BIGFONT_CHARS: sprite of each char, 255 = none
