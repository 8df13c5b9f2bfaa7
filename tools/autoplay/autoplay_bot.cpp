// autoplay_bot.cpp -- the climbing bot: its model of the hero and the
// bubbles, the plans it tries each frame, and the loop that plays a level
// from the title screen while writing the keys as a runner script.
#include "autoplay_bot.h"

#include "Voreva_Pellu.h"
#include "controls.h"
#include "game.h"
#include "maps.h"
#include "player.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The hero's body and moves, as the game plays them.
constexpr int BODY_LEFT = 6;          // px: first column of his body, from his x
constexpr int BODY_RIGHT_SIDE = 18;   // px: last column of the sideways test
constexpr int BODY_FEET_W = 12;       // px: columns under his feet and over his head
constexpr int STEP_MAX_K = 3;         // rows above his feet a step he climbs may reach
constexpr fixed_t WALK_SPEED = 3 * FIX_ONE;
constexpr fixed_t PULL = 0x4800;          // px a frame, added each frame
constexpr fixed_t PULL_LIMIT = 0x58000;   // no pull added from this speed on
constexpr fixed_t JUMP_SPEED = -0x48000;  // px a frame, upward
constexpr int16_t CATCH_BELOW = 10;       // px: a surface this close above his y catches him
constexpr int VIEW_HERO_ROW = 100;        // px: the view keeps him on this row

// The bubbles, as the game moves them.
constexpr int16_t TOP_BAND = 160;          // px: a ridden bubble above it glides him out
constexpr int LEAVE_BELOW_VIEW = 312;      // px below the view's top: gone
constexpr int LEAVE_ABOVE_VIEW = 40;       // px above it: gone
constexpr int CONTACT_W = 32;              // px: every size counts this wide
constexpr int CONTACT_COLS = 31;           // columns of tab_inc_col consulted
constexpr int CONTACT_SLACK = 11;          // px: his y may be this far below its top - 22
constexpr int16_t NO_SURFACE = 3000;       // px: a probe over no surface
constexpr int PROBES[3] = {6, 16, 11};     // px from his x: left, right, middle probe
constexpr int SURFACE_W[NB_BULLE_SIZES] = {8, 16, 23, 29}; // px of top surface per size
static_assert(sizeof(SURFACE_W) / sizeof(SURFACE_W[0]) == NB_BULLE_SIZES, "one width per size");

// The planner.
constexpr int ACT_MAX = 70;        // frames a plan may spend on its keys
constexpr int SIM_MAX = 220;       // frames a plan is followed at most, rides included
constexpr int FLOOR_WAIT = 90;     // frames he may wait on a floor for a bubble
constexpr double TIME_COST = 0.5;  // px of height a frame of waiting is worth
constexpr double FLOOR_COST = 24;  // px: a floor is a dead end until a bubble comes
constexpr double FALL_COST = 160;  // px: still falling when the plan runs out
// The way map of the hero's places, x from WAY_X0 to WAY_X1, y from 0 to WAY_Y1.
constexpr int WAY_X0 = -BODY_LEFT, WAY_X1 = MAP_W - BODY_LEFT - BODY_FEET_W, WAY_Y1 = MAP_H - PLAYER_H;
constexpr int WAY_GOAL_Y = 136;     // px: riding a bubble in the top band, he is this high
constexpr uint32_t WAY_UP = 2, WAY_DOWN = 1, WAY_SIDE = 2; // costs of a pixel's step
constexpr double WAY_BLOCKED = 400; // px added where the map says he cannot be
constexpr double WIN = -1e6;       // a plan that reaches the surface
constexpr double STRANDED = 1e6;   // a plan that starts the glide without him
constexpr int GRID_STEP = 24;      // px between the x targets tried across the map
constexpr int NO_JUMP = -1, NO_MOVE = -1;

// Frames of waiting before the jump, tried each frame; NO_JUMP first.
constexpr int JUMP_TIMES[] = {NO_JUMP, 0, 1, 2, 3, 4, 6, 8, 10, 13, 16, 20, 25, 30, 36};
constexpr int NB_JUMP_TIMES = sizeof(JUMP_TIMES) / sizeof(JUMP_TIMES[0]);
static_assert(NB_JUMP_TIMES == 15, "the jump times listed above");

int16_t hero_px(const BotModel& m) { return fix_px(m.x); }
int16_t hero_py(const BotModel& m) { return fix_px(m.y); }

// Rows above his feet row of the first solid pixel of column c, or -1.
int first_solid_in_column(int c, int16_t y)
{
    for (int k = PLAYER_H - 1; k >= 0; k--)
        if (hmap_solid(c, y + PLAYER_H - 1 - k))
            return k;
    return -1;
}

