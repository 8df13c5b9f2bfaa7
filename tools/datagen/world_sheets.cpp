// world_sheets.cpp -- review pictures of the tile set and of each level,
// with the creatures and items drawn where the level places them.  They
// are for people, not for the game.
#include "world.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// ---- a tiny 3x5 font for labels ----------------------------------------------
// A row: the character and its five rows of three pixels (bit 2 = left).
struct Glyph { char ch; uint8_t rows[5]; };
constexpr Glyph GLYPHS[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {'-', {0, 0, 7, 0, 0}}, {' ', {0, 0, 0, 0, 0}},
};
constexpr int NUM_GLYPHS = 38;
static_assert(sizeof(GLYPHS) / sizeof(GLYPHS[0]) == NUM_GLYPHS, "glyph rows");
constexpr int GLYPH_ADVANCE = 4, GLYPH_H = 5;

void text(Image& img, int x, int y, const std::string& s, uint32_t colour)
{
    for (char ch : s) {
        for (const Glyph& g : GLYPHS) {
            if (g.ch != ch) continue;
            for (int r = 0; r < GLYPH_H; r++)
                for (int c = 0; c < 3; c++)
                    if ((g.rows[r] >> (2 - c)) & 1) {
                        const int px = x + c, py = y + r;
                        if (px >= 0 && py >= 0 && px < img.w && py < img.h)
                            img.at(px, py) = colour;
                    }
        }
        x += GLYPH_ADVANCE;
    }
}

void frame(Image& img, int x0, int y0, int w, int h, uint32_t colour)
{
    for (int x = x0; x < x0 + w; x++)
        for (int y : {y0, y0 + h - 1})
            if (x >= 0 && x < img.w && y >= 0 && y < img.h) img.at(x, y) = colour;
    for (int y = y0; y < y0 + h; y++)
        for (int x : {x0, x0 + w - 1})
            if (x >= 0 && x < img.w && y >= 0 && y < img.h) img.at(x, y) = colour;
}

void draw_tile_at(Image& dst, const TileSet& ts, int tile, int x, int y, int zoom)
{
    const int sx = TILE_SIZE * (tile / TILESET_ROWS), sy = TILE_SIZE * (tile % TILESET_ROWS);
    for (int ty = 0; ty < TILE_SIZE * zoom; ty++)
        for (int tx = 0; tx < TILE_SIZE * zoom; tx++)
            dst.at(x + tx, y + ty) = ts.picture.at(sx + tx / zoom, sy + ty / zoom);
}

// ---- the sprites written by the sprite generator ---------------------------------

constexpr int NUM_SPRITES = 220, NUM_SEQUENCES = 41;
constexpr size_t IDX_BYTES = NUM_SPRITES * 8, SEQ_BYTES = 910;
constexpr int SEQ_HEADER_WORDS = 4;

std::vector<uint8_t> slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

int le16(const std::vector<uint8_t>& b, size_t at) { return int16_t(b[at] | (b[at + 1] << 8)); }
uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// Reads an uncompressed 24-bit BMP; an empty Image if it is not one.
Image load_bmp24(const std::string& path)
{
    const std::vector<uint8_t> b = slurp(path);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return {};
    const uint32_t offset = le32(b, 10);
    const int w = int(le32(b, 18)), h = int(int32_t(le32(b, 22)));
    if (le16(b, 28) != 24 || le32(b, 30) != 0 || w <= 0 || h == 0) return {};
    const int rows = h < 0 ? -h : h;
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    if (offset + stride * rows > b.size()) return {};
    Image img(w, rows);
    for (int y = 0; y < rows; y++) {
        const size_t row = offset + stride * (h < 0 ? y : rows - 1 - y);
        for (int x = 0; x < w; x++) {
            const size_t p = row + size_t(x) * 3;
            img.at(x, y) = (uint32_t(b[p + 2]) << 16) | (uint32_t(b[p + 1]) << 8) | b[p];
        }
    }
    return img;
}

struct Sprites {
    Image sheet;
    int rect[NUM_SPRITES][4] = {};
    int first_frame[NUM_SEQUENCES] = {};
    bool ok = false;
};

Sprites load_sprites(const std::string& outdir)
{
    Sprites sp;
    sp.sheet = load_bmp24(outdir + "/sprites.bmp");
    const std::vector<uint8_t> idx = slurp(outdir + "/sprites.idx");
    const std::vector<uint8_t> seq = slurp(outdir + "/sprites.seq");
    if (sp.sheet.w == 0 || idx.size() != IDX_BYTES || seq.size() != SEQ_BYTES) return sp;
    for (int n = 0; n < NUM_SPRITES; n++) {
        for (int k = 0; k < 4; k++) sp.rect[n][k] = le16(idx, size_t(n) * 8 + k * 2);
        const int* r = sp.rect[n];
        if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || r[0] + r[2] > sp.sheet.w || r[1] + r[3] > sp.sheet.h)
            return sp;
    }
    size_t word = 0;
    const size_t words = SEQ_BYTES / 2;
    for (int s = 0; s < NUM_SEQUENCES; s++) {
        if (word + SEQ_HEADER_WORDS >= words) return sp;
        const int frame0 = le16(seq, (word + SEQ_HEADER_WORDS) * 2);
        sp.first_frame[s] = frame0;
        while (word < words && le16(seq, word * 2) != -1) word++;
        if (word >= words) return sp;
        word++;
    }
    sp.ok = true;
    return sp;
}

