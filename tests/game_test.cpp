// game_test.cpp -- the rules of a game: the oxygen supply and its limits,
// the drain and where it stops, a bottle's credit, the low-oxygen warning,
// losing a life and the game over, the end-of-level tally and its points,
// which pearls are banked, the two end screens and the key that leaves
// them, and the panel texts.  The game's own frame runs them, in a quiet
// open-water level or in level 1 from the data.
#include "alloc_count.h"
#include "hero_fixture.h"
#include "save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr fixed_t UNIT = FIX_ONE;
constexpr Uint16 FIN_COLOUR = 0x1234; // every pixel of the fake final picture

// A final picture of one plain colour, in the playfield's own format.
void fake_fin_picture()
{
    static SDL_Surface* pic;
    if (!pic) {
        const SDL_PixelFormat* f = buffer->format;
        pic = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, 0);
        SDL_FillRect(pic, nullptr, FIN_COLOUR);
    }
    pic_fin = pic;
}

// Open water with the hero standing on a floor at (x, y), play under way:
// no get-ready pause, a full supply, three lives, nothing banked.
void game_world(int x = 100, int y = 1000)
{
    hero_world(x, y);
    hero_rock(0, y + PLAYER_H, 319, y + PLAYER_H + 8);
    hero_fake_sprites();
    hero_fake_font8();
    fake_fin_picture();
    hero_clear_buffer();
}

void press_backspace()
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&e);
}

// The level loop's start, reading level 1 from the game's data.
void start_level()
{
    in_dir(DATA_DIR, [] { init_level(); });
}

TEST(Oxygen, StaysWithinOneAndSixtyFourUnits)
{
    struct Case {
        fixed_t from, delta, to;
    };
    // clang-format off
    const Case cases[] = {
        {UNIT + UNIT / 2, -UNIT, UNIT},       {UNIT, -1, UNIT},
        {2 * UNIT, -100 * UNIT, UNIT},        {63 * UNIT + UNIT / 2, UNIT, OXYGEN_FULL},
        {OXYGEN_FULL, 1, OXYGEN_FULL},        {30 * UNIT, -0x5800, 30 * UNIT - 0x5800},
        {UNIT, 0x7000, UNIT + 0x7000},        {OXYGEN_FULL - 1, 1, OXYGEN_FULL},
    };
    // clang-format on
    for (const Case& c : cases) {
        game_world();
        player_oxygene = c.from;
        inc_oxygene(c.delta);
        EXPECT_EQ(player_oxygene, c.to) << "from " << c.from << " by " << c.delta;
    }
}

