// vp_soak.cpp -- the random-play soak: drives the real game headless (no
// 40 ms sleep) with long random key sequences through every state a
// player can reach -- title, get ready, play, riding, the hidden passage,
// the glide, the tally, the messages, game over, the two end screens,
// BACKSPACE, ESC and quit events -- and checks the game's invariants after
// every frame.  The first broken one stops the run with a message and
// status 1; the seed and the frame number in it reproduce the run.
//
// Random keys alone seldom climb a level, so the soak also jumps ahead now
// and then: a game may start on any level with any lives and pearls
// banked, an attempt may put the hero on a random free spot, by the hidden
// passage or just under the surface, and the tally may be started at once.
// A quit (ESC or a quit event) would end the program; the soak takes it
// as a fresh start of the program instead and goes back to the title.
// It plays through the game's own loop (play_games) with hooks.
#include "cli.h"
#include "Voreva_Pellu.h"
#include "bulles.h"
#include "controls.h"
#include "entities.h"
#include "game.h"
#include "gfx.h"
#include "maps.h"
#include "player.h"

#include <SDL.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <iterator>

static const char USAGE[] = "usage: vp_soak --data DIR [options]\n"
                            "Plays the game headless with random keys and checks its invariants\n"
                            "after every frame.\n"
                            "\n"
                            "  --data DIR      directory holding the game's data files (required)\n"
                            "  --seed N        random seed of the game and of the keys (default 1)\n"
                            "  --frames N      frames of play to run (default 100000)\n"
                            "  --report N      print a progress line every N frames (default: none)\n"
                            "\n"
                            "Ends with status 0 and a summary of the states visited, or status 1\n"
                            "and the first broken invariant, its frame and the game's state.\n";

// ---- random keys -------------------------------------------------------------

static std::mt19937 rng;

// True with probability 1/n.
static bool one_in(unsigned n)
{
    return rng() % n == 0;
}

static int below(int n)
{
    return int(rng() % unsigned(n));
}

// The three keys that are held during play, with their held state as
// the game was told it.
enum { KEY_LEFT, KEY_RIGHT, KEY_ACTION, NB_HELD_KEYS };
static const SDLKey tab_held_keys[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_LALT};
static_assert(std::size(tab_held_keys) == NB_HELD_KEYS, "an entry for each of NB_HELD_KEYS");
static bool held[NB_HELD_KEYS];

// Chances a frame, as 1 in N.
static constexpr unsigned TOGGLE_WALK = 10;  // press or release LEFT or RIGHT
static constexpr unsigned TOGGLE_ACTION = 6; // press or release the action key
static constexpr unsigned NOISE_KEY = 40;    // a key the game ignores
static constexpr unsigned PRESS_BACKSPACE = 1500;
static constexpr unsigned PRESS_ESCAPE = 40000;
static constexpr unsigned SEND_QUIT = 40000;
static constexpr unsigned RELEASE_ALL = 200; // every held key let go at once

// Keys the game has no use for in play, and the start keys (Return pauses
// only the desktop program).
static const SDLKey tab_noise_keys[] = {SDLK_LCTRL, SDLK_TAB, SDLK_RETURN, SDLK_UP, SDLK_DOWN, SDLK_a, SDLK_RALT};
static constexpr int NB_NOISE_KEYS = int(std::size(tab_noise_keys));

static void push_quit()
{
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = SDL_QUIT;
    SDL_PushEvent(&ev);
}

static void set_held(int k, bool down)
{
    held[k] = down;
    push_key_event(down ? SDL_KEYDOWN : SDL_KEYUP, tab_held_keys[k]);
}

// ---- what the soak saw -------------------------------------------------------