bool row_solid(int cx, int r)
{
    for (int c = cx; c < cx + BODY_FEET_W; c++)
        if (hmap_solid(c, r))
            return true;
    return false;
}

// Walls and low steps met by his sideways move.
void col_mapx(BotModel& m, int16_t old_x, int16_t& old_y)
{
    const int16_t ox = int16_t(old_x + BODY_LEFT);
    const int16_t nx = int16_t(hero_px(m) + BODY_LEFT);
    if (ox == nx)
        return;
    const int step = ox > nx ? -1 : 1;
    const int first = ox > nx ? ox - 1 : old_x + BODY_RIGHT_SIDE + 1;
    const int last = ox > nx ? nx : hero_px(m) + BODY_RIGHT_SIDE;
    int16_t y = hero_py(m);
    for (int c = first; c != last + step; c += step) {
        const int k = first_solid_in_column(c, y);
        if (k < 0)
            continue;
        if (k <= STEP_MAX_K && m.inc_y >= 0) {
            m.y -= px_fix(k + 1);
            old_y = hero_py(m);
            y = old_y;
            continue;
        }
        m.x = step < 0 ? px_fix(c + 1 - BODY_LEFT) : px_fix(c - 1 - BODY_RIGHT_SIDE);
        return;
    }
}

// Ceilings met by his head, floors met by his feet.
void col_mapy(BotModel& m, int16_t oy)
{
    const int16_t ny = hero_py(m);
    const int cx = int16_t(hero_px(m) + BODY_LEFT);
    if (oy == ny)
        return;
    if (oy > ny) {
        for (int r = oy - 1; r >= ny; r--) {
            if (!row_solid(cx, r))
                continue;
            m.inc_y = 0;
            m.y = px_fix(r + 1);
            if (m.ride >= 0)
                m.b[m.ride].life = 0; // the bump bursts his bubble
            return;
        }
        return;
    }
    for (int r = oy + PLAYER_H; r <= ny + PLAYER_H - 1; r++) {
        if (!row_solid(cx, r))
            continue;
        m.y = px_fix(r - PLAYER_H);
        m.inc_y = 0;
        m.supported = 1;
        return;
    }
}

// The surface of bubble i under him, lowering *best when it is higher.
void contact(BotModel& m, int i, int16_t& best)
{
    const BotBubble& b = m.b[i];
    const int16_t px = hero_px(m), py = hero_py(m);
    const int16_t x = fix_px(b.x), y = fix_px(b.y);
    if (!(x < px + PROBES[1] && px + PROBES[0] < x + CONTACT_W))
        return;
    const int16_t top = int16_t(y - PLAYER_H);
    if (py < top || py > top + CONTACT_SLACK)
        return;
    int16_t height = NO_SURFACE;
    for (int probe : PROBES) {
        const int c = int16_t(px + probe - x);
        if (c < 0 || c >= CONTACT_COLS || tab_inc_col[b.size][c] < 0)
            continue;
        const int16_t h = int16_t(top + tab_inc_col[b.size][c]);
        if (h < height)
            height = h;
    }
    if (height <= best) {
        best = height;
        m.ride = int8_t(i);
    }
}

void move_bubbles(BotModel& m)
{
    for (int i = 0; i < NB_BULLES; i++) {
        BotBubble& b = m.b[i];
        if (b.life == 0)
            continue;
        b.inc_y += b.acc_y;
        b.y += b.inc_y;
        const int16_t yb = fix_px(b.y);
        if (yb >= m.offset + LEAVE_BELOW_VIEW || yb <= m.offset - LEAVE_ABOVE_VIEW) {
            b.life = 0;
            continue;
        }
        if (yb >= TOP_BAND)
            continue;
        if (i != m.ride)
            b.life = 0; // bursts in the top band
        else if (m.supported == 1)
            m.won = true; // the glide to the surface begins
        else
            m.stranded = true; // the glide begins without him on the bubble
    }
}

// The bubble under him now, or -1 (on a floor, or in the water).
int riding(const BotModel& m)
{
    return m.supported == 1 && m.ride >= 0 && m.b[m.ride].life > 0 ? m.ride : -1;
}

// A plan: wait, jump at frame `jump` (or never), and from frame `move_at`
// walk or steer towards x `target` (or never).
struct Plan {
    int jump;
    int move_at;
    int target;
};

