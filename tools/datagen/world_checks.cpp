// world_checks.cpp -- checks that a compiled level can be played: walls at
// both sides, a sea bed under the start, the creatures where the map
// allows them (world_creatures.cpp), every item within the hero's reach, an open way up to the
// surface glide, the hidden passage where there is one, and how high the
// hero must ride bubbles between footholds.
#include "world.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

// How far the start point may be above the sea bed.
constexpr int START_DROP = 8;

// Hero positions the checks look at: the body's test columns stay inside
// the map (x+6 >= 0, x+18 <= 319).
constexpr int PX_MIN = -HERO_SIDE_X0, PX_MAX = LEVEL_W - 1 - HERO_SIDE_X1;
constexpr int PX_COUNT = PX_MAX - PX_MIN + 1;
constexpr int PY_MAX = LEVEL_H - HERO_H - 1; // keeps a row under the feet
constexpr int PY_COUNT = PY_MAX + 1;
// A bubble that reaches the top band carries the hero from this height.
constexpr int TOP_REACH_Y = TOP_BAND_Y - HERO_H - 1;

std::string where(int level, int y, int x)
{
    const int row = std::clamp(y, 0, LEVEL_H - 1) / TILE_SIZE;
    const int col = std::clamp(x, 0, LEVEL_W - 1) / TILE_SIZE;
    return "level " + std::to_string(level) + ", row " + std::to_string(row) + ", column " + std::to_string(col);
}

// Counts of solid pixels for fast box tests.
struct Solid {
    std::vector<int32_t> sum; // (LEVEL_W+1) x (LEVEL_H+1) prefix sums
    const std::vector<uint8_t>& hmap;
    explicit Solid(const std::vector<uint8_t>& h)
        : sum(size_t(LEVEL_W + 1) * (LEVEL_H + 1), 0)
        , hmap(h)
    {
        for (int y = 0; y < LEVEL_H; y++)
            for (int x = 0; x < LEVEL_W; x++)
                sum[size_t(y + 1) * (LEVEL_W + 1) + x + 1] =
                    sum[size_t(y) * (LEVEL_W + 1) + x + 1] + sum[size_t(y + 1) * (LEVEL_W + 1) + x] -
                    sum[size_t(y) * (LEVEL_W + 1) + x] + hmap_solid(hmap, x, y);
    }
    // Solid pixels in columns x0..x1, rows y0..y1 (outside the map counts as rock).
    int box(int x0, int y0, int x1, int y1) const
    {
        if (x0 < 0 || x1 >= LEVEL_W || y1 >= LEVEL_H)
            return 1;
        if (y0 < 0)
            y0 = 0;
        if (y1 < y0)
            return 0;
        auto at = [&](int x, int y) { return sum[size_t(y) * (LEVEL_W + 1) + x]; };
        return at(x1 + 1, y1 + 1) - at(x0, y1 + 1) - at(x1 + 1, y0) + at(x0, y0);
    }
    bool pixel(int x, int y) const
    {
        if (x < 0 || x >= LEVEL_W || y >= LEVEL_H)
            return true;
        return y >= 0 && hmap_solid(hmap, x, y);
    }
    bool fits(int px, int py) const { return box(px + HERO_SIDE_X0, py, px + HERO_SIDE_X1, py + HERO_H - 1) == 0; }
    bool stands(int px, int py) const
    {
        return fits(px, py) && box(px + HERO_FOOT_X0, py + HERO_H, px + HERO_FOOT_X1, py + HERO_H) > 0;
    }
    // First solid row at or below y in columns x0..x1, LEVEL_H if none.
    int floor_below(int x0, int x1, int y) const
    {
        for (int r = std::max(y, 0); r < LEVEL_H; r++)
            if (box(x0, r, x1, r) > 0)
                return r;
        return LEVEL_H;
    }
};

size_t cell(int px, int py)
{
    return size_t(py) * PX_COUNT + (px - PX_MIN);
}

// Every hero position the hero can get to from the start, with as many
// bubbles as he likes: the open space joined to the start point.
std::vector<uint8_t> reachable(const Solid& s, StartPoint start)
{
    std::vector<uint8_t> seen(size_t(PX_COUNT) * PY_COUNT, 0);
    if (!s.fits(start.x, start.y))
        return seen;
    std::vector<std::pair<int16_t, int16_t>> todo{{int16_t(start.x), int16_t(start.y)}};
    seen[cell(start.x, start.y)] = 1;
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        const int next[][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (auto& n : next) {
            if (n[0] < PX_MIN || n[0] > PX_MAX || n[1] < 0 || n[1] > PY_MAX)
                continue;
            uint8_t& v = seen[cell(n[0], n[1])];
            if (v || !s.fits(n[0], n[1]))
                continue;
            v = 1;
            todo.push_back({int16_t(n[0]), int16_t(n[1])});
        }
    }
    return seen;
}