// States counted in the summary: frames spent in each, or times entered.
enum {
    SEEN_TITLE,      // title screens passed
    SEEN_QUIT_TITLE, // title screens left by a quit event
    SEEN_GET_READY,  // frames
    SEEN_PLAY,       // frames of open play
    SEEN_RIDING,     // frames standing on a bubble or the whale
    SEEN_SECRET,     // frames in the hidden passage
    SEEN_GLIDE,      // frames of the surfacing glide
    SEEN_TALLY,      // frames of the tally
    SEEN_LEVEL_UP,   // levels finished by the tally
    SEEN_LIFE_LOST,  // lives lost
    SEEN_GAME_OVER,  // games over
    SEEN_NECKLACE,   // games ended with the final picture
    SEEN_TRY_AGAIN,  // games ended with TRY AGAIN
    SEEN_BACKSPACE,  // attempts ended by BACKSPACE
    SEEN_QUIT_PLAY,  // programs ended by ESC or a quit event in play
    NB_SEEN
};
// clang-format off
static const char* const tab_seen_names[NB_SEEN] = {
    "titles",  "title_quits", "get_ready", "play",      "riding",   "secret",     "glide",     "tally",
    "levels_done", "lives_lost", "game_overs", "necklaces", "try_agains", "backspaces", "play_quits",
};
// clang-format on
static_assert(std::size(tab_seen_names) == NB_SEEN, "a name for every count");
static long seen[NB_SEEN];

static long frame_no; // frames of play so far, across games
static long seed_arg = 1;

static long rss_kb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld", &kb) == 1)
            break;
    std::fclose(f);
    return kb;
}

static void print_state(FILE* out)
{
    std::fprintf(out,
                 "  level=%u lives=%d score=%u pearls=%u+%u ingame=%u gameover=%u restart=%u next_level=%u\n"
                 "  hero=%d,%d (raw %d,%d) inc_y=%d support=%d on_bubble=%u no_move=%u secret=%u tally=%u\n"
                 "  oxygen=%d (raw) get_ready=%d offset_map_y=%d nb_ents=%u keys=%02x\n",
                 unsigned(num_map), int(lives), unsigned(score), unsigned(total_pearls), unsigned(nb_pearls),
                 unsigned(flag_ingame), unsigned(flag_gameover), unsigned(flag_restart), unsigned(next_level),
                 fix_px(player_x), fix_px(player_y), int(player_x), int(player_y), int(player_inc_y),
                 int(player_bulle_y), unsigned(flag_player_bulle), unsigned(flag_player_no_move), unsigned(flag_secret),
                 unsigned(flag_bonus_endlevel), int(player_oxygene), int(timer_get_ready), int(offset_map_y),
                 unsigned(nb_ents), unsigned(ctrl_player));
}

[[noreturn]] static void violation(const char* format, ...)
{
    std::fflush(stdout);
    std::fprintf(stderr, "vp_soak: seed %ld, frame %ld: ", seed_arg, frame_no);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fprintf(stderr, "\n");
    print_state(stderr);
    std::fprintf(stderr, "  reproduce: vp_soak --data DIR --seed %ld --frames %ld\n", seed_arg, frame_no + 1);
    std::fflush(stderr);
    std::_Exit(1); // no exit handlers: the game's own would muddle the report
}

// ---- invariants ----------------------------------------------------------------

// Where the hero may be.  The hidden passage walks him SECRET_SPEED a
// frame from SECRET_X until he is at SECRET_DEEP_X or less: the leftmost
// he reaches (-31); on the right, his body's last tested column (x + 18)
// stays in the map.
static constexpr int secret_leftmost()
{
    int x = SECRET_X;
    while (px_fix(x) > SECRET_DEEP_X)
        x -= fix_px(SECRET_SPEED);
    return x;
}
static constexpr int HERO_X_MIN = secret_leftmost();
static constexpr int HERO_X_MAX = MAP_W - 1 - BODY_RIGHT_SIDE;
static constexpr int HERO_Y_MIN = 0;
static constexpr int HERO_Y_MAX = MAP_H - PLAYER_H;
static constexpr int RIDE_DX = CONTACT_W / 2 - PROBE_MID; // px from a bubble's x: his middle probe over its middle
static constexpr int RIDE_ABOVE = 3;                      // px: above its surface, caught as he sinks onto it