BotKeys plan_keys(const Plan& p, const BotModel& m, int t, bool jumped, bool landed)
{
    BotKeys k;
    k.jump = p.jump != NO_JUMP && t >= p.jump && !jumped;
    if (p.target != NO_MOVE && t >= p.move_at && !landed) {
        const int d = p.target - hero_px(m);
        k.left = d < -1;
        k.right = d > 1;
    }
    return k;
}

// The way up: for every place the hero's body fits, how far he still is
// from the top band, counting each pixel up as WAY_UP, down as WAY_DOWN and
// sideways as WAY_SIDE, through water only.  It is what a player who knows
// the level sees: a pocket under an overhang is farther from the surface
// than its height says, the way round it is nearer.
struct WayMap {
    int level = 0;
    std::vector<uint32_t> cost; // [x - WAY_X0][y], UINT32_MAX where he does not fit

    uint32_t at(int x, int y) const
    {
        if (x < WAY_X0 || x > WAY_X1 || y < 0 || y > WAY_Y1)
            return UINT32_MAX;
        return cost[size_t(x - WAY_X0) * (WAY_Y1 + 1) + size_t(y)];
    }
};

WayMap way;

void build_way_map()
{
    // Solid pixels summed over rectangles, to test the body's 12 x 22 box.
    const int W = MAP_W + 1, H = MAP_H + 1;
    std::vector<int> sum(size_t(W) * H, 0);
    for (int y = 0; y < MAP_H; y++)
        for (int x = 0; x < MAP_W; x++)
            sum[size_t(y + 1) * W + x + 1] = hmap_solid(x, y) + sum[size_t(y) * W + x + 1] +
                                             sum[size_t(y + 1) * W + x] - sum[size_t(y) * W + x];
    auto fits = [&](int px, int py) {
        const int x0 = px + BODY_LEFT, x1 = x0 + BODY_FEET_W, y0 = py, y1 = py + PLAYER_H;
        if (x0 < 0 || x1 > MAP_W || y0 < 0 || y1 > MAP_H)
            return false;
        return sum[size_t(y1) * W + x1] - sum[size_t(y0) * W + x1] - sum[size_t(y1) * W + x0] +
                   sum[size_t(y0) * W + x0] == 0;
    };
    const int nx = WAY_X1 - WAY_X0 + 1, ny = WAY_Y1 + 1;
    way.cost.assign(size_t(nx) * ny, UINT32_MAX);
    std::vector<uint8_t> open(size_t(nx) * ny);
    for (int i = 0; i < nx; i++)
        for (int y = 0; y < ny; y++)
            open[size_t(i) * ny + y] = fits(i + WAY_X0, y);
    // Dijkstra backwards from the top band, with buckets (small whole costs).
    std::vector<std::vector<uint32_t>> bucket(1);
    for (int i = 0; i < nx; i++)
        for (int y = 0; y <= WAY_GOAL_Y; y++)
            if (open[size_t(i) * ny + y]) {
                way.cost[size_t(i) * ny + y] = 0;
                bucket[0].push_back(uint32_t(i) * ny + y);
            }
    for (size_t c = 0; c < bucket.size(); c++) {
        for (size_t k = 0; k < bucket[c].size(); k++) {
            const uint32_t n = bucket[c][k];
            if (way.cost[n] != c)
                continue;
            const int i = int(n / ny), y = int(n % ny);
            // Places from which one step leads here, and that step's cost.
            const struct {
                int di, dy;
                uint32_t w;
            } from[4] = {{0, 1, WAY_UP}, {0, -1, WAY_DOWN}, {1, 0, WAY_SIDE}, {-1, 0, WAY_SIDE}};
            for (const auto& f : from) {
                const int fi = i + f.di, fy = y + f.dy;
                if (fi < 0 || fi >= nx || fy < 0 || fy >= ny)
                    continue;
                const size_t m = size_t(fi) * ny + fy;
                if (!open[m] || way.cost[m] <= c + f.w)
                    continue;
                way.cost[m] = uint32_t(c + f.w);
                if (bucket.size() <= c + f.w)
                    bucket.resize(c + f.w + 1);
                bucket[c + f.w].push_back(uint32_t(m));
            }
        }
        std::vector<uint32_t>().swap(bucket[c]);
    }
    way.level = num_map;
}

// How far the hero of the model is from the surface, in px of climb.
double way_left(const BotModel& m)
{
    const uint32_t c = way.at(hero_px(m), hero_py(m));
    if (c == UINT32_MAX)
        return hero_py(m) + WAY_BLOCKED; // a place the free-body test refuses
    return double(c) / WAY_UP;
}