// Where the review sheet shows an entity: creatures that start off the
// screen are shown at the edge they come in from.
void on_screen(int& x, int w)
{
    x = std::clamp(x, 0, LEVEL_W - w);
}

// Box sizes used when there is no sprite to draw, by entity kind.
constexpr int BOX_SIZES[][2] = {
    {18, 24}, {80, 32}, {48, 16}, {32, 28}, {14, 16}, {24, 16}, {46, 26},
    {8, 8},   {12, 12}, {12, 12}, {10, 16}, {40, 22}, {40, 40},
};
static_assert(sizeof(BOX_SIZES) / sizeof(BOX_SIZES[0]) == NUM_ENTITY_KINDS, "one box per kind");

constexpr uint32_t LABEL_COLOUR = 0xFFFFFF, BOX_COLOUR = 0xFFE040, SHEET_BACK = 0x202830;
constexpr int SHEET_ZOOM = 3, SHEET_LABEL_H = 8;

} // namespace

void save_tiles_sheet(const std::string& path, const TileSet& ts)
{
    const int cell_w = TILE_SIZE * SHEET_ZOOM + 4, cell_h = TILE_SIZE * SHEET_ZOOM + SHEET_LABEL_H + 2;
    Image sheet(TILESET_COLS * cell_w, TILESET_ROWS * cell_h, SHEET_BACK);
    for (int n = 0; n < NUM_TILES; n++) {
        const int x = (n / TILESET_ROWS) * cell_w + 2, y = (n % TILESET_ROWS) * cell_h + 1;
        draw_tile_at(sheet, ts, n, x, y, SHEET_ZOOM);
        text(sheet, x, y + TILE_SIZE * SHEET_ZOOM + 2, std::to_string(n),
             ts.defs[n].kind == TileKind::Unused ? 0x808080 : LABEL_COLOUR);
    }
    save_png(path, sheet);
}

void save_level_sheet(const std::string& path, const CompiledLevel& lv, const TileSet& ts,
                      const std::string& outdir)
{
    Image img(LEVEL_W, LEVEL_H);
    for (int r = 0; r < MAP_ROWS; r++)
        for (int c = 0; c < MAP_COLS; c++)
            draw_tile_at(img, ts, lv.tiles[r * MAP_COLS + c], c * TILE_SIZE, r * TILE_SIZE, 1);

    static Sprites sprites;
    static std::string loaded_from;
    if (loaded_from != outdir) {
        sprites = load_sprites(outdir);
        loaded_from = outdir;
    }
    auto draw_sprite = [&](int n, int x, int y) {
        const int* r = sprites.rect[n];
        Image spr(r[2], r[3]);
        for (int sy = 0; sy < r[3]; sy++)
            for (int sx = 0; sx < r[2]; sx++)
                spr.at(sx, sy) = sprites.sheet.at(r[0] + sx, r[1] + sy);
        int at_x = x;
        on_screen(at_x, r[2]);
        blit(img, spr, at_x, y);
    };
    auto draw_box = [&](const char* label, int x, int y, int w, int h) {
        on_screen(x, w);
        frame(img, x, y, w, h, BOX_COLOUR);
        text(img, x + 1, y + 1, label, LABEL_COLOUR);
    };

    for (const EntityPlace& e : level_entities(lv.number)) {
        const EntityKind k = EntityKind(e.kind);
        const int seq = entity_sequence(e);
        const int spr = sprites.ok ? sprites.first_frame[seq] : -1;
        if (spr >= 0 && spr < NUM_SPRITES && sprites.rect[spr][2] > 0)
            draw_sprite(spr, e.x, e.y);
        else
            draw_box(entity_name(k), e.x, e.y, BOX_SIZES[int(k)][0], BOX_SIZES[int(k)][1]);
    }
    // The hero at his start point (the standing animation).
    constexpr int SEQ_HERO_STANDING = 2, HERO_BOX_W = 22;
    const StartPoint st = start_point(lv.number);
    const int hero = sprites.ok ? sprites.first_frame[SEQ_HERO_STANDING] : -1;
    if (hero >= 0 && hero < NUM_SPRITES && sprites.rect[hero][2] > 0)
        draw_sprite(hero, st.x, st.y);
    else
        draw_box("HERO", st.x, st.y, HERO_BOX_W, HERO_H);
    save_png(path, img);
}
