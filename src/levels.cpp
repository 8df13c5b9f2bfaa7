// levels.cpp -- the levels of a game: the table with a row a level, each
// level's list of creatures and items, and the data files' names.
#include "levels.h"

#include <cstdio>
#include <iterator>

// ---- the level lists -------------------------------------------------------
// Each kind always takes the sprite and contact box of its row of
// tab_kinds (entities.h); only the place, the data number and a
// creature's oxygen value change from entry to entry.

namespace {

constexpr int32_t OXY(int32_t raw)
{
    return raw;
} // 16.16 units on contact, as listed

constexpr sEntPlace jelly(int16_t x, int16_t y, uint16_t slot, int32_t oxy)
{
    return ent_place(ENT_MEDUSE, x, y, slot, oxy);
}
constexpr sEntPlace whale_at(int16_t x, int16_t y, uint16_t slot)
{
    return ent_place(ENT_BALEINE, x, y, slot);
}
constexpr sEntPlace eel(int16_t x, int16_t y, uint16_t slot, int32_t oxy)
{
    return ent_place(ENT_ANGUILLE, x, y, slot, oxy);
}
// The one squid whose box lies 3 px lower gives its own col_dy.
constexpr sEntPlace squid_at(int16_t x, int16_t y, uint16_t slot, int32_t oxy,
                             int16_t col_dy = tab_kinds[ENT_POULPE].col_dy)
{
    sEntPlace p = ent_place(ENT_POULPE, x, y, slot, oxy);
    p.col_dy = col_dy;
    return p;
}
constexpr sEntPlace oyster(int16_t x, int16_t y)
{
    return ent_place(ENT_HUITRE, x, y, uint16_t(tab_kinds[ENT_HUITRE].seq[0]));
}
constexpr sEntPlace crab_at(int16_t x, int16_t y, uint16_t slot, int32_t oxy)
{
    return ent_place(ENT_CRABE, x, y, slot, oxy);
}
constexpr sEntPlace shark(int16_t x, int16_t y, uint16_t slot, int32_t oxy)
{
    return ent_place(ENT_REQUIN, x, y, slot, oxy);
}
constexpr sEntPlace swordfish(int16_t x, int16_t y, uint16_t slot, int32_t oxy)
{
    return ent_place(ENT_ESPADON, x, y, slot, oxy);
}
constexpr sEntPlace octopus(int16_t x, int16_t y)
{
    return ent_place(ENT_PIEUVRE, x, y, uint16_t(tab_kinds[ENT_PIEUVRE].seq[0]));
}
constexpr sEntPlace pearl(int16_t x, int16_t y, uint16_t phase)
{
    return ent_place(ENT_PERLE, x, y, phase);
}
constexpr sEntPlace gem(int16_t x, int16_t y, uint16_t seq)
{
    return ent_place(ENT_GEM, x, y, seq);
}
constexpr sEntPlace extra_life(int16_t x, int16_t y)
{
    return ent_place(ENT_LIVE, x, y, uint16_t(tab_kinds[ENT_LIVE].seq[0]));
}
// A bottle keeps its refill, in units, in its col_w.
constexpr sEntPlace bottle(int16_t x, int16_t y, uint16_t refill)
{
    sEntPlace p = ent_place(ENT_OXYGENE, x, y, uint16_t(tab_kinds[ENT_OXYGENE].seq[0]));
    p.col_w = refill;
    return p;
}

// Creatures first, mostly climbing from the sea bed, then the items.
// clang-format off
constexpr sEntPlace LEVEL1[] = {
    jelly(160, 1900, 3, OXY(-0xB000)),
    whale_at(320, 1700, 11),
    eel(-48, 1580, 12, OXY(-0xC000)),
    eel(-320, 1540, 13, OXY(-0xC000)),
    squid_at(96, 1490, 31, OXY(+0xC000)), // refills the hero
    oyster(64, 1446),
    jelly(208, 1400, 4, OXY(-0xB000)),
    crab_at(60, 1353, 26, OXY(-0xB000)),
    whale_at(-76, 1200, 10),
    crab_at(228, 1081, 25, OXY(-0xB000)),
    shark(200, 820, 24, OXY(-0xB000)),
    crab_at(136, 585, 26, OXY(-0xB000)), // shares slot 26 with the crab at 1353
    jelly(64, 282, 5, OXY(-0xC000)),
    pearl(96, 2008, 0), pearl(25, 1644, 0), pearl(130, 1388, 0), pearl(198, 765, 0),
    gem(274, 1495, 30), gem(38, 1338, 29),
    extra_life(32, 315),
    bottle(278, 1620, 60), bottle(124, 580, 40),
};
// clang-format on
// clang-format off
constexpr sEntPlace LEVEL2[] = {
    jelly(240, 1828, 3, OXY(-0xB000)),
    crab_at(64, 1650, 27, OXY(-0xC000)),
    jelly(40, 1560, 8, OXY(-0xB000)),
    whale_at(320, 1525, 11),
    shark(192, 1472, 2, OXY(-0xC000)),
    crab_at(16, 1362, 26, OXY(-0xC000)),
    jelly(224, 1260, 6, OXY(-0xD000)),
    squid_at(96, 1216, 31, OXY(-0xC000), 3), // the one squid with its box 3 px lower
    jelly(32, 1088, 7, OXY(-0xA000)),
    swordfish(180, 1080, 0, OXY(-0xC000)),
    eel(-48, 940, 14, OXY(-0xA000)),
    eel(-320, 900, 15, OXY(-0xC000)),
    jelly(224, 810, 5, OXY(-0xC000)),
    crab_at(148, 529, 28, OXY(-0xC000)),
    whale_at(-76, 360, 10),
    pearl(282, 1845, 0), pearl(272, 1575, 0), pearl(240, 1334, 0), pearl(240, 1175, 4),
    pearl(16, 1127, 0), pearl(272, 854, 0), pearl(272, 710, 4), pearl(16, 312, 0),
    gem(16, 1963, 28), gem(16, 1603, 30), gem(264, 1008, 28), gem(16, 802, 30),
    bottle(27, 875, 60),
};
// clang-format on
// clang-format off
constexpr sEntPlace LEVEL3[] = {
    swordfish(120, 1942, 0, OXY(-0xC000)),
    jelly(224, 1802, 3, OXY(-0xE000)),
    crab_at(72, 1785, 30, OXY(-0xC000)),
    whale_at(320, 1660, 11),
    squid_at(208, 1582, 32, OXY(-0xC000)),
    eel(-48, 1480, 16, OXY(-0xA000)),
    eel(-320, 1440, 17, OXY(-0xA000)),
    crab_at(234, 1320, 26, OXY(-0xC000)),
    jelly(80, 1290, 6, OXY(-0xB000)),
    squid_at(160, 1230, 33, OXY(-0xC000)),
    shark(134, 1068, 2, OXY(-0xA000)),
    whale_at(-76, 940, 10),
    jelly(160, 844, 4, OXY(-0xA000)),
    jelly(64, 715, 5, OXY(-0xC000)),
    crab_at(128, 586, 29, OXY(-0xC000)),
    jelly(160, 400, 7, OXY(-0xC000)),
    pearl(32, 191, 0), pearl(80, 607, 0), pearl(112, 879, 0), pearl(224, 1087, 0),
    pearl(32, 1343, 4), pearl(256, 1359, 0), pearl(278, 1630, 0), pearl(272, 1855, 0),
    gem(32, 1512, 30), gem(128, 1384, 29), gem(144, 712, 30), gem(256, 663, 29), gem(32, 520, 28),
    extra_life(16, 1242),
    bottle(16, 742, 60), bottle(272, 437, 30),
};
// clang-format on
// clang-format off
constexpr sEntPlace LEVEL4[] = {
    oyster(74, 1998),
    squid_at(192, 1940, 32, OXY(-0xC000)),
    crab_at(22, 1602, 28, OXY(-0xC000)),
    jelly(72, 1588, 3, OXY(-0xE000)),
    jelly(128, 1350, 9, OXY(-0xA000)),
    shark(200, 1490, 2, OXY(-0xB000)),
    squid_at(192, 1298, 34, OXY(-0xC000)),
    whale_at(-76, 1261, 10),
    swordfish(190, 1100, 1, OXY(-0xA000)),
    crab_at(90, 929, 26, OXY(-0xC000)),
    jelly(192, 920, 6, OXY(-0xE000)),
    jelly(144, 664, 4, OXY(-0xE000)),
    crab_at(186, 578, 30, OXY(-0xC000)),
    eel(-48, 480, 18, OXY(-0xE000)),
    eel(-320, 440, 19, OXY(-0xE000)),
    jelly(48, 339, 5, OXY(-0xE000)),
    pearl(136, 1910, 0), pearl(224, 1798, 4), pearl(66, 1656, 0), pearl(32, 1432, 0),
    pearl(272, 854, 0), pearl(256, 710, 0), pearl(26, 390, 0), pearl(240, 215, 0),
    gem(135, 1552, 30), gem(244, 1168, 28), gem(128, 962, 30), gem(208, 785, 29),
    bottle(244, 1324, 20), bottle(290, 333, 20),
};
// clang-format on
// clang-format off
constexpr sEntPlace LEVEL5[] = {
    jelly(208, 1900, 3, OXY(-0xE000)),
    eel(-48, 1740, 20, OXY(-0xD000)),
    eel(-320, 1700, 21, OXY(-0xD000)),
    crab_at(64, 1642, 26, OXY(-0xC000)),
    squid_at(48, 1548, 31, OXY(-0xC000)),
    jelly(240, 1428, 4, OXY(-0xE000)),
    shark(162, 1348, 24, OXY(-0xC000)),
    squid_at(160, 1192, 34, OXY(-0xC000)),
    crab_at(194, 1080, 25, OXY(-0xC000)),
    swordfish(212, 1030, 0, OXY(-0xE000)),
    jelly(80, 860, 6, OXY(-0xE000)),
    octopus(0, 716), // refills the hero
    crab_at(136, 715, 29, OXY(-0xC000)),
    whale_at(-76, 600, 10),
    jelly(160, 502, 7, OXY(-0xE000)),
    crab_at(106, 410, 30, OXY(-0xC000)),
    eel(-48, 280, 22, OXY(-0xD000)),
    eel(-320, 240, 23, OXY(-0xD000)),
    pearl(228, 2008, 0), pearl(32, 1663, 0), pearl(252, 1505, 0), pearl(276, 1998, 0),
    pearl(44, 1057, 0), pearl(240, 656, 0), pearl(64, 431, 0), pearl(40, 190, 0),
    bottle(160, 853, 20), // this level places its bottle before its gems
    gem(104, 953, 28), gem(121, 953, 30), gem(138, 953, 29),
};
// clang-format on

} // namespace

