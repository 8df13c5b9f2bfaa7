// player_test.cpp -- the hero on his own: standing, jumping, landing,
// steps and walls, the edges of the map, the head bump, steering, the hit
// flash, the hidden passage and quick taps of the action key, in small
// in-memory worlds driven by the game's real frame.
#include "hero_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr fixed_t PULL = 0x4800; // 0.28125 px

// A floor whose top row is 1022: the hero stands at y = 1000.
void flat_floor()
{
    hero_rock(0, 1022, 319, 1030);
}

// Runs frames until one ends with him standing (a landing frame).
void settle()
{
    for (int i = 0; i < 4 && flag_player_bulle != 1; i++)
        game_frame();
    ASSERT_EQ(flag_player_bulle, 1);
}

TEST(Player, StandingStillSinksAndLandsEveryThirdFrame)
{
    hero_world(100, 1000);
    flat_floor();
    const fixed_t y0 = px_fix(1000);
    const fixed_t expected[] = {y0 + PULL, y0 + PULL + 2 * PULL, y0};
    for (int i = 0; i < 9; i++) {
        game_frame();
        EXPECT_EQ(player_y, expected[i % 3]) << "frame " << i + 1;
        EXPECT_EQ(flag_player_bulle, i % 3 == 2 ? 1 : 0) << "frame " << i + 1;
        EXPECT_EQ(fix_px(player_y), 1000);
    }
}

TEST(Player, JumpArcLandingFrameAndLatch)
{
    hero_world(100, 1000);
    flat_floor();
    settle();
    hero_sounds();
    const fixed_t y0 = px_fix(1000);
    ctrl_player = CTRL_ACTION; // held for the whole arc and beyond
    std::vector<fixed_t> ys;
    std::vector<int> stood;
    for (int i = 0; i < 40; i++) {
        game_frame();
        ys.push_back(player_y);
        stood.push_back(flag_player_bulle);
    }
    for (int i = 1; i < 15; i++)
        EXPECT_LT(ys[i], ys[i - 1]) << "still rising in frame " << i + 1;
    EXPECT_EQ(ys[14], y0 - 33 * FIX_ONE - 3 * FIX_ONE / 4) << "33.75 px up after 15 frames";
    EXPECT_EQ(ys[15], ys[14]) << "holds its height in frame 16";
    EXPECT_EQ(ys[30], y0) << "back at the start in frame 31";
    EXPECT_EQ(stood[30], 0) << "no landing found in frame 31";
    EXPECT_EQ(ys[31], y0);
    EXPECT_EQ(stood[31], 1) << "lands in frame 32";
    for (int i = 32; i < 40; i++)
        EXPECT_GE(ys[i], y0) << "held jump does not jump again, frame " << i + 1;
    EXPECT_EQ(hero_sounds(), std::vector<std::string>({"jump"}));

    // Released while standing, then pressed again: a new jump.
    ctrl_player = 0;
    for (int i = 0; i < 3; i++)
        game_frame();
    ctrl_player = CTRL_ACTION;
    for (int i = 0; i < 4; i++)
        game_frame();
    EXPECT_LT(player_y, y0 - 4 * FIX_ONE);
    EXPECT_EQ(hero_sounds(), std::vector<std::string>({"jump"}));
}

TEST(Player, StepsUpToFourPixelsWallsFromFive)
{
    struct Case {
        int rise;   // px the ground rises
        bool right; // walking right (the rise from x 150 on) or left (up to x 49)
        int end_x;  // his whole-pixel x after walking
        int end_y;  // and y once settled
    };
    // clang-format off
    const Case cases[] = {
        {1, true, 160, 999}, {2, true, 160, 998}, {3, true, 160, 997}, {4, true, 160, 996},
        {5, true, 131, 1000}, {8, true, 131, 1000},
        {1, false, 40, 999}, {4, false, 40, 996},
        {5, false, 44, 1000}, {12, false, 44, 1000},
    };
    // clang-format on
    for (const Case& c : cases) {
        hero_world(100, 1000);
        flat_floor();
        if (c.right)
            hero_rock(150, 1022 - c.rise, 319, 1021);
        else
            hero_rock(0, 1022 - c.rise, 49, 1021);
        settle();
        ctrl_player = c.right ? CTRL_RIGHT : CTRL_LEFT;
        for (int i = 0; i < 20; i++)
            game_frame();
        ctrl_player = 0;
        for (int i = 0; i < 3; i++)
            game_frame();
        EXPECT_EQ(player_x, px_fix(c.end_x)) << "rise " << c.rise << (c.right ? " right" : " left");
        EXPECT_EQ(fix_px(player_y), c.end_y) << "rise " << c.rise << (c.right ? " right" : " left");
    }
}

