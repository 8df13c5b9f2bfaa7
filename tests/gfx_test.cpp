// gfx_test.cpp -- frame layouts, the panel, sprites, fonts and the
// picture loaders, on the dummy video driver with small made-up pictures.
#include "Voreva_Pellu.h"
#include "gfx.h"
#include "maps.h"
#include "player.h"
#include "test_support.h"

#include <SDL.h>
#include <cstring>
#include <string>
#include <gtest/gtest.h>

namespace {

constexpr Uint16 MAGENTA_565 = 0xF81F;

Uint16 pixel(SDL_Surface* s, int x, int y)
{
    return static_cast<Uint16*>(s->pixels)[y * s->pitch / 2 + x];
}

void fill(SDL_Surface* s, int x, int y, int w, int h, Uint16 value)
{
    SDL_Rect r = {int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)};
    SDL_FillRect(s, &r, value);
}

SDL_Surface* make16(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0, 0, 0, 0);
}

// Sprite n is a 4 x 3 block of value n + 1 at (4 * (n % 40), 3 * (n / 40)),
// except sprite 5, which is 16 x 8 with a magenta hole in its corner.
void make_sprite_sheet()
{
    if (!pic_sprites) {
        pic_sprites = make16(160, 40);
        SDL_SetColorKey(pic_sprites, SDL_SRCCOLORKEY, MAGENTA_565);
    }
    fill(pic_sprites, 0, 0, 160, 40, 0);
    for (int n = 0; n < NB_SPRITES; n++) {
        crds_sprites[n] = {int16_t(4 * (n % 40)), int16_t(3 * (n / 40)), 4, 3};
        fill(pic_sprites, crds_sprites[n].x, crds_sprites[n].y, 4, 3, Uint16(n + 1));
    }
    crds_sprites[5] = {0, 18, 16, 8};
    fill(pic_sprites, 0, 18, 16, 8, 6);
    fill(pic_sprites, 0, 18, 1, 1, MAGENTA_565);
}

class GfxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_init_video();
        make_sprite_sheet();
        fill(buffer, 0, 0, SCREEN_W, BUFFER_H, 0);
        offset_map_y = 0;
        flag_ingame = 1;
    }
};

TEST_F(GfxTest, DisplayIsOpenAt320x240x16)
{
    EXPECT_EQ(screen->w, 320);
    EXPECT_EQ(screen->h, 240);
    EXPECT_EQ(screen->format->BitsPerPixel, 16);
    // Setting the mode again keeps `screen` on the live display surface.
    SDL_Surface* again = set_video_mode();
    EXPECT_EQ(again, screen);
    EXPECT_EQ(screen->format->BitsPerPixel, 16);
    EXPECT_EQ(buffer->format->BitsPerPixel, 16);
}

TEST_F(GfxTest, FlipShowsPanelAndTheRightBufferRows)
{
    // Buffer row r holds the value r + 1; the panel holds 0x7777.
    for (int r = 0; r < BUFFER_H; r++)
        fill(buffer, 0, r, SCREEN_W, 1, Uint16(r + 1));
    fill(panel, 0, 0, SCREEN_W, PANEL_H, 0x7777);
    struct Case {
        int offset;
        uint8_t ingame;
        int first_row_shown, last_row_shown; // buffer rows at the view's top and bottom
        // clang-format off
    } cases[] = {
        {0, 1, 0, 199},
        {1848, 1, 8, 207},
        {31, 1, 15, 214}, // offset mod 16 = 15
        {900, 1, 4, 203},
        {900, 0, 0, 239}, // full screen: display row k is buffer row k
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        offset_map_y = c.offset;
        flag_ingame = c.ingame;
        fill(screen, 0, 0, SCREEN_W, SCREEN_H, 0);
        flip();
        const int top = c.ingame ? PANEL_H : 0;
        EXPECT_EQ(pixel(screen, 10, top), c.first_row_shown + 1);
        EXPECT_EQ(pixel(screen, 319, 239), c.last_row_shown + 1);
        EXPECT_EQ(pixel(screen, 5, 0), c.ingame ? 0x7777 : 1);
    }
}