// Frames within which a state must be left.
static constexpr long GET_READY_MAX = GET_READY_FRAMES;
// The hidden passage moves him 2 px a frame, left, up or down, then
// right, never further than across and along the map.
static constexpr long SECRET_MAX = (MAP_W + MAP_H) / 2;
static constexpr long GLIDE_MAX = 400; // a pixel a frame from the top band to the spot
// Oxygen paid a unit a frame, its pause, the pearl bonus, the last step.
static constexpr long TALLY_MAX = fix_px(OXYGEN_FULL) + TALLY_OXYGEN_FRAMES + 1 + TALLY_PEARL_FRAMES + 2;
// pop / 2 indexes a bubble size's row of burst sprites.
static constexpr int BUBBLE_POP_MAX = int(2 * std::size(seq_bulles_pop[0]) - 1);

// Frames the current state has lasted.
static long get_ready_frames, secret_frames, glide_frames, tally_frames;
// Frame of the first press of the action key on a message screen, -1 = none.
static long message_press_frame = -1;
static bool backspace_pushed;    // in the events of the frame being played
static bool backspace_counts;    // ... before the hero surfaced: it must end the attempt
static uint16_t backspace_level; // the level then

// The frame slots of sequence s: up to the start of the next one, whose
// end mark stays put.  Inside them, the shark's sequences hold end marks
// of their own, as it rewrites its frames; a position may rest on one,
// since stepping goes on to the end mark and round to the loop position.
static int seq_slots(int s)
{
    const int16_t* seq = pt_seq[s];
    if (s + 1 < NB_SEQUENCES)
        return int(pt_seq[s + 1] - seq) - SEQ_HEADER_WORDS - 1;
    const int16_t* end = tab_sequences + SEQ_FILE_WORDS;
    int n = 0;
    while (seq + SEQ_HEADER_WORDS + n < end && seq[SEQ_HEADER_WORDS + n] != SEQ_END)
        n++;
    return seq + SEQ_HEADER_WORDS + n < end ? n : -1;
}

// The sequences as the file holds them: a countdown starts from the
// file's value, which may exceed the delay, and only later runs 0..delay.
static sSequenceFile seq_file;

static void read_sequence_file()
{
    uint8_t bytes[SEQ_FILE_SIZE + 1];
    const size_t size = read_data_file("sprites.seq", bytes, sizeof bytes, "sprites.seq file not found");
    char why[120];
    if (!check_sequences(bytes, size, &seq_file, why, sizeof why))
        ComplainAndExit(why, true);
}

static void check_sequences()
{
    for (int s = 0; s < NB_SEQUENCES; s++) {
        const int16_t* seq = pt_seq[s];
        if (seq < tab_sequences || seq >= tab_sequences + SEQ_FILE_WORDS)
            violation("sequence %d points outside the sequence buffer", s);
        const int n = seq_slots(s);
        if (n <= 0 || seq[SEQ_HEADER_WORDS + n] != SEQ_END)
            violation("sequence %d has lost its end mark", s);
        const int16_t delay = seq[SEQ_DELAY], countdown = seq[SEQ_COUNTDOWN], position = seq[SEQ_POSITION],
                      loop = seq[SEQ_LOOP];
        const int16_t from_file = seq_file.words[seq - tab_sequences + SEQ_COUNTDOWN];
        const int16_t most = from_file > delay ? from_file : delay;
        if (countdown < 0 || countdown > most)
            violation("sequence %d: countdown %d outside 0..%d", s, countdown, most);
        if (position < -1 || position >= n)
            violation("sequence %d: position %d outside -1..%d", s, position, n - 1);
        if (loop < 0 || loop >= n || seq[SEQ_HEADER_WORDS + loop] == SEQ_END || seq[SEQ_HEADER_WORDS] == SEQ_END)
            violation("sequence %d: loop position %d is no frame: stepping would never end", s, loop);
        for (int i = 0; i < n; i++) {
            const int16_t w = seq[SEQ_HEADER_WORDS + i];
            if (w != SEQ_END && (w < 0 || w >= NB_SPRITES))
                violation("sequence %d: frame %d is sprite %d", s, i, w);
        }
    }
    bool player_seq = false;
    for (int s = 0; s < NB_SEQUENCES; s++)
        player_seq = player_seq || pt_seq_player == pt_seq[s];
    if (!player_seq)
        violation("the hero's sequence is none of the 41");
    if (player_spr < 0 || player_spr >= NB_SPRITES)
        violation("the hero's sprite is %d", player_spr);
}

