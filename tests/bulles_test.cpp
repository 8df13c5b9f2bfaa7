// bulles_test.cpp -- the bubble pool: births and their columns, a full
// pool, leaving the view, the top band, the shared animation, the contact
// test and riding, the wear and the burst, the whale's back, the glide to
// the surface and its end, the bubble bonus and the score pop-ups.
#include "glibc_rand.h"
#include "hero_fixture.h"

#include <gtest/gtest.h>

namespace {

int free_slots()
{
    int n = 0;
    for (const sBulle& b : tab_bulles)
        n += b.life == 0 && b.pop == 0;
    return n;
}

bool armed(int16_t timer)
{
    return timer >= -191 && timer <= -64;
}

TEST(Bulles, ColumnGivesItsBubbleWhenItsWaitIsOver)
{
    struct Case {
        int size, col, level, wait; // wait: frames from re-arming to the birth
        int x, life;
        fixed_t inc_y, acc_y;
    };
    // clang-format off
    const Case cases[] = {
        {0, 6, 5, 65, 266, 18 - 12, -6 * FIX_ONE, -256},
        {3, 7, 1, 192, 280, 52, -3 * FIX_ONE, -512},
        {2, 0, 3, 100, 17, 27 - 6, -2 * FIX_ONE, -256},
        {3, 0, 4, 65, 0, 38 - 9, -2 * FIX_ONE, -2048},
        {1, 5, 2, 70, 200, 36 - 4, -3 * FIX_ONE, -512},
    };
    // clang-format on
    for (const Case& c : cases) {
        hero_world();
        num_map = uint16_t(c.level);
        offset_map_y = 1000;
        tab_timer_bulles[c.size][c.col] = int16_t(1 - c.wait);
        for (int f = 1; f < c.wait; f++)
            live_bulles();
        EXPECT_EQ(free_slots(), NB_BULLES) << "no bubble before frame " << c.wait;
        live_bulles();
        const sBulle& b = tab_bulles[0];
        ASSERT_NE(b.life, 0) << "size " << c.size << " column " << c.col;
        EXPECT_EQ(b.x, px_fix(c.x));
        EXPECT_EQ(b.y, px_fix(1000 + 240));
        EXPECT_EQ(b.life, c.life);
        EXPECT_EQ(b.inc_y, c.inc_y);
        EXPECT_EQ(b.acc_y, c.acc_y);
        EXPECT_EQ(b.spr, 39 + 4 * c.size);
        EXPECT_EQ(b.size, c.size);
        EXPECT_EQ(b.num_col, c.col);
        EXPECT_EQ(b.pop, 0);
        EXPECT_LE(b.phase, 3);
        EXPECT_EQ(tab_timer_bulles[c.size][c.col], 1) << "busy while its bubble is out";
        EXPECT_EQ(free_slots(), NB_BULLES - 1);
    }

    // Steering off (the glide): no births at all.
    hero_world();
    tab_timer_bulles[0][0] = 0;
    flag_player_no_move = 1;
    live_bulles();
    EXPECT_EQ(free_slots(), NB_BULLES);
}

TEST(Bulles, BirthIntoAFullPoolIsLostAndTheColumnWaitsAgain)
{
    hero_world();
    for (int i = 0; i < NB_BULLES; i++)
        hero_bubble(i, 1, 100, 1000, 20);
    tab_bulles[3].life = 0; // bursting still holds its slot
    tab_bulles[3].pop = 2;
    tab_timer_bulles[2][4] = 0;
    insert_bulle(2, 1200, 0);
    for (const sBulle& b : tab_bulles)
        EXPECT_EQ(b.size, 1) << "nothing born";
    EXPECT_TRUE(armed(tab_timer_bulles[2][4])) << tab_timer_bulles[2][4];

    // With slots 5 and 8 free the lowest one takes it.
    tab_bulles[5] = sBulle{};
    tab_bulles[8] = sBulle{};
    tab_timer_bulles[2][4] = 0;
    insert_bulle(2, 1200, 0);
    EXPECT_EQ(tab_bulles[5].size, 2);
    EXPECT_EQ(tab_bulles[8].life, 0);
    EXPECT_EQ(tab_timer_bulles[2][4], 1);
}

TEST(Bulles, LeavingTheViewFreesTheSlotSilently)
{
    struct Case {
        int y; // whole px after its move (it does not move here)
        bool bursting;
        bool gone;
    };
    // clang-format off
    const Case cases[] = {
        {1000 + 312, false, true}, {1000 + 311, false, false},
        {1000 - 40, false, true}, {1000 - 39, false, false},
        {1000 + 400, true, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        hero_world(100, 1100);
        offset_map_y = 1000;
        sBulle& b = hero_bubble(0, 2, 100, c.y, 20);
        b.num_col = 3;
        if (c.bursting) {
            b.life = 0;
            b.pop = 3;
        }
        move_bulles();
        EXPECT_EQ(b.life == 0 && b.pop == 0, c.gone && !c.bursting) << "y " << c.y;
        EXPECT_EQ(b.life != 0, !c.gone && !c.bursting) << "y " << c.y;
        EXPECT_EQ(armed(tab_timer_bulles[2][3]), c.gone) << "y " << c.y;
        if (c.bursting) {
            EXPECT_EQ(b.pop, 3) << "a burst runs its course";
        }
        EXPECT_TRUE(hero_sounds().empty());
    }
}

TEST(Bulles, BubblesInTheTopBandBurstUnlessTheyCarryTheHero)
{
    struct Case {
        int y;
        bool heros;  // found under him by the last contact test
        bool stands; // and he stood on it
        bool bursts;
    };
    // clang-format off
    const Case cases[] = {
        {159, false, false, true}, {160, false, false, false}, {100, false, false, true},
        {159, true, true, false},
        {159, true, false, true}, // only passing over it in a jump: no glide without him
    };
    // clang-format on
    for (const Case& c : cases) {
        hero_world(100, 100);
        offset_map_y = 0;
        sBulle& b = hero_bubble(0, 0, 100, c.y, 20);
        pt_player_bulle = c.heros ? &b : nullptr;
        flag_player_bulle = c.stands ? 1 : 0;
        move_bulles();
        EXPECT_EQ(b.pop == 1 && b.life == 0, c.bursts) << "y " << c.y;
        EXPECT_EQ(flag_player_no_move, c.heros && c.stands ? 1 : 0) << "the glide starts only under him";
        EXPECT_EQ(hero_sounds(), c.bursts ? std::vector<std::string>{"pop"} : std::vector<std::string>{});
    }
}

TEST(Bulles, SharedAnimationShowsEachFrameThreeTimesAndPhasesLag)
{
    hero_world();
    std::vector<int> shown[4];
    for (int f = 0; f < 13; f++) {
        anim_bulles();
        for (int k = 0; k < 4; k++)
            shown[k].push_back(tab_seq_bulles[3][k]);
    }
    const std::vector<int> big = {51, 51, 51, 52, 52, 52, 53, 53, 53, 51, 51, 51, 52};
    EXPECT_EQ(shown[0], big);
    for (int k = 1; k < 4; k++)
        for (int f = k; f < 13; f++)
            EXPECT_EQ(shown[k][f], shown[0][f - k]) << "phase " << k << " frame " << f;
    EXPECT_EQ(tab_seq_bulles[0][0], 39) << "the small ones loop over four frames: 39 40 41 42 39";

    // A moving bubble shows its phase's entry.
    sBulle& b = hero_bubble(0, 3, 100, 1000, 20);
    b.phase = 2;
    offset_map_y = 900;
    move_bulles();
    EXPECT_EQ(b.spr, tab_seq_bulles[3][2]);
}

TEST(Bulles, ContactFindsTheHighestSurfaceUnderHim)
{
    // A size-1 bubble at (100, 1000): its top row for him is 978.
    struct Case {
        int px, py;
        int support; // player_bulle_y after the test, 2200 = none
    };
    // clang-format off
    const Case cases[] = {
        {94, 978, 979},  // probes at columns 0 (5), 10 (1), 5 (1)
        {94, 989, 979},  // lowest he may be
        {94, 990, 2200}, // one row too low
        {94, 977, 2200}, // above its top
        {85, 980, 982},  // only the right probe, column 1 (4)
        {84, 980, 2200}, // beside it
        {126, 980, 2200},
        {110, 980, 2200}, // probes over columns 16..26: no surface there
    };
    // clang-format on
    for (const Case& c : cases) {
        hero_world(c.px, c.py);
        sBulle& b = hero_bubble(4, 1, 100, 1000, 20);
        player_bulle_y = PLAYER_NO_SUPPORT;
        col_bulles_player();
        EXPECT_EQ(player_bulle_y, c.support) << c.px << "," << c.py;
        EXPECT_EQ(pt_player_bulle, c.support != 2200 ? &b : nullptr) << c.px << "," << c.py;
    }

    // Two at the same height: the later slot wins; so does a bubble over
    // the whale's back at the same height.
    hero_world(94, 980);
    hero_bubble(2, 1, 100, 1000, 20);
    sBulle& later = hero_bubble(7, 1, 100, 1000, 20);
    player_bulle_y = 979; // as if the whale's back were there
    col_bulles_player();
    EXPECT_EQ(pt_player_bulle, &later);
}

TEST(Bulles, HeIsPutOnASurfaceOneToNinePixelsAbove)
{
    for (int below : {-1, 0, 1, 5, 9, 10, 20}) {
        hero_world(100, 1000 + below);
        player_y += 0x8000; // any fraction
        player_inc_y = 3 * FIX_ONE;
        player_bulle_y = 1000;
        dpl_player_bulle();
        const bool caught = below >= 1 && below <= 9;
        EXPECT_EQ(player_y, caught ? px_fix(1000) : px_fix(1000 + below) + 0x8000) << below;
        EXPECT_EQ(flag_player_bulle, caught ? 1 : 0) << below;
        EXPECT_EQ(player_inc_y, caught ? 0 : 3 * FIX_ONE) << below;
    }

    // The same through a real frame: caught 9 px under its surface, not 10.
    for (int below : {9, 10}) {
        hero_world(94, 979 + below);
        hero_rock(0, 1060, 319, 1070);
        hero_bubble(0, 1, 100, 1000 + 1, 20, -1); // rises to 1000 in the frame
        game_frame();
        EXPECT_EQ(fix_px(player_y), below == 9 ? 979 : 979 + below) << below;
    }
}

TEST(Bulles, RiddenBubbleWearsOutAndItsBurstFreesTheSlot)
{
    hero_world(94, 979);
    timer_bonus_bulle = 0; // the wear's bonus draw is not due
    sBulle& b = hero_bubble(0, 1, 100, 1000, 7);
    b.num_col = 2;
    int carried = 0, burst_frame = 0;
    for (int f = 1; f <= 12 && burst_frame == 0; f++) {
        game_frame();
        carried += pt_player_bulle == &b;
        if (b.pop != 0) {
            burst_frame = f;
            EXPECT_EQ(b.pop, 2) << "its burst steps in the frame it wore out (pop_bulles after the wear)";
            EXPECT_EQ(hero_sounds(), std::vector<std::string>({"pop", "bonus"}));
        }
    }
    EXPECT_EQ(burst_frame, 7) << "a life of 7 carries him 7 frames";
    EXPECT_EQ(carried, 7);
    EXPECT_EQ(timer_bonus_bulle, 1);

    // The burst: its sprite in 5 calls, free in the 6th.
    hero_world();
    sBulle& p = hero_bubble(0, 3, 100, 1000, 0);
    p.pop = 1;
    p.num_col = 6;
    for (int call = 1; call <= 5; call++) {
        pop_bulles();
        EXPECT_EQ(p.spr, 57) << call;
        EXPECT_NE(p.pop, 0) << call;
    }
    EXPECT_EQ(tab_timer_bulles[3][6], 1);
    pop_bulles();
    EXPECT_EQ(p.pop, 0);
    EXPECT_EQ(p.life, 0);
    EXPECT_TRUE(armed(tab_timer_bulles[3][6]));
}

TEST(Bulles, JumpingOffBurstsHisBubbleWithPopAndJump)
{
    hero_world(94, 979);
    timer_bonus_bulle = 0;
    sBulle& b = hero_bubble(0, 1, 100, 1000, 30);
    for (int f = 0; f < 3 && flag_player_bulle != 1; f++)
        game_frame(); // until a frame puts him back on it
    ASSERT_EQ(flag_player_bulle, 1);
    hero_sounds();
    ctrl_player = CTRL_ACTION;
    game_frame();
    EXPECT_EQ(b.life, 0);
    EXPECT_EQ(b.pop, 2) << "its burst steps in the frame of the jump";
    EXPECT_EQ(hero_sounds(), std::vector<std::string>({"pop", "jump"}));
    EXPECT_EQ(timer_bonus_bulle, 1);
    EXPECT_LT(player_inc_y, 0);

    // Jumping off a bubble that wore out under him the frame before does
    // not burst it a second time.
    hero_world(94, 979);
    sBulle& w = hero_bubble(0, 1, 100, 1000, 3);
    game_frame();
    game_frame();
    game_frame(); // worn out in this frame, which puts him back on it
    ASSERT_NE(w.pop, 0);
    ASSERT_EQ(flag_player_bulle, 1);
    const uint16_t pop_before = w.pop;
    const uint16_t calls = timer_bonus_bulle;
    hero_sounds();
    ctrl_player = CTRL_ACTION;
    game_frame();
    EXPECT_EQ(w.pop, pop_before + 1) << "the burst runs on";
    EXPECT_EQ(timer_bonus_bulle, calls);
    EXPECT_EQ(hero_sounds(), std::vector<std::string>({"jump"}));
}

TEST(Bulles, WhalesBackCarriesHimFromEitherSide)
{
    struct Case {
        int16_t dir;
        int px;    // his x; the whale is at (100, 1000)
        int above; // px he is below the back's support height
        fixed_t speed;
        int16_t whale_x;
        bool caught;
    };
    // Swimming left the back's top is columns 9..25, swimming right 54..70;
    // standing on the top his y is 980.  Over depth 9 (row 0, column 60)
    // it is 989 and he is caught from 1 to 6 px below.
    // clang-format off
    const Case cases[] = {
        {-1, 109, 8, 0, 100, true},   {-1, 109, 9, 0, 100, false},
        {-1, 109, 1, 0, 100, true},   {-1, 109, 8, -1, 100, false}, // rising
        {-1, 109, 8, 0, -1, false},   // no whale
        {1, 149, 8, 0, 100, true},    {1, 149, 9, 0, 100, false},
        {-1, 96, 8, 0, 100, true},    // swimming left its head is under his right probe
        {1, 96, 8, 0, 100, false},    // swimming right there is no back there
        {-1, 154, 6, 0, 100, true},   {-1, 154, 7, 0, 100, false},
        {-1, 164, 3, 0, 100, false},  // both probes past its back
        {1, 88, 3, 0, 100, false},    // probes left of the sprite
    };
    // clang-format on
    for (const Case& c : cases) {
        hero_world(c.px, 0);
        baleine_x = c.whale_x;
        baleine_y = 1000;
        baleine_dir = c.dir;
        const int top = c.px == 154 ? 989 : 980;
        player_y = px_fix(top + c.above);
        player_inc_y = c.speed;
        player_bulle_y = PLAYER_NO_SUPPORT;
        pt_player_bulle = &tab_bulles[0];
        dpl_player_baleine();
        dpl_player_bulle();
        EXPECT_EQ(fix_px(player_y), c.caught ? top : top + c.above)
            << "dir " << c.dir << " x " << c.px << " below " << c.above;
        if (c.caught) {
            EXPECT_EQ(pt_player_bulle, nullptr) << "the whale is not a bubble";
        }
    }

    // Standing on it while it swims right under him: he keeps his x, goes
    // down its sloping back (987 to 990) and falls once, in frame 12,
    // neither probe is over it.
    hero_world(109, 987);
    baleine_y = 1000;
    baleine_dir = 1;
    for (int f = 0; f < 24; f++) {
        baleine_x = int16_t(100 + f); // swims right 1 px a frame
        game_frame();
        EXPECT_EQ(player_x, px_fix(109));
        if (f < 12) {
            EXPECT_LE(fix_px(player_y), 990) << "on its back in frame " << f;
        }
    }
    EXPECT_GT(fix_px(player_y), 1000) << "fallen off";
}

// A glide under way: hero at (x, y), riding bubble 0 in the top band.
sBulle& glide_world(int x, int y, int bubble_y)
{
    hero_world(x, y);
    offset_map_y = 0;
    sBulle& b = hero_bubble(0, 3, x - 4, bubble_y, 10);
    pt_player_bulle = &b;
    flag_player_bulle = 1; // he stands on it
    return b;
}

TEST(Bulles, GlideStartsAndStepsTowardsTheSurfaceSpot)
{
    sBulle& b = glide_world(100, 150, 160); // rises to 158 in its move
    player_x += 0x1234;                     // fractions are cleared at the start
    b.inc_y = -FIX_ONE;
    b.acc_y = -256;
    timer_oxygen_low = 5;
    timer_secret_bonus = 6;
    timer_inc_oxygene = 8;
    move_bulles();
    EXPECT_EQ(flag_player_no_move, 1);
    EXPECT_EQ(player_goal_incx, 34944);
    EXPECT_EQ(player_goal_incy, -65520);
    EXPECT_EQ(player_x, px_fix(100));
    EXPECT_EQ(b.inc_y, 0);
    EXPECT_EQ(b.acc_y, 0);
    EXPECT_EQ(b.life, 10);
    EXPECT_EQ(timer_oxygen_low + timer_secret_bonus + timer_inc_oxygene, 0);
    const fixed_t bx = b.x, by = b.y, hy = player_y;

    move_bulles(); // two steps a frame
    EXPECT_EQ(player_x, px_fix(100) + 2 * 34944);
    EXPECT_EQ(player_y, hy - 2 * 65520);
    EXPECT_EQ(b.x, bx + 2 * 34944);
    EXPECT_EQ(b.y, by - 2 * 65520);

    // No wear during the glide, and no births.
    b.life = 3;
    tab_timer_bulles[0][0] = 0;
    gere_bulles();
    EXPECT_EQ(b.life, 10);
    EXPECT_EQ(tab_bulles[1].life, 0);
}

TEST(Bulles, GlideEndsAtTheSpotOrOnceItsRowIsPassed)
{
    struct Case {
        int x, y;
        bool ends;
    };
    // Gliding up and right.  The last row is a hero the bubble contact left
    // a row above the target: an exact test would carry him on upward.
    const Case cases[] = {{148, 60, true}, {147, 60, false}, {148, 61, false}, {148, 59, true}};
    for (const Case& c : cases) {
        sBulle& b = glide_world(c.x, c.y, c.y + PLAYER_H - 1);
        flag_player_no_move = 1;
        player_goal_incx = 1000;
        player_goal_incy = -1000;
        move_bulles();
        EXPECT_EQ(flag_bonus_endlevel, c.ends ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(b.pop, c.ends ? 1 : 0);
        EXPECT_EQ(hero_sounds(), c.ends ? std::vector<std::string>{"pop"} : std::vector<std::string>{});
        if (c.ends) {
            EXPECT_EQ(player_y, px_fix(c.y)) << "he stays where he is";
        }
    }
}

// A real ride into the top band: a small bubble of column 0 with its real
// speed carries him from row 170.  The contact leaves him at row 59 in the
// frame that reaches the spot's column, never at (148, 60) exactly.
TEST(Bulles, GlideEndsTheLevelWhereAnExactTestWouldMissIt)
{
    hero_world(19, 170);
    offset_map_y = 0;
    sBulle& b = hero_bubble(0, 0, 26, 170 + PLAYER_H - 1, 40, -4);
    b.acc_y = -256;
    bool exact = false, passed = false;
    int frames = 0;
    while (flag_bonus_endlevel == 0 && frames < 300) {
        if (flag_player_no_move && pt_player_bulle == &b) {
            exact = exact || (fix_px(player_x) == 148 && fix_px(player_y) == 60);
            passed = passed || (fix_px(player_x) == 148 && fix_px(player_y) == 59);
        }
        game_frame();
        frames++;
    }
    EXPECT_EQ(flag_bonus_endlevel, 1) << "the level ends";
    EXPECT_FALSE(exact) << "never exactly at the spot";
    EXPECT_TRUE(passed) << "left a row above it";
    EXPECT_EQ(fix_px(player_x), 148);
    EXPECT_NE(b.pop, 0);
}

TEST(Bulles, BonusEveryEighthCallOnEvenOdds)
{
    hero_world();
    glibc_srand(7);
    timer_bonus_bulle = 0;
    sBulle& b = hero_bubble(0, 2, 100, 500, 0);
    int given = 0;
    for (int call = 1; call <= 800; call++) {
        const uint32_t before = score;
        bonus_bulle(&b);
        if (tab_spr_bonus[0].bonus != 0) {
            EXPECT_EQ(call % 8, 0) << "call " << call;
            EXPECT_EQ(tab_spr_bonus[0].bonus, BONUS_100);
            EXPECT_EQ(tab_spr_bonus[0].x, 100 + tab_off_bbonus[2][0]) << "over the bubble, by its size";
            EXPECT_EQ(tab_spr_bonus[0].y, 500 + tab_off_bbonus[2][1]);
            EXPECT_EQ(score, before + 100);
            given++;
            tab_spr_bonus[0].bonus = 0;
        }
    }
    EXPECT_GT(given, 20) << "about half of the 100 chances";
    EXPECT_LT(given, 80);

    // The count survives a new level.
    timer_bonus_bulle = 5;
    init_bulles();
    EXPECT_EQ(timer_bonus_bulle, 5);
    hero_bubble(0, 2, 100, 500, 0); // the pool was emptied

    // Each size has its own offset.
    for (int size = 0; size < NB_BULLE_SIZES; size++) {
        const int16_t* off = tab_off_bbonus[size];
        b.size = uint16_t(size);
        tab_spr_bonus[0].bonus = 0;
        for (int k = 0; k < 64 && tab_spr_bonus[0].bonus == 0; k++)
            bonus_bulle(&b);
        EXPECT_EQ(tab_spr_bonus[0].x, 100 + off[0]) << size;
        EXPECT_EQ(tab_spr_bonus[0].y, 500 + off[1]) << size;
    }
}

TEST(PopUps, SlotsAwardsAndAFullTable)
{
    hero_world();
    const int16_t kinds[] = {BONUS_100, BONUS_500, BONUS_1000, BONUS_LIFE, BONUS_100, BONUS_100, BONUS_100, BONUS_100};
    for (int i = 0; i < 8; i++)
        add_spr_bonus(int16_t(10 * i), 500, kinds[i], BONUS_TIMER);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(tab_spr_bonus[i].bonus, kinds[i]);
        EXPECT_EQ(tab_spr_bonus[i].x, 10 * i);
        EXPECT_EQ(tab_spr_bonus[i].timer, BONUS_TIMER);
    }
    EXPECT_EQ(score, 100u + 500 + 1000 + 4 * 100);
    EXPECT_EQ(lives, 4);
    EXPECT_EQ(hero_sounds().size(), 8u);

    add_spr_bonus(0, 0, BONUS_LIFE, BONUS_TIMER); // no slot: nothing at all
    EXPECT_EQ(lives, 4);
    EXPECT_TRUE(hero_sounds().empty());

    tab_spr_bonus[2].bonus = 0;
    add_spr_bonus(7, 7, BONUS_500, BONUS_TIMER);
    EXPECT_EQ(tab_spr_bonus[2].x, 7) << "the lowest free slot";
}

TEST(PopUps, RisesFourteenFramesThenFreesItsSlot)
{
    hero_world();
    hero_fake_sprites();
    offset_map_y = 400;
    add_spr_bonus(50, 500, BONUS_100, BONUS_TIMER);
    const int phases[] = {110, 109, 110, 111, 110, 109, 110, 111, 110, 109, 110, 111, 110, 109};
    for (int call = 1; call <= 14; call++) {
        hero_clear_buffer();
        aff_spr_bonus();
        EXPECT_EQ(hero_sprite_at(50, 500 - 2 * call - 400), phases[call - 1]) << "call " << call;
    }
    EXPECT_EQ(tab_spr_bonus[0].y, 472) << "last drawn 28 px up";
    hero_clear_buffer();
    aff_spr_bonus();
    EXPECT_EQ(tab_spr_bonus[0].bonus, 0) << "freed on the fifteenth call";
    EXPECT_EQ(hero_sprite_at(50, 470 - 400), -1);
}

} // namespace
