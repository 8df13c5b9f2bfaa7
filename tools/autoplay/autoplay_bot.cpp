// autoplay_bot.cpp -- the climbing bot: its model of the hero, the
// bubbles, the creatures and the oxygen, the plans it tries each frame, the
// items it goes out of its way for, and the loops that play a level or a
// whole game from the title screen while writing the keys as a runner script.
#include "autoplay_bot.h"

#include "Voreva_Pellu.h"
#include "cli.h"
#include "controls.h"
#include "entities.h"
#include "game.h"
#include "maps.h"
#include "player.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>
#include <vector>
#include <iterator>

namespace {

// The oxygen a frame costs deep in the level, in frames per unit.
constexpr double DRAIN_FRAMES_PER_UNIT = double(FIX_ONE) / -OXYGEN_DRAIN; // 25.6

// The planner.
constexpr int ACT_MAX = 70;  // frames a plan may spend on its keys
constexpr int SIM_MAX = 220; // frames a plan is followed at most, rides included
static_assert(SIM_MAX + 2 <= BOT_PATH_LEN, "creature paths cover every frame of a plan");
constexpr int FLOOR_WAIT = 90;    // frames he may wait on a floor for a bubble
constexpr double TIME_COST = 0.5; // px of height a frame of waiting is worth
constexpr double FLOOR_COST = 24; // px: a floor is a dead end until a bubble comes
constexpr double FALL_COST = 160; // px: still falling when the plan runs out
// The way map of the hero's places, x from WAY_X0 to WAY_X1, y from 0 to WAY_Y1.
constexpr int WAY_X0 = -BODY_LEFT, WAY_X1 = MAP_W - BODY_LEFT - BODY_FEET_W, WAY_Y1 = MAP_H - PLAYER_H;
constexpr int WAY_GOAL_Y = TOP_BAND - PLAYER_H - 2;        // px: riding a bubble in the top band he is this high
constexpr uint32_t WAY_UP = 2, WAY_DOWN = 1, WAY_SIDE = 2; // costs of a pixel's step
constexpr double WAY_BLOCKED = 400;                        // px added where the map says he cannot be
constexpr double WIN = -1e6;                               // a plan that reaches the surface
constexpr double STRANDED = 1e6;                           // a plan that starts the glide without him
constexpr double DEAD = 5e5;                               // a plan in which his oxygen runs out
constexpr int GRID_STEP = 24;                              // px between the x targets tried across the map
constexpr int NO_JUMP = -1, NO_MOVE = -1;

// What oxygen and items are worth to a plan, in px of climb.
constexpr double BITE_COST = 40;      // a unit of oxygen lost to a creature
constexpr double BITE_COST_LOW = 120; // the same while the supply is low
constexpr int LOW_UNITS = 24;         // units: below this the supply is low
constexpr double PEARL_VALUE = 150;   // a pearl; a pearl-shy bot pays this instead
constexpr double GEM_VALUE = 20;
constexpr double LIFE_VALUE = 150;
constexpr double CREDIT_VALUE = 15; // a unit a bottle will really add
// Going out of the way for an item.
constexpr double DETOUR_MAX[] = {0, 0, 0, 0, 0, 0, 0, 420, 0, 300, 0, 0, 0}; // px by kind, 0 = never sought
static_assert(std::size(DETOUR_MAX) == NB_ENT_KINDS, "one detour per kind");
constexpr double BOTTLE_DETOUR_MAX = 500;    // px, while the supply is low
constexpr double FRAMES_PER_PX = 0.65;       // frames a px of climb takes, a generous guess
constexpr int OXYGEN_SPARE = 6;              // units kept in hand for the way up
constexpr double TARGET_FRAMES_PER_PX = 1.5; // frames allowed a px of the way to an item
constexpr int TARGET_FRAMES_MIN = 250;
constexpr double NEAR_FIRST = 0.5; // px of detour a px of the way to an item is worth: nearest first

// Frames of waiting before the jump, tried each frame; NO_JUMP first.
constexpr int JUMP_TIMES[] = {NO_JUMP, 0, 1, 2, 3, 4, 6, 8, 10, 13, 16, 20, 25, 30, 36};
constexpr int NB_JUMP_TIMES = int(std::size(JUMP_TIMES));
static_assert(NB_JUMP_TIMES == 15, "the jump times listed above");

BotStyle style;

// ---- the creatures ----------------------------------------------------------
// Each frame the bot plays every creature of the level forward on its own
// copy of their working data and sequences, as if all of them stayed in
// the game's processing window: a creature's path after k frames of
// moving.  A plan then counts, per creature, the frames the creature
// really moves (it is frozen outside the window around the view), and
// reads its place from the path.  Creatures move on their own, whatever
// the hero does; only the idle crabs' shared sequence is stepped here by
// every crab, where the game steps it only for the crabs in view.

struct Creature {
    int16_t ent; // entry of tab_ents
    uint16_t kind;
    int32_t bite; // 16.16 units a frame of contact: col_oxygene / 2
    uint16_t w, h;
    int16_t dx, dy;
    int16_t whale_dir;
    int16_t x[BOT_PATH_LEN], y[BOT_PATH_LEN]; // px after k frames of moving
};

Creature creatures[BOT_MAX_CREATURES];
int nb_creatures;

// An item on the level, as the game shows it.
struct Item {
    int16_t ent;
    uint16_t kind;
    int16_t x, y;
    int16_t refill; // a bottle's units
    sItemBox box;
};

Item items[BOT_MAX_ITEMS];
int nb_items;

// The creatures and items of the game as it stands, and every creature's
// path for the frames a plan may look ahead.
void watch_creatures()
{
    static int16_t words[SEQ_FILE_WORDS];
    static int16_t* seqs[NB_SEQUENCES];
    static sEntData datas[NB_ENT_DATAS];
    std::memcpy(words, tab_sequences, sizeof words);
    for (int n = 0; n < NB_SEQUENCES; n++)
        seqs[n] = words + (pt_seq[n] - tab_sequences);
    std::memcpy(datas, ent_datas, sizeof datas);

    sEntity sim[BOT_MAX_CREATURES];
    nb_creatures = 0;
    nb_items = 0;
    for (int i = 0; i < nb_ents; i++) {
        const sEntity& e = tab_ents[i];
        if (e.active == 0)
            continue;
        if (ent_is_creature(e.kind)) {
            if (nb_creatures == BOT_MAX_CREATURES)
                continue;
            if (e.kind != ENT_HUITRE && e.kind != ENT_PIEUVRE && e.num_data >= NB_ENT_DATAS)
                continue; // no working data: it never moves in the game either
            Creature& c = creatures[nb_creatures];
            c.ent = int16_t(i);
            c.kind = e.kind;
            c.bite = ent_bite(e.kind, e.col_oxygene);
            c.w = e.col_w;
            c.h = e.col_h;
            c.dx = e.col_dx;
            c.dy = e.col_dy;
            c.whale_dir = 1;
            if (e.kind == ENT_BALEINE && ent_datas[e.num_data].word[0] < 0)
                c.whale_dir = -1;
            sim[nb_creatures] = e;
            nb_creatures++;
        } else if (const sItemBox* box = item_box(e.kind)) {
            if (nb_items == BOT_MAX_ITEMS)
                continue;
            Item& it = items[nb_items++];
            it.ent = int16_t(i);
            it.kind = e.kind;
            it.x = fix_px(e.x);
            it.y = fix_px(e.y);
            it.refill = e.kind == ENT_OXYGENE ? int16_t(e.col_w) : 0;
            it.box = *box;
        }
    }
    for (int k = 0; k < BOT_PATH_LEN; k++) {
        for (int c = 0; c < nb_creatures; c++) {
            sEntity& e = sim[c];
            if (k > 0)
                dpl_ent(&e, datas, seqs);
            creatures[c].x[k] = fix_px(e.x);
            creatures[c].y[k] = fix_px(e.y);
        }
    }
}

int16_t hero_px(const BotModel& m)
{
    return fix_px(m.hero.x);
}
int16_t hero_py(const BotModel& m)
{
    return fix_px(m.hero.y);
}

void move_bubbles(BotModel& m)
{
    for (int i = 0; i < NB_BULLES; i++) {
        sBulle& b = m.b[i];
        if (b.life == 0)
            continue;
        rise_bulle(&b.y, &b.inc_y, b.acc_y);
        const int zone = bulle_zone(fix_px(b.y), m.offset);
        if (zone == BULLE_GONE) {
            b.life = 0;
            continue;
        }
        if (zone != BULLE_IN_TOP_BAND)
            continue;
        if (i != m.hero.ride)
            b.life = 0; // bursts in the top band
        else if (m.hero.supported == 1)
            m.won = true; // the glide to the surface begins
        else
            m.stranded = true; // the glide begins without him on the bubble
    }
}

// The width of the top surface of each bubble size, px.
int surface_w(int size)
{
    int w = 0;
    while (w < NB_INC_COLS && tab_inc_col[size][w] >= 0)
        w++;
    return w;
}

// The bubble under him now, or -1 (on a floor, or in the water).
int riding(const BotModel& m)
{
    return m.hero.supported == 1 && m.hero.ride >= 0 && m.b[m.hero.ride].life > 0 ? m.hero.ride : -1;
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
// than its height says, the way round it is nearer.  The same is made,
// when needed, for the way to an item he goes out of his way for.
struct WayMap {
    std::vector<uint32_t> cost; // [x - WAY_X0][y], UINT32_MAX where he does not fit

    uint32_t at(int x, int y) const
    {
        if (cost.empty() || x < WAY_X0 || x > WAY_X1 || y < 0 || y > WAY_Y1)
            return UINT32_MAX;
        return cost[size_t(x - WAY_X0) * (WAY_Y1 + 1) + size_t(y)];
    }
};

constexpr int WAY_NX = WAY_X1 - WAY_X0 + 1, WAY_NY = WAY_Y1 + 1;

int way_level;                 // the level the maps below are for
std::vector<uint8_t> way_open; // 1 where his body fits
WayMap surface_way;
std::deque<std::pair<int, WayMap>> item_ways; // by entry of tab_ents

void build_open()
{
    // Solid pixels summed over rectangles, to test the body's 12 x 22 box.
    const int W = MAP_W + 1, H = MAP_H + 1;
    std::vector<int> sum(size_t(W) * H, 0);
    for (int y = 0; y < MAP_H; y++)
        for (int x = 0; x < MAP_W; x++)
            sum[size_t(y + 1) * W + x + 1] =
                hmap_solid(x, y) + sum[size_t(y) * W + x + 1] + sum[size_t(y + 1) * W + x] - sum[size_t(y) * W + x];
    auto fits = [&](int px, int py) {
        const int x0 = px + BODY_LEFT, x1 = x0 + BODY_FEET_W, y0 = py, y1 = py + PLAYER_H;
        if (x0 < 0 || x1 > MAP_W || y0 < 0 || y1 > MAP_H)
            return false;
        return sum[size_t(y1) * W + x1] - sum[size_t(y0) * W + x1] - sum[size_t(y1) * W + x0] +
                   sum[size_t(y0) * W + x0] ==
               0;
    };
    way_open.assign(size_t(WAY_NX) * WAY_NY, 0);
    for (int i = 0; i < WAY_NX; i++)
        for (int y = 0; y < WAY_NY; y++)
            way_open[size_t(i) * WAY_NY + y] = fits(i + WAY_X0, y);
}

// The way map to the places (x, y) with x0 <= x <= x1 and y0 <= y <= y1.
WayMap build_way(int x0, int x1, int y0, int y1)
{
    const int nx = WAY_NX, ny = WAY_NY;
    WayMap way;
    way.cost.assign(size_t(nx) * ny, UINT32_MAX);
    // Dijkstra backwards from the goal, with buckets (small whole costs).
    std::vector<std::vector<uint32_t>> bucket(1);
    for (int x = std::max(x0, WAY_X0); x <= std::min(x1, WAY_X1); x++)
        for (int y = std::max(y0, 0); y <= std::min(y1, WAY_Y1); y++) {
            const size_t n = size_t(x - WAY_X0) * ny + y;
            if (way_open[n]) {
                way.cost[n] = 0;
                bucket[0].push_back(uint32_t(n));
            }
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
                if (!way_open[m] || way.cost[m] <= c + f.w)
                    continue;
                way.cost[m] = uint32_t(c + f.w);
                if (bucket.size() <= c + f.w)
                    bucket.resize(c + f.w + 1);
                bucket[c + f.w].push_back(uint32_t(m));
            }
        }
        std::vector<uint32_t>().swap(bucket[c]);
    }
    return way;
}