// Pick-up ranges of the items: the hero positions (px, py) that take them.
struct PickRange {
    int dx0, dx1, dy0, dy1;
};
bool pick_range(int kind, PickRange& r)
{
    switch (kind) {
    case ENT_OXYGENE: r = {-17, 9, -21, 18}; return true;
    case ENT_LIVE:
    case ENT_GEM: r = {-17, 10, -21, 15}; return true;
    case ENT_PERLE: r = {-14, 2, -21, 3}; return true;
    default: return false;
    }
}

// The hero standing at the passage height against a one-pixel wall.
void check_passage(const Solid& s, int level, int y, std::vector<std::string>& out)
{
    const std::string what = "hidden passage at y " + std::to_string(y);
    for (int r = y; r < y + HERO_H; r++)
        if (!s.pixel(0, r)) {
            out.push_back(where(level, r, 0) + ": " + what + " has no wall in column 0");
            return;
        }
    if (!s.fits(PASSAGE_X, y))
        out.push_back(where(level, y, 1) + ": " + what + " is blocked (the wall must be one pixel thick)");
    else if (s.floor_below(PASSAGE_X + HERO_FOOT_X0, PASSAGE_X + HERO_FOOT_X1, y) != y + HERO_H)
        out.push_back(where(level, y + HERO_H, 1) + ": " + what + " needs a floor with its top at y " +
                      std::to_string(y + HERO_H));
}

} // namespace

std::vector<std::string> check_level(const CompiledLevel& lv)
{
    std::vector<std::string> out;
    const int n = lv.number;
    if ((!lv.tiles.empty() && int(lv.tiles.size()) != MAP_ROWS * MAP_COLS) || int(lv.hmap.size()) != HMAP_FILE_BYTES) {
        out.push_back("level " + std::to_string(n) + ": wrong map size");
        return out;
    }
    for (size_t i = 0; i < lv.tiles.size(); i++)
        if (lv.tiles[i] >= NUM_TILES)
            out.push_back(where(n, (i / MAP_COLS) * TILE_SIZE, (i % MAP_COLS) * TILE_SIZE) + ": tile " +
                          std::to_string(lv.tiles[i]) + " is not in the tile set");
    for (int y = 0; y < LEVEL_H; y++)
        for (int x : {0, LEVEL_W - 1})
            if (!hmap_solid(lv.hmap, x, y)) {
                out.push_back(where(n, y, x) + ": no side wall at y " + std::to_string(y));
                break;
            }
    const Solid s(lv.hmap);

    const StartPoint st = start_point(n);
    const std::string start = "start point (" + std::to_string(st.x) + "," + std::to_string(st.y) + ")";
    if (!s.fits(st.x, st.y)) {
        out.push_back(where(n, st.y, st.x + HERO_SIDE_X0) + ": " + start + " is inside rock");
        return out;
    }
    const int bed = s.floor_below(st.x + HERO_FOOT_X0, st.x + HERO_FOOT_X1, st.y + HERO_H);
    if (bed - (st.y + HERO_H) > START_DROP)
        out.push_back(where(n, st.y + HERO_H, st.x + HERO_FOOT_X0) + ": " + start + " has no sea bed right under it");

    const std::vector<sEntPlace> list = level_entities(n);
    for (const std::string& f : check_creatures(lv, list))
        out.push_back(f);
    for (const std::string& f : check_shared_sequences(n, list, sprite_set().sequences))
        out.push_back(f);

    const std::vector<uint8_t> seen = reachable(s, st);
    for (const sEntPlace& e : list) {
        const int k = e.kind;
        PickRange r;
        if (!pick_range(k, r))
            continue;
        bool got = false;
        for (int py = std::max(0, e.y + r.dy0); py <= std::min(PY_MAX, e.y + r.dy1) && !got; py++)
            for (int px = std::max(PX_MIN, e.x + r.dx0); px <= std::min(PX_MAX, e.x + r.dx1) && !got; px++)
                got = seen[cell(px, py)];
        if (!got)
            out.push_back(where(n, e.y, e.x) + ": " + entity_name(k) + " at (" + std::to_string(e.x) + "," +
                          std::to_string(e.y) + ") is out of the hero's reach");
    }

    // The highest place the hero reaches: the top band, or where the way
    // up ends.
    int high_x = st.x, high_y = st.y;
    for (int py = 0; py <= PY_MAX && high_y == st.y; py++)
        for (int px = PX_MIN; px <= PX_MAX; px++)
            if (seen[cell(px, py)]) {
                high_x = px;
                high_y = py;
                break;
            }
    if (high_y > TOP_REACH_Y)
        out.push_back(where(n, high_y, high_x + HERO_SIDE_X0) +
                      ": no way up from the start to the surface (the hero gets no higher than here)");

    // The glide: from wherever the hero's bubble enters the top band he
    // moves in a straight line to the end point; nothing may be in the way.
    for (int sx = PX_MIN; sx <= PX_MAX; sx++) {
        if (!s.fits(sx, TOP_REACH_Y))
            continue;
        const int dx = GLIDE_X - sx, dy = GLIDE_Y - TOP_REACH_Y;
        const int m = std::max(std::abs(dx), std::abs(dy));
        for (int i = 0; i <= m; i++) {
            const int px = sx + dx * i / m, py = TOP_REACH_Y + dy * i / m;
            if (!s.fits(px, py)) {
                out.push_back(where(n, py, px + HERO_SIDE_X0) + ": the glide to the surface from x " +
                              std::to_string(sx) + " bumps into rock");
                sx = PX_MAX;
                break;
            }
        }
    }

    if (lv.settings.passage) {
        check_passage(s, n, PASSAGE_LOW_Y, out);
        check_passage(s, n, PASSAGE_HIGH_Y, out);
    }

    int ride_x = -1, ride_y = -1; // stay so when no chain of footholds reaches the top
    const int need = required_ride_height(lv, &ride_x, &ride_y);
    if (need > lv.settings.ride_limit && ride_x < 0)
        out.push_back(where(n, st.y + HERO_H, st.x + HERO_FOOT_X0) +
                      ": no chain of footholds and rides takes the hero from the start to the top band");
    else if (need > lv.settings.ride_limit)
        out.push_back(where(n, ride_y + HERO_H, ride_x + HERO_FOOT_X0) + ": the climb needs rides of " +
                      std::to_string(need) +
                      " pixels between footholds (the longest from the foothold here), more than the " +
                      std::to_string(lv.settings.ride_limit) + " this level allows");
    return out;
}