TEST_F(GfxTest, PanelPictureShiftsTwoPixelsRight)
{
    if (!pic_panel) {
        pic_panel = make16(320, 40);
        SDL_SetColorKey(pic_panel, SDL_SRCCOLORKEY, MAGENTA_565);
    }
    for (int x = 0; x < 320; x++)
        fill(pic_panel, x, 0, 1, 40, Uint16(x + 100));
    fill(pic_panel, 50, 20, 1, 1, MAGENTA_565); // a hole: keeps what the panel held

    fill(panel, 0, 0, SCREEN_W, PANEL_H, 0);
    flag_panel = 0;
    draw_panel();
    EXPECT_EQ(pixel(panel, 0, 0), 100);
    EXPECT_EQ(pixel(panel, 319, 39), 419);

    fill(panel, 0, 0, SCREEN_W, PANEL_H, 0);
    fill(panel, 52, 20, 1, 1, 0x1234);
    flag_panel = 1;
    draw_panel();
    EXPECT_EQ(pixel(panel, 0, 5), 0) << "two black columns at the left";
    EXPECT_EQ(pixel(panel, 1, 5), 0);
    EXPECT_EQ(pixel(panel, 2, 5), 100);
    EXPECT_EQ(pixel(panel, 319, 5), 417) << "the picture's last two columns are not shown";
    EXPECT_EQ(pixel(panel, 52, 20), 0x1234) << "magenta leaves the panel's earlier content";
}

TEST_F(GfxTest, PutpixelFollowsTheScrollWithinATileRow)
{
    offset_map_y = 1850;
    putpixel(128, 10, 208, 208, 208);
    EXPECT_EQ(pixel(buffer, 128, 20), SDL_MapRGB(buffer->format, 208, 208, 208));
    EXPECT_EQ(pixel(buffer, 128, 10), 0);
}

// The oxygen gauge is filled at once: the very pixels putpixel sets one
// by one, scrolled the same way, and none beside them.
TEST_F(GfxTest, FillViewSetsThePixelsPutpixelWould)
{
    for (int offset : {0, 37, 1850}) {
        offset_map_y = offset;
        fill(buffer, 0, 0, SCREEN_W, BUFFER_H, 0);
        for (int i = 0; i < 64; i++)
            for (int j = 0; j < 4; j++)
                putpixel(128 + i, 10 + j, 208, 208, 208);
        SDL_Surface* by_pixel = make16(SCREEN_W, BUFFER_H);
        SDL_BlitSurface(buffer, nullptr, by_pixel, nullptr);
        fill(buffer, 0, 0, SCREEN_W, BUFFER_H, 0);
        fill_view(128, 10, 64, 4, 208, 208, 208);
        fill_view(20, 30, 0, 4, 255, 255, 255); // no width: nothing
        EXPECT_EQ(std::memcmp(buffer->pixels, by_pixel->pixels, size_t(buffer->pitch) * BUFFER_H), 0) << offset;
        SDL_FreeSurface(by_pixel);
    }
}

TEST_F(GfxTest, GetXScreenIsAlwaysZero)
{
    for (int x : {-30, 0, 100, 148, 149, 150, 200, 319})
        EXPECT_EQ((player_x = px_fix(x), get_x_screen()), 0) << x;
}