void ready_ways()
{
    if (way_level == num_map)
        return;
    build_open();
    surface_way = build_way(WAY_X0, WAY_X1, 0, WAY_GOAL_Y);
    item_ways.clear();
    way_level = num_map;
}

// The hero's places from which he picks item `it` up.
void item_places(const Item& it, int& x0, int& x1, int& y0, int& y1)
{
    x0 = it.x + it.box.dx0 - HERO_BOX + 1;
    x1 = it.x + it.box.dx1 - 1;
    y0 = it.y - HERO_BOX + 1;
    y1 = it.y + it.box.dy1 - 1;
}

const WayMap& item_way(const Item& it)
{
    for (const auto& w : item_ways)
        if (w.first == it.ent)
            return w.second;
    int x0, x1, y0, y1;
    item_places(it, x0, x1, y0, y1);
    item_ways.emplace_back(it.ent, build_way(x0, x1, y0, y1));
    return item_ways.back().second;
}

// px of climb from (x, y) along a way map; a place the free-body test
// refuses costs its depth and more.
double way_px(const WayMap& way, int x, int y)
{
    const uint32_t c = way.at(x, y);
    if (c == UINT32_MAX)
        return y + WAY_BLOCKED;
    return double(c) / WAY_UP;
}

// The item the hero is going out of his way for.
struct Target {
    int ent = -1;  // entry of tab_ents, -1 = none: straight up
    int item = -1; // its place in this frame's items, -1 = none
    const WayMap* way = nullptr;
    double rest = 0;           // px from the item to the surface
    long deadline = 0;         // bot frame by which it is given up
    int attempt_map = 0;       // level of the attempt it belongs to
    std::vector<int> given_up; // entries not to try again this attempt
};