// A level's row: its start point, its bubbles' life and its list.
template <size_t N>
constexpr sLevel level(int16_t start_x, int16_t start_y, int16_t bubble_life, const sEntPlace (&list)[N])
{
    return {start_x, start_y, bubble_life, list, uint16_t(N)};
}

// A row per level, in the order they are played.
// clang-format off
constexpr sLevel tab_levels[] = {
    //    start       bubble life  creatures and items
    level(178, 2011,  0,           LEVEL1),
    level(156, 1994, -4,           LEVEL2),
    level(158, 2008, -6,           LEVEL3),
    level(156, 1994, -9,           LEVEL4),
    level(112, 2010, -12,          LEVEL5),
};
// clang-format on
static_assert(std::size(tab_levels) == NB_LEVELS, "one row per level");

// Whether every list fits the entity table and every entry's data number fits its kind.
constexpr bool lists_fit()
{
    for (const sLevel& lv : tab_levels) {
        if (lv.nb_ents > NB_ENTS)
            return false;
        for (int i = 0; i < lv.nb_ents; i++)
            if (!ent_data_fits(lv.ents[i].kind, lv.ents[i].num_data))
                return false;
    }
    return true;
}
static_assert(lists_fit(), "every list fits the table, and every row's data number fits its kind");

const sLevel& level_row(int n)
{
    return tab_levels[n >= 1 && n <= NB_LEVELS ? n - 1 : 0];
}