TEST(Player, RisingHeroTakesEvenAOnePixelStepAsAWall)
{
    for (fixed_t speed : {-FIX_ONE, fixed_t(0)}) {
        hero_world(100, 1000);
        hero_rock(119, 1021, 130, 1021); // one pixel under his feet row, just right of him
        player_inc_y = speed;
        save_crds_player();
        player_x += 3 * FIX_ONE;
        player_col_mapx();
        if (speed < 0) {
            EXPECT_EQ(player_x, px_fix(100)) << "stopped beside the step";
            EXPECT_EQ(player_y, px_fix(1000));
        } else {
            EXPECT_EQ(player_x, px_fix(103)) << "climbed it";
            EXPECT_EQ(player_y, px_fix(999));
            EXPECT_EQ(old_player_y, 999) << "the climb moves his start row too";
        }
    }
}

TEST(Player, WallInColumnZeroStopsHimAtMinusFive)
{
    hero_world(20, 1000);
    flat_floor();
    hero_rock(0, 900, 0, 1021);
    settle();
    ctrl_player = CTRL_LEFT;
    for (int i = 0; i < 15; i++)
        game_frame();
    EXPECT_EQ(player_x, px_fix(-5));
}

// With no side walls and no floor, the edges of the map hold him as rock
// would: the probes never look outside the collision map.
TEST(Player, MapWithoutSideWallsHoldsHimAtItsEdges)
{
    hero_world(20, 1000);
    flat_floor();
    settle();
    ctrl_player = CTRL_LEFT;
    for (int i = 0; i < 15; i++)
        game_frame();
    EXPECT_EQ(player_x, px_fix(-6)) << "column -1 acts as a wall";

    hero_world(280, 1000);
    flat_floor();
    settle();
    ctrl_player = CTRL_RIGHT;
    for (int i = 0; i < 15; i++)
        game_frame();
    EXPECT_EQ(player_x, px_fix(320 - 19)) << "column 320 acts as a wall";

    hero_world(100, 1990); // nothing under him down to the bottom
    for (int i = 0; i < 40; i++)
        game_frame();
    EXPECT_EQ(player_y, px_fix(MAP_H - PLAYER_H)) << "lands on the row below the map";
    EXPECT_EQ(flag_player_bulle, 1);

    hero_world(100, 10);
    hero_rock(0, 32, 319, 40);
    settle();
    ctrl_player = CTRL_ACTION;
    bool bumped = false;
    for (int i = 0; i < 6; i++) {
        game_frame();
        EXPECT_GE(player_y, 0) << "never above the map, frame " << i + 1;
        bumped = bumped || (player_y == 0 && player_inc_y == 0);
    }
    EXPECT_TRUE(bumped) << "head against the row above the map";
}

TEST(Player, HeadBumpStopsTheRiseAndBurstsHisBubbleSilently)
{
    hero_world(100, 1010);
    hero_rock(0, 990, 319, 999); // ceiling: his head stops at row 1000
    // A large bubble under him rising 2 px a frame; its surface is 1 px
    // below its top under all three of his probe columns.
    sBulle& b = hero_bubble(0, 3, 96, 1010 + PLAYER_H - 1, 40, -2);
    const uint16_t bonus_calls = timer_bonus_bulle;
    int bump_frame = 0;
    for (int i = 1; i <= 10 && bump_frame == 0; i++) {
        game_frame();
        if (b.pop != 0)
            bump_frame = i;
        else
            EXPECT_EQ(pt_player_bulle, &b) << "riding it in frame " << i;
    }
    ASSERT_EQ(bump_frame, 6) << "1008, 1006, 1004, 1002, 1000, then the ceiling";
    EXPECT_EQ(b.life, 0);
    EXPECT_EQ(b.pop, 1) << "its burst starts stepping in the next frame";
    EXPECT_EQ(player_y, px_fix(1000));
    EXPECT_EQ(player_inc_y, 0);
    EXPECT_TRUE(hero_sounds().empty()) << "no pop, no bonus";
    EXPECT_EQ(timer_bonus_bulle, bonus_calls) << "no bonus draw";
}