TEST_F(GfxTest, SpritesAreScrolledKeyedAndClipped)
{
    offset_map_y = 37; // 5 rows into a tile row
    draw_sprite(100, 50, 7);
    EXPECT_EQ(pixel(buffer, 100, 55), 8);
    EXPECT_EQ(pixel(buffer, 100, 54), 0);

    offset_map_y = 0;
    draw_sprite(200, 60, 5);
    EXPECT_EQ(pixel(buffer, 200, 60), 0) << "magenta is transparent";
    EXPECT_EQ(pixel(buffer, 201, 60), 6);
    EXPECT_EQ(crds_sprites[5].w, 16) << "the blit must not clip the index itself";

    draw_sprite(-8, 100, 5); // loses its leftmost 8 columns
    EXPECT_EQ(pixel(buffer, 0, 100), 6);
    EXPECT_EQ(pixel(buffer, 7, 100), 6);
    EXPECT_EQ(pixel(buffer, 8, 100), 0);

    draw_sprite(316, 120, 5); // shows only its leftmost 4
    EXPECT_EQ(pixel(buffer, 316, 121), 6);
    EXPECT_EQ(pixel(buffer, 319, 121), 6);
    EXPECT_EQ(pixel(buffer, 315, 121), 0);

    draw_sprite(10, 10, NB_SPRITES); // no such sprite: nothing drawn, no read past the index
    EXPECT_EQ(pixel(buffer, 10, 10), 0);
}

TEST_F(GfxTest, BigFontGlyphsAndAdvance)
{
    struct Case {
        const char* text;
        std::vector<int> sprites; // -1: a gap of 16 pixels
        // clang-format off
    } cases[] = {
        {"GAME", {125, 119, 131, 123}},
        {"game", {125, 119, 131, 123}},
        {"OXYGEN !", {133, 142, 143, 125, 123, 132, -1, 148}},
        {"001500", {158, 158, 149, 153, 158, 158}},
        {",.-", {145, 146, 147}},
        {"A{B", {119, -1, 120}},  // no glyph for '{': a space
        {"A\xE9" "B", {119, -1, 120}}, // nor for a byte above 127
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fill(buffer, 0, 0, SCREEN_W, BUFFER_H, 0);
        print_bigfont(128, 87, c.text);
        for (size_t i = 0; i < c.sprites.size(); i++) {
            const Uint16 expect = c.sprites[i] < 0 ? 0 : Uint16(c.sprites[i] + 1);
            EXPECT_EQ(pixel(buffer, 128 + 16 * int(i), 87), expect) << "glyph " << i;
        }
    }
}

TEST_F(GfxTest, SmallFontTakesGlyphSquaresInCharacterOrder)
{
    // Every 8 x 8 square of the font holds its glyph number + 1.
    if (!pic_fontes8) {
        pic_fontes8 = make16(320, 24);
        SDL_SetColorKey(pic_fontes8, SDL_SRCCOLORKEY, MAGENTA_565);
    }
    for (int g = 0; g < 120; g++)
        fill(pic_fontes8, 8 * (g % 40), 8 * (g / 40), 8, 8, Uint16(g + 1));

    fill(panel, 0, 0, SCREEN_W, PANEL_H, 0);
    print_font8(108, 6, "SCORE: 000100", true);
    EXPECT_EQ(pixel(panel, 108, 6), 'S' - 32 + 1) << "'S' from square (88, 8)";
    EXPECT_EQ(pixel(panel, 108 + 5 * 8, 6), ':' - 32 + 1) << "':' from (208, 0)";
    EXPECT_EQ(pixel(panel, 108 + 6 * 8 + 7, 13), 1) << "the space from (0, 0)";
    EXPECT_EQ(pixel(panel, 108 + 12 * 8, 6), '0' - 32 + 1);
    EXPECT_EQ(pixel(panel, 108 + 13 * 8, 6), 0) << "nothing after the text";

    fill(buffer, 0, 0, SCREEN_W, BUFFER_H, 0);
    offset_map_y = 37; // the buffer text takes no scroll adjustment
    draw_char8(8, 8, 'A' - 32, false);
    EXPECT_EQ(pixel(buffer, 8, 8), 'A' - 32 + 1);
    draw_char8(40, 40, 255, false); // beyond the picture: clipped away
    EXPECT_EQ(pixel(buffer, 40, 40), 0);
}

// --- loaders -------------------------------------------------------------

// A picture of one colour; `dot` (when not 0) is put at its centre.
void save_picture(const std::string& path, int w, int h, Uint16 dot = 0)
{
    SDL_Surface* s = make16(w, h);
    fill(s, 0, 0, w, h, 0x0421);
    if (dot != 0)
        fill(s, w / 2, h / 2, 1, 1, dot);
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
}