// ---- the data files ----------------------------------------------------------

// Every data file but the levels' maps; the levels' come after them.
static const char* const tab_data_files[] = {
    "menu.bmp",    "panel.bmp",   "fin_pic.bmp",     "sprites.bmp", "blocks.bmp",    "font3.bmp", "icon.bmp",
    "sprites.idx", "sprites.seq", "VorevaPellu.wav", "bonus.wav",   "collision.wav", "jump.wav",  "pop.wav",
};
static_assert(std::size(tab_data_files) == NB_FIXED_DATA_FILES, "the data files but the maps");

// "mapN" and "hmapN" of every level, written once.
struct sMapNames {
    char map[NB_LEVELS][8];
    char hmap[NB_LEVELS][8];
};
static const sMapNames& map_names()
{
    static sMapNames names;
    static bool written;
    if (!written) {
        for (int n = 1; n <= NB_LEVELS; n++) {
            std::snprintf(names.map[n - 1], sizeof names.map[n - 1], "map%d", n);
            std::snprintf(names.hmap[n - 1], sizeof names.hmap[n - 1], "hmap%d", n);
        }
        written = true;
    }
    return names;
}

const char* map_file_name(int n)
{
    return n >= 1 && n <= NB_LEVELS ? map_names().map[n - 1] : nullptr;
}

const char* hmap_file_name(int n)
{
    return n >= 1 && n <= NB_LEVELS ? map_names().hmap[n - 1] : nullptr;
}

// The fixed files, then map1 .. mapN, then hmap1 .. hmapN.
const char* data_file_name(int i)
{
    if (i < 0 || i >= NB_DATA_FILES)
        return nullptr;
    if (i < NB_FIXED_DATA_FILES)
        return tab_data_files[i];
    i -= NB_FIXED_DATA_FILES;
    return i < NB_LEVELS ? map_file_name(i + 1) : hmap_file_name(i - NB_LEVELS + 1);
}

int data_file_level(int i)
{
    if (i < NB_FIXED_DATA_FILES || i >= NB_DATA_FILES)
        return 0;
    return (i - NB_FIXED_DATA_FILES) % NB_LEVELS + 1;
}
