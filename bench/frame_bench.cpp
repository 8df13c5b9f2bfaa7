// frame_bench.cpp -- what one in-game frame's drawing costs: the tile
// window, the panel and its texts, about 30 sprites and flip(), against
// a plain memcpy of as many bytes as that drawing writes; and a whole
// game frame over the most crowded stretch of the five levels, with every
// creature in reach running, drawn and tested against the hero.  Every
// allocation made during a timed frame is counted: there must be none.
//
// Run from the build directory, headless:
//   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./bench/frame_bench
#include "Voreva_Pellu.h"
#include "alloc_count.h"
#include "bulles.h"
#include "entities.h"
#include "game.h"
#include "gfx.h"
#include "levels.h"
#include "maps.h"
#include "player.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>
#include <iterator>

namespace {

constexpr int NB_BENCH_SPRITES = 30;
// Sprites of a busy frame: hero, bubbles, creatures, items, pop-ups.
// clang-format off
constexpr uint16_t bench_sprites[] = {
    0,  14, 39, 40, 43, 44, 47, 48, 51, 52, 58, 61, 69, 77, 78,
    94, 99, 109, 112, 115, 118, 181, 192, 194, 218, 87, 89, 103, 165, 164,
};
// clang-format on
static_assert(std::size(bench_sprites) == NB_BENCH_SPRITES, "one number per sprite");

bool ready;

void setup()
{
    count_allocations(true); // the benchmarks run on this thread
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
    pixels += size_t(SCREEN_W) * PANEL_H;                                      // panel picture
    pixels += (13 + 9) * 8 * 8;                                                // panel texts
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

// The most crowded view of the five levels: the level and the view's
// top at which the entity pass has the most entries in reach.
struct Busy {
    int level, view, count;
};

Busy busiest_view()
{
    Busy best = {1, 0, -1};
    for (int level = 1; level <= NB_LEVELS; level++) {
        const sLevel& lv = level_row(level);
        for (int view = 0; view <= OFFSET_MAP_Y_MAX; view += TILE_SIZE) {
            int n = 0;
            for (int i = 0; i < lv.nb_ents; i++)
                n += ent_in_window(lv.ents[i].y, view);
            if (n > best.count)
                best = {level, view, n};
        }
    }
    return best;
}

Busy busy;

// The hero held in the middle of that view with a full supply, so that
// every frame does the same work: no life lost, no level end.
void hold_hero()
{
    player_x = px_fix(150);
    player_y = px_fix(busy.view + 100);
    player_inc_y = 0;
    player_oxygene = OXYGEN_FULL;
}

void setup_level()
{
    setup();
    busy = busiest_view();
    num_map = uint16_t(busy.level);
    lives = 3;
    init_level(); // the data directory is the working directory
    timer_get_ready = 0;
    hold_hero();
}

// One whole game frame (controls, rules, bubbles, hero, map, panel,
// creatures, items, pop-ups, oxygen, flip) over the busiest stretch.
void BM_CreatureFrame(benchmark::State& state)
{
    setup_level();
    for (int i = 0; i < 50; i++) { // warm up: let births and creatures settle
        hold_hero();
        game_frame();
    }
    if (allocations_counted() == 0) { // loading the pictures allocates: the count must have seen it
        state.SkipWithError("the allocation counter sees nothing");
        return;
    }
    long allocs = 0;
    int in_reach = 0;
    for (auto _ : state) {
        hold_hero();
        const long before = allocations_counted();
        game_frame();
        allocs += allocations_counted() - before;
    }
    for (int i = 0; i < nb_ents; i++)
        in_reach += tab_ents[i].active && fix_px(tab_ents[i].y) >= offset_map_y - 64 &&
                    fix_px(tab_ents[i].y) <= offset_map_y + 288;
    state.counters["level"] = busy.level;
    state.counters["view_y"] = busy.view;
    state.counters["entities_in_reach"] = in_reach;
    state.counters["allocs_per_frame"] = benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
    if (allocs != 0)
        state.SkipWithError("a frame allocated memory");
}
BENCHMARK(BM_CreatureFrame);

} // namespace

BENCHMARK_MAIN();