TEST(Player, SteeringFromTheControls)
{
    struct Case {
        uint32_t ctrl;
        uint8_t no_move;
        int dx;
        int seq;
    };
    const Case cases[] = {
        {CTRL_LEFT, 0, -3, SEQ_PLAYER_LEFT},
        {CTRL_RIGHT, 0, 3, SEQ_PLAYER_RIGHT},
        {CTRL_LEFT | CTRL_RIGHT, 0, -3, SEQ_PLAYER_LEFT},
        {0, 0, 0, SEQ_PLAYER_STAND},
        {CTRL_RIGHT, 1, 0, SEQ_PLAYER_STAND},
    };
    for (const Case& c : cases) {
        hero_world(100, 1000);
        ctrl_player = c.ctrl;
        flag_player_no_move = c.no_move;
        dpl_player();
        EXPECT_EQ(player_x, px_fix(100 + c.dx)) << "ctrl " << c.ctrl << " no_move " << int(c.no_move);
        EXPECT_EQ(pt_seq_player, pt_seq[c.seq]) << "ctrl " << c.ctrl;
    }

    // A new sequence starts from its first frame; the current one runs on.
    hero_world(100, 1000);
    ctrl_player = CTRL_RIGHT;
    dpl_player();
    anim_player();
    EXPECT_EQ(player_spr, HERO_SPR_RIGHT);
    dpl_player();
    anim_player();
    EXPECT_EQ(player_spr, HERO_SPR_RIGHT + 1) << "not restarted";
    ctrl_player = CTRL_LEFT;
    dpl_player();
    anim_player();
    EXPECT_EQ(player_spr, HERO_SPR_LEFT);
}

TEST(Player, HitFlashEveryOtherPairOfFramesWithinTheTable)
{
    struct Case {
        int16_t spr;
        uint8_t hit;
        int flash; // sprite in the flash phases
    };
    // clang-format off
    const Case cases[] = {
        {0, 1, 2}, {5, 1, 0}, {9, 1, 4}, {14, 1, 25}, {24, 1, 35},
        {25, 1, 25},   // beyond the table: his own sprite
        {200, 1, 200},
        {9, 0, 9},     // not touched: no flash
    };
    // clang-format on
    hero_world(100, 1000);
    hero_fake_sprites();
    for (const Case& c : cases) {
        player_spr = c.spr;
        flag_player_hit = c.hit;
        timer_player_hit = 0;
        for (int n = 1; n <= 8; n++) {
            hero_clear_buffer();
            aff_player();
            const int shown = hero_sprite_at(100, 1000 - offset_map_y);
            const bool phase = (n % 4) == 2 || (n % 4) == 3;
            EXPECT_EQ(shown, phase ? c.flash : c.spr) << "sprite " << c.spr << " counter " << n;
        }
    }
}

// The passage's map: a wall in column 0 and a floor under each of its spots.
void passage_map()
{
    hero_rock(0, 1100, 0, 1700);
    hero_rock(0, 1585 + PLAYER_H, 80, 1585 + PLAYER_H + 4);
    hero_rock(0, 1234 + PLAYER_H, 80, 1234 + PLAYER_H + 4);
}

// Runs the frames of one passage; returns how many frames ended in each
// of its states, and the number of frames it took.
int run_passage(int per_state[7])
{
    int frames = 0;
    do {
        game_frame();
        frames++;
        if (flag_secret < 7)
            per_state[flag_secret]++;
    } while (flag_secret != 0 && frames < 400);
    return frames;
}

TEST(Player, HiddenPassageTakes206FramesEachWay)
{
    hero_world(-5, 1585);
    passage_map();
    int up[7] = {};
    EXPECT_EQ(run_passage(up), 206);
    EXPECT_EQ(up[1], 13);
    EXPECT_EQ(up[2], 176);
    EXPECT_EQ(up[3], 16);
    EXPECT_EQ(player_x, px_fix(-1));
    EXPECT_EQ(fix_px(player_y), 1234);
    EXPECT_EQ(lives, 4) << "the passage's extra life";

    // Back to the wall, and down the other way.
    ctrl_player = CTRL_LEFT;
    for (int i = 0; i < 3 && player_x != px_fix(-5); i++)
        game_frame();
    ASSERT_EQ(player_x, px_fix(-5));
    ASSERT_EQ(fix_px(player_y), 1234);
    ctrl_player = 0;
    int down[7] = {};
    EXPECT_EQ(run_passage(down), 206);
    EXPECT_EQ(down[4], 13);
    EXPECT_EQ(down[5], 176);
    EXPECT_EQ(down[6], 16);
    EXPECT_EQ(player_x, px_fix(-1));
    EXPECT_EQ(fix_px(player_y), 1585);
    EXPECT_EQ(lives, 5);
}