// How good it is to be where the model stands at frame t, following the
// game with no keys from there: the height he reaches on what carries him
// next, plus the time it took; lower is better.
double settle(BotModel m, int t)
{
    const BotKeys none;
    while (t < SIM_MAX) {
        if (m.won)
            return WIN + t;
        if (m.stranded)
            return STRANDED;
        if (riding(m) >= 0) {
            double best = way_left(m);
            int best_t = t;
            while (riding(m) >= 0 && t < SIM_MAX) {
                bot_model_step(m, none);
                t++;
                if (m.won)
                    return WIN + t;
                if (m.stranded)
                    return STRANDED;
                if (way_left(m) < best) {
                    best = way_left(m);
                    best_t = t;
                }
            }
            return best + TIME_COST * best_t;
        }
        if (m.supported == 1) { // a floor: wait there for a bubble
            const int16_t floor_y = hero_py(m);
            const double floor_way = way_left(m);
            const int until = t + FLOOR_WAIT;
            while (t < until && t < SIM_MAX) {
                bot_model_step(m, none);
                t++;
                if (m.won || m.stranded || riding(m) >= 0)
                    return settle(m, t);
                if (m.supported == 0 && hero_py(m) > floor_y + PLAYER_H)
                    return settle(m, t); // he slid off
            }
            return floor_way + TIME_COST * t + FLOOR_COST;
        }
        bot_model_step(m, none);
        t++;
    }
    return way_left(m) + FALL_COST + TIME_COST * t;
}

double evaluate(const BotModel& start, const Plan& p)
{
    BotModel m = start;
    const int start_ride = riding(start);
    const bool start_floor = start.supported == 1 && start_ride < 0;
    bool jumped = false, landed = false;
    int t = 0;
    for (; t < ACT_MAX; t++) {
        const BotKeys k = plan_keys(p, m, t, jumped, landed);
        const uint8_t latch = m.latch;
        bot_model_step(m, k);
        if (m.won)
            return WIN + t;
        if (m.stranded)
            return STRANDED;
        if (k.jump && latch == 0 && m.latch == 1)
            jumped = true;
        else if (jumped && m.supported == 1)
            landed = true;
        const int r = riding(m);
        const bool changed = (r >= 0 && r != start_ride) || (m.supported == 1 && r < 0 && !start_floor);
        const bool jump_done = p.jump == NO_JUMP || landed;
        const bool move_done = p.target == NO_MOVE || landed || std::abs(p.target - hero_px(m)) <= 1;
        if ((jump_done && move_done) || (p.jump == NO_JUMP && changed)) {
            t++;
            break;
        }
    }
    return settle(m, t);
}

} // namespace

BotModel bot_model_from_game()
{
    BotModel m{};
    m.x = player_x;
    m.y = player_y;
    m.inc_y = player_inc_y;
    m.supported = flag_player_bulle;
    m.latch = flag_player_jump;
    m.ride = -1;
    m.offset = offset_map_y;
    m.won = flag_player_no_move != 0;
    m.stranded = false;
    for (int i = 0; i < NB_BULLES; i++) {
        const sBulle& s = tab_bulles[i];
        BotBubble& b = m.b[i];
        b.x = s.x;
        b.y = s.y;
        b.inc_y = s.inc_y;
        b.acc_y = s.acc_y;
        b.life = s.pop == 0 ? s.life : 0;
        b.size = s.size;
        if (pt_player_bulle == &s)
            m.ride = int8_t(i);
    }
    return m;
}

void bot_model_step(BotModel& m, const BotKeys& keys)
{
    move_bubbles(m);
    if (m.won || m.stranded)
        return;
    int16_t support = PLAYER_NO_SUPPORT;
    const int16_t old_x = hero_px(m);
    int16_t old_y = hero_py(m);
    if (keys.left)
        m.x -= WALK_SPEED;
    else if (keys.right)
        m.x += WALK_SPEED;
    col_mapx(m, old_x, old_y);
    if (m.supported == 1) {
        if (!keys.jump) {
            m.latch = 0;
        } else if (m.latch == 0) {
            m.latch = 1;
            if (m.ride >= 0)
                m.b[m.ride].life = 0;
            m.inc_y = JUMP_SPEED;
        }
    }
    m.supported = 0;
    if (m.inc_y < PULL_LIMIT)
        m.inc_y += PULL;
    m.y += m.inc_y;
    m.ride = -1;
    for (int i = 0; i < NB_BULLES; i++)
        if (m.b[i].life != 0)
            contact(m, i, support);
    if (m.ride >= 0)
        --m.b[m.ride].life; // worn by his weight; bursts at 0
    const int16_t y = hero_py(m);
    if (support < y && int16_t(y - support) < CATCH_BELOW) {
        m.inc_y = 0;
        m.y = px_fix(support);
        m.supported = 1;
    }
    col_mapy(m, old_y);
    int off = int(uint16_t(hero_py(m))) - VIEW_HERO_ROW;
    m.offset = off < 0 ? 0 : off > OFFSET_MAP_Y_MAX ? OFFSET_MAP_Y_MAX : off;
}