Target target;
long bot_frames;                  // frames the bot has decided
double item_value[BOT_MAX_ITEMS]; // px each item of this frame is worth
double bite_cost;                 // px a unit of oxygen lost to a creature is worth now

// How far the hero of the model is from his goal, in px of climb: the
// surface, or the item he is after and the surface from there.
double way_left(const BotModel& m)
{
    if (target.item >= 0 && !(m.taken & (1u << target.item)))
        return way_px(*target.way, hero_px(m), hero_py(m)) + target.rest;
    return way_px(surface_way, hero_px(m), hero_py(m));
}

// Oxygen the creatures took, and items he picked up, in px of climb.
double extras(const BotModel& m)
{
    double cost = bite_cost * double(m.bitten) / FIX_ONE;
    for (int i = 0; i < nb_items; i++)
        if (m.taken & (1u << i))
            cost -= item_value[i];
    return cost;
}

double score_at(const BotModel& m, int t)
{
    return way_left(m) + TIME_COST * t + extras(m);
}

// How good it is to be where the model stands at frame t, following the
// game with no keys from there: the height he reaches on what carries him
// next, plus the time it took and the oxygen and items on the way; lower
// is better.
double settle(BotModel m, int t)
{
    const BotKeys none;
    while (t < SIM_MAX) {
        if (m.won)
            return WIN + t + extras(m);
        if (m.stranded)
            return STRANDED;
        if (m.dead)
            return DEAD - way_left(m);
        if (riding(m) >= 0) {
            double best = score_at(m, t);
            while (riding(m) >= 0 && t < SIM_MAX) {
                bot_model_step(m, none);
                t++;
                if (m.won)
                    return WIN + t + extras(m);
                if (m.stranded)
                    return STRANDED;
                if (m.dead)
                    return DEAD - way_left(m);
                best = std::min(best, score_at(m, t));
            }
            return best;
        }
        if (m.hero.supported == 1) { // a floor: wait there for a bubble
            const int16_t floor_y = hero_py(m);
            const double floor_way = way_left(m);
            const int until = t + FLOOR_WAIT;
            while (t < until && t < SIM_MAX) {
                bot_model_step(m, none);
                t++;
                if (m.won || m.stranded || m.dead || riding(m) >= 0)
                    return settle(m, t);
                if (m.hero.supported == 0 && hero_py(m) > floor_y + PLAYER_H)
                    return settle(m, t); // he slid off
            }
            return floor_way + TIME_COST * t + FLOOR_COST + extras(m);
        }
        bot_model_step(m, none);
        t++;
    }
    if (m.dead)
        return DEAD - way_left(m);
    return way_left(m) + FALL_COST + TIME_COST * t + extras(m);
}