TEST(Player, HiddenPassageNeedsTheExactSpotAndAFreePopUpForItsLife)
{
    struct Case {
        int x, y;
        uint16_t state;
    };
    const Case cases[] = {
        {-5, 1585, 1}, {-5, 1234, 4}, {-4, 1585, 0}, {-5, 1586, 0}, {-6, 1234, 0}, {-5, 1233, 0},
    };
    for (const Case& c : cases) {
        hero_world(c.x, c.y);
        gere_secret_bonus();
        EXPECT_EQ(flag_secret, c.state) << c.x << "," << c.y;
        EXPECT_EQ(lives, c.state != 0 ? 4 : 3) << c.x << "," << c.y;
        EXPECT_EQ(timer_secret_bonus, c.state != 0 ? 192 : 0);
        if (c.state != 0) {
            EXPECT_EQ(tab_spr_bonus[0].bonus, BONUS_LIFE);
            EXPECT_EQ(tab_spr_bonus[0].x, c.x);
            EXPECT_EQ(tab_spr_bonus[0].y, c.y);
            EXPECT_EQ(pt_seq_player, pt_seq[SEQ_PLAYER_LEFT]);
        }
    }

    hero_world(-5, 1585);
    for (sSprBonus& b : tab_spr_bonus)
        b.bonus = BONUS_100;
    timer_oxygen_low = 50;
    gere_secret_bonus();
    EXPECT_EQ(flag_secret, 1) << "the passage opens all the same";
    EXPECT_EQ(lives, 3) << "no slot, no life";
    EXPECT_EQ(timer_oxygen_low, 0);
}

// ---- quick taps of the action key -----------------------------------------

// What he stands on: the flat floor, or the back of a whale that keeps
// still under him (the entity pass forgets the whale every frame, so it
// is put back before each one).
enum Ground { ON_FLOOR, ON_WHALE };
Ground ground;

void ground_frame()
{
    if (ground == ON_WHALE) {
        baleine_x = 100;
        baleine_y = 1000;
        baleine_dir = -1; // swimming left its back's top is columns 9..25: he stands at y 980
    }
    game_frame();
}

// What a run of frames showed: the frames (from 1) in which a jump began
// (its sound) and those whose support test found support.
struct TapRun {
    std::vector<int> jumps, stood;
};

// Plays `frames` frames from the world as it stands, the action key held
// in the frames listed in `held` (from 1).
TapRun play_taps(int frames, const std::vector<int>& held)
{
    TapRun run;
    for (int f = 1; f <= frames; f++) {
        ctrl_player = std::count(held.begin(), held.end(), f) ? CTRL_ACTION : 0;
        ground_frame();
        const std::vector<std::string> s = hero_sounds();
        if (std::find(s.begin(), s.end(), "jump") != s.end())
            run.jumps.push_back(f);
        if (flag_player_bulle == 1)
            run.stood.push_back(f);
    }
    ctrl_player = 0;
    return run;
}

// The frames first..last.
std::vector<int> frames_from(int first, int last)
{
    std::vector<int> v;
    for (int f = first; f <= last; f++)
        v.push_back(f);
    return v;
}

// Standing still on `g`, the last frame a landing.
void stand_on(Ground g)
{
    ground = g;
    if (g == ON_FLOOR) {
        hero_world(100, 1000);
        flat_floor();
    } else {
        hero_world(109, 980);
    }
    for (int i = 0; i < 4 && flag_player_bulle != 1; i++)
        ground_frame();
    ASSERT_EQ(flag_player_bulle, 1);
    hero_sounds();
}

