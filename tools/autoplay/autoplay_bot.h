// autoplay_bot.h -- a bot that climbs a level the way a skilled player
// would: it watches the hero, the bubbles and the rock, and each frame
// picks the keys for the coming frame.
//
// The bot never writes the game's state.  It keeps its own small model of
// the hero, the bubbles, the whale's back and the oxygen (how they move,
// ride, wear, burst, bump into rock, bite and refill) and tries a few
// hundred short plans on copies of that model: "wait t frames, jump,
// steer towards x".  The creatures' paths are worked out once a frame
// from what the game shows, so a plan knows which bites it walks into.
// The plan that leaves the hero highest (or nearest the item he is after)
// for the least oxygen wins; only its first frame is played, and the bot
// plans again on the next frame from what the game really shows.
#pragma once

#include "bulles.h"
#include "fixed.h"
#include "player.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int BOT_MAX_CREATURES = 24; // creatures the bot follows
constexpr int BOT_MAX_ITEMS = 32;     // items it knows of, one bit each
constexpr int BOT_PATH_LEN = 232;     // frames of a creature's path worked out ahead

// How the bot plays.
struct BotStyle {
    bool pearls = true; // seeks pearls; false: keeps clear of them
};
void bot_set_style(const BotStyle& style);

// Keys held during one frame.
struct BotKeys {
    bool left = false;
    bool right = false;
    bool jump = false;
};

// The bot's copy of the moment of play it plans from.  The hero and the
// bubbles are the game's own records, stepped by the game's hero_step.
struct BotModel {
    sHero hero;                          // as the player's variables hold him (hero_of_game)
    int32_t offset;                      // offset_map_y
    bool won;                            // a bubble he rides reached the top band
    bool stranded;                       // the glide began with him off its bubble: steering
                                         // is off for good and the level can no longer end
    sBulle b[NB_BULLES];                 // the pool; a bursting bubble's life is 0: gone for the bot
    fixed_t oxygen;                      // player_oxygene
    int16_t credit;                      // timer_inc_oxygene: bottle units still to come
    int16_t whale_x, whale_y, whale_dir; // as the last entity pass left them
    uint8_t moved[BOT_MAX_CREATURES];    // frames each creature has moved since the model was taken
    uint32_t taken;                      // items picked up in the model, a bit per item
    fixed_t bitten;                      // oxygen the creatures took in the model, 16.16 units
    int16_t hit_frames;                  // frames of contact with a creature in the model
    bool hit;                            // a creature touched him in the last frame
    bool jumped;                         // a jump began in the last frame
    bool dead;                           // the oxygen ran out: the life is lost
};

// The model taken from the running game, between two frames.
BotModel bot_model_from_game();
// One frame of play in the model, with these keys held.
void bot_model_step(BotModel& m, const BotKeys& keys);

// Where the bot expects creature `ent` (an entry of tab_ents) after it has
// moved `k` more frames, as worked out by the last bot_model_from_game;
// false when the bot does not follow that entry or k is beyond its paths.
bool bot_creature_path(int ent, int k, int16_t* x, int16_t* y);

// The keys for the coming frame of the running game.
BotKeys bot_decide();

// Holds keys in the running game by pushing SDL key events, and writes
// every press and release as a line of a runner script.
class BotHand {
public:
    void hold(long frame, const BotKeys& keys);
    const std::vector<std::string>& script() const { return lines_; }
    void note(const std::string& line) { lines_.push_back(line); }

private:
    void set(long frame, bool& held, bool want, int key, const char* name);
    BotKeys held_;
    std::vector<std::string> lines_;
};

// What one autoplayed level gave.
struct AutoplayResult {
    long frames = 0;                     // frames of play, the get-ready pause included
    bool surfaced = false;               // the level ended at the surface
    double oxygen = 0;                   // units left as the last frame ended
    int hits = 0;                        // times a creature began to touch him
    int hit_frames = 0;                  // frames a creature touched him
    std::string final_line;              // the runner's final line for these frames
    std::vector<std::string> script;     // the runner script that replays it
    std::vector<int16_t> hero_x, hero_y; // px, after each frame
};

// Plays level `level` of a new game started with `seed` from the title
// screen, until the hero surfaces or `max_frames` frames have been played.
// The working directory must hold the game's data; SDL must not be started.
AutoplayResult autoplay_level(int level, unsigned seed, long max_frames);

// The runner's final line for the game as it stands after `frames` frames.
std::string runner_final_line(long frames);

// What a whole game gave.
struct GameResult {
    std::string end; // "necklace", "try-again", "game-over", or "none" (frames ran out)
    long frames = 0;
    int levels_finished = 0; // tallies begun
    int lives_lost = 0;      // oxygen run-outs
    int hits = 0;            // times a creature began to touch him
    std::string end_line;    // end=E pearls=N score=N lives=N frames=N
    // One line per attempt at a level, as it ended:
    // level=L surfaced=0|1 frames=N oxygen=U hits=N pearls=N
    std::vector<std::string> attempts;
    std::string final_line; // the runner's final line for these frames
    std::vector<std::string> script;
};

// Plays a whole game from the title screen with `seed`: every level, each
// tally, the action key after a lost life, until the game is back at the
// title screen or `max_frames` frames have been played.  With `idle` the
// hero never moves: only the action key is pressed, to go on after each
// message.  The working directory must hold the game's data.
GameResult autoplay_game(unsigned seed, long max_frames, bool idle);

// Plays the runner script `script` (the text of a .vps file) into a game
// started with `seed`, feeding it as the headless runner does, for at most
// `max_frames` frames, and says how the game ended.
GameResult replay_game(const std::string& script, unsigned seed, long max_frames);