double evaluate(const BotModel& start, const Plan& p)
{
    BotModel m = start;
    const int start_ride = riding(start);
    const bool start_floor = start.hero.supported == 1 && start_ride < 0;
    bool jumped = false, landed = false;
    int t = 0;
    for (; t < ACT_MAX; t++) {
        const BotKeys k = plan_keys(p, m, t, jumped, landed);
        bot_model_step(m, k);
        if (m.won)
            return WIN + t + extras(m);
        if (m.stranded)
            return STRANDED;
        if (m.dead)
            return DEAD - way_left(m);
        if (m.jumped)
            jumped = true;
        else if (jumped && m.hero.supported == 1)
            landed = true;
        const int r = riding(m);
        const bool changed = (r >= 0 && r != start_ride) || (m.hero.supported == 1 && r < 0 && !start_floor);
        const bool jump_done = p.jump == NO_JUMP || landed;
        const bool move_done = p.target == NO_MOVE || landed || std::abs(p.target - hero_px(m)) <= 1;
        if ((jump_done && move_done) || (p.jump == NO_JUMP && changed)) {
            t++;
            break;
        }
    }
    return settle(m, t);
}

// The game's oxygen change with its limits, deep enough to count.
void model_oxygen(BotModel& m, fixed_t delta)
{
    if (oxygene_counts_at(m.hero.y))
        m.oxygen = oxygene_add(m.oxygen, delta);
}

