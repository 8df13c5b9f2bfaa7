// world_entities.cpp -- where each level's creatures and items are, and
// where the hero starts, as the game places them.  The level checks use
// these to make sure the map fits them (a floor under every crab, items
// within reach), and the review sheets draw them.
#include "world.h"

namespace {

// These values are cast to EntityKind in entity_sequence and also line up with the rows of
// ENTITY_NAMES, so the numbers must stay in step with both: BOTTLE is 10, and row 10 there reads
// "OXYGEN".
constexpr uint8_t JELLY = 0, WHALE = 1, EEL = 2, SQUID = 3, OYSTER = 4, CRAB = 5, SHARK = 6,
                  PEARL = 7, GEM = 8, LIFE = 9, BOTTLE = 10, SWORD = 11, OCTOPUS = 12;

// Hero start of each level (whole pixels, top-left of his sprite).
constexpr StartPoint START_POINTS[] = {{178, 2011}, {156, 1994}, {158, 2008}, {156, 1994}, {112, 2010}};
// The array takes its length from its rows, so this stops the build if a level is added without a
// start; start_point indexes the array with no check of its own.
static_assert(sizeof(START_POINTS) / sizeof(START_POINTS[0]) == NUM_LEVELS, "one start per level");

// A row: x, y, kind, data number (working slot, sequence or pearl phase).
constexpr EntityPlace LEVEL1[] = {
    {160, 1900, JELLY, 3}, {320, 1700, WHALE, 11}, {-48, 1580, EEL, 12}, {-320, 1540, EEL, 13},
    {96, 1490, SQUID, 31}, {64, 1446, OYSTER, 39}, {208, 1400, JELLY, 4}, {60, 1353, CRAB, 26},
    {-76, 1200, WHALE, 10}, {228, 1081, CRAB, 25}, {200, 820, SHARK, 24}, {136, 585, CRAB, 26},
    {64, 282, JELLY, 5}, {96, 2008, PEARL, 0}, {25, 1644, PEARL, 0}, {130, 1388, PEARL, 0},
    {198, 765, PEARL, 0}, {274, 1495, GEM, 30}, {38, 1338, GEM, 29}, {32, 315, LIFE, 32},
    {278, 1620, BOTTLE, 31}, {124, 580, BOTTLE, 31},
};
// Eels are listed in pairs: an even slot at x -48, then the next odd slot at x -320 and 40 pixels
// higher, as with 14 and 15 here. entity_sequence relies on that parity, so a new pair must keep
// it.
constexpr EntityPlace LEVEL2[] = {
    {240, 1828, JELLY, 3}, {64, 1650, CRAB, 27}, {40, 1560, JELLY, 8}, {320, 1525, WHALE, 11},
    {192, 1472, SHARK, 2}, {16, 1362, CRAB, 26}, {224, 1260, JELLY, 6}, {96, 1216, SQUID, 31},
    {32, 1088, JELLY, 7}, {180, 1080, SWORD, 0}, {-48, 940, EEL, 14}, {-320, 900, EEL, 15},
    {224, 810, JELLY, 5}, {148, 529, CRAB, 28}, {-76, 360, WHALE, 10}, {282, 1845, PEARL, 0},
    {272, 1575, PEARL, 0}, {240, 1334, PEARL, 0}, {240, 1175, PEARL, 4}, {16, 1127, PEARL, 0},
    {272, 854, PEARL, 0}, {272, 710, PEARL, 4}, {16, 312, PEARL, 0}, {16, 1963, GEM, 28},
    {16, 1603, GEM, 30}, {264, 1008, GEM, 28}, {16, 802, GEM, 30}, {27, 875, BOTTLE, 31},
};
constexpr EntityPlace LEVEL3[] = {
    {120, 1942, SWORD, 0}, {224, 1802, JELLY, 3}, {72, 1785, CRAB, 30}, {320, 1660, WHALE, 11},
    {208, 1582, SQUID, 32}, {-48, 1480, EEL, 16}, {-320, 1440, EEL, 17}, {234, 1320, CRAB, 26},
    {80, 1290, JELLY, 6}, {160, 1230, SQUID, 33}, {134, 1068, SHARK, 2}, {-76, 940, WHALE, 10},
    {160, 844, JELLY, 4}, {64, 715, JELLY, 5}, {128, 586, CRAB, 29}, {160, 400, JELLY, 7},
    {32, 191, PEARL, 0}, {80, 607, PEARL, 0}, {112, 879, PEARL, 0}, {224, 1087, PEARL, 0},
    {32, 1343, PEARL, 4}, {256, 1359, PEARL, 0}, {278, 1630, PEARL, 0}, {272, 1855, PEARL, 0},
    {32, 1512, GEM, 30}, {128, 1384, GEM, 29}, {144, 712, GEM, 30}, {256, 663, GEM, 29},
    {32, 520, GEM, 28}, {16, 1242, LIFE, 32}, {16, 742, BOTTLE, 31}, {272, 437, BOTTLE, 31},
};
constexpr EntityPlace LEVEL4[] = {
    {74, 1998, OYSTER, 39}, {192, 1940, SQUID, 32}, {22, 1602, CRAB, 28}, {72, 1588, JELLY, 3},
    {128, 1350, JELLY, 9}, {200, 1490, SHARK, 2}, {192, 1298, SQUID, 34}, {-76, 1261, WHALE, 10},
    {190, 1100, SWORD, 1}, {90, 929, CRAB, 26}, {192, 920, JELLY, 6}, {144, 664, JELLY, 4},
    {186, 578, CRAB, 30}, {-48, 480, EEL, 18}, {-320, 440, EEL, 19}, {48, 339, JELLY, 5},
    {136, 1910, PEARL, 0}, {224, 1798, PEARL, 4}, {66, 1656, PEARL, 0}, {32, 1432, PEARL, 0},
    {272, 854, PEARL, 0}, {256, 710, PEARL, 0}, {26, 390, PEARL, 0}, {240, 215, PEARL, 0},
    {135, 1552, GEM, 30}, {244, 1168, GEM, 28}, {128, 962, GEM, 30}, {208, 785, GEM, 29},
    {244, 1324, BOTTLE, 31}, {290, 333, BOTTLE, 31},
};
// The three gems at y 953 form a row, 17 pixels apart. Slots 20 to 23 serve two pairs of eels, so
// no two eels in the level share a number.
constexpr EntityPlace LEVEL5[] = {
    {208, 1900, JELLY, 3}, {-48, 1740, EEL, 20}, {-320, 1700, EEL, 21}, {64, 1642, CRAB, 26},
    {48, 1548, SQUID, 31}, {240, 1428, JELLY, 4}, {162, 1348, SHARK, 24}, {160, 1192, SQUID, 34},
    {194, 1080, CRAB, 25}, {212, 1030, SWORD, 0}, {80, 860, JELLY, 6}, {0, 716, OCTOPUS, 38},
    {136, 715, CRAB, 29}, {-76, 600, WHALE, 10}, {160, 502, JELLY, 7}, {106, 410, CRAB, 30},
    {-48, 280, EEL, 22}, {-320, 240, EEL, 23}, {228, 2008, PEARL, 0}, {32, 1663, PEARL, 0},
    {252, 1505, PEARL, 0}, {276, 1998, PEARL, 0}, {44, 1057, PEARL, 0}, {240, 656, PEARL, 0},
    {64, 431, PEARL, 0}, {40, 190, PEARL, 0}, {160, 853, BOTTLE, 31}, {104, 953, GEM, 28},
    {121, 953, GEM, 30}, {138, 953, GEM, 29},
};
// LEVEL_LISTS holds bare pointers, which lose the array lengths, so level_entities takes them from
// here. Adding or removing a row means changing the count here and the literal in that level's
// assertion below.
constexpr int LEVEL_SIZES[NUM_LEVELS] = {22, 28, 32, 30, 30};
static_assert(sizeof(LEVEL1) / sizeof(LEVEL1[0]) == 22, "level 1 entries");
static_assert(sizeof(LEVEL2) / sizeof(LEVEL2[0]) == 28, "level 2 entries");
static_assert(sizeof(LEVEL3) / sizeof(LEVEL3[0]) == 32, "level 3 entries");
static_assert(sizeof(LEVEL4) / sizeof(LEVEL4[0]) == 30, "level 4 entries");
static_assert(sizeof(LEVEL5) / sizeof(LEVEL5[0]) == 30, "level 5 entries");
constexpr const EntityPlace* LEVEL_LISTS[NUM_LEVELS] = {LEVEL1, LEVEL2, LEVEL3, LEVEL4, LEVEL5};

// Names for the review sheets, by kind.
constexpr const char* ENTITY_NAMES[] = {
    "JELLYFISH", "WHALE", "EEL", "SQUID", "OYSTER", "CRAB", "SHARK", "PEARL", "GEM", "LIFE",
    "OXYGEN", "SWORDFISH", "OCTOPUS",
};
static_assert(sizeof(ENTITY_NAMES) / sizeof(ENTITY_NAMES[0]) == NUM_ENTITY_KINDS, "one name per kind");

// Jellyfish working slots 3..9 play these sequences.
constexpr int JELLY_FIRST_SLOT = 3;
// Indexed by slot minus JELLY_FIRST_SLOT: slot 6 is index 3, which gives sequence 9.
constexpr int JELLY_SEQUENCES[] = {7, 8, 7, 9, 8, 8, 9};
static_assert(sizeof(JELLY_SEQUENCES) / sizeof(JELLY_SEQUENCES[0]) == 7, "slots 3..9");

constexpr int SEQ_WHALE_RIGHT = 22, SEQ_WHALE_LEFT = 23, WHALE_LEFT_SLOT = 11;
constexpr int SEQ_EEL_FROM_LEFT = 10, SEQ_EEL_FROM_RIGHT = 12;
constexpr int SEQ_SQUID = 36, SEQ_CRAB_IDLE = 33, SEQ_SHARK_LEFT = 15, SEQ_SWORD_LEFT = 19;
constexpr int SEQ_PEARL = 25;

} // namespace

