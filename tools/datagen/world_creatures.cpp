// world_creatures.cpp -- the creatures against the level: each one is run
// through the game's own behaviour (world_game.cpp) and every frame it
// would draw is laid over the collision map with its real sprite.
// Swimmers must never cover rock, sitting creatures must have a floor
// under them wherever they walk, and entities that share an animation
// sequence must each get frames of it.
#include "world.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace {

// A sitting creature's feet may sink this many rows into its floor (a
// crab's lowest three rows are its thin leg tips, an octopus's the flat
// of its arms: pressed into sand or a ledge they read as standing on it)
// and hover this many rows above it before it looks afloat.
constexpr int FLOOR_SINK = 3, FLOOR_GAP = 2;
// At least this share of its width must be held; the rest may overhang
// an edge (a crab's outer leg, a tentacle curling over a ledge).
constexpr int FLOOR_SHARE_NUM = 2, FLOOR_SHARE_DEN = 3;

// The game's processing window: an entity runs while its y lies between
// these distances above and below the view's top.
constexpr int PROCESS_ABOVE = WINDOW_ABOVE, PROCESS_BELOW = WINDOW_BELOW;
constexpr int VIEW_ROWS = 200;
constexpr int VIEW_TOP_MAX = LEVEL_H - VIEW_ROWS; // the lowest the view goes

// Entities sharing a sequence are given this long, in whole turns (a turn:
// time enough for every user to be shown every frame once), first to
// settle in from any state of the sequence, then to show that each of
// them animates.
constexpr int SHARED_WARM_TURNS = 1, SHARED_SPAN_TURNS = 2;

// A sprite's opaque pixels and the box around them.
struct Art {
    std::vector<std::pair<int16_t, int16_t>> px;
    int x0 = 0, x1 = -1, y1 = -1; // leftmost, rightmost column, lowest row
};

const std::vector<Art>& sprite_art()
{
    static const std::vector<Art> art = [] {
        std::vector<Art> out;
        for (const Image& img : sprite_set().sprites) {
            Art a;
            a.x0 = img.w;
            for (int y = 0; y < img.h; y++)
                for (int x = 0; x < img.w; x++)
                    if (img.at(x, y) != KEY_MAGENTA) {
                        a.px.push_back({int16_t(x), int16_t(y)});
                        a.x0 = std::min(a.x0, x);
                        a.x1 = std::max(a.x1, x);
                        a.y1 = std::max(a.y1, y);
                    }
            out.push_back(a);
        }
        return out;
    }();
    return art;
}

const Art& art_of(int spr)
{
    static const Art none;
    const std::vector<Art>& all = sprite_art();
    return spr >= 0 && spr < int(all.size()) ? all[size_t(spr)] : none;
}

std::string where(int level, int y, int x)
{
    const int row = std::clamp(y, 0, LEVEL_H - 1) / TILE_SIZE;
    const int col = std::clamp(x, 0, LEVEL_W - 1) / TILE_SIZE;
    return "level " + std::to_string(level) + ", row " + std::to_string(row) + ", column " + std::to_string(col);
}

std::string named(const sEntPlace& e)
{
    return std::string(entity_name(e.kind)) + " at (" + std::to_string(e.x) + "," + std::to_string(e.y) + ")";
}

// How a kind lives, from its row of the game's tab_kinds.
bool kind_is(int kind, uint16_t flag)
{
    return kind >= 0 && kind < NB_ENT_KINDS && (tab_kinds[kind].flags & flag) != 0;
}
bool wraps(int kind)
{
    return kind_is(kind, KIND_WRAPS);
}
bool sits(int kind)
{
    return kind_is(kind, KIND_SITS);
}
bool swims(int kind)
{
    return kind_is(kind, KIND_SWIMS);
}

// Rock as drawn: the map's one-pixel edge columns are a wall even where
// their tile shows water, so they are not counted against a sprite.  A
// creature that wraps round the level comes in through the side walls:
// their outermost tile columns are not counted against it either.
bool rock_at(const std::vector<uint8_t>& hmap, int x, int y, bool wrapping)
{
    if (x <= 0 || x >= LEVEL_W - 1 || y < 0 || y >= LEVEL_H)
        return false;
    if (wrapping && (x < TILE_SIZE || x >= LEVEL_W - TILE_SIZE))
        return false;
    return hmap_solid(hmap, x, y);
}

// The distinct (x, y, sprite) a path shows, each with its first frame.
std::vector<std::pair<EntityFrame, int>> distinct_frames(const std::vector<EntityFrame>& path)
{
    std::set<std::tuple<int, int, int>> seen;
    std::vector<std::pair<EntityFrame, int>> out;
    for (size_t f = 0; f < path.size(); f++)
        if (seen.insert({path[f].x, path[f].y, path[f].spr}).second)
            out.push_back({path[f], int(f)});
    return out;
}