static void check_entities()
{
    if (nb_ents > NB_ENTS)
        violation("nb_ents is %u, the table holds %d", unsigned(nb_ents), NB_ENTS);
    for (int i = 0; i < nb_ents; i++) {
        const sEntity& e = tab_ents[i];
        if (e.active > 1)
            violation("entity %d: active is %u", i, unsigned(e.active));
        if (e.active == 0)
            continue;
        if (e.kind >= NB_ENT_KINDS)
            violation("entity %d: kind %u", i, unsigned(e.kind));
        if (!ent_data_fits(e.kind, e.num_data))
            violation("entity %d of kind %u: data number %u does not fit its kind", i, unsigned(e.kind),
                      unsigned(e.num_data));
        if (e.spr < 0 || e.spr >= NB_SPRITES)
            violation("entity %d of kind %u: sprite %d", i, unsigned(e.kind), e.spr);
    }
    for (int i = nb_ents; i < NB_ENTS; i++)
        if (tab_ents[i].active != 0)
            violation("entity %d is active beyond nb_ents = %u", i, unsigned(nb_ents));
}

static void check_bubbles()
{
    for (int i = 0; i < NB_BULLES; i++) {
        const sBulle& b = tab_bulles[i];
        if (b.life < 0)
            violation("bubble %d: life %d", i, b.life);
        if (b.life == 0 && b.pop == 0)
            continue;
        if (b.size >= NB_BULLE_SIZES || b.num_col >= NB_BULLE_COLS)
            violation("bubble %d: size %u column %u", i, unsigned(b.size), unsigned(b.num_col));
        if (b.phase >= BULLE_HISTORY || b.pop > BUBBLE_POP_MAX || b.spr >= NB_SPRITES)
            violation("bubble %d: phase %u pop %u sprite %u", i, unsigned(b.phase), unsigned(b.pop), unsigned(b.spr));
    }
    if (pt_player_bulle && (pt_player_bulle < tab_bulles || pt_player_bulle >= tab_bulles + NB_BULLES))
        violation("pt_player_bulle points outside the bubble pool");
}

static void check_popups()
{
    for (int i = 0; i < NB_SPR_BONUS; i++) {
        const sSprBonus& b = tab_spr_bonus[i];
        if (b.bonus < 0 || b.bonus >= NB_BONUS_KINDS)
            violation("pop-up %d: kind %d", i, b.bonus);
        if (b.bonus != 0 && (b.timer < 0 || b.timer > BONUS_TIMER))
            violation("pop-up %d of kind %d: timer %d outside 0..%d", i, b.bonus, b.timer, BONUS_TIMER);
    }
}