std::vector<uint8_t> sprite_index(int x_of_last)
{
    std::vector<uint8_t> idx;
    for (int n = 0; n < NB_SPRITES; n++) {
        const int rec[] = {n == NB_SPRITES - 1 ? x_of_last : 0, 0, 8, 8};
        for (int v : rec) {
            idx.push_back(uint8_t(v & 0xFF));
            idx.push_back(uint8_t((v >> 8) & 0xFF));
        }
    }
    return idx;
}

// A directory with the five pictures and a sound index; the test then
// breaks one thing.
std::string picture_dir()
{
    const std::string dir = test_temp_dir();
    for (const char* name : {"panel.bmp", "sprites.bmp", "blocks.bmp", "font3.bmp"})
        save_picture(dir + "/" + name, 320, 400);
    save_picture(dir + "/fin_pic.bmp", 320, 240);
    test_write_file(dir + "/sprites.idx", sprite_index(312));
    return dir;
}

TEST_F(GfxTest, InitGfxLoadsPicturesAndIndex)
{
    const std::string dir = picture_dir();
    in_dir(dir, [] { init_gfx(); });
    ASSERT_NE(pic_tileset, nullptr);
    EXPECT_EQ(pic_tileset->format->BitsPerPixel, 16) << "converted to the display format";
    EXPECT_EQ(crds_sprites[NB_SPRITES - 1].x, 312);
    EXPECT_EQ(crds_sprites[3].w, 8);
}

// The key is set only on a picture that holds a pixel of it once
// converted; without one, keyed and opaque blits draw the same.
TEST_F(GfxTest, ColourKeyOnlyWhereThePictureHoldsIt)
{
    const struct {
        Uint16 dot;
        bool keyed;
        // clang-format off
    } cases[] = {
        {0, false},           // no magenta at all
        {0xF81E, false},      // one step of blue below it
        {MAGENTA_565, true},  // the key itself, saved at 24 bits and read back
    };
    // clang-format on
    for (const auto& c : cases) {
        const std::string dir = picture_dir();
        save_picture(dir + "/blocks.bmp", 320, 400, c.dot);
        in_dir(dir, [] { init_gfx(); });
        EXPECT_EQ((pic_tileset->flags & SDL_SRCCOLORKEY) != 0, c.keyed) << std::hex << c.dot;
        EXPECT_FALSE(pic_fontes8->flags & SDL_SRCCOLORKEY) << "font3.bmp holds no magenta";
        SDL_SetColorKey(pic_tileset, 0, 0);
        SDL_Surface* plain = make16(320, 400);
        SDL_BlitSurface(pic_tileset, nullptr, plain, nullptr);
        SDL_SetColorKey(pic_tileset, SDL_SRCCOLORKEY, MAGENTA_565);
        SDL_Surface* keyed = make16(320, 400);
        SDL_BlitSurface(pic_tileset, nullptr, keyed, nullptr);
        EXPECT_EQ(std::memcmp(plain->pixels, keyed->pixels, size_t(plain->pitch) * 400) == 0, !c.keyed)
            << "the two blits differ exactly where the picture holds the key";
        SDL_FreeSurface(plain);
        SDL_FreeSurface(keyed);
    }
}