// One entity pass and the oxygen step that ends the frame.
void model_creatures(BotModel& m)
{
    const int16_t px = hero_px(m), py = hero_py(m);
    m.whale_x = WHALE_NONE;
    m.hit = false;
    for (int c = 0; c < nb_creatures; c++) {
        const Creature& cr = creatures[c];
        int k = m.moved[c];
        if (!ent_in_window(cr.y[k], m.offset))
            continue; // frozen out of sight
        if (k + 1 < BOT_PATH_LEN)
            m.moved[c] = uint8_t(++k);
        if (cr.kind == ENT_BALEINE) {
            m.whale_x = cr.x[k];
            m.whale_y = cr.y[k];
            m.whale_dir = cr.whale_dir;
        }
        if (cr.bite == 0)
            continue;
        const int16_t ex = int16_t(cr.x[k] + cr.dx), ey = int16_t(cr.y[k] + cr.dy);
        if (hero_box_meets(px, py, ex, int16_t(ex + cr.w), ey, int16_t(ey + cr.h))) {
            m.hit = true;
            m.hit_frames++;
            const fixed_t before = m.oxygen;
            model_oxygen(m, cr.bite);
            if (m.oxygen < before)
                m.bitten += before - m.oxygen;
        }
    }
    for (int i = 0; i < nb_items; i++) {
        const Item& it = items[i];
        if (m.taken & (1u << i))
            continue;
        if (!ent_in_window(it.y, m.offset))
            continue;
        if (item_touches(px, py, it.x, it.y, it.box)) {
            m.taken |= 1u << i;
            if (it.kind == ENT_OXYGENE)
                m.credit = it.refill;
        }
    }
    if (m.oxygen <= OXYGEN_MIN)
        return;
    model_oxygen(m, OXYGEN_DRAIN);
    credit_oxygene(&m.oxygen, &m.credit);
}

// What each item of this frame is worth, and a bite, with this much oxygen.
void value_items()
{
    const int units = fix_px(player_oxygene);
    const bool low = units < LOW_UNITS;
    bite_cost = low ? BITE_COST_LOW : BITE_COST;
    for (int i = 0; i < nb_items; i++) {
        const Item& it = items[i];
        switch (it.kind) {
        case ENT_PERLE: item_value[i] = style.pearls ? PEARL_VALUE : -PEARL_VALUE; break;
        case ENT_GEM: item_value[i] = GEM_VALUE; break;
        case ENT_LIVE: item_value[i] = LIFE_VALUE; break;
        case ENT_OXYGENE:
            item_value[i] = CREDIT_VALUE * std::min(int(it.refill), fix_px(OXYGEN_FULL) - units) * (low ? 3 : 1);
            break;
        default: item_value[i] = 0; break;
        }
    }
}

// Oxygen frames left before the supply runs low, a bottle's credit included.
double oxygen_frames()
{
    const double units = double(player_oxygene) / FIX_ONE + timer_inc_oxygene - OXYGEN_SPARE;
    return units * DRAIN_FRAMES_PER_UNIT;
}

