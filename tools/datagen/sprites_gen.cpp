// sprites_gen.cpp -- writes the sprite sheet and index, the animation
// sequences, the panel font and the three full pictures, checks them
// against the rules the game relies on, and makes a review sheet.
#include "sprites_gen.h"
#include "sprites_paint.h"

#include "bulles.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <iterator>

// ---- shapes the game's physics reads ---------------------------------------

// Both are read from the game's own tables, so the hero stands on what is drawn.
static std::array<std::vector<int>, BUBBLE_SIZES> bubble_tops_from_game()
{
    static_assert(BUBBLE_SIZES == NB_BULLE_SIZES, "one drawn top per bubble size");
    std::array<std::vector<int>, BUBBLE_SIZES> tops;
    // A row of tab_inc_col ends at its first negative entry or after NB_INC_COLS columns. The
    // length of the list therefore doubles as the width that check_sprites demands of the bubble's
    // frames.
    for (int size = 0; size < BUBBLE_SIZES; size++)
        for (int c = 0; c < NB_INC_COLS && tab_inc_col[size][c] >= 0; c++)
            tops[size].push_back(tab_inc_col[size][c]);
    return tops;
}
const std::array<std::vector<int>, BUBBLE_SIZES> BUBBLE_TOP_ROWS = bubble_tops_from_game();

static std::array<int, WHALE_W> whale_back_from_game()
{
    // Only row 0 of tab_col_baleine is read; check_sprites mirrors it for the whale facing the
    // other way. Negative entries are kept as they are and mark columns whose back is not checked.
    std::array<int, WHALE_W> depth{};
    for (int c = 0; c < WHALE_W; c++)
        depth[c] = tab_col_baleine[0][c];
    return depth;
}
const std::array<int, WHALE_W> WHALE_BACK_LEFT = whale_back_from_game();

// ---- assembling the sprites ------------------------------------------------

std::vector<Image> draw_all_sprites()
{
    std::vector<Image> s(SPRITE_COUNT);
    draw_hero_sprites(s);
    draw_sea_sprites(s);
    draw_item_sprites(s);
    // The painters fill the slots they know. An image still of width 0 gets one pixel, because
    // check_index refuses a record whose width or height is below 1.
    for (Image& img : s)
        if (img.w == 0)
            img = Image(1, 1); // a number the game never draws
    return s;
}

// Gives -1 for a column that is wholly KEY_MAGENTA. Bubble tops are never negative, so an empty
// column in a bubble frame fails the comparison in check_sprites.
static int first_opaque_row(const Image& img, int col)
{
    for (int y = 0; y < img.h; y++)
        if (img.at(col, y) != KEY_MAGENTA)
            return y;
    return -1;
}

// Two half-open ranges of sprite numbers. The first takes in everything from HERO_STAND to the
// last HERO_RIGHT walking frame, so a number inserted between them is held to the hero's rules
// too.
static bool is_hero_sprite(int n)
{
    return (n >= spr::HERO_STAND && n < spr::HERO_RIGHT + spr::HERO_WALK_FRAMES) ||
           (n >= spr::HERO_RIGHT_FLASH && n < spr::HERO_RIGHT_FLASH + spr::HERO_WALK_FRAMES);
}