// copy_picture draws what SDL_BlitSurface draws and clips as it does,
// whether it copies rows itself (no key) or hands a keyed picture to SDL.
TEST_F(GfxTest, RowCopyIsSDLsBlitWithItsClipping)
{
    const struct {
        SDL_Rect from, at, clip; // clip {0,0,0,0}: the whole destination
        // clang-format off
    } cases[] = {
        {{3, 2, 16, 16}, {10, 5, 0, 0}, {0, 0, 0, 0}},     // wholly inside
        {{-5, 0, 16, 16}, {10, 5, 0, 0}, {0, 0, 0, 0}},    // left of the source
        {{30, 24, 16, 16}, {0, 0, 0, 0}, {0, 0, 0, 0}},    // past the source's right and bottom
        {{0, -4, 16, 16}, {-6, -3, 0, 0}, {0, 0, 0, 0}},   // above the source, left of and above the destination
        {{0, 0, 16, 16}, {44, 33, 0, 0}, {0, 0, 0, 0}},    // past the destination's corner
        {{2, 2, 16, 16}, {4, 4, 0, 0}, {8, 6, 10, 7}},     // cut by a clip rectangle on all sides
        {{0, 0, 16, 16}, {60, 10, 0, 0}, {0, 0, 0, 0}},    // wholly outside: nothing
        {{0, 0, 40, 30}, {5, 5, 0, 0}, {5, 5, 0, 0}},      // a clip rectangle of no size
    };
    // clang-format on
    SDL_Surface* src = make16(40, 30);
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++)
            static_cast<Uint16*>(src->pixels)[y * src->pitch / 2 + x] = Uint16(y * 977 + x * 131 + 1);
    fill(src, 7, 7, 3, 3, MAGENTA_565);
    for (bool keyed : {false, true}) {
        SDL_SetColorKey(src, keyed ? SDL_SRCCOLORKEY : 0, MAGENTA_565);
        for (const auto& c : cases) {
            SDL_Surface* ours = make16(50, 40);
            SDL_Surface* sdls = make16(50, 40);
            fill(ours, 0, 0, 50, 40, 0x1234);
            fill(sdls, 0, 0, 50, 40, 0x1234);
            SDL_Rect clip = c.clip;
            if (clip.w || clip.h || clip.x) {
                SDL_SetClipRect(ours, &clip);
                SDL_SetClipRect(sdls, &clip);
            }
            SDL_Rect from = c.from, at_ours = c.at, part = c.from, at_sdl = c.at;
            copy_picture(src, &from, ours, &at_ours);
            SDL_BlitSurface(src, &part, sdls, &at_sdl);
            const std::string what = "from " + std::to_string(c.from.x) + "," + std::to_string(c.from.y) + " at " +
                                     std::to_string(c.at.x) + "," + std::to_string(c.at.y) + (keyed ? " keyed" : "");
            EXPECT_EQ(std::memcmp(ours->pixels, sdls->pixels, size_t(ours->pitch) * 40), 0) << what;
            EXPECT_EQ(at_ours.x, at_sdl.x) << what;
            EXPECT_EQ(at_ours.y, at_sdl.y) << what;
            EXPECT_EQ(at_ours.w, at_sdl.w) << what;
            EXPECT_EQ(at_ours.h, at_sdl.h) << what;
            EXPECT_EQ(std::memcmp(&from, &c.from, sizeof from), 0) << what << ": the source rectangle is left alone";
            SDL_FreeSurface(ours);
            SDL_FreeSurface(sdls);
        }
    }
    SDL_FreeSurface(src);
}

// A scaled window: every 16-bit value becomes a factor x factor square of
// the very colour SDL's own conversion gives it, whatever the window's
// 32-bit layout.
TEST_F(GfxTest, ExpandedPixelsAreSquaresOfSDLsOwnColour)
{
    SDL_Surface* all = make16(256, 256); // every 16-bit value once
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            static_cast<Uint16*>(all->pixels)[y * all->pitch / 2 + x] = Uint16(y * 256 + x);
    const struct {
        int factor;
        Uint32 r, g, b;
        // clang-format off
    } cases[] = {
        {1, 0xFF0000, 0x00FF00, 0x0000FF}, // the game's own 1x window
        {1, 0x0000FF, 0x00FF00, 0xFF0000}, // blue first
        {2, 0xFF0000, 0x00FF00, 0x0000FF},
        {3, 0xFF0000, 0x00FF00, 0x0000FF},
        {3, 0x0000FF, 0x00FF00, 0xFF0000}, // blue first
        {5, 0xFF000000, 0x00FF0000, 0x0000FF00},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << "x, red mask " << std::hex << c.r);
        SDL_Surface* window = SDL_CreateRGBSurface(SDL_SWSURFACE, 256 * c.factor, 256 * c.factor, 32, c.r, c.g, c.b, 0);
        SDL_Surface* sdl = SDL_ConvertSurface(all, window->format, SDL_SWSURFACE);
        expand_picture(all, window, c.factor);
        int wrong = 0;
        for (int y = 0; y < window->h; y++)
            for (int x = 0; x < window->w; x++) {
                const Uint32 got = static_cast<Uint32*>(window->pixels)[y * window->pitch / 4 + x];
                const Uint32 want = static_cast<Uint32*>(sdl->pixels)[y / c.factor * sdl->pitch / 4 + x / c.factor];
                wrong += ((got ^ want) & (c.r | c.g | c.b)) != 0; // the unused byte is no colour
            }
        EXPECT_EQ(wrong, 0);
        SDL_FreeSurface(sdl);
        SDL_FreeSurface(window);
    }
    SDL_FreeSurface(all);
}

