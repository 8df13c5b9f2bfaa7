// frame_bench.cpp -- what one in-game frame's drawing costs: the tile
// window, the panel and its texts, about 30 sprites and flip(), against
// a plain memcpy of as many bytes as that drawing writes.
//
// Run from the build directory, headless:
//   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./bench/frame_bench
#include "Voreva_Pellu.h"
#include "game.h"
#include "gfx.h"
#include "maps.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr int NB_BENCH_SPRITES = 30;
// Sprites of a busy frame: hero, bubbles, creatures, items, pop-ups.
constexpr uint16_t bench_sprites[NB_BENCH_SPRITES] = {
    0,  14, 39, 40, 43, 44, 47, 48, 51, 52, 58, 61, 69, 77, 78,
    94, 99, 109, 112, 115, 118, 181, 192, 194, 218, 87, 89, 103, 165, 164,
};
static_assert(sizeof(bench_sprites) / sizeof(bench_sprites[0]) == NB_BENCH_SPRITES, "one number per sprite");

bool ready;

void setup()
{
    if (ready)
        return;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (chdir(DATA_DIR) != 0 || SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "frame_bench: cannot start in %s\n", DATA_DIR);
        std::exit(1);
    }
    init_gfx();
    load_map(1);
    offset_map_y = 1000;
    score = 123400;
    lives = 3;
    flag_ingame = 1;
    ready = true;
}

void draw_frame()
{
    draw_map();
    draw_panel();
    draw_score();
    draw_lives();
    for (int i = 0; i < NB_BENCH_SPRITES; i++)
        draw_sprite((i * 37) % 300, (i * 53) % 190, bench_sprites[i]);
    flip();
}

// Bytes that draw_frame writes: every destination rectangle, in pixels
// of the display's 2 bytes.
size_t frame_bytes()
{
    const size_t bpp = 2;
    size_t pixels = size_t(MAP_COLS) * VIEW_TILE_ROWS * TILE_SIZE * TILE_SIZE; // tiles
    pixels += size_t(SCREEN_W) * PANEL_H;                                       // panel picture
    pixels += (13 + 9) * 8 * 8;                                                 // panel texts
    for (uint16_t s : bench_sprites)
        pixels += size_t(crds_sprites[s].w) * crds_sprites[s].h;
    pixels += size_t(SCREEN_W) * SCREEN_H; // flip
    return pixels * bpp;
}

void BM_DrawFrame(benchmark::State& state)
{
    setup();
    for (auto _ : state)
        draw_frame();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame_bytes()));
}
BENCHMARK(BM_DrawFrame);

void BM_MemcpySameBytes(benchmark::State& state)
{
    setup();
    const size_t n = frame_bytes();
    std::vector<char> src(n, 1), dst(n);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
    state.counters["bytes_per_frame"] = double(n);
}
BENCHMARK(BM_MemcpySameBytes);

} // namespace

BENCHMARK_MAIN();