// The first opaque pixel of a frame that covers rock above `limit` (a
// world row; pixels at or below it are not looked at), or false.
bool covers_rock(const std::vector<uint8_t>& hmap, const EntityFrame& f, bool wrapping, int limit, int& hx, int& hy)
{
    for (const auto& [dx, dy] : art_of(f.spr).px) {
        const int x = f.x + dx, y = f.y + dy;
        if (y < limit && rock_at(hmap, x, y, wrapping)) {
            hx = x;
            hy = y;
            return true;
        }
    }
    return false;
}

void check_swimmer(const std::vector<uint8_t>& hmap, int level, const sEntPlace& e,
                   const std::vector<EntityFrame>& path, std::vector<std::string>& out)
{
    for (const auto& [f, frame] : distinct_frames(path)) {
        int hx, hy;
        if (covers_rock(hmap, f, wraps(e.kind), LEVEL_H, hx, hy)) {
            out.push_back(where(level, hy, hx) + ": " + named(e) + " swims into rock at (" + std::to_string(hx) + "," +
                          std::to_string(hy) + ") on its frame " + std::to_string(frame + 1) + ", drawn at (" +
                          std::to_string(f.x) + "," + std::to_string(f.y) + ")");
            return;
        }
    }
}

// Whether column x has rock within the floor band under `ground`.
bool holds(const std::vector<uint8_t>& hmap, int x, int ground)
{
    for (int y = ground - FLOOR_SINK; y <= ground + FLOOR_GAP; y++)
        if (y >= 0 && y < LEVEL_H && x >= 0 && x < LEVEL_W && hmap_solid(hmap, x, y))
            return true;
    return false;
}

void check_sitter(const std::vector<uint8_t>& hmap, int level, const sEntPlace& e, const std::vector<EntityFrame>& path,
                  std::vector<std::string>& out)
{
    for (const auto& fr : distinct_frames(path)) {
        const EntityFrame& f = fr.first;
        const Art& a = art_of(f.spr);
        if (a.px.empty())
            continue;
        const int ground = f.y + a.y1 + 1; // the row right under its lowest pixel
        const int mid = f.x + (a.x0 + a.x1) / 2;
        const std::string at =
            f.x == e.x && f.y == e.y ? "" : " when at (" + std::to_string(f.x) + "," + std::to_string(f.y) + ")";
        int hx, hy;
        if (covers_rock(hmap, f, false, ground - FLOOR_SINK, hx, hy)) {
            out.push_back(where(level, hy, hx) + ": " + named(e) + " is inside rock" + at);
            return;
        }
        int held = 0;
        for (int x = f.x + a.x0; x <= f.x + a.x1; x++)
            held += holds(hmap, x, ground);
        const int width = a.x1 - a.x0 + 1;
        if (held * FLOOR_SHARE_DEN < width * FLOOR_SHARE_NUM) {
            out.push_back(where(level, ground, mid) + ": " + named(e) + " has no floor under it" + at + " (" +
                          std::to_string(held) + " of its " + std::to_string(width) + " columns held)");
            return;
        }
    }
}

// The frames a sequence shows, from its words: delay, and frame list.
struct SeqInfo {
    int delay = 0;
    std::vector<int> frames;
};
SeqInfo sequence_info(const std::vector<int16_t>& words, int seq)
{
    size_t at = 0;
    for (int s = 0; s < seq && at < words.size(); s++) {
        while (at < words.size() && words[at] != -1)
            at++;
        at++; // no header word is ever -1: this is the next sequence's word 0
    }
    SeqInfo info;
    if (at + SEQ_HEADER_WORDS >= words.size())
        return info;
    info.delay = words[at];
    for (size_t i = at + SEQ_HEADER_WORDS; i < words.size() && words[i] != -1; i++)
        info.frames.push_back(words[i]);
    return info;
}

// Sprites an entity waits for in a sequence: a creature that never gets
// them stops (a crab that never rests never walks, a step or a turn that
// never reaches its end frame never ends).
struct Needed {
    int seq;
    int16_t sprite;
};
// clang-format off
constexpr Needed NEEDED[] = {
    {SEQ_CRAB_IDLE, SPR_CRAB_REST},         {SEQ_CRAB_STEP_R, SPR_STEP_END},
    {SEQ_CRAB_STEP_L, SPR_CRAB_MID_LEFT},   {SEQ_CRAB_STEP_L, SPR_STEP_END},
    {SEQ_SHARK_TURN_L, SPR_SHARK_TURNED_L}, {SEQ_SHARK_TURN_L + 1, SPR_SHARK_TURNED_R},
    {SEQ_SWORD_RIGHT + 2, SPR_SWORD_TURNED_L}, {SEQ_SWORD_RIGHT + 3, SPR_SWORD_TURNED_R},
};
// clang-format on