// Keeps, gives up or picks the item to go out of the way for.
void choose_target(int16_t px, int16_t py)
{
    if (target.attempt_map != num_map) {
        target = Target{};
        target.attempt_map = num_map;
    }
    target.item = -1;
    if (target.ent >= 0) {
        for (int i = 0; i < nb_items; i++)
            if (items[i].ent == target.ent)
                target.item = i;
        const bool air_short = target.item >= 0 && items[target.item].kind != ENT_OXYGENE &&
                               (way_px(*target.way, px, py) + target.rest) * FRAMES_PER_PX > oxygen_frames();
        if (target.item < 0) {
            target.ent = -1; // picked up
        } else if (bot_frames > target.deadline || air_short) {
            target.given_up.push_back(target.ent);
            target.ent = -1;
            target.item = -1;
        }
    }
    if (target.ent >= 0)
        return;
    const double up = way_px(surface_way, px, py);
    const double have = oxygen_frames();
    const bool short_of_air = up * FRAMES_PER_PX > have || fix_px(player_oxygene) < LOW_UNITS;
    double best = 1e18;
    for (int i = 0; i < nb_items; i++) {
        const Item& it = items[i];
        if (std::find(target.given_up.begin(), target.given_up.end(), it.ent) != target.given_up.end())
            continue;
        double detour_max = DETOUR_MAX[it.kind];
        if (it.kind == ENT_PERLE && !style.pearls)
            detour_max = 0;
        if (it.kind == ENT_OXYGENE && short_of_air)
            detour_max = BOTTLE_DETOUR_MAX;
        if (detour_max <= 0)
            continue;
        const WayMap& way = item_way(it);
        const double to_item = way_px(way, px, py);
        if (way.at(px, py) == UINT32_MAX)
            continue;
        int x0, x1, y0, y1;
        item_places(it, x0, x1, y0, y1);
        double rest = 1e9;
        for (int x = x0; x <= x1; x++)
            for (int y = y0; y <= y1; y++)
                if (way.at(x, y) == 0)
                    rest = std::min(rest, way_px(surface_way, x, y));
        const double detour = to_item + rest - up;
        if (detour > detour_max)
            continue;
        if (it.kind != ENT_OXYGENE && (up + detour) * FRAMES_PER_PX > have)
            continue; // not enough air for the way round
        const double cost = detour - item_value[i] + NEAR_FIRST * to_item;
        if (cost < best) {
            best = cost;
            target.ent = it.ent;
            target.item = i;
            target.way = &way;
            target.rest = rest;
            target.deadline = bot_frames + std::max(long(TARGET_FRAMES_MIN), long(to_item * TARGET_FRAMES_PER_PX));
        }
    }
}

} // namespace

bool bot_creature_path(int ent, int k, int16_t* x, int16_t* y)
{
    for (int c = 0; c < nb_creatures; c++)
        if (creatures[c].ent == ent && k >= 0 && k < BOT_PATH_LEN) {
            *x = creatures[c].x[k];
            *y = creatures[c].y[k];
            return true;
        }
    return false;
}

void bot_set_style(const BotStyle& s)
{
    style = s;
}

BotModel bot_model_from_game()
{
    BotModel m{};
    m.hero = hero_of_game();
    m.offset = offset_map_y;
    m.won = flag_player_no_move != 0;
    m.stranded = false;
    for (int i = 0; i < NB_BULLES; i++) {
        m.b[i] = tab_bulles[i];
        if (m.b[i].pop != 0)
            m.b[i].life = 0; // bursting: gone (its life is 0 already)
    }
    m.oxygen = player_oxygene;
    m.credit = timer_inc_oxygene;
    m.whale_x = baleine_x;
    m.whale_y = baleine_y;
    m.whale_dir = baleine_dir;
    watch_creatures();
    return m;
}

void bot_model_step(BotModel& m, const BotKeys& keys)
{
    m.jumped = false;
    if (fix_px(m.oxygen) < OXYGEN_LIFE_LOST) {
        m.dead = true;
        return;
    }
    move_bubbles(m);
    if (m.won || m.stranded)
        return;
    // The game's own step over the model's hero and bubbles; the one his
    // head bumps bursts at once (the game waits for pop_bulles, which the
    // model does not run: a burst is gone for it).
    const sHeroFrame f = {keys.left, keys.right, keys.jump, true, true, m.b, m.whale_x, m.whale_y, m.whale_dir};
    sHeroEvents ev;
    hero_step(&m.hero, f, &ev);
    m.jumped = ev.jumped;
    if (ev.bumped >= 0)
        m.b[ev.bumped].life = 0;
    m.offset = offset_for(m.hero.y);
    model_creatures(m);
}