// Returns the first problem found, or an empty string when the sprites pass. The count is tested
// first because the later tests index the list by sprite number.
std::string check_sprites(const std::vector<Image>& s)
{
    if (int(s.size()) != SPRITE_COUNT)
        return "expected " + std::to_string(SPRITE_COUNT) + " sprites";
    for (int n = 0; n < SPRITE_COUNT; n++) {
        if (!is_hero_sprite(n))
            continue;
        const Image& img = s[n];
        const std::string id = "hero sprite " + std::to_string(n);
        if (img.w != HERO_W || img.h != HERO_H)
            return id + " is not 22x22";
        // One opaque pixel anywhere on HERO_FEET_ROW is enough to count as standing.
        bool feet = false;
        for (int x = 0; x < img.w; x++)
            feet = feet || img.at(x, HERO_FEET_ROW) != KEY_MAGENTA;
        if (!feet)
            return id + " does not stand on row 21";
        // Above the flippers he keeps to his collision columns.
        for (int y = 0; y < ANKLE_ROW; y++)
            for (int x = 0; x < img.w; x++)
                if (img.at(x, y) != KEY_MAGENTA && (x < HERO_BODY_X0 || x > HERO_BODY_X1))
                    return id + " has body pixels outside columns 6..17 at (" + std::to_string(x) + "," +
                           std::to_string(y) + ")";
    }
    const int first_frame[] = {spr::BUBBLE0, spr::BUBBLE1, spr::BUBBLE2, spr::BUBBLE3};
    static_assert(std::size(first_frame) == BUBBLE_SIZES, "an entry for each of BUBBLE_SIZES");
    // Frames per size, numbered consecutively from first_frame: the last size has three, so
    // BUBBLE3 to BUBBLE3 + 2 are checked. A frame added to the drawings must be counted here to be
    // checked.
    const int frames[] = {4, 4, 4, 3};
    static_assert(std::size(frames) == BUBBLE_SIZES, "an entry for each of BUBBLE_SIZES");
    for (int size = 0; size < BUBBLE_SIZES; size++)
        for (int f = 0; f < frames[size]; f++) {
            const int n = first_frame[size] + f;
            const Image& img = s[n];
            const std::vector<int>& top = BUBBLE_TOP_ROWS[size];
            // The width must match before the column loop, which indexes top by image column.
            if (img.w != int(top.size()))
                return "bubble sprite " + std::to_string(n) + " has the wrong width";
            for (int c = 0; c < img.w; c++)
                if (first_opaque_row(img, c) != top[c])
                    return "bubble sprite " + std::to_string(n) + " column " + std::to_string(c) +
                           " does not start at row " + std::to_string(top[c]);
        }
    const int whale_left[] = {spr::WHALE_L, spr::WHALE_L + 1, spr::WHALE_L + 2};
    // The third right-facing frame has a number of its own, WHALE_R_C, and is not taken as WHALE_R
    // + 2.
    const int whale_right[] = {spr::WHALE_R, spr::WHALE_R + 1, spr::WHALE_R_C};
    for (int k = 0; k < 3; k++)
        for (int dir = 0; dir < 2; dir++) {
            const int n = dir == 0 ? whale_left[k] : whale_right[k];
            const Image& img = s[n];
            if (img.w != WHALE_W)
                return "whale sprite " + std::to_string(n) + " is not 80 wide";
            for (int c = 0; c < WHALE_W; c++) {
                // Right-facing frames read the table backwards: with 80 columns, image column 0 is
                // compared with entry 79 and column 79 with entry 0.
                const int depth = WHALE_BACK_LEFT[dir == 0 ? c : WHALE_W - 1 - c];
                if (depth >= 0 && first_opaque_row(img, c) != depth + WHALE_BACK_ROW0)
                    return "whale sprite " + std::to_string(n) + " column " + std::to_string(c) +
                           " does not show its back at row " + std::to_string(depth + WHALE_BACK_ROW0);
            }
        }
    return "";
}

// ---- the sheet ---------------------------------------------------------------

constexpr int SHEET_W = 512;
constexpr int SHEET_GAP = 1;