// What goes wrong when `users` entities step sequence `seq` together, or
// "" when each of them, from any state the sequence can be in, is shown
// new frames and every frame it waits for.
std::string shared_fault(const std::vector<int16_t>& words, int seq, int users)
{
    const SeqInfo info = sequence_info(words, seq);
    const int n = int(info.frames.size());
    if (n == 0)
        return "";
    const bool changes =
        std::any_of(info.frames.begin(), info.frames.end(), [&](int s) { return s != info.frames[0]; });
    const int turn = users * (info.delay + 1) * n; // frames for each user to see every position
    const int warm = SHARED_WARM_TURNS * turn, span = SHARED_SPAN_TURNS * turn;
    for (int countdown = 0; countdown <= info.delay; countdown++)
        for (int position = -1; position < n; position++) {
            const auto shown = shared_sequence_run(words, seq, users, countdown, position, warm + span);
            for (int u = 0; u < users; u++) {
                const std::vector<int>& s = shown[size_t(u)];
                const std::set<int> seen(s.begin() + warm, s.end());
                const std::string who = "the " + std::to_string(u + 1) +
                                        (u == 0   ? "st"
                                         : u == 1 ? "nd"
                                                  : "rd") +
                                        " of " + std::to_string(users) + " in view";
                if (seen.count(-1) || (changes && seen.size() < 2))
                    return who + " never animates (delay " + std::to_string(info.delay) + ", " + std::to_string(n) +
                           " frames)";
                for (const Needed& need : NEEDED)
                    if (need.seq == seq && !seen.count(need.sprite))
                        return who + " never shows sprite " + std::to_string(need.sprite) + " (delay " +
                               std::to_string(info.delay) + ", " + std::to_string(n) + " frames)";
            }
        }
    return "";
}

} // namespace

const char* entity_name(int kind)
{
    return kind >= 0 && kind < NB_ENT_KINDS ? tab_kinds[kind].name : "ENTITY";
}

std::vector<std::string> check_creatures(const CompiledLevel& lv, const std::vector<sEntPlace>& list)
{
    std::vector<std::string> out;
    for (const sEntPlace& e : list) {
        if (!swims(e.kind) && !sits(e.kind))
            continue;
        const std::vector<EntityFrame>& path = entity_path(e, PATH_FRAMES, sprite_set().sequences);
        if (swims(e.kind))
            check_swimmer(lv.hmap, lv.number, e, path, out);
        else
            check_sitter(lv.hmap, lv.number, e, path, out);
    }
    return out;
}

std::vector<std::string> check_shared_sequences(int level, const std::vector<sEntPlace>& list,
                                                const std::vector<int16_t>& words)
{
    // Which sequences each entity steps, and the rows its path spans.
    struct User {
        const sEntPlace* e;
        int top, bottom;
        uint64_t seqs;
    };
    std::vector<User> users;
    for (const sEntPlace& e : list) {
        const std::vector<EntityFrame>& path = entity_path(e, PATH_FRAMES, words);
        User u{&e, LEVEL_H, 0, 0};
        for (const EntityFrame& f : path) {
            u.top = std::min(u.top, f.y);
            u.bottom = std::max(u.bottom, f.y);
            u.seqs |= f.stepped;
        }
        if (u.seqs)
            users.push_back(u);
    }
    std::vector<std::string> out;
    for (int s = 0; s < NB_SEQUENCES; s++) {
        // The view tops at which each player of s is run, and the most of
        // them that run together at one view top.
        std::vector<const User*> players;
        for (const User& u : users)
            if ((u.seqs >> s) & 1)
                players.push_back(&u);
        if (players.size() < 2)
            continue;
        int most = 0;
        std::vector<const User*> together;
        for (int top = 0; top <= VIEW_TOP_MAX; top++) {
            std::vector<const User*> in;
            for (const User* u : players)
                if (u->bottom >= top - PROCESS_ABOVE && u->top <= top + PROCESS_BELOW)
                    in.push_back(u);
            if (int(in.size()) > most) {
                most = int(in.size());
                together = in;
            }
        }
        for (int k = 2; k <= most; k++) {
            const std::string fault = shared_fault(words, s, k);
            if (fault.empty())
                continue;
            std::string who;
            for (const User* u : together)
                who += (who.empty() ? "" : " and ") + named(*u->e);
            out.push_back(where(level, together[0]->e->y, std::max<int>(0, together[0]->e->x)) + ": sequence " +
                          std::to_string(s) + ", played by " + who + ": " + fault);
            break;
        }
    }
    return out;
}