BotKeys bot_decide()
{
    if (timer_get_ready == GET_READY_FRAMES)
        target = Target{}; // a new attempt at the level: every item is back
    if (timer_get_ready != 0 || flag_player_no_move != 0 || flag_bonus_endlevel != 0 || flag_secret != 0 ||
        flag_ingame == 0)
        return BotKeys{};
    ready_ways();
    const BotModel m = bot_model_from_game();
    bot_frames++;
    value_items();
    choose_target(hero_px(m), hero_py(m));

    // Where to walk or steer to: the middle and both ends of each bubble's
    // top (the hero's middle probe over its middle, his left probe over its
    // last column, his right probe over its first), the target item, and
    // across the map.
    int targets[3 * NB_BULLES + MAP_W / GRID_STEP + 4];
    int nt = 0;
    targets[nt++] = NO_MOVE;
    for (const sBulle& b : m.b) {
        if (b.life <= 0)
            continue;
        const int w = surface_w(b.size);
        targets[nt++] = fix_px(b.x) + w / 2 - PROBE_MID;
        targets[nt++] = fix_px(b.x) + w - 1 - BODY_LEFT;
        targets[nt++] = fix_px(b.x) - PROBE_RIGHT;
    }
    if (target.item >= 0) {
        int x0, x1, y0, y1;
        item_places(items[target.item], x0, x1, y0, y1);
        targets[nt++] = (x0 + x1) / 2;
    }
    for (int x = 0; x + PLAYER_H <= MAP_W; x += GRID_STEP)
        targets[nt++] = x;

    const int ride = riding(m);
    const int jump_until = ride >= 0 ? m.b[ride].life + 1 : m.hero.supported == 1 ? 12 : -1;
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
    push_key_event(want ? SDL_KEYDOWN : SDL_KEYUP, SDLKey(key));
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
    char line[FINAL_LINE_SIZE];
    format_final_line(line, sizeof line, frames);
    return line;
}

namespace {

// Counts what happens in a game, frame after frame, from the game's state.
struct GameWatch {
    int levels_finished = 0;
    int lives_lost = 0;
    int hits = 0;
    std::string end = "none";
    uint16_t tally = 0;
    uint8_t ingame = 1;
    uint8_t hit = 0;
    long attempt_start = 0; // frame the attempt began
    int attempt_hits = 0;
    std::vector<std::string> attempts;

    void level_start(long frame)
    {
        tally = flag_bonus_endlevel;
        ingame = flag_ingame;
        hit = 0;
        attempt_start = frame;
        attempt_hits = 0;
    }
    void attempt_over(bool surfaced, long frames)
    {
        char line[120];
        std::snprintf(line, sizeof line, "level=%u surfaced=%d frames=%ld oxygen=%.2f hits=%d pearls=%u",
                      unsigned(num_map), surfaced ? 1 : 0, frames - attempt_start, double(player_oxygene) / FIX_ONE,
                      attempt_hits, unsigned(nb_pearls));
        attempts.push_back(line);
    }
    // After the frame that made the count `frames`.
    void after_frame(long frames)
    {
        if (flag_player_hit != 0 && hit == 0) {
            hits++;
            attempt_hits++;
        }
        if (flag_bonus_endlevel != 0 && tally == 0) {
            levels_finished++;
            attempt_over(true, frames);
        }
        if (flag_ingame == 0 && ingame == 1) {
            if (num_map > NB_LEVELS) // the end of the fifth level's tally
                end = total_pearls >= PEARLS_FOR_NECKLACE ? "necklace" : "try-again";
            else if (flag_gameover == 1)
                end = "game-over";
            if (num_map <= NB_LEVELS) {
                lives_lost++;
                attempt_over(false, frames);
            }
        }
        tally = flag_bonus_endlevel;
        ingame = flag_ingame;
        hit = flag_player_hit;
    }
    void fill(GameResult& r, long frames) const
    {
        r.end = end;
        r.frames = frames;
        r.levels_finished = levels_finished;
        r.lives_lost = lives_lost;
        r.hits = hits;
        r.attempts = attempts;
        char line[160];
        std::snprintf(line, sizeof line, "end=%s pearls=%u score=%u lives=%d frames=%ld", end.c_str(),
                      unsigned(total_pearls), unsigned(score), int(lives), frames);
        r.end_line = line;
        r.final_line = runner_final_line(frames);
    }
};

// Frames a message or end screen stays before the bot presses on.
constexpr long MESSAGE_FRAMES = 25;

void start_from_title(unsigned seed)
{
    game_startup(seed);
    push_key_event(SDL_KEYDOWN, SDLK_LCTRL);
    title_screen();
    new_game();
}

} // namespace