static void check_frame()
{
    if (screen != SDL_GetVideoSurface())
        violation("screen is not the current video surface");
    if (player_oxygene < OXYGEN_MIN || player_oxygene > OXYGEN_FULL)
        violation("oxygen %d (raw) outside 1.0 .. 64.0", int(player_oxygene));
    const int hx = fix_px(player_x), hy = fix_px(player_y);
    if (hx < HERO_X_MIN || hx > HERO_X_MAX || hy < HERO_Y_MIN || hy > HERO_Y_MAX)
        violation("the hero at %d,%d is outside %d..%d x %d..%d", hx, hy, HERO_X_MIN, HERO_X_MAX, HERO_Y_MIN,
                  HERO_Y_MAX);
    if (offset_map_y < 0 || offset_map_y > OFFSET_MAP_Y_MAX)
        violation("offset_map_y %d", int(offset_map_y));
    if (num_map < 1 || num_map > NB_LEVELS + (flag_gameover ? 1 : 0))
        violation("level %u", unsigned(num_map));
    if (lives < -1)
        violation("lives %d", int(lives));
    if (flag_bonus_endlevel > TALLY_OVER || flag_secret > SECRET_DOWN_OUT)
        violation("tally state %u, hidden passage step %u", unsigned(flag_bonus_endlevel), unsigned(flag_secret));
    if (timer_get_ready < 0 || timer_get_ready > GET_READY_FRAMES)
        violation("get-ready timer %d", int(timer_get_ready));
    check_entities();
    check_bubbles();
    check_popups();
    check_sequences();

    // States the game must leave by itself, or when a key is pressed.
    get_ready_frames = timer_get_ready != 0 && flag_ingame ? get_ready_frames + 1 : 0;
    if (get_ready_frames > GET_READY_MAX)
        violation("the get-ready pause has lasted %ld frames", get_ready_frames);
    secret_frames = flag_secret != 0 ? secret_frames + 1 : 0;
    if (secret_frames > SECRET_MAX)
        violation("the hidden passage has lasted %ld frames", secret_frames);
    glide_frames = flag_player_no_move != 0 && flag_bonus_endlevel == TALLY_NONE ? glide_frames + 1 : 0;
    if (glide_frames > GLIDE_MAX)
        violation("the glide has lasted %ld frames", glide_frames);
    tally_frames = flag_bonus_endlevel != TALLY_NONE && flag_ingame ? tally_frames + 1 : 0;
    if (tally_frames > TALLY_MAX)
        violation("the tally has lasted %ld frames", tally_frames);
    if (backspace_pushed && backspace_counts && level_running())
        violation("BACKSPACE did not end the attempt");
    if (backspace_pushed && !backspace_counts && next_level && num_map == backspace_level)
        violation("BACKSPACE restarted a level already won");
    if (message_press_frame >= 0 && level_running())
        violation("the action key, pressed on a message screen at frame %ld, did not leave it", message_press_frame);
}

// ---- jumping ahead -------------------------------------------------------------

// The two spots of the hidden passage, where walking left into the left
// wall takes the hero inside it (only where a level has a ledge there).
static const int tab_secret_spots[][2] = {{SECRET_X, SECRET_LOW_Y}, {SECRET_X, SECRET_HIGH_Y}};

// Whether the hero's body (the columns the map collision tests) at x, y
// is in open water.
static bool hero_fits(int x, int y)
{
    for (int dy = 0; dy < PLAYER_H; dy++)
        for (int dx = BODY_LEFT; dx <= BODY_RIGHT_SIDE; dx++)
            if (hmap_solid(x + dx, y + dy))
                return false;
    return true;
}

// Puts the hero on a random spot of open water; false if none was found.
static bool place_hero(int y_min, int y_max)
{
    for (int tries = 0; tries < 200; tries++) {
        const int x = below(HERO_X_MAX + 1);
        const int y = y_min + below(y_max - y_min + 1);
        if (hero_fits(x, y)) {
            player_x = px_fix(x);
            player_y = px_fix(y);
            return true;
        }
    }
    return false;
}