// With a window three times the game's size the game still draws on a
// 320 x 240 x 16 screen of its own, its pictures in that screen's format,
// the video mode stays the game's size (sdl12-compat enlarges the window),
// and a flip shows the frame, expanded, in the window's own 32-bit surface.
TEST_F(GfxTest, ScaledWindowKeepsTheGamesScreen)
{
    nb_window_scale = 3;
    ASSERT_NE(set_video_mode(), nullptr);
    SDL_Surface* video = SDL_GetVideoSurface();
    EXPECT_NE(video, screen);
    EXPECT_EQ(video->w, SCREEN_W);
    EXPECT_EQ(video->h, SCREEN_H);
    SDL_Surface* window = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    EXPECT_EQ(screen->w, SCREEN_W);
    EXPECT_EQ(screen->h, SCREEN_H);
    EXPECT_EQ(screen->format->BitsPerPixel, SCREEN_BPP);
    const std::string dir = picture_dir();
    in_dir(dir, [] { init_gfx(); });
    EXPECT_EQ(pic_tileset->format->BitsPerPixel, 16) << "converted to the screen's format, not the window's";
    flag_ingame = 1;
    fill(panel, 0, 0, SCREEN_W, PANEL_H, 0xF800);   // red
    fill(buffer, 0, 0, SCREEN_W, BUFFER_H, 0x001F); // blue
    fill(buffer, 100, 50, 1, 1, 0x07E0);            // one green pixel, shown at (100, 90)
    flip();
    auto rgb = [window](Uint32 v) {
        Uint8 r, g, b;
        SDL_GetRGB(v, window->format, &r, &g, &b);
        return (r << 16) | (g << 8) | b;
    };
    auto shown = [](int x, int y) { return shown_colour(x, y); };
    auto sdl_colour = [window, rgb](Uint16 v) { // as SDL's own conversion shows the screen's pixel
        SDL_Surface* one = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0xF800, 0x07E0, 0x001F, 0);
        *static_cast<Uint16*>(one->pixels) = v;
        SDL_Surface* c = SDL_ConvertSurface(one, window->format, SDL_SWSURFACE);
        const int colour = rgb(*static_cast<Uint32*>(c->pixels));
        SDL_FreeSurface(c);
        SDL_FreeSurface(one);
        return colour;
    };
    const int red = sdl_colour(0xF800), green = sdl_colour(0x07E0), blue = sdl_colour(0x001F);
    EXPECT_EQ(red & 0x00FFFF, 0);
    EXPECT_EQ(blue & 0xFFFF00, 0);
    EXPECT_EQ(shown(0, 0), red);
    EXPECT_EQ(shown(959, 119), red);
    EXPECT_EQ(shown(0, 120), blue);
    EXPECT_EQ(shown(300, 270), green);
    EXPECT_EQ(shown(302, 272), green);
    EXPECT_EQ(shown(303, 272), blue);
    EXPECT_EQ(shown(302, 273), blue);
    EXPECT_EQ(shown(959, 719), blue);
    SDL_FreeSurface(window);
    nb_window_scale = 1;
    ASSERT_NE(set_video_mode(), nullptr);
    EXPECT_EQ(screen, SDL_GetVideoSurface());
    in_dir(dir, [] { init_gfx(); });
}

