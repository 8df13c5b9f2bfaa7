/* floor.c -- the least a frame of a 320 x 240 tile game must do on this
 * desktop, to measure the game against: fill the 16-bit frame from
 * 16 x 16 tiles (a row copy each) and write it into the window, each
 * pixel through a colour table into the window's own 32-bit surface,
 * every row written once and copied N - 1 times below at N times the
 * size.  No rules, no sprites, no panel, no sound: a floor, not a game.
 *
 * It opens its window as the game does (SDL 1.2 on SDL 2, a video mode
 * of 320 x 240 and SDL12COMPAT_WINDOW_SCALING for the window's scale)
 * and reaches SDL 2's window surface the same way; where that surface
 * cannot be had it says so and falls back to SDL_Flip, which is then no
 * floor (the measuring script refuses it).  Written in plain C and on
 * purpose apart from the game's code: it is what the game is measured
 * against, so it shares none of it.
 *
 *   floor_program --data DIR [--scale N] [--frames N]
 *
 * DIR holds the game's blocks.bmp (any BMP of 320 x 400 or more does).
 * It draws a frame every 40 ms until Esc, the window's close button or
 * N frames, then prints "frames=N direct=0|1" and ends.  Counted under
 * callgrind with --toggle-collect=floor_frame. */
#include <SDL.h>
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { W = 320, H = 240, TILE = 16, COLS = W / TILE, ROWS = H / TILE, SHEET_ROWS = 25, NB_TILES = 500 };
enum { FRAME_MS = 40 };

/* SDL 2's surface and format, as far as this program reads them. */
struct sdl2_format {
    Uint32 format;
    void* palette;
    Uint8 bits, bytes, padding[2];
    Uint32 rmask, gmask, bmask, amask;
};
struct sdl2_surface {
    Uint32 flags;
    struct sdl2_format* format;
    int w, h, pitch;
    void* pixels;
};

static void* (*get_window)(void);
static struct sdl2_surface* (*window_surface)(void*);
static int (*update_window_surface)(void*);

static SDL_Surface* tiles; /* the tile sheet, 16-bit */
static Uint16 frame16[H][W];
static Uint32 colour[65536]; /* 16-bit 565 pixel -> the window's pixel */
static int scale = 3;
static int direct; /* 1: the window surface is written */
static long nb_frames;

static void find_window_surface(void)
{
    void* lib;
    get_window = (void* (*)(void))dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow");
    lib = get_window ? dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD) : NULL;
    if (!lib)
        return;
    window_surface = (struct sdl2_surface * (*)(void*)) dlsym(lib, "SDL_GetWindowSurface");
    update_window_surface = (int (*)(void*))dlsym(lib, "SDL_UpdateWindowSurface");
}

/* A channel of `bits` bits widened to 8 by repeating its top bits. */
static Uint32 widen(Uint32 v, int bits)
{
    return (v << (8 - bits)) | (v >> (2 * bits - 8));
}

static Uint32 place(Uint32 v8, Uint32 mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        shift++;
    }
    return v8 << shift;
}

static void make_colours(const struct sdl2_format* f)
{
    Uint32 p;
    for (p = 0; p < 65536; p++)
        colour[p] = place(widen(p >> 11, 5), f->rmask) | place(widen((p >> 5) & 63, 6), f->gmask) |
                    place(widen(p & 31, 5), f->bmask);
}

/* The tile drawn at cell (c, r) on frame n: the map scrolls a row every 8 frames. */
static int tile_at(int c, int r, long n)
{
    return (c * 37 + (r + (int)(n / 8)) * 11) % NB_TILES;
}

