// world_sheets.cpp -- review pictures of the tile set and of each level,
// with the creatures and items drawn where the level places them.  They
// are for people, not for the game.
#include "world.h"

#include <algorithm>
#include <iterator>

namespace {

// ---- a tiny 3x5 font for labels ----------------------------------------------
// A row: the character and its five rows of three pixels (bit 2 = left).
struct Glyph {
    char ch;
    uint8_t rows[5];
};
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
static_assert(std::size(GLYPHS) == NUM_GLYPHS, "glyph rows");
constexpr int GLYPH_ADVANCE = 4, GLYPH_H = 5;

void text(Image& img, int x, int y, const std::string& s, uint32_t colour)
{
    for (char ch : s) {
        for (const Glyph& g : GLYPHS) {
            if (g.ch != ch)
                continue;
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

void draw_tile_at(Image& dst, const TileSet& ts, int tile, int x, int y, int zoom)
{
    const int sx = tile_sheet_x(tile), sy = tile_sheet_y(tile);
    for (int ty = 0; ty < TILE_SIZE * zoom; ty++)
        for (int tx = 0; tx < TILE_SIZE * zoom; tx++)
            dst.at(x + tx, y + ty) = ts.picture.at(sx + tx / zoom, sy + ty / zoom);
}

// ---- the creatures and items, as the game runs them ------------------------------

// The box around a sprite's opaque pixels, relative to its top left;
// empty (x1 < x0) for a blank sprite.
struct ArtBox {
    int x0, y0, x1, y1;
};
ArtBox art_box(const Image& img)
{
    ArtBox b{img.w, img.h, -1, -1};
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++)
            if (img.at(x, y) != KEY_MAGENTA) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

// art_box of every sprite, worked out once.
const ArtBox& sprite_box(int spr)
{
    static const std::vector<ArtBox> boxes = [] {
        std::vector<ArtBox> b;
        for (const Image& img : sprite_set().sprites)
            b.push_back(art_box(img));
        return b;
    }();
    return boxes[size_t(spr)];
}

const Image* sprite_image(int spr)
{
    const std::vector<Image>& all = sprite_set().sprites;
    return spr >= 0 && spr < int(all.size()) ? &all[size_t(spr)] : nullptr;
}

// The frame to show an entity by: the first one, once the pearls' glint
// has run through its history, that is drawn mostly inside the map
// (eels and whales start off the screen).
const EntityFrame* shown_frame(const std::vector<EntityFrame>& path)
{
    for (size_t f = NB_ANIM_PERLES; f < path.size(); f++) {
        const Image* img = sprite_image(path[f].spr);
        if (img && path[f].x >= -img->w / 2 && path[f].x + img->w / 2 <= LEVEL_W)
            return &path[f];
    }
    return nullptr;
}

void dotted_frame(Image& img, int x0, int y0, int x1, int y1, uint32_t colour)
{
    constexpr int DOT_STEP = 3;
    auto dot = [&](int x, int y) {
        if (x >= 0 && x < img.w && y >= 0 && y < img.h)
            img.at(x, y) = colour;
    };
    for (int x = x0; x <= x1; x += DOT_STEP) {
        dot(x, y0);
        dot(x, y1);
    }
    for (int y = y0; y <= y1; y += DOT_STEP) {
        dot(x0, y);
        dot(x1, y);
    }
}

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

namespace {

Image level_image(const CompiledLevel& lv, const TileSet& ts)
{
    Image img(LEVEL_W, LEVEL_H);
    for (int r = 0; r < MAP_ROWS; r++)
        for (int c = 0; c < MAP_COLS; c++)
            draw_tile_at(img, ts, lv.tiles[r * MAP_COLS + c], c * TILE_SIZE, r * TILE_SIZE, 1);

    // Each creature and item where the game first shows it; round every
    // creature that moves, a dotted frame round all the places it goes.
    for (const sEntPlace& e : level_entities(lv.number)) {
        const std::vector<EntityFrame>& path = entity_path(e, PATH_FRAMES, sprite_set().sequences);
        int x0 = LEVEL_W, y0 = LEVEL_H, x1 = -1, y1 = -1;
        for (const EntityFrame& f : path) {
            if (!sprite_image(f.spr))
                continue;
            const ArtBox& b = sprite_box(f.spr);
            if (b.x1 < b.x0)
                continue;
            x0 = std::min(x0, f.x + b.x0);
            y0 = std::min(y0, f.y + b.y0);
            x1 = std::max(x1, f.x + b.x1);
            y1 = std::max(y1, f.y + b.y1);
        }
        const EntityFrame* shown = shown_frame(path);
        if (shown && (x1 - x0 > sprite_image(shown->spr)->w || y1 - y0 > sprite_image(shown->spr)->h))
            dotted_frame(img, std::max(x0, 0), y0, std::min(x1, LEVEL_W - 1), y1, BOX_COLOUR);
        if (shown)
            blit(img, *sprite_image(shown->spr), shown->x, shown->y);
        else
            text(img, std::clamp<int>(e.x, 0, LEVEL_W - 1), e.y, entity_name(e.kind), LABEL_COLOUR);
    }
    // The hero at his start point, standing.
    const StartPoint st = start_point(lv.number);
    if (pt_seq[SEQ_PLAYER_STAND]) // loaded by the runs above
        if (const Image* hero = sprite_image(pt_seq[SEQ_PLAYER_STAND][SEQ_HEADER_WORDS]))
            blit(img, *hero, st.x, st.y);
    return img;
}

// Half size, each pixel the mean of four.
Image halved(const Image& src)
{
    Image out(src.w / 2, src.h / 2);
    for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++) {
            uint32_t sum[3] = {0, 0, 0};
            for (int k = 0; k < 4; k++) {
                const uint32_t c = src.at(2 * x + k % 2, 2 * y + k / 2);
                for (int ch = 0; ch < 3; ch++)
                    sum[ch] += (c >> (16 - 8 * ch)) & 0xFF;
            }
            out.at(x, y) = ((sum[0] / 4) << 16) | ((sum[1] / 4) << 8) | (sum[2] / 4);
        }
    return out;
}

} // namespace

void save_level_sheet(const std::string& path, const CompiledLevel& lv, const TileSet& ts)
{
    save_png(path, level_image(lv, ts));
}

void save_levels_sheet(const std::string& path, const std::vector<CompiledLevel>& levels, const TileSet& ts)
{
    constexpr int GAP = 8, HEAD = 12;
    const int w = LEVEL_W / 2, h = LEVEL_H / 2;
    Image sheet(int(levels.size()) * (w + GAP) + GAP, h + HEAD + GAP, SHEET_BACK);
    for (size_t i = 0; i < levels.size(); i++) {
        const int x0 = GAP + int(i) * (w + GAP);
        text(sheet, x0, 4, "LEVEL " + std::to_string(levels[i].number), LABEL_COLOUR);
        blit(sheet, halved(level_image(levels[i], ts)), x0, HEAD);
    }
    save_png(path, sheet);
}