// Levels count from 1, so level must be 1 to NUM_LEVELS; start_point(3) reads index 2 and gives
// {158, 2008}.
StartPoint start_point(int level)
{
    return START_POINTS[level - 1];
}

// Pairs the level's pointer with its count and returns a copy in table order, which the caller may
// change without touching the tables. The level must be 1 to NUM_LEVELS.
std::vector<EntityPlace> level_entities(int level)
{
    const EntityPlace* list = LEVEL_LISTS[level - 1];
    return std::vector<EntityPlace>(list, list + LEVEL_SIZES[level - 1]);
}

// The result points to a string literal: it stays valid for the whole run and must not be freed.
const char* entity_name(EntityKind kind)
{
    return ENTITY_NAMES[int(kind)];
}

// The kind decides what num_data means. A bottle with 31 plays sequence 31, while a squid with 31
// only names a slot and gets SEQ_SQUID.
int entity_sequence(const EntityPlace& e)
{
    switch (EntityKind(e.kind)) {
    // Needs a slot from 3 to 9, as the level lists use; another number would index outside the
    // table.
    case EntityKind::Jellyfish: return JELLY_SEQUENCES[e.num_data - JELLY_FIRST_SLOT];
    // In the lists, slot 11 starts at x 320 and swims left, while slot 10 starts at x -76 and
    // swims right.
    case EntityKind::Whale: return e.num_data == WHALE_LEFT_SLOT ? SEQ_WHALE_LEFT : SEQ_WHALE_RIGHT;
    // Slot 12 is even and gives sequence 10; its partner 13 is odd and gives 12.
    case EntityKind::Eel: return (e.num_data % 2) ? SEQ_EEL_FROM_RIGHT : SEQ_EEL_FROM_LEFT;
    case EntityKind::Squid: return SEQ_SQUID;
    case EntityKind::Crab: return SEQ_CRAB_IDLE;
    case EntityKind::Shark: return SEQ_SHARK_LEFT;    // every shark sets off to the left
    case EntityKind::Swordfish: return SEQ_SWORD_LEFT;
    // A pearl's number, 0 or 4 in the lists, is its phase and does not change which sequence it
    // plays.
    case EntityKind::Pearl: return SEQ_PEARL;
    // A new kind whose number is a slot needs its own case, or that slot would be returned here as
    // a sequence.
    default: return e.num_data;   // oyster, gem, life, bottle, octopus play their own number
    }
}