// Works in two passes: the first only chooses positions, since the sheet's height is unknown until
// the last shelf is filled; the second copies the pixels. The rects are indexed by sprite number,
// not by packing order, so they can be written out directly as the index.
Image pack_sheet(const std::vector<Image>& sprites, std::vector<SpriteRect>& rects)
{
    // Shelves, tallest sprites first; ties keep sprite order.
    std::vector<int> order(sprites.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices leaves the sprites where they are. With heights descending, the first sprite
    // on a shelf sets its height, and the stable sort gives the same layout for the same input.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sprites[a].h > sprites[b].h; });
    rects.assign(sprites.size(), SpriteRect{0, 0, 0, 0});
    int x = 0, y = 0, shelf_h = 0;
    for (int n : order) {
        const Image& img = sprites[n];
        if (img.w > SHEET_W)
            datagen_fail("sprite " + std::to_string(n) + " is wider than the sheet");
        // The gap is not counted at the right edge: a sprite 32 wide at x = 480 ends exactly at
        // 512 and stays, while at x = 481 it opens a new shelf.
        if (x + img.w > SHEET_W) {
            x = 0;
            y += shelf_h + SHEET_GAP;
            shelf_h = 0;
        }
        rects[n] = SpriteRect{x, y, img.w, img.h};
        x += img.w + SHEET_GAP;
        shelf_h = std::max(shelf_h, img.h);
    }
    // After the loop y is the top of the last shelf, so the sheet ends at that shelf's bottom with
    // no gap below.
    Image sheet(SHEET_W, y + shelf_h);
    for (size_t n = 0; n < sprites.size(); n++)
        blit(sheet, sprites[n], rects[n].x, rects[n].y);
    return sheet;
}

// A rectangle may touch the right or bottom edge, as x + w equal to sheet_w is accepted. Overlaps
// between rectangles are not looked for.
std::string check_index(const std::vector<SpriteRect>& rects, int sheet_w, int sheet_h)
{
    if (int(rects.size()) != SPRITE_COUNT)
        return "the index needs " + std::to_string(SPRITE_COUNT) + " records";
    for (int n = 0; n < SPRITE_COUNT; n++) {
        const SpriteRect& r = rects[n];
        if (r.w < 1 || r.h < 1 || r.x < 0 || r.y < 0 || r.x + r.w > sheet_w || r.y + r.h > sheet_h)
            return "sprite " + std::to_string(n) + " lies outside the sheet";
    }
    return "";
}

// Records follow sprite number with no header or count, so a record's place in the file is what
// identifies its sprite.
static std::vector<uint8_t> index_bytes(const std::vector<SpriteRect>& rects)
{
    std::vector<uint8_t> out;
    for (const SpriteRect& r : rects) {
        put_le16(out, r.x);
        put_le16(out, r.y);
        put_le16(out, r.w);
        put_le16(out, r.h);
    }
    return out;
}

// ---- review sheet ------------------------------------------------------------

constexpr int REVIEW_SCALE = 3;
constexpr int REVIEW_COLS = 8;
constexpr int REVIEW_CELL_W = 256, REVIEW_LABEL_H = 10;
constexpr uint32_t REVIEW_BG_A = 0x123A5E, REVIEW_BG_B = 0x174770, REVIEW_TEXT = 0xFFFFFF;

static Image review_sheet(const std::vector<Image>& sprites)
{
    // Rows as tall as their tallest (scaled) sprite, capped by the cell width.
    const int n = int(sprites.size());
    // Rounds up, so 9 sprites in 8 columns take 2 rows.
    const int rows = (n + REVIEW_COLS - 1) / REVIEW_COLS;
    std::vector<int> row_h(rows, 0);
    // Picks the largest whole scale, from 3 down to 1, that fits 252 pixels: a sprite 84 wide
    // stays at 3 (252), one 100 wide drops to 2 (200).
    auto scale_of = [&](const Image& img) {
        int k = REVIEW_SCALE;
        while (k > 1 && img.w * k > REVIEW_CELL_W - 4)
            k--;
        return k;
    };
    // The picture starts REVIEW_LABEL_H + 2 below the row's top, so the 6 added here leaves 4
    // spare lines under the tallest one. Change these offsets together with the drawing below.
    for (int i = 0; i < n; i++)
        row_h[i / REVIEW_COLS] =
            std::max(row_h[i / REVIEW_COLS], sprites[i].h * scale_of(sprites[i]) + REVIEW_LABEL_H + 6);
    const int total_h = std::accumulate(row_h.begin(), row_h.end(), 0);
    // Cells after the last sprite keep this fill, as the loop breaks before painting them.
    Image sheet(REVIEW_COLS * REVIEW_CELL_W, total_h, REVIEW_BG_A);
    int y0 = 0;
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < REVIEW_COLS; c++) {
            const int i = r * REVIEW_COLS + c;
            if (i >= n)
                break;
            const int x0 = c * REVIEW_CELL_W;
            const uint32_t bg = ((r + c) % 2) ? REVIEW_BG_B : REVIEW_BG_A;
            for (int y = y0; y < y0 + row_h[r]; y++)
                for (int x = x0; x < x0 + REVIEW_CELL_W; x++)
                    sheet.at(x, y) = bg;
            font8_print(sheet, x0 + 2, y0 + 1,
                        std::to_string(i) + "  " + std::to_string(sprites[i].w) + "x" + std::to_string(sprites[i].h),
                        REVIEW_TEXT);
            const Image& img = sprites[i];
            const int k = scale_of(img);
            for (int y = 0; y < img.h; y++)
                for (int x = 0; x < img.w; x++) {
                    // Transparent pixels are skipped so that the cell's background shows through;
                    // the others become k by k blocks.
                    const uint32_t p = img.at(x, y);
                    if (p == KEY_MAGENTA)
                        continue;
                    for (int dy = 0; dy < k; dy++)
                        for (int dx = 0; dx < k; dx++)
                            sheet.at(x0 + 2 + x * k + dx, y0 + REVIEW_LABEL_H + 2 + y * k + dy) = p;
                }
        }
        y0 += row_h[r];
    }
    return sheet;
}

// ---- the generator -------------------------------------------------------------

static void check_or_fail(const std::string& what, const std::string& problem)
{
    // The checkers report success as an empty string.
    if (!problem.empty())
        datagen_fail(what + ": " + problem);
}

const SpriteSet& sprite_set()
{
    // Built on the first call and shared by later ones, so callers work from one set of drawings
    // and sequences. The braces evaluate in order: the sprites are drawn before the sequences are
    // built.
    static const SpriteSet set = {draw_all_sprites(), build_sequences()};
    return set;
}

void gen_sprites(const std::string& outdir)
{
    // This is a reference into the shared set, which lasts until the program ends. The menu, the
    // final picture and the review sheet take the same checked images that go into the sheet.
    const std::vector<Image>& sprites = sprite_set().sprites;
    check_or_fail("sprites", check_sprites(sprites));

    std::vector<SpriteRect> rects;
    // The call also fills rects. The sheet and the index must come from the same packing, or the
    // index would point at the wrong pixels.
    const Image sheet = pack_sheet(sprites, rects);
    check_or_fail("sprites.idx", check_index(rects, sheet.w, sheet.h));
    save_bmp(outdir + "/sprites.bmp", sheet);
    write_file(outdir + "/sprites.idx", index_bytes(rects));

    const std::vector<int16_t>& words = sprite_set().sequences;
    check_or_fail("sprites.seq", check_sequence_words(words));
    std::vector<uint8_t> seq;
    for (int16_t w : words)
        put_le16(seq, w);
    write_file(outdir + "/sprites.seq", seq);

    save_bmp(outdir + "/font3.bmp", draw_font8_picture());
    save_bmp(outdir + "/menu.bmp", draw_menu_picture(sprites));
    save_bmp(outdir + "/panel.bmp", draw_panel_picture());
    save_bmp(outdir + "/fin_pic.bmp", draw_final_picture(sprites));
    save_png(outdir + "/sprites_sheet.png", review_sheet(sprites));
}
