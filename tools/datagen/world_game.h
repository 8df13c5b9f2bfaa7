// world_game.h -- the game's own creatures, run inside the data compiler.
//
// The level lists, the creatures' working data, their behaviours and the
// hero's start points are the game's (src/entities.*, src/player.*): the
// level checks and review sheets read them from there, so there is one
// list to edit.  This header keeps the game's map constants out of the
// data compiler's world.h, which has its own.
#pragma once

#include "entities.h"

#include <cstdint>
#include <vector>

// Where the hero starts a level (whole pixels, top left of his sprite).
struct StartPoint {
    int x, y;
};
StartPoint start_point(int level);

// The game's list of a level (1..5), in call order.
std::vector<sEntPlace> level_entities(int level);

// One frame of an entity as the game runs it: the top left of the sprite
// it drew and the sprite number, and the sequences it stepped (bit s set
// for sequence s).
struct EntityFrame {
    int x, y, spr;
    uint64_t stepped;
};
static_assert(NB_SEQUENCES <= 64, "one bit per sequence");

// Runs one list entry alone for `frames` frames through the game's own
// frame steps (anim_perles, then gere_ents), from the state every level
// attempt starts with, the sequences being `words` (sprites.seq), with the
// hero far away: nothing attacks and nothing is picked up.
// The checks and the sheets ask for the same paths: each is run once.
const std::vector<EntityFrame>& entity_path(const sEntPlace& e, int frames, const std::vector<int16_t>& words);

// `users` entities that play sequence `seq` of `words`, starting from the
// given countdown and position, each stepping it once a frame in table
// order with the game's gere_seq: what each of them shows, frame by frame
// (-1 until its first step).
std::vector<std::vector<int>> shared_sequence_run(const std::vector<int16_t>& words, int seq, int users, int countdown,
                                                  int position, int frames);