void floor_frame(void);
void floor_frame(void)
{
    int c, r, y, x, k;
    const Uint8* sheet = tiles->pixels;
    for (c = 0; c < COLS; c++)
        for (r = 0; r < ROWS; r++) {
            const int t = tile_at(c, r, nb_frames);
            const Uint8* from = sheet + (t % SHEET_ROWS) * TILE * tiles->pitch + (t / SHEET_ROWS) * TILE * 2;
            for (y = 0; y < TILE; y++)
                memcpy(&frame16[r * TILE + y][c * TILE], from + y * tiles->pitch, TILE * 2);
        }
    if (direct) {
        void* window = get_window();
        struct sdl2_surface* s = window_surface(window);
        for (y = 0; y < H; y++) {
            Uint8* out = (Uint8*)s->pixels + (size_t)y * scale * s->pitch;
            Uint32* o = (Uint32*)out;
            const Uint16* in = frame16[y];
            switch (scale) { /* the common scales unrolled */
            case 1:
                for (x = 0; x < W; x++)
                    o[x] = colour[in[x]];
                break;
            case 2:
                for (x = 0; x < W; x++, o += 2)
                    o[0] = o[1] = colour[in[x]];
                break;
            case 3:
                for (x = 0; x < W; x++, o += 3)
                    o[0] = o[1] = o[2] = colour[in[x]];
                break;
            default:
                for (x = 0; x < W; x++)
                    for (k = 0; k < scale; k++)
                        *o++ = colour[in[x]];
            }
            for (k = 1; k < scale; k++)
                memcpy(out + (size_t)k * s->pitch, out, (size_t)W * scale * 4);
        }
        update_window_surface(window);
    } else {
        SDL_Surface* v = SDL_GetVideoSurface();
        for (y = 0; y < H; y++)
            memcpy((Uint8*)v->pixels + y * v->pitch, frame16[y], W * 2);
        SDL_Flip(v);
    }
    nb_frames++;
}

int main(int argc, char** argv)
{
    const char* data = ".";
    long max_frames = -1;
    char path[4096], text[16];
    SDL_Surface* loaded;
    int i, quit = 0;
    for (i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--data") == 0)
            data = argv[i + 1];
        else if (strcmp(argv[i], "--scale") == 0)
            scale = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--frames") == 0)
            max_frames = atol(argv[i + 1]);
        else
            break;
    }
    if (i < argc || scale < 1 || scale > 8) {
        fprintf(stderr, "usage: floor_program --data DIR [--scale 1..8] [--frames N]\n");
        return 2;
    }
    snprintf(text, sizeof text, "%d", scale);
    setenv("SDL12COMPAT_WINDOW_SCALING", text, 1);
    setenv("SDL_RENDER_DRIVER", "software", 1); /* the game launcher's renderer */
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !SDL_SetVideoMode(W, H, 16, SDL_SWSURFACE)) {
        fprintf(stderr, "floor_program: %s\n", SDL_GetError());
        return 1;
    }
    SDL_WM_SetCaption("floor", "floor");
    snprintf(path, sizeof path, "%s/blocks.bmp", data);
    loaded = SDL_LoadBMP(path);
    tiles = loaded ? SDL_DisplayFormat(loaded) : NULL;
    if (!tiles || tiles->format->BytesPerPixel != 2 || tiles->w < COLS * TILE || tiles->h < SHEET_ROWS * TILE) {
        fprintf(stderr, "floor_program: %s: no 16-bit tile sheet of 320 x 400\n", path);
        return 1;
    }
    find_window_surface();
    if (window_surface && update_window_surface) {
        struct sdl2_surface* s = window_surface(get_window());
        direct = s && s->pixels && s->format->bytes == 4 && s->w == W * scale && s->h == H * scale;
        if (direct)
            make_colours(s->format);
    }
    if (!direct)
        fprintf(stderr, "floor_program: the window's surface cannot be reached; SDL_Flip instead\n");
    while (!quit && (max_frames < 0 || nb_frames < max_frames)) {
        SDL_Event e;
        floor_frame();
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
                quit = 1;
        SDL_Delay(FRAME_MS);
    }
    printf("frames=%ld direct=%d\n", nb_frames, direct);
    SDL_Quit();
    return 0;
}