// The climb, seen as footholds joined by rides.  Footholds that the hero
// can walk between form one group.  From a group he may ride up to some
// height above its highest foothold, drift sideways and fall; the ride
// height that a group-to-group move needs is the highest point of its
// way above the start group.  The answer is the smallest ride height that
// links the start to the top band (a minimax path over the groups).
int required_ride_height(const CompiledLevel& lv, int* from_x, int* from_y)
{
    constexpr int UNREACHABLE = 1 << 20;
    constexpr int RIDE_CAP = 400;   // rides higher than this are not looked for
    constexpr int FALL_WINDOW = 96; // how far below a group its moves are followed
    const Solid s(lv.hmap);
    const StartPoint st = start_point(lv.number);
    if (!s.fits(st.x, st.y))
        return UNREACHABLE;

    // Footholds, grouped by walking (a step of up to HERO_STEP pixels).
    std::vector<int> group(size_t(PX_COUNT) * PY_COUNT, -1);
    std::vector<int> group_top;   // highest foothold y of each group
    std::vector<int> group_top_x; // and an x there
    for (int py = 0; py <= PY_MAX; py++)
        for (int px = PX_MIN; px <= PX_MAX; px++) {
            if (group[cell(px, py)] >= 0 || !s.stands(px, py))
                continue;
            const int g = int(group_top.size());
            group_top.push_back(py);
            group_top_x.push_back(px);
            std::vector<std::pair<int, int>> todo{{px, py}};
            group[cell(px, py)] = g;
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                if (y < group_top[g]) {
                    group_top[g] = y;
                    group_top_x[g] = x;
                }
                for (int dx : {-1, 1})
                    for (int dy = -HERO_STEP; dy <= HERO_STEP; dy++) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < PX_MIN || nx > PX_MAX || ny < 0 || ny > PY_MAX)
                            continue;
                        if (group[cell(nx, ny)] >= 0 || !s.stands(nx, ny))
                            continue;
                        group[cell(nx, ny)] = g;
                        todo.push_back({nx, ny});
                    }
            }
        }
    const int groups = int(group_top.size());
    const int TOP = groups; // the top band, as one more node

    // The start group: where the hero lands from his start point.
    const int land = s.floor_below(st.x + HERO_FOOT_X0, st.x + HERO_FOOT_X1, st.y + HERO_H) - HERO_H;
    if (land < 0 || land > PY_MAX || group[cell(st.x, land)] < 0)
        return UNREACHABLE;
    const int start_group = group[cell(st.x, land)];

    // Moves out of each group: a bucket queue on the ride height needed.
    std::vector<std::vector<std::pair<int, int>>> edges(groups); // (to, ride)
    std::vector<int> cost(size_t(PX_COUNT) * PY_COUNT, UNREACHABLE);
    // Whether the hero fits at a spot, worked out once: the searches of
    // neighbouring groups cover much the same water.
    std::vector<int8_t> fits_memo(size_t(PX_COUNT) * PY_COUNT, -1);
    auto fits = [&](int x, int y) {
        int8_t& f = fits_memo[cell(x, y)];
        if (f < 0)
            f = s.fits(x, y) ? 1 : 0;
        return f == 1;
    };
    std::vector<size_t> touched;
    for (int g = 0; g < groups; g++) {
        const int base = group_top[g];
        const int y_lo = std::max(0, base - RIDE_CAP), y_hi = std::min(PY_MAX, base + FALL_WINDOW);
        std::vector<std::vector<std::pair<int, int>>> bucket(RIDE_CAP + 1);
        std::vector<int> best(groups + 1, UNREACHABLE);
        for (size_t i : touched)
            cost[i] = UNREACHABLE;
        touched.clear();
        for (int py = std::max(0, base - HERO_STEP); py <= std::min(PY_MAX, base + FALL_WINDOW); py++)
            for (int px = PX_MIN; px <= PX_MAX; px++)
                if (group[cell(px, py)] == g) {
                    cost[cell(px, py)] = 0;
                    touched.push_back(cell(px, py));
                    bucket[0].push_back({px, py});
                }
        for (int c = 0; c <= RIDE_CAP; c++) {
            for (size_t k = 0; k < bucket[c].size(); k++) {
                const auto [x, y] = bucket[c][k];
                if (cost[cell(x, y)] != c)
                    continue;
                const int here = group[cell(x, y)];
                if (here >= 0 && here != g)
                    best[here] = std::min(best[here], c);
                if (y <= TOP_REACH_Y)
                    best[TOP] = std::min(best[TOP], c);
                const int next[][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (auto& nb : next) {
                    const int nx = nb[0], ny = nb[1];
                    if (nx < PX_MIN || nx > PX_MAX || ny < y_lo || ny > y_hi)
                        continue;
                    const int nc = std::max(c, base - ny);
                    if (nc > RIDE_CAP || nc >= cost[cell(nx, ny)] || !fits(nx, ny))
                        continue;
                    cost[cell(nx, ny)] = nc;
                    touched.push_back(cell(nx, ny));
                    bucket[nc].push_back({nx, ny});
                }
            }
        }
        for (int h = 0; h <= groups; h++)
            if (best[h] < UNREACHABLE && h != g)
                edges[g].push_back({h, best[h]});
    }

    // Minimax path from the start group to the top, and on it the group
    // the longest ride starts from.
    std::vector<int> need(groups + 1, UNREACHABLE);
    std::vector<int> longest_from(groups + 1, start_group);
    std::vector<bool> done(groups + 1, false);
    need[start_group] = 0;
    for (;;) {
        int u = -1;
        for (int i = 0; i <= groups; i++)
            if (!done[i] && need[i] < UNREACHABLE && (u < 0 || need[i] < need[u]))
                u = i;
        if (u < 0)
            break;
        if (u == TOP) {
            if (from_x && from_y) {
                *from_x = group_top_x[size_t(longest_from[TOP])];
                *from_y = group_top[size_t(longest_from[TOP])];
            }
            return need[TOP];
        }
        done[u] = true;
        for (auto [v, w] : edges[u])
            if (std::max(need[u], w) < need[v]) {
                need[v] = std::max(need[u], w);
                longest_from[v] = w >= need[u] ? u : longest_from[u];
            }
    }
    return UNREACHABLE;
}