TEST(Oxygen, NoLossNorGainNearTheTopDuringGetReadyOrInThePassage)
{
    struct Case {
        fixed_t y;
        int16_t get_ready;
        uint16_t secret;
        bool counts;
    };
    // clang-format off
    const Case cases[] = {
        {px_fix(168), 0, 0, false},    {px_fix(168) + 1, 0, 0, true}, {px_fix(40), 0, 0, false},
        {px_fix(1000), 1, 0, false},   {px_fix(1000), 0, 2, false},   {px_fix(1000), 0, 0, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        for (fixed_t delta : {-0x5800, +0x6000, OXYGEN_DRAIN}) {
            game_world();
            player_y = c.y;
            timer_get_ready = c.get_ready;
            flag_secret = c.secret;
            player_oxygene = 30 * UNIT;
            dec_oxygene(delta);
            EXPECT_EQ(player_oxygene, 30 * UNIT + (c.counts ? delta : 0))
                << "y " << c.y << " get-ready " << c.get_ready << " passage " << c.secret << " by " << delta;
        }
    }

    // Standing 150 px down the level: the supply stays full.
    game_world(100, 150);
    for (int f = 0; f < 100; f++)
        game_frame();
    EXPECT_EQ(player_oxygene, OXYGEN_FULL);

    // The get-ready pause: full for 63 frames; its last frame drains.
    game_world();
    timer_get_ready = GET_READY_FRAMES;
    for (int f = 0; f < GET_READY_FRAMES - 1; f++)
        game_frame();
    EXPECT_EQ(player_oxygene, OXYGEN_FULL);
    game_frame();
    EXPECT_EQ(timer_get_ready, 0);
    EXPECT_EQ(player_oxygene, OXYGEN_FULL + OXYGEN_DRAIN);
}

TEST(Lives, AFullSupplyLasts1588FramesAndTheLifeGoesInTheNext)
{
    game_world();
    int frames = 0;
    while (flag_ingame == 1 && frames < 2000) {
        game_frame();
        frames++;
    }
    EXPECT_EQ(frames, 1589);
    EXPECT_GE(player_oxygene, UNIT);
    EXPECT_LT(player_oxygene, 2 * UNIT);
    EXPECT_EQ(lives, 2);
}

TEST(Lives, LostInTheFirstFrameBelowTwoUnitsAndTheKeyRestartsTheLevel)
{
    game_world();
    player_oxygene = 2 * UNIT; // the frame starts with 2.0: not yet
    game_frame();
    EXPECT_EQ(flag_ingame, 1);
    EXPECT_EQ(lives, 3);
    ASSERT_LT(player_oxygene, 2 * UNIT);
    game_frame();
    EXPECT_EQ(flag_ingame, 0);
    EXPECT_EQ(lives, 2);
    EXPECT_EQ(offset_map_y, 0);
    EXPECT_EQ(flag_gameover, 0);
    EXPECT_GE(player_oxygene, UNIT) << "1.0 is still left";
    // The message stays, and nothing else happens, until the key.
    for (int f = 0; f < 5; f++)
        game_frame();
    EXPECT_EQ(hero_bigfont_at(104, 80, 7), "WHOOPS!");
    EXPECT_EQ(hero_bigfont_at(112, 112, 6), "OUT OF");
    EXPECT_EQ(hero_bigfont_at(96, 132, 8), "OXYGEN !");
    EXPECT_EQ(lives, 2) << "one life for one run-out";
    EXPECT_EQ(flag_restart, 0);
    EXPECT_TRUE(level_running());
    ctrl_player = CTRL_ACTION;
    game_frame();
    EXPECT_EQ(flag_restart, 1);
    EXPECT_FALSE(level_running());
    EXPECT_TRUE(game_running()) << "the same level again";

    // Held as the oxygen runs out: the message stays until the key is let
    // go and pressed again.
    game_world();
    player_oxygene = UNIT + UNIT / 2;
    ctrl_player = CTRL_ACTION;
    game_frame();
    EXPECT_EQ(flag_ingame, 0);
    for (int f = 0; f < 5; f++) {
        game_frame();
        EXPECT_EQ(flag_restart, 0) << "a key held from play does not leave";
    }
    ctrl_player = 0;
    game_frame();
    EXPECT_EQ(flag_restart, 0);
    ctrl_player = CTRL_ACTION;
    game_frame();
    EXPECT_EQ(flag_restart, 1);
}

TEST(Lives, TheLastOneEndsTheGameAtMinusOne)
{
    for (uint32_t keys : {0u, CTRL_ACTION}) {
        game_world();
        lives = 0;
        player_oxygene = UNIT + UNIT / 2;
        ctrl_player = keys;
        game_frame();
        EXPECT_EQ(lives, -1);
        EXPECT_EQ(flag_gameover, 1);
        EXPECT_EQ(flag_ingame, 0);
        EXPECT_EQ(hero_bigfont_at(128, 87, 4), "GAME");
        EXPECT_EQ(hero_bigfont_at(120, 105, 5), "OVER!");
        EXPECT_EQ(hero_bigfont_at(104, 80, 7), "       ");
        EXPECT_EQ(flag_restart, 0);
        game_frame();
        EXPECT_EQ(flag_restart, 0) << "a key held from play does not leave";
        ctrl_player = 0;
        game_frame();
        ctrl_player = CTRL_ACTION; // a press that begins while it shows
        game_frame();
        EXPECT_EQ(flag_restart, 1);
        EXPECT_EQ(lives, -1);
        EXPECT_FALSE(level_running());
        EXPECT_FALSE(game_running()) << "back to the title screen";
    }
    new_game();
    EXPECT_EQ(num_map, 1);
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(score, 0u);
    EXPECT_EQ(total_pearls, 0);
    EXPECT_EQ(flag_gameover, 0);
}

TEST(Oxygen, BottleCreditsTwoUnitsAFrameBesideTheDrainAndStops)
{
    struct Case {
        fixed_t from;
        int16_t amount;
        int frames;    // frames with a credit
        fixed_t after; // the supply after them
    };
    // clang-format off
    const Case cases[] = {
        {30 * UNIT, 20, 10, 50 * UNIT + 10 * OXYGEN_DRAIN},
        {60 * UNIT, 60, 30, OXYGEN_FULL}, // never beyond 64.0
        {30 * UNIT, 21, 11, 52 * UNIT + 11 * OXYGEN_DRAIN}, // an odd amount stops at 0
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bottle of " << c.amount);
        game_world();
        player_oxygene = c.from;
        timer_inc_oxygene = c.amount;
        for (int f = 0; f < c.frames; f++) {
            timer_oxygen_low = 50;
            game_frame();
            ASSERT_LE(player_oxygene, OXYGEN_FULL);
            EXPECT_EQ(timer_oxygen_low, 0) << "no warning while it credits";
        }
        EXPECT_EQ(player_oxygene, c.after);
        EXPECT_LE(timer_inc_oxygene, 0);
        for (int f = 0; f < 20; f++)
            game_frame();
        EXPECT_EQ(player_oxygene, c.after + 20 * OXYGEN_DRAIN) << "only the drain afterwards";
        EXPECT_EQ(timer_inc_oxygene, 0);
    }
}

TEST(Oxygen, LowWarningStartsOncePerFallBelowTwenty)
{
    // Just above 20 units: the drain takes him below.
    game_world();
    player_oxygene = 20 * UNIT + 1000;
    last_oxygene = 20;
    timer_secret_bonus = 50;
    game_frame();
    EXPECT_EQ(timer_oxygen_low, OXYGEN_LOW_FRAMES);
    EXPECT_EQ(timer_secret_bonus, 0) << "the warning takes the message's place";
    game_frame();
    EXPECT_EQ(timer_oxygen_low, OXYGEN_LOW_FRAMES - 1) << "not again while below";
    // Back above 20 and down again: a second warning.
    player_oxygene = 25 * UNIT;
    game_frame();
    timer_oxygen_low = 0;
    player_oxygene = 20 * UNIT + 1000;
    game_frame();
    EXPECT_EQ(timer_oxygen_low, OXYGEN_LOW_FRAMES);

    // A level's first frame, where the last supply reads 0: no warning.
    game_world();
    player_oxygene = 19 * UNIT;
    last_oxygene = 0;
    game_frame();
    EXPECT_EQ(timer_oxygen_low, 0);

    // A bite can take him below as well as the drain.
    for (bool bite : {false, true}) {
        game_world();
        player_oxygene = 20 * UNIT + 0x3000;
        last_oxygene = 20;
        if (bite)
            add_entity(100, 1000, 39, ENT_HUITRE, -0x8000, 1, 14, 12, 0, 4);
        game_frame();
        EXPECT_EQ(flag_player_hit, bite ? 1 : 0);
        EXPECT_EQ(timer_oxygen_low, bite ? OXYGEN_LOW_FRAMES : 0) << "bite " << bite;
    }

    // Not during the tally.
    game_world();
    player_oxygene = 20 * UNIT + 1000;
    last_oxygene = 20;
    flag_bonus_endlevel = TALLY_OXYGEN_PAUSE;
    gere_oxygene();
    EXPECT_EQ(timer_oxygen_low, 0);
}

// The tally of a level, from the surface spot, as the frame runs it.
struct Tally {
    int frames = 0;              // until the frame that ends the level loop
    std::vector<uint16_t> state; // after each frame
    std::vector<uint32_t> score;
};

Tally run_tally(int limit = 400)
{
    Tally t;
    init_endlevel();
    while (level_running() && t.frames < limit) {
        game_frame();
        t.frames++;
        t.state.push_back(flag_bonus_endlevel);
        t.score.push_back(score);
    }
    return t;
}

TEST(Tally, TimingAndTheOxygenBonus)
{
    struct Case {
        int units;
        uint32_t bonus;
    };
    for (const Case& c : {Case{64, 6300}, Case{2, 100}, Case{10, 900}}) {
        SCOPED_TRACE(testing::Message() << c.units << " units");
        game_world(148, 60);
        player_oxygene = c.units * UNIT;
        const Tally t = run_tally();
        const int n = c.units;
        EXPECT_EQ(t.frames, n - 1 + 40 + 136 + 1) << "the level changes in the frame after";
        EXPECT_EQ(next_level, 1);
        EXPECT_EQ(num_map, 2);
        EXPECT_EQ(score, c.bonus);
        EXPECT_EQ(t.score[0], 100u) << "the points go to the score at once";
        EXPECT_EQ(t.state[n - 2], TALLY_OXYGEN_PAUSE);
        if (n > 2) {
            EXPECT_EQ(t.state[n - 3], TALLY_OXYGEN);
        }
        EXPECT_EQ(t.state[n + 37], TALLY_OXYGEN_PAUSE);
        EXPECT_EQ(t.state[n + 38], TALLY_PEARLS_SHOWN) << "banked in the frame the pause ends";
        EXPECT_EQ(t.state[n + 173], TALLY_PEARLS_SHOWN);
        EXPECT_EQ(t.state[n + 174], TALLY_OVER);
        EXPECT_EQ(player_oxygene >> 16, 1);
        EXPECT_EQ(crdy_well_done, 30);
        EXPECT_EQ(total_pearls, 0);
        EXPECT_EQ(lives, 3);
    }
}

TEST(Tally, TextsOfTheOxygenAndPearlBonus)
{
    for (int pearls : {0, 3}) {
        SCOPED_TRACE(testing::Message() << pearls << " pearls");
        game_world(148, 60);
        player_oxygene = 4 * UNIT;
        nb_pearls = uint16_t(pearls);
        total_pearls = 5;
        init_endlevel();
        std::vector<std::string> oxygen_texts, numbers;
        for (int f = 0; f < 3; f++) {
            hero_clear_buffer();
            game_frame();
            oxygen_texts.push_back(hero_bigfont_at(112, 100, 6) + "/" + hero_bigfont_at(120, 116, 5));
            numbers.push_back(hero_bigfont_at(112, 140, 6));
        }
        EXPECT_EQ(oxygen_texts, std::vector<std::string>(3, "OXYGEN/BONUS"));
        EXPECT_EQ(numbers, (std::vector<std::string>{"000000", "000100", "000200"})) << "shown before it grows";
        while (flag_bonus_endlevel != TALLY_PEARLS_SHOWN)
            game_frame();
        EXPECT_EQ(total_pearls, 5 + pearls);
        EXPECT_EQ(score, 300u + 1000u * pearls);
        // The pearl texts blink: 4 frames on, 4 off.
        int on = 0, off = 0;
        for (int f = 0; f < 16; f++) {
            hero_clear_buffer();
            game_frame();
            const bool lit = timer_bonus_endlevel & 4;
            if (pearls != 0) {
                EXPECT_EQ(hero_bigfont_at(120, 100, 5), lit ? "PEARL" : "     ");
                EXPECT_EQ(hero_bigfont_at(120, 116, 5), lit ? "BONUS" : "     ");
                EXPECT_EQ(hero_bigfont_at(112, 140, 6), lit ? "003000" : "      ");
            } else {
                EXPECT_EQ(hero_bigfont_at(96, 100, 8), lit ? "SORRY NO" : "        ");
                EXPECT_EQ(hero_bigfont_at(120, 116, 5), lit ? "PEARL" : "     ");
                EXPECT_EQ(hero_bigfont_at(120, 132, 5), lit ? "BONUS" : "     ");
            }
            (lit ? on : off)++;
        }
        EXPECT_EQ(on, 8);
        EXPECT_EQ(off, 8);
        EXPECT_EQ(score, 300u + 1000u * pearls) << "paid once";
    }
}

TEST(Tally, OnlyTheSurfacingAttemptsPearlsAreBanked)
{
    game_world();
    start_level();
    ASSERT_EQ(tab_ents[13].kind, ENT_PERLE);
    ASSERT_EQ(tab_ents[13].y, px_fix(2008));
    auto take_first_pearl = [] {
        player_x = px_fix(96);
        player_y = px_fix(2000);
        game_frame(); // still in the get-ready pause: he stands where he is put
        EXPECT_EQ(tab_ents[13].active, 0);
        EXPECT_EQ(nb_pearls, 1);
    };
    take_first_pearl();
    EXPECT_EQ(score, 1000u);

    // BACKSPACE: the same level again, the pearl back, the count from 0;
    // the score stays and no life is lost.
    press_backspace();
    game_frame();
    EXPECT_FALSE(level_running());
    start_level();
    EXPECT_EQ(num_map, 1);
    EXPECT_EQ(nb_pearls, 0);
    EXPECT_EQ(tab_ents[13].active, 1);
    EXPECT_EQ(score, 1000u);
    EXPECT_EQ(lives, 3);

    // A life lost: the same again.
    take_first_pearl();
    player_oxygene = UNIT + UNIT / 2;
    game_frame();
    ASSERT_EQ(flag_ingame, 0);
    ctrl_player = CTRL_ACTION;
    game_frame();
    ASSERT_FALSE(level_running());
    ctrl_player = 0;
    start_level();
    EXPECT_EQ(nb_pearls, 0);
    EXPECT_EQ(tab_ents[13].active, 1);
    EXPECT_EQ(lives, 2);

    // This attempt surfaces without a pearl: nothing is banked.
    timer_get_ready = 0;
    player_x = px_fix(148);
    player_y = px_fix(60);
    run_tally();
    EXPECT_EQ(next_level, 1);
    EXPECT_EQ(total_pearls, 0);
    EXPECT_EQ(score, 2000u + 6300u);
}

TEST(Tally, BackspaceDoesNothingOnceTheHeroHasSurfaced)
{
    // The glide to the surface spot, and each state of the tally: the key
    // is ignored, the pearls are banked once and the next level follows.
    for (uint16_t until : {uint16_t(TALLY_NONE), uint16_t(TALLY_OXYGEN), uint16_t(TALLY_PEARLS_SHOWN)}) {
        SCOPED_TRACE(testing::Message() << "key in tally state " << until);
        game_world(148, 60);
        player_oxygene = 10 * UNIT;
        nb_pearls = 2;
        flag_player_no_move = 1; // the glide has begun
        if (until != TALLY_NONE) {
            init_endlevel();
            while (flag_bonus_endlevel < until)
                game_frame();
        }
        press_backspace();
        game_frame();
        EXPECT_TRUE(level_running());
        EXPECT_EQ(next_level, 0);
        if (until == TALLY_NONE)
            init_endlevel(); // the glide ends at the surface spot
        for (int f = 0; f < 400 && level_running(); f++)
            game_frame();
        EXPECT_EQ(next_level, 1);
        EXPECT_EQ(num_map, 2) << "the next level";
        EXPECT_EQ(total_pearls, 2) << "banked once";
        EXPECT_EQ(score, 900u + 2000u);
    }

    // The next level starts: the key restarts it again.
    start_level();
    EXPECT_EQ(flag_player_no_move, 0);
    press_backspace();
    game_frame();
    EXPECT_EQ(next_level, 1);
    EXPECT_FALSE(level_running());
}

TEST(HiddenPassage, ANewAttemptStartsOutsideIt)
{
    game_world();
    start_level();
    timer_get_ready = 0;
    player_x = px_fix(-5); // the wall at the passage's lower mouth
    player_y = px_fix(1585);
    for (int f = 0; f < 20; f++)
        game_frame();
    ASSERT_NE(flag_secret, 0) << "carried through the rock";
    ASSERT_NE(timer_secret_bonus, 0);
    timer_inc_oxygene = 30; // a bottle's credit still running
    press_backspace();
    game_frame();
    ASSERT_FALSE(level_running());

    start_level();
    EXPECT_EQ(flag_secret, 0);
    EXPECT_EQ(timer_secret_bonus, 0);
    EXPECT_EQ(timer_inc_oxygene, 0);
    const fixed_t x = player_x, y = player_y;
    const int16_t lives_before = lives;
    for (int f = 0; f < 10; f++)
        game_frame();
    EXPECT_EQ(player_x, x) << "he waits at the level's start";
    EXPECT_EQ(player_y, y);
    EXPECT_EQ(flag_secret, 0);
    EXPECT_EQ(lives, lives_before) << "no life from a passage left behind";
}

TEST(EndOfGame, NineteenPearlsForThePictureAndAFreshPressToLeave)
{
    struct Case {
        uint16_t pearls; // this level's; 16 banked before
        bool held;       // the action key held through the tally
    };
    const Case cases[] = {{2, false}, {3, false}, {2, true}, {3, true}};
    const struct {
        int x, y;
        const char* text;
    } lines[] = {
        {96, 36, "OH DEAR!"},   {80, 52, "YOU HAVENT"},   {88, 68, "COLLECTED"},   {112, 84, "ENOUGH"},
        {88, 100, "PEARLS TO"}, {72, 116, "MAKE NOLQAS"}, {80, 132, "NECKLACE !"}, {72, 184, "TRY AGAIN !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << 16 + c.pearls << " pearls, key held " << c.held);
        game_world(148, 60);
        num_map = NB_LEVELS;
        total_pearls = 16;
        nb_pearls = c.pearls;
        player_oxygene = 2 * UNIT;
        ctrl_player = c.held ? CTRL_ACTION : 0;
        const Tally t = run_tally(200);
        ASSERT_EQ(flag_gameover, 1);
        EXPECT_EQ(t.frames, 200) << "the level loop goes on under the end screen";
        EXPECT_EQ(num_map, NB_LEVELS + 1);
        EXPECT_EQ(total_pearls, 16 + c.pearls);
        EXPECT_EQ(flag_ingame, 0);
        EXPECT_EQ(offset_map_y, 0);
        EXPECT_EQ(next_level, 0);
        const bool necklace = 16 + c.pearls >= 19;
        EXPECT_EQ(hero_sprite_at(5, 5) + 1, necklace ? FIN_COLOUR : 0);
        for (const auto& l : lines)
            EXPECT_EQ(hero_bigfont_at(l.x, l.y, int(strlen(l.text))) == l.text, !necklace) << l.text;

        // A key held from the tally does not leave; a new press does.
        for (int f = 0; f < 5; f++) {
            game_frame();
            EXPECT_EQ(flag_restart, 0);
        }
        ctrl_player = 0;
        game_frame();
        EXPECT_EQ(flag_restart, 0);
        ctrl_player = CTRL_ACTION;
        game_frame();
        EXPECT_EQ(flag_restart, 1);
        EXPECT_FALSE(level_running());
        EXPECT_FALSE(game_running()) << "back to the title screen";
    }
}

TEST(Panel, ScoreWithSixDigitsAndLivesWithTwo)
{
    game_world();
    SDL_FillRect(panel, nullptr, 0);
    game_frame();
    EXPECT_EQ(hero_font8_at(panel, 108, 6, 13), "SCORE: 000000");
    EXPECT_EQ(hero_font8_at(panel, 124, 18, 9), "LIVES: 03");
    score = 1234567;
    lives = 12;
    draw_score();
    draw_lives();
    EXPECT_EQ(hero_font8_at(panel, 108, 6, 14), "SCORE: 1234567");
    EXPECT_EQ(hero_font8_at(panel, 124, 18, 9), "LIVES: 12");
}

// Keys held in frame f of a test's play: walks both ways and jumps now and then.
uint32_t test_keys(int f)
{
    return (f % 50 < 20 ? CTRL_LEFT : f % 50 < 40 ? CTRL_RIGHT : 0) | (f % 23 < 3 ? CTRL_ACTION : 0);
}

// The playfield's pixels as the last frame drew them.
std::vector<uint8_t> playfield()
{
    SDL_LockSurface(buffer);
    const auto* px = static_cast<const uint8_t*>(buffer->pixels);
    std::vector<uint8_t> out(px, px + size_t(buffer->pitch) * size_t(buffer->h));
    SDL_UnlockSurface(buffer);
    return out;
}

bool same_rand(const sRandState& a, const sRandState& b)
{
    return std::equal(std::begin(a.words), std::end(a.words), std::begin(b.words)) && a.front == b.front &&
           a.rear == b.rear && a.seeded == b.seeded;
}

TEST(Save, ARestoredGamePlaysTheSameFramesAgain)
{
    // Level 2 from the data, frames of play with keys; saved on the way.
    static sGameSave at_save, first, again;
    game_world();
    num_map = 2;
    start_level();
    timer_get_ready = 4;
    auto play = [](int from, int to) {
        for (int f = from; f < to; f++) {
            ctrl_player = test_keys(f);
            game_frame();
        }
    };
    play(0, 150);
    save_game(&at_save);
    play(150, 600);
    save_game(&first);
    const std::vector<uint8_t> first_picture = playfield();
    ASSERT_NE(std::memcmp(at_save.bytes, first.bytes, SAVE_BYTES), 0) << "play changed the game";
    ASSERT_FALSE(same_rand(at_save.rand, first.rand)) << "and drew random numbers";
    EXPECT_GT(timer_bonus_bulle, 0) << "he jumped off or wore out bubbles";

    // Put back, the same keys give the very same game, down to the random numbers.
    restore_game(at_save);
    play(150, 600);
    save_game(&again);
    EXPECT_TRUE(playfield() == first_picture) << "the same last frame on the screen";
    EXPECT_EQ(std::memcmp(first.bytes, again.bytes, SAVE_BYTES), 0) << "a restored game drifted";
    EXPECT_TRUE(same_rand(first.rand, again.rand));
}

TEST(Frame, AllocatesNothing)
{
    if (!allocations_countable())
        GTEST_SKIP() << "the sanitizer's malloc cannot be counted";
    game_world();
    num_map = 3; // the longest list
    start_level();
    timer_get_ready = 0;
    count_allocations(true);
    long allocs = 0;
    for (int f = -10; f < 300; f++) { // ten frames first: SDL maps each picture to its target once
        // Held among the creatures of the middle of the level.
        player_x = px_fix(150);
        player_y = px_fix(1400);
        player_inc_y = 0;
        player_oxygene = OXYGEN_FULL;
        const long before = allocations_counted();
        game_frame();
        if (f >= 0)
            allocs += allocations_counted() - before;
    }
    EXPECT_EQ(allocs, 0);
    EXPECT_EQ(flag_ingame, 1);

    // The count does see an allocation.
    volatile size_t n = 100;
    const long before = allocations_counted();
    std::vector<int> v(n);
    v[0] = 1;
    EXPECT_GT(allocations_counted(), before);
    count_allocations(false);
}

} // namespace