// The game's own conversion of its pictures gives, pixel for pixel, what
// SDL's does: on every shipped picture and on made-up ones of 24 and 32
// bits holding every level of each channel.
TEST_F(GfxTest, OwnPictureConversionIsSDLs)
{
    auto same = [](SDL_Surface* picture) {
        SDL_Surface* ours = to_screen_format(picture);
        SDL_Surface* sdl = SDL_DisplayFormat(picture);
        EXPECT_EQ(ours->format->BitsPerPixel, 16);
        EXPECT_EQ(sdl->format->Rmask, ours->format->Rmask);
        int wrong = 0;
        for (int y = 0; y < picture->h; y++)
            wrong += std::memcmp(static_cast<Uint8*>(ours->pixels) + y * ours->pitch,
                                 static_cast<Uint8*>(sdl->pixels) + y * sdl->pitch, size_t(picture->w) * 2) != 0;
        SDL_FreeSurface(ours);
        SDL_FreeSurface(sdl);
        return wrong;
    };
    for (const char* name : {"blocks.bmp", "sprites.bmp", "panel.bmp", "fin_pic.bmp", "font3.bmp", "menu.bmp"}) {
        char why[200];
        SDL_Surface* picture = read_bmp((std::string(DATA_DIR) + "/" + name).c_str(), why, sizeof why);
        ASSERT_NE(picture, nullptr) << why;
        EXPECT_EQ(same(picture), 0) << name << ": rows that differ";
        SDL_FreeSurface(picture);
    }
    const struct {
        int bpp;
        Uint32 r, g, b;
    } made[] = {
        {24, 0xFF0000, 0x00FF00, 0x0000FF}, {32, 0xFF0000, 0x00FF00, 0x0000FF}, {32, 0x0000FF, 0x00FF00, 0xFF0000}};
    for (const auto& m : made) {
        SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 3, m.bpp, m.r, m.g, m.b, 0);
        for (int x = 0; x < 256; x++) // row 0: every red, row 1 every green, row 2 every blue, over others
            for (int y = 0; y < 3; y++) {
                SDL_Rect dot = {int16_t(x), int16_t(y), 1, 1};
                const Uint8 v = Uint8(x), o = Uint8(255 - x);
                SDL_FillRect(picture, &dot,
                             SDL_MapRGB(picture->format, y == 0 ? v : o, y == 1 ? v : o, y == 2 ? v : o));
            }
        EXPECT_EQ(same(picture), 0) << m.bpp << " bits, red mask " << std::hex << m.r;
        SDL_FreeSurface(picture);
    }
}

using GfxDeathTest = GfxTest;

TEST_F(GfxDeathTest, LoaderFailuresAreReportedAndExitWithStatus1)
{
    expect_problem_exit(
        {
            {"missing index", [](const std::string& d) { remove_file(d + "/sprites.idx"); },
             "^Problem: sprites.idx file not found: sprites.idx: No such file or directory\n$"},
            {"short index",
             [](const std::string& d) { test_write_file(d + "/sprites.idx", std::vector<uint8_t>(1000)); },
             "^Problem: sprites.idx is shorter than 1760 bytes\n$"},
            {"long index",
             [](const std::string& d) { test_write_file(d + "/sprites.idx", std::vector<uint8_t>(1761)); },
             "^Problem: sprites.idx is longer than 1760 bytes\n$"},
            {"sprite outside the sheet",
             [](const std::string& d) { test_write_file(d + "/sprites.idx", sprite_index(313)); },
             "^Problem: sprites.idx: sprite 219 lies outside sprites.bmp\n$"},
            {"missing picture", [](const std::string& d) { remove_file(d + "/blocks.bmp"); }, "^Problem: .+\n$"},
            {"truncated picture",
             [](const std::string& d) {
                 test_write_file(d + "/font3.bmp", {'B', 'M', 1, 2});
             },
             "^Problem: .+\n$"},
        },
        picture_dir, [] { init_gfx(); });
}

} // namespace