// Ways an attempt may be started further on.
enum {
    JUMP_NONE,      // from the start point
    JUMP_ANYWHERE,  // on a random spot of open water
    JUMP_NEAR_TOP,  // just under the top band
    JUMP_SECRET,    // by a spot of the hidden passage, walking left
    JUMP_TALLY,     // the tally, some time into the attempt
    JUMP_SHORT_AIR, // short of air: a life will soon be lost
    JUMP_RIDE_UP,   // put on rising bubbles, the action key let be
    NB_JUMPS
};
static int jump;      // of the current attempt
static long tally_at; // frame of the attempt at which JUMP_TALLY starts it

static void jump_ahead()
{
    jump = below(NB_JUMPS + 3); // the numbers past the last are plain starts
    if (jump >= NB_JUMPS)
        jump = JUMP_NONE;
    switch (jump) {
    case JUMP_ANYWHERE: place_hero(HERO_Y_MIN, HERO_Y_MAX); break;
    case JUMP_NEAR_TOP: place_hero(160, 400); break;
    case JUMP_SECRET: {
        const int* spot = tab_secret_spots[below(2)];
        const int x = spot[0] + below(24);
        if (!hero_fits(x, spot[1]))
            break; // no ledge there on this level
        player_x = px_fix(x);
        player_y = px_fix(spot[1]);
        if (!held[KEY_LEFT])
            set_held(KEY_LEFT, true);
        break;
    }
    case JUMP_TALLY: tally_at = GET_READY_FRAMES + below(400); break;
    case JUMP_SHORT_AIR: player_oxygene = px_fix(2) + below(FIX_ONE); break;
    default: break;
    }
}

// JUMP_RIDE_UP: puts the hero, now and then, just above a live bubble in
// view, so that the next frame's support test stands him on it; he then
// rides it as in play, into the glide if it rises far enough.
static constexpr int RIDE_EVERY = 8;     // frames between tries
static constexpr int RIDE_VIEW_TOP = 40; // px: a bubble at least this far into the view
static void ride_up(long attempt_frame)
{
    if (attempt_frame % RIDE_EVERY != 0 || !flag_ingame || timer_get_ready != 0 || flag_player_bulle ||
        flag_player_no_move || flag_secret || flag_bonus_endlevel != TALLY_NONE)
        return;
    for (const sBulle& b : tab_bulles) {
        if (b.life <= 0 || b.pop != 0)
            continue;
        const int by = fix_px(b.y + b.inc_y + b.acc_y); // where this frame's rise takes it
        if (by < offset_map_y + RIDE_VIEW_TOP || by > offset_map_y + VIEW_H)
            continue;
        const int x = fix_px(b.x) + RIDE_DX;
        int16_t height; // where the game would stand him on it
        if (!bulle_contact(int16_t(x), int16_t(by - PLAYER_H), int16_t(fix_px(b.x)), int16_t(by), b.size, &height) ||
            height == NO_SURFACE)
            continue;
        const int y = height - RIDE_ABOVE;
        if (x > HERO_X_MAX || !hero_fits(x, y))
            continue;
        player_x = px_fix(x);
        player_y = px_fix(y);
        player_inc_y = 0;
        return;
    }
}

// ---- the loops -----------------------------------------------------------------

static long max_frames = 100000;
static long report_every;
static long rss_start;

static void report_line(const char* what)
{
    std::printf("%s frames=%ld rss_kb=%ld", what, frame_no, rss_kb());
    for (int i = 0; i < NB_SEEN; i++)
        std::printf(" %s=%ld", tab_seen_names[i], seen[i]);
    std::printf("\n");
    std::fflush(stdout);
}

// Feeds the waiting title screen a few stray events, then the start key
// or a quit event, which both start a game.
static void push_title_events()
{
    for (int n = below(4); n > 0; n--) {
        switch (below(4)) {
        case 0: push_key_event(SDL_KEYDOWN, SDLK_ESCAPE); break; // does nothing here
        case 1: set_held(below(NB_HELD_KEYS), true); break;      // the controls see these too
        case 2: set_held(below(NB_HELD_KEYS), false); break;
        default: push_key_event(SDL_KEYDOWN, SDLK_BACKSPACE); break;
        }
    }
    if (one_in(8)) {
        push_quit();
        seen[SEEN_QUIT_TITLE]++;
    } else {
        push_key_event(SDL_KEYDOWN, SDLK_LCTRL);
    }
}

