// save.h -- everything a frame of play writes, kept aside and put back,
// as a saved game would be (in memory, for this run of the program).
//
// The save module owns no game state: it copies every module's variables
// that the frame and a level start write (the hero, the bubbles, the
// creatures and their sequences, the maps, the game's counters, the loop
// flags, the random generator), one row a variable in tab_saved.  A new
// variable the frame writes gets its row there, or a restored game drifts
// from the one saved (the test of the save plays the same frames twice).
// The display, the sounds and the desktop's window are not saved.
#pragma once

#include "glibc_rand.h"

#include <cstddef>
#include <cstdint>

constexpr size_t SAVE_BYTES = 96 * 1024; // room for the variables of tab_saved, back to back (93392 on 64 bits)
struct sGameSave {
    uint8_t bytes[SAVE_BYTES];
    sRandState rand;
};

// Copies every saved variable into *s.
void save_game(sGameSave* s);
// Puts every saved variable back as *s holds it.
void restore_game(const sGameSave& s);
