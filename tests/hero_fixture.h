// hero_fixture.h -- a tiny in-memory world for the hero and bubble tests:
// an empty collision map to draw rock into, a handful of short animation
// sequences, a quiet bubble pool, a fake sprite sheet whose sprites can
// be told apart on screen, and a record of the sounds played.
#pragma once

#include "Voreva_Pellu.h"
#include "bulles.h"
#include "controls.h"
#include "entities.h"
#include "game.h"
#include "gfx.h"
#include "maps.h"
#include "player.h"
#include "save.h"
#include "test_support.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Sprites of the hero's three test sequences (left, right, standing).
constexpr int16_t HERO_SPR_LEFT = 10;
constexpr int16_t HERO_SPR_RIGHT = 12;
constexpr int16_t HERO_SPR_STAND = 14;

// Makes rock of the rectangle x0..x1, y0..y1 (inclusive) of tmp_hmap.
inline void hero_rock(int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            tmp_hmap[y * HMAP_PITCH + x / 8] |= uint8_t(0x80 >> (x % 8));
}

// 41 short sequences written straight into the sequence buffer: the hero
// walks left on 10, 11, right on 12, 13, stands on 14; the others show 1.
inline void hero_sequences()
{
    int w = 0;
    for (int s = 0; s < NB_SEQUENCES; s++) {
        pt_seq[s] = tab_sequences + w;
        const int16_t first = s == SEQ_PLAYER_LEFT    ? HERO_SPR_LEFT
                              : s == SEQ_PLAYER_RIGHT ? HERO_SPR_RIGHT
                              : s == SEQ_PLAYER_STAND ? HERO_SPR_STAND
                                                      : 1;
        const int16_t words[] = {0, 0, 0, 0, first, int16_t(s <= SEQ_PLAYER_RIGHT ? first + 1 : first), -1};
        for (int16_t v : words)
            tab_sequences[w++] = v;
    }
}

// A sprite sheet of 1 x 1 sprites, sprite n of colour n + 1, so that the
// pixel a sprite lands on tells which sprite was drawn.
inline void hero_fake_sprites()
{
    static SDL_Surface* sheet;
    if (!sheet) {
        sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, NB_SPRITES, 1, 16, 0xF800, 0x07E0, 0x001F, 0);
        SDL_LockSurface(sheet);
        for (int n = 0; n < NB_SPRITES; n++)
            static_cast<Uint16*>(sheet->pixels)[n] = Uint16(n + 1);
        SDL_UnlockSurface(sheet);
    }
    pic_sprites = sheet;
    for (int n = 0; n < NB_SPRITES; n++)
        crds_sprites[n] = SDL_Rect{int16_t(n), 0, 1, 1};
}

// The sprite drawn at view position (x, y) of the playfield buffer, or -1.
inline int hero_sprite_at(int x, int y)
{
    const int by = y + offset_map_y % TILE_SIZE;
    SDL_LockSurface(buffer);
    const Uint16 v = static_cast<Uint16*>(buffer->pixels)[by * buffer->pitch / 2 + x];
    SDL_UnlockSurface(buffer);
    return int(v) - 1;
}

inline void hero_clear_buffer()
{
    SDL_FillRect(buffer, nullptr, 0);
}

// Sounds: three long silent effects on an opened mixer.  Each effect
// plays on the lowest free channel, so the channels list them in order.
inline void hero_open_sounds()
{
    static bool open;
    static Uint8 silence[22050 * 4 * 10]; // ten seconds: still playing when looked at
    static Mix_Chunk *pop, *jump, *bonus;
    if (!open) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        SDL_InitSubSystem(SDL_INIT_AUDIO);
        open = Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 256) == 0;
        pop = Mix_QuickLoad_RAW(silence, sizeof silence);
        jump = Mix_QuickLoad_RAW(silence, sizeof silence);
        bonus = Mix_QuickLoad_RAW(silence, sizeof silence);
        // Stop the audio thread before the process winds down under it.
        std::atexit([] {
            Mix_HaltChannel(-1);
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        });
    }
    pop_sound = pop;
    jump_sound = jump;
    bonus_sound = bonus;
    collision_sound = nullptr;
}