// At most one change a key a frame: a press and a release read by the
// same frame would never reach the game.
static void toggle_keys()
{
    if (one_in(TOGGLE_WALK))
        set_held(KEY_LEFT, !held[KEY_LEFT]);
    if (one_in(TOGGLE_WALK))
        set_held(KEY_RIGHT, !held[KEY_RIGHT]);
    if (jump == JUMP_RIDE_UP && flag_ingame) { // he keeps his bubble
        if (held[KEY_ACTION])
            set_held(KEY_ACTION, false);
    } else if (one_in(TOGGLE_ACTION)) {
        const bool press = !held[KEY_ACTION];
        set_held(KEY_ACTION, press);
        if (press && flag_ingame == 0 && message_press_frame < 0)
            message_press_frame = frame_no;
    }
}

// The events read by the next frame.
static void push_frame_events(long attempt_frame)
{
    backspace_pushed = false;
    if (one_in(RELEASE_ALL)) { // and nothing pressed again in the same frame
        for (int k = 0; k < NB_HELD_KEYS; k++)
            if (held[k])
                set_held(k, false);
    } else {
        toggle_keys();
    }
    if (one_in(NOISE_KEY))
        push_key_event(one_in(2) ? SDL_KEYDOWN : SDL_KEYUP, tab_noise_keys[below(NB_NOISE_KEYS)]);
    // Never during the get-ready pause, so that an attempt gets under way.
    if (attempt_frame > GET_READY_FRAMES && one_in(PRESS_BACKSPACE)) {
        push_key_event(SDL_KEYDOWN, SDLK_BACKSPACE);
        push_key_event(SDL_KEYUP, SDLK_BACKSPACE);
        backspace_pushed = true;
        backspace_counts = flag_player_no_move == 0 && flag_bonus_endlevel == TALLY_NONE;
        backspace_level = num_map;
    }
    if (one_in(PRESS_ESCAPE))
        push_key_event(SDL_KEYDOWN, SDLK_ESCAPE);
    else if (one_in(SEND_QUIT))
        push_quit();
}

// Counts what the frame just played showed.
static void count_frame(uint8_t ingame_before, uint16_t level_before)
{
    if (flag_ingame && timer_get_ready != 0)
        seen[SEEN_GET_READY]++;
    else if (flag_ingame)
        seen[SEEN_PLAY]++;
    if (flag_ingame && flag_player_bulle)
        seen[SEEN_RIDING]++;
    if (flag_secret)
        seen[SEEN_SECRET]++;
    if (flag_player_no_move && flag_bonus_endlevel == TALLY_NONE)
        seen[SEEN_GLIDE]++;
    if (flag_bonus_endlevel != TALLY_NONE && flag_ingame)
        seen[SEEN_TALLY]++;
    if (num_map != level_before && next_level)
        seen[SEEN_LEVEL_UP]++;
    if (ingame_before && !flag_ingame) {
        if (flag_bonus_endlevel == TALLY_OVER)
            seen[total_pearls >= PEARLS_FOR_NECKLACE ? SEEN_NECKLACE : SEEN_TRY_AGAIN]++;
        else
            seen[flag_gameover ? SEEN_GAME_OVER : SEEN_LIFE_LOST]++;
    }
}

// The soak plays through the game's own loop (play_games); these hooks
// feed the random keys and check every frame.
static long attempt_start;    // play_games' frame number when this attempt began
static uint8_t ingame_before; // flag_ingame before the frame being played
static uint16_t level_before; // num_map before it

static bool soak_before_title()
{
    push_title_events();
    return true;
}

static void soak_after_title()
{
    seen[SEEN_TITLE]++;
    if (screen != SDL_GetVideoSurface())
        violation("after the title screen, screen is not the current video surface");
}

