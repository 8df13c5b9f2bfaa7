// datagen.h -- shared helpers of the data compiler.
//
// The data compiler writes every file the game reads (pictures, sprite
// index, animation sequences, level maps, sounds) into one directory,
// from sources kept readable in the repository: art and sound are made
// by code, levels are text files under data/levels.  Every writer here
// is deterministic: the same sources give the same bytes.
//
// Each generator lives in its own file and is called once by main().
#pragma once

#include <cairo.h>
#include <cstdint>
#include <string>
#include <vector>

// The transparent colour of every picture the game loads.
constexpr uint32_t KEY_MAGENTA = 0xFF00FF;

// An opaque RGB picture, one 0xRRGGBB word per pixel, rows top first.
struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    Image() = default;
    Image(int width, int height, uint32_t fill = KEY_MAGENTA)
        : w(width)
        , h(height)
        , px(size_t(width) * height, fill)
    {
    }
    uint32_t& at(int x, int y) { return px[size_t(y) * w + x]; }
    uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// Fatal error of the data compiler: prints "datagen: ..." and exits 1.
[[noreturn]] void datagen_fail(const std::string& message);

void put_le16(std::vector<uint8_t>& out, int value);
void put_le32(std::vector<uint8_t>& out, uint32_t value);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);

// 24-bit uncompressed BMP, as SDL_LoadBMP reads it.
void save_bmp(const std::string& path, const Image& img);
// PNG for review sheets (not read by the game).
void save_png(const std::string& path, const Image& img);

// Moves an opaque colour off the key: on a 16-bit display a colour close
// to magenta would become transparent once converted.
uint32_t key_safe(uint32_t rgb);

// Copies a cairo ARGB32 surface into an Image: pixels at least half
// covered keep their (un-premultiplied) colour, the rest become the key.
// Anti-aliased edges are thus cut against the key, never blended with it.
Image image_from_cairo(cairo_surface_t* surface);
// Copies an Image into a new cairo ARGB32 surface (key pixels transparent).
cairo_surface_t* cairo_from_image(const Image& img);

// Blits src onto dst at (x, y); key pixels of src are skipped.
void blit(Image& dst, const Image& src, int x, int y);

// The sprites (indexed by sprite number; each picture is as large as its
// rectangle in sprites.idx) and the 455 words of sprites.seq, exactly as
// gen_sprites writes them.  Made once, on first use.
struct SpriteSet {
    std::vector<Image> sprites;
    std::vector<int16_t> sequences;
};
const SpriteSet& sprite_set();

// Generators, in the order main() runs them.  Each writes its files into
// outdir and may read what an earlier one wrote there.
void gen_sprites(const std::string& outdir); // sprites.bmp .idx .seq, font3.bmp, menu/panel/fin_pic.bmp
void gen_world(const std::string& outdir);   // blocks.bmp, map1..5, hmap1..5
void gen_sounds(const std::string& outdir);  // the five .wav files
// The seed corpora of the loaders' fuzzers (fuzz/), one directory per
// reader under seedsdir, from the files gen_* wrote into datadir and a
// few small variants made here.
void gen_fuzz_seeds(const std::string& datadir, const std::string& seedsdir);