TEST(Player, EveryQuickTapStandingStillJumpsAtTheNextSupport)
{
    // Standing still he has support one frame in three: the pull moves
    // him down, the floor or the whale's back catches him again.  A tap
    // begun in the frame after a landing jumps at once; one begun 1 or 2
    // frames later is kept, and jumps in the next frame with support:
    // frame 3 or 2 of the tap, whatever its length.
    const int jump_frame[3] = {1, 3, 2}; // by frames between the landing and the tap
    int got[2][3][3];                    // ground, tap length - 1, frames since the landing
    std::string table = "frame of the tap in which he jumps (- lost), by frames since a landing:\n"
                        "                    0  1  2\n";
    for (Ground g : {ON_FLOOR, ON_WHALE}) {
        for (int tap = 1; tap <= 3; tap++) {
            char row[64];
            std::snprintf(row, sizeof row, "%s %d-frame tap:", g == ON_FLOOR ? "floor" : "whale", tap);
            table += row;
            for (int phase = 0; phase < 3; phase++) {
                stand_on(g);
                const TapRun run = play_taps(phase + 8, frames_from(phase + 1, phase + tap));
                got[g][tap - 1][phase] = run.jumps.size() == 1 ? run.jumps[0] - phase : -int(run.jumps.size());
                const int n = got[g][tap - 1][phase];
                std::snprintf(row, sizeof row, n > 0 ? "  %d" : n == 0 ? "  -" : "  x", n); // x: more than one jump
                table += row;
            }
            table += "\n";
        }
    }
    std::printf("%s", table.c_str());
    for (int g = 0; g < 2; g++)
        for (int tap = 1; tap <= 3; tap++)
            for (int phase = 0; phase < 3; phase++)
                EXPECT_EQ(got[g][tap - 1][phase], jump_frame[phase])
                    << (g == ON_FLOOR ? "floor" : "whale") << ", " << tap << "-frame tap begun " << phase
                    << " frames after a landing (a negative count: that many jumps)";

    // A kept press makes the very jump a held key makes: 33.75 px up
    // after 15 frames, back at the start in the 31st, landing in the 32nd.
    stand_on(ON_FLOOR);
    TapRun run = play_taps(3 + 32, {2}); // begun a frame after the landing: jumps in frame 4
    ASSERT_EQ(run.jumps, std::vector<int>({4}));
    EXPECT_EQ(run.stood, std::vector<int>({3, 3 + 32})) << "support before the jump, then its landing";
    EXPECT_EQ(player_y, px_fix(1000));
    stand_on(ON_FLOOR);
    run = play_taps(3 + 15, {2});
    EXPECT_EQ(player_y, px_fix(1000) - 33 * FIX_ONE - 3 * FIX_ONE / 4);
}

TEST(Player, APressWithoutSupportIsKeptTwoFramesAndTheLatchStaysStrict)
{
    // A 1-frame tap begun `begun` frames from the first frame with support
    // after a landing (negative: before it).  A press begun without support
    // is kept 2 frames, then forgotten.  After a jump whose key was let go
    // in the air the latch still waits for a frame with support and the
    // key up (the landing's first), so taps begun up to it are refused and
    // the next ones are kept as on a floor.
    constexpr int NONE = 99;
    struct Case {
        bool after_jump;
        int begun;
        int jumps_at; // frames from that first frame with support, or NONE
    };
    const Case cases[] = {
        {false, -3, NONE}, {false, -2, 0},  {false, -1, 0}, {false, 0, 0}, {true, -2, NONE},
        {true, -1, NONE},  {true, 0, NONE}, {true, 1, 3},   {true, 2, 3},
    };
    for (const Case& c : cases) {
        const auto world = [&] {
            if (c.after_jump) {
                stand_on(ON_FLOOR);
            } else {
                ground = ON_FLOOR;
                hero_world(100, 900);
                flat_floor();
            }
        };
        const std::vector<int> jump = c.after_jump ? std::vector<int>{1} : std::vector<int>{};
        // Where the landing falls: the same world played without the tap.
        world();
        const TapRun dry = play_taps(60, jump);
        ASSERT_FALSE(dry.stood.empty());
        ASSERT_EQ(dry.jumps, jump);
        const int support = dry.stood[0] + 1;
        if (c.after_jump) {
            ASSERT_EQ(support, 33) << "the arc lands in its 32nd frame";
        }

        world();
        std::vector<int> held = jump;
        held.push_back(support + c.begun);
        std::vector<int> want = jump;
        if (c.jumps_at != NONE)
            want.push_back(support + c.jumps_at);
        EXPECT_EQ(play_taps(60, held).jumps, want)
            << (c.after_jump ? "after a jump" : "after a fall") << ", tap begun " << c.begun << " frames from support";
    }
}

} // namespace