// A new game, sometimes started further on.
static void soak_after_new_game()
{
    if (one_in(2)) {
        num_map = uint16_t(1 + below(NB_LEVELS));
        lives = int16_t(below(4));
        total_pearls = uint16_t(below(2 * PEARLS_FOR_NECKLACE));
    }
}

static void soak_after_init_level(long frame)
{
    if (flag_secret != 0 || timer_secret_bonus != 0 || timer_inc_oxygene != 0)
        violation("a new attempt starts with the hidden passage or a bottle's credit of the last one");
    jump_ahead();
    message_press_frame = -1;
    get_ready_frames = secret_frames = glide_frames = tally_frames = 0;
    attempt_start = frame;
}

// False when the frames ran out.
static bool soak_before_frame(long frame)
{
    if (frame_no >= max_frames)
        return false;
    const long attempt_frame = frame - attempt_start;
    if (jump == JUMP_TALLY && attempt_frame == tally_at && flag_bonus_endlevel == TALLY_NONE && flag_ingame)
        init_endlevel();
    if (jump == JUMP_RIDE_UP)
        ride_up(attempt_frame);
    push_frame_events(attempt_frame);
    ingame_before = flag_ingame;
    level_before = num_map;
    return true;
}

static void soak_after_frame(long)
{
    count_frame(ingame_before, level_before);
    check_frame();
    frame_no++;
    if (report_every && frame_no % report_every == 0)
        report_line("progress");
    if (!level_running() && backspace_pushed && backspace_counts) // the attempt is over
        seen[SEEN_BACKSPACE]++;
}

int main(int argc, char** argv)
{
    const char* data = nullptr;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "vp_soak: missing value after %s\n\n%s", a.c_str(), USAGE);
            return 2;
        }
        const char* v = argv[++i];
        if (a == "--data")
            data = v;
        else if (a == "--seed" && parse_long(v, &seed_arg))
            ;
        else if (a == "--frames" && parse_long(v, &max_frames) && max_frames >= 0)
            ;
        else if (a == "--report" && parse_long(v, &report_every) && report_every >= 0)
            ;
        else {
            std::fprintf(stderr, "vp_soak: bad option %s %s\n\n%s", a.c_str(), v, USAGE);
            return 2;
        }
    }
    if (!data) {
        std::fprintf(stderr, "vp_soak: --data DIR is required\n\n%s", USAGE);
        return 2;
    }
    if (chdir(data) != 0) {
        std::fprintf(stderr, "vp_soak: cannot enter data directory %s\n", data);
        return 2;
    }

    rng.seed(uint32_t(seed_arg));
    game_startup(unsigned(seed_arg));
    read_sequence_file();
    rss_start = rss_kb();
    report_line("start");
    sPlayHooks hooks;
    hooks.before_title = soak_before_title;
    hooks.after_title = soak_after_title;
    hooks.after_new_game = soak_after_new_game;
    hooks.after_init_level = soak_after_init_level;
    hooks.before_frame = soak_before_frame;
    hooks.after_frame = soak_after_frame;
    hooks.frame_delay_ms = 0;
    for (;;) {
        play_games(hooks);
        if (frame_no >= max_frames) {
            report_line("end");
            std::printf("rss_kb start=%ld end=%ld\n", rss_start, rss_kb());
            if (std::fflush(stdout) != 0 || std::ferror(stdout)) { // a full disk: the report is lost
                std::fprintf(stderr, "vp_soak: cannot write the report: %s\n", std::strerror(errno));
                std::exit(1);
            }
            std::exit(0);
        }
        // The player quit, at the title or in play: the program starts afresh.
        seen[SEEN_QUIT_PLAY]++;
        exit_game = 0;
        for (int k = 0; k < NB_HELD_KEYS; k++)
            held[k] = false;
        ctrl_player = 0;
    }
}