AutoplayResult autoplay_level(int level, unsigned seed, long max_frames)
{
    AutoplayResult res;
    BotHand hand;
    start_from_title(seed);
    hand.note("0 down LCTRL");
    num_map = uint16_t(level);
    init_level();
    long frame = 0;
    uint8_t hit = 0;
    while (frame < max_frames && level_running() && flag_bonus_endlevel == 0) {
        hand.hold(frame, bot_decide());
        game_frame();
        if (flag_player_hit != 0) {
            res.hit_frames++;
            res.hits += hit == 0;
        }
        hit = flag_player_hit;
        res.hero_x.push_back(fix_px(player_x));
        res.hero_y.push_back(fix_px(player_y));
        frame++;
    }
    res.frames = frame;
    res.surfaced = flag_bonus_endlevel != 0;
    res.oxygen = double(player_oxygene) / FIX_ONE;
    res.final_line = runner_final_line(frame);
    res.script = hand.script();
    return res;
}

namespace {

// The game being played through play_games, between its hooks: the bot's
// hand and watch, or the script being replayed.
struct PlayedGame {
    GameWatch watch;
    BotHand hand;
    long max_frames = 0;
    bool idle = false;    // the bot holds no key in play
    bool titled = false;  // the title was left once: no second game
    long message_at = -1; // frame a message or end screen began, -1: none showing
    bool pressed = false; // the bot's action key is down on such a screen
    ScriptFeed script;    // the replayed script
};
PlayedGame* played;

void watch_level(long frame)
{
    played->watch.level_start(frame);
    played->message_at = -1;
    played->pressed = false;
}

void watch_frame(long frame)
{
    played->watch.after_frame(frame + 1);
}

bool bot_title()
{
    if (played->titled)
        return false;
    played->titled = true;
    push_key_event(SDL_KEYDOWN, SDLK_LCTRL);
    return true;
}

bool bot_frame(long frame)
{
    if (frame >= played->max_frames)
        return false;
    BotKeys keys = played->idle ? BotKeys{} : bot_decide();
    if (flag_ingame == 0) {
        // A message or an end screen: a moment to show it, then a fresh
        // press of the action key.
        if (played->message_at < 0)
            played->message_at = frame;
        keys = BotKeys{};
        if (frame - played->message_at >= MESSAGE_FRAMES) {
            keys.jump = played->pressed || !(ctrl_player & CTRL_ACTION);
            played->pressed = keys.jump;
        }
    }
    played->hand.hold(frame, keys);
    return true;
}

// Plays `game` from start-up through play_games, as fast as it goes, with
// these hooks for the title and each frame, and what the watch saw.
GameResult play_watched(PlayedGame& game, unsigned seed, bool (*title)(), bool (*frame)(long))
{
    played = &game;
    game_startup(seed);
    sPlayHooks hooks;
    hooks.before_title = title;
    hooks.after_init_level = watch_level;
    hooks.before_frame = frame;
    hooks.after_frame = watch_frame;
    hooks.frame_delay_ms = 0;
    const long frames = play_games(hooks);
    GameResult res;
    game.watch.fill(res, frames);
    res.script = game.hand.script();
    played = nullptr;
    return res;
}

} // namespace

GameResult autoplay_game(unsigned seed, long max_frames, bool idle)
{
    PlayedGame game;
    game.max_frames = max_frames;
    game.idle = idle;
    game.hand.note("0 down LCTRL");
    return play_watched(game, seed, bot_title, bot_frame);
}

namespace {

bool replay_title()
{
    return played->script.feed_title();
}

bool replay_frame(long frame)
{
    if (frame >= played->max_frames)
        return false;
    played->script.feed_frame(frame);
    return true;
}

} // namespace

GameResult replay_game(const std::string& script, unsigned seed, long max_frames)
{
    PlayedGame game;
    game.max_frames = max_frames;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        long f;
        std::string what, name;
        if (!(words >> f >> what))
            continue;
        words >> name;
        game.script.events.push_back({f,
                                      what == "down" ? Uint8(SDL_KEYDOWN)
                                      : what == "up" ? Uint8(SDL_KEYUP)
                                                     : Uint8(SDL_QUIT),
                                      script_key(name.c_str())});
    }
    return play_watched(game, seed, replay_title, replay_frame);
}
