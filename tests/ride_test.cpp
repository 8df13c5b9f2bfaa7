// ride_test.cpp -- scripted rides: the hero waits on the sea bed for a
// rising bubble, lets it pick him up, rides it, and jumps across to the
// next one, bubble after bubble.  The keys reach the game as SDL key
// events through its own controls and the real frame runs everything:
// once in open water over level 1's sea bed, once in level 1 itself.
#include "glibc_rand.h"
#include "hero_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// The player's hand: keys pressed and released as SDL events.
struct Hand {
    bool left = false, right = false, jump = false;

    static void push(Uint8 type, SDLKey key)
    {
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    static void set(bool& held, bool want, SDLKey key)
    {
        if (held != want)
            push(want ? SDL_KEYDOWN : SDL_KEYUP, key);
        held = want;
    }
    void hold(bool l, bool r, bool j)
    {
        set(left, l, SDLK_LEFT);
        set(right, r, SDLK_RIGHT);
        set(jump, j, SDLK_LALT);
    }
};

// Whole-pixel middle of a bubble's surface, and of the hero's feet.
int bubble_mid(const sBulle& b)
{
    static const int width[] = {8, 16, 23, 29}; // columns with a surface
    return fix_px(b.x) + width[b.size] / 2;
}
int hero_mid()
{
    return fix_px(player_x) + 11;
}

// The next bubble to aim for: the live one, not his own, rising from
// below his feet nearest to him across.
const sBulle* next_bubble()
{
    const sBulle* best = nullptr;
    const int feet = fix_px(player_y) + PLAYER_H;
    for (const sBulle& b : tab_bulles) {
        if (b.life < 12 || &b == pt_player_bulle || fix_px(b.y) <= feet)
            continue;
        if (!best || std::abs(bubble_mid(b) - hero_mid()) < std::abs(bubble_mid(*best) - hero_mid()))
            best = &b;
    }
    return best;
}

// One frame of the script: on the sea bed, walk under the next bubble and
// let it pick him up; riding, jump across to the next bubble once his own
// is worn down, steering towards it in the air.
void play(Hand& hand, const sBulle*& target)
{
    const bool riding = pt_player_bulle != nullptr;
    if (!target || target->life == 0 || target == pt_player_bulle)
        target = next_bubble();
    bool l = false, r = false, j = false;
    if (target) {
        const int d = bubble_mid(*target) - hero_mid();
        l = d < -2;
        r = d > 2;
    }
    if (riding) {
        // Jump only towards a bubble close below, when his own wears thin.
        const bool near = target && fix_px(target->y) - (fix_px(player_y) + PLAYER_H) < 40;
        j = pt_player_bulle->life < 8 && near && flag_player_bulle == 1;
        if (!j) {
            l = r = false; // stay on the bubble
            j = false;
        }
    }
    hand.hold(l, r, j && !hand.jump);
}

// What a ride achieved.
struct RideStats {
    int frames = 0;
    int climbed = 0;       // px, from his start to the highest row reached
    int jumps_off = 0;     // jumps made from a bubble
    int caught_afloat = 0; // rides begun well above the sea bed
};

// Plays up to max_frames frames of the script from where the hero is.
RideStats ride(int max_frames)
{
    Hand hand;
    const sBulle* target = nullptr;
    RideStats st;
    const int start_y = fix_px(player_y);
    int best_y = start_y;
    bool was_riding = false;
    for (; st.frames < max_frames && flag_bonus_endlevel == 0 && level_running(); st.frames++) {
        const bool jump_was_up = !hand.jump;
        play(hand, target);
        const bool from_bubble = was_riding && flag_player_bulle == 1 && jump_was_up && hand.jump;
        game_frame();
        if (from_bubble && player_inc_y < 0)
            st.jumps_off++;
        const bool riding = pt_player_bulle != nullptr;
        if (riding && !was_riding && fix_px(player_y) < start_y - 40)
            st.caught_afloat++;
        was_riding = riding;
        if (fix_px(player_y) < best_y)
            best_y = fix_px(player_y);
    }
    hand.hold(false, false, false);
    st.climbed = start_y - best_y;
    std::printf("ride: %d frames, climbed %d px, %d jumps off a bubble, %d rides begun afloat\n", st.frames, st.climbed,
                st.jumps_off, st.caught_afloat);
    return st;
}

TEST(Ride, OpenWaterFromTheSeaBedToTheSurface)
{
    hero_world();
    // Open water with side walls and the sea bed under level 1's start.
    hero_rock(0, 0, 0, MAP_H - 1);
    hero_rock(MAP_W - 1, 0, MAP_W - 1, MAP_H - 1);
    hero_rock(0, 2033, MAP_W - 1, MAP_H - 1);
    num_map = 1;
    glibc_srand(1234);
    init_bulles(); // births on, as in a level
    init_player();
    player_inc_y = FIX_ONE;
    SDL_Event stale;
    while (SDL_PollEvent(&stale)) {}

    const RideStats st = ride(1500);
    EXPECT_GE(st.jumps_off, 2);
    EXPECT_GE(st.caught_afloat, 2) << "caught by the next bubble in mid-water";
    // Riding on into the top band, the last bubble glides him to the surface.
    EXPECT_EQ(flag_bonus_endlevel, 1) << "the level ends";
    EXPECT_EQ(fix_px(player_x), 148);
    EXPECT_LE(fix_px(player_y), 60);
    EXPECT_GE(st.climbed, 2011 - 60);
}

// The real game from its data: start-up, the title screen left with the
// start key, level 1, and 1000 frames of the script.  No jump reaches
// higher than 34 px, so 300 px up can only come from riding.
TEST(Ride, LevelOneClimbedOnBubbles)
{
    RideStats st;
    in_dir(DATA_DIR, [&] {
        game_startup(1);
        Hand::push(SDL_KEYDOWN, SDLK_LCTRL);
        title_screen();
        new_game();
        init_level();
        ASSERT_EQ(fix_px(player_y), 2011);
        st = ride(1000);
    });
    EXPECT_GE(st.climbed, 300);
    EXPECT_GE(st.jumps_off, 2);
    EXPECT_GE(st.caught_afloat, 2);
}

} // namespace