// The effects played since the last call, in order, by name.
inline std::vector<std::string> hero_sounds()
{
    std::vector<std::string> out;
    for (int ch = 0; ch < MIX_CHANNELS; ch++) {
        if (!Mix_Playing(ch))
            break;
        const Mix_Chunk* c = Mix_GetChunk(ch);
        out.push_back(c == pop_sound         ? "pop"
                      : c == jump_sound      ? "jump"
                      : c == bonus_sound     ? "bonus"
                      : c == collision_sound ? "collision"
                                             : "?");
    }
    Mix_HaltChannel(-1);
    return out;
}

// Every variable a frame writes (save.h) as the program started: each
// world below starts from it, so no test leaves state to the next.
inline const sGameSave* const hero_start_state = [] {
    static sGameSave start;
    save_game(&start);
    return &start;
}();

// A quiet level 1: no rock, no bubble and none to come, no whale, the
// hero at (x, y) standing still, get-ready over, play running; the rest
// as the program started.
inline void hero_world(int x = 100, int y = 1000)
{
    restore_game(*hero_start_state);
    test_init_video();
    hero_open_sounds();
    hero_sequences();
    num_map = 1;
    init_bulles();
    for (auto& row : tab_timer_bulles) // every column busy: no births
        for (int16_t& t : row)
            t = 1;
    init_player();
    player_x = px_fix(x);
    player_y = px_fix(y);
    player_inc_y = 0;
    player_bulle_y = PLAYER_NO_SUPPORT;
    player_oxygene = OXYGEN_FULL;
    lives = START_LIVES;
    calc_offset_mapy();
    hero_sounds();
}

// A live bubble in slot `slot` at whole pixels (x, y) rising at `speed_px`
// a frame with no acceleration.
inline sBulle& hero_bubble(int slot, int size, int x, int y, int life, int speed_px = 0)
{
    sBulle& b = tab_bulles[slot];
    b = sBulle{};
    b.x = px_fix(x);
    b.y = px_fix(y);
    b.inc_y = px_fix(speed_px);
    b.size = uint16_t(size);
    b.life = int16_t(life);
    b.spr = uint16_t(39 + 4 * size);
    return b;
}

// A fourth silent effect for the creatures' bites (hero_world leaves the
// collision sound off).
inline void hero_collision_sound()
{
    static Uint8 silence[22050 * 4 * 10];
    static Mix_Chunk* bite;
    if (!bite)
        bite = Mix_QuickLoad_RAW(silence, sizeof silence);
    collision_sound = bite;
}

// The big-font text of n characters drawn at view position (x, y) with the
// fake sprite sheet; a character with no glyph (or nothing drawn) reads as
// a space.
inline std::string hero_bigfont_at(int x, int y, int n)
{
    std::string out;
    for (int i = 0; i < n; i++) {
        const int spr = hero_sprite_at(x + 16 * i, y);
        char c = ' ';
        for (int k = 0; k < NB_BIGFONT_CHARS && spr >= 0; k++)
            if (tab_big_font[k] == spr) { // capitals come before the small letters that share them
                c = char(k + 32);
                break;
            }
        out += c;
    }
    return out;
}

// A font sheet whose 8 x 8 glyph g is filled with colour g + 1, so that a
// text drawn with print_font8 can be read back from its first pixels.
inline void hero_fake_font8()
{
    static SDL_Surface* sheet;
    if (!sheet) {
        sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, 40 * 8, 3 * 8, 16, 0xF800, 0x07E0, 0x001F, 0);
        for (int g = 0; g < 120; g++) {
            SDL_Rect r = {int16_t(8 * (g % 40)), int16_t(8 * (g / 40)), 8, 8};
            SDL_FillRect(sheet, &r, Uint32(g + 1));
        }
    }
    pic_fontes8 = sheet;
}

// The text of n characters drawn with print_font8 at (x, y) of a surface.
inline std::string hero_font8_at(SDL_Surface* s, int x, int y, int n)
{
    std::string out;
    SDL_LockSurface(s);
    for (int i = 0; i < n; i++) {
        const Uint16 v = static_cast<Uint16*>(s->pixels)[y * s->pitch / 2 + x + 8 * i];
        out += v == 0 ? '?' : char(v - 1 + 32);
    }
    SDL_UnlockSurface(s);
    return out;
}
