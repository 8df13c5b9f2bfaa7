// levels.h -- the levels of a game, one row a level, and the names of
// the data files the game reads.
//
// The levels module owns tab_levels and the level lists of creatures and
// items; nobody writes them.  A level is its row here, its text file
// (data/levels/levelN.txt, with the data compiler's settings for it in
// its header) and the maps the data compiler makes from that file.
#pragma once

#include "entities.h"
#include "game.h"

#include <cstdint>

// One level of the game.
struct sLevel {
    int16_t start_x, start_y; // px: where the hero starts, the top left of his sprite
    int16_t bubble_life;      // frames added to the life of every bubble born there
    const sEntPlace* ents;    // its creatures and items, in the order they are added
    uint16_t nb_ents;         // entries of ents
};

extern const sLevel tab_levels[]; // NB_LEVELS rows: level n is row n - 1

// The row of level n (1 .. NB_LEVELS); the first level's for any other n.
const sLevel& level_row(int n);

// The data files, by name: the pictures, the sprite records, each level's
// tile map and collision map, the sounds.  The data compiler writes each
// of them, the game reads them (icon.bmp the desktop program only), the
// tests damage them one by one, the browser build and the package carry them.
constexpr int NB_FIXED_DATA_FILES = 14;                            // all but the levels' maps
constexpr int NB_DATA_FILES = NB_FIXED_DATA_FILES + 2 * NB_LEVELS; // 24
// Name of data file i (0 .. NB_DATA_FILES - 1), or null beyond.
const char* data_file_name(int i);
// "mapN" and "hmapN", level n's tile map and collision map (1 .. NB_LEVELS), or null.
const char* map_file_name(int n);
const char* hmap_file_name(int n);
// The level (1 .. NB_LEVELS) whose map or collision map file i is; 0 for any other file.
int data_file_level(int i);