BotKeys bot_decide()
{
    if (timer_get_ready != 0 || flag_player_no_move != 0 || flag_bonus_endlevel != 0 || flag_secret != 0)
        return BotKeys{};
    if (way.level != num_map)
        build_way_map();
    const BotModel m = bot_model_from_game();

    // Where to walk or steer to: the middle and both ends of each bubble's
    // top (the hero's middle probe over its middle, his left probe over its
    // last column, his right probe over its first), and across the map.
    int targets[3 * NB_BULLES + MAP_W / GRID_STEP + 2];
    int nt = 0;
    targets[nt++] = NO_MOVE;
    for (const BotBubble& b : m.b) {
        if (b.life <= 0)
            continue;
        targets[nt++] = fix_px(b.x) + SURFACE_W[b.size] / 2 - PROBES[2];
        targets[nt++] = fix_px(b.x) + SURFACE_W[b.size] - 1 - PROBES[0];
        targets[nt++] = fix_px(b.x) - PROBES[1];
    }
    for (int x = 0; x + PLAYER_H <= MAP_W; x += GRID_STEP)
        targets[nt++] = x;

    const int ride = riding(m);
    const int jump_until = ride >= 0 ? m.b[ride].life + 1 : m.supported == 1 ? 12 : -1;
    Plan best{NO_JUMP, 0, NO_MOVE};
    double best_cost = 1e18;
    for (int j = 0; j < NB_JUMP_TIMES; j++) {
        const int tj = JUMP_TIMES[j];
        if (tj > jump_until)
            continue;
        for (int i = 0; i < nt; i++) {
            for (int late = 0; late < 2; late++) {
                if (late && (targets[i] == NO_MOVE || tj <= 0))
                    continue;
                const Plan p{tj, late ? tj : 0, targets[i]};
                // Ties go to the plan that does nothing now.
                const BotKeys now = plan_keys(p, m, 0, false, false);
                const double cost = evaluate(m, p) + 0.01 * (now.left || now.right) + 0.01 * now.jump;
                if (cost < best_cost) {
                    best_cost = cost;
                    best = p;
                }
            }
        }
    }
    return plan_keys(best, m, 0, false, false);
}

void BotHand::set(long frame, bool& held, bool want, int key, const char* name)
{
    if (held == want)
        return;
    held = want;
    SDL_Event e{};
    e.type = want ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = want ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDLKey(key);
    SDL_PushEvent(&e);
    lines_.push_back(std::to_string(frame) + (want ? " down " : " up ") + name);
}

void BotHand::hold(long frame, const BotKeys& keys)
{
    set(frame, held_.left, keys.left, SDLK_LEFT, "LEFT");
    set(frame, held_.right, keys.right, SDLK_RIGHT, "RIGHT");
    set(frame, held_.jump, keys.jump, SDLK_LALT, "LALT");
}

std::string runner_final_line(long frames)
{
    char line[160];
    std::snprintf(line, sizeof line, "frames=%ld level=%u lives=%d score=%u pearls=%u hero=%d,%d", frames,
                  unsigned(num_map), int(lives), unsigned(score), unsigned(total_pearls + nb_pearls),
                  fix_px(player_x), fix_px(player_y));
    return line;
}

AutoplayResult autoplay_level(int level, unsigned seed, long max_frames)
{
    AutoplayResult res;
    BotHand hand;
    game_startup(seed);
    SDL_Event start{};
    start.type = SDL_KEYDOWN;
    start.key.type = SDL_KEYDOWN;
    start.key.state = SDL_PRESSED;
    start.key.keysym.sym = SDLK_LCTRL;
    SDL_PushEvent(&start);
    hand.note("0 down LCTRL");
    title_screen();
    new_game();
    num_map = uint16_t(level);
    init_level();
    long frame = 0;
    while (frame < max_frames && level_running() && flag_bonus_endlevel == 0) {
        hand.hold(frame, bot_decide());
        game_frame();
        res.hero_x.push_back(fix_px(player_x));
        res.hero_y.push_back(fix_px(player_y));
        frame++;
    }
    res.frames = frame;
    res.surfaced = flag_bonus_endlevel != 0;
    res.final_line = runner_final_line(frame);
    res.script = hand.script();
    return res;
}
