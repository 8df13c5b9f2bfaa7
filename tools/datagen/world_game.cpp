// world_game.cpp -- runs the game's entity code headless for the level
// checks and review sheets: the real lists, working data, sequences,
// dispatch and behaviours, so what is checked is what the game plays.
#include "world_game.h"

#include "datagen.h"
#include "gfx.h"
#include "le.h"
#include "levels.h"
#include "maps.h"
#include "player.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

namespace {

// The hero stays this far above the map: no shark or eel attacks (their
// paths do not depend on it anyway) and no item is taken.
constexpr int HERO_AWAY_Y = -10000;
// The view is kept this far above the entity, well inside the processing
// window, so the game's own pass runs it every frame.
constexpr int VIEW_ABOVE = 100;

// The behaviours draw as they go; without a display they draw into a
// small stand-in buffer from an empty sheet (the sprite rectangles are
// never loaded here, so nothing is copied).
void stand_in_surfaces()
{
    constexpr int STAND_IN_BPP = 16;
    if (!pic_sprites)
        pic_sprites = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, STAND_IN_BPP, 0, 0, 0, 0);
    if (!buffer)
        buffer = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, BUFFER_H, STAND_IN_BPP, 0, 0, 0, 0);
    if (!pic_sprites || !buffer)
        datagen_fail(std::string("cannot make a surface to run the creatures on: ") + SDL_GetError());
}

void load_words(const std::vector<int16_t>& words)
{
    if (int(words.size()) != SEQ_FILE_WORDS)
        datagen_fail("sprites.seq: " + std::to_string(words.size()) + " words, the game reads " +
                     std::to_string(SEQ_FILE_WORDS));
    uint8_t bytes[SEQ_FILE_SIZE];
    for (int i = 0; i < SEQ_FILE_WORDS; i++)
        put_le16(bytes + 2 * i, uint16_t(words[size_t(i)]));
    parse_sequences(bytes, sizeof bytes); // the game's own loader: also what it checks
}

// What init_entities does at every attempt, with the sequences from
// memory instead of the file in the working directory.
void new_attempt(const std::vector<int16_t>& words)
{
    stand_in_surfaces();
    load_words(words);
    std::memset(tab_spr_bonus, 0, sizeof tab_spr_bonus);
    std::memset(tab_ents, 0, sizeof tab_ents);
    std::memcpy(ent_datas, ent_datas_org, sizeof ent_datas);
    std::memset(tab_anim_perles, 0, sizeof tab_anim_perles);
    nb_ents = 0;
    init_requins();
    player_x = 0;
    player_y = px_fix(HERO_AWAY_Y);
}

// Bit s set when sequence s changed its stepping state since `before`.
uint64_t stepped_since(const int16_t* before)
{
    uint64_t bits = 0;
    for (int s = 0; s < NB_SEQUENCES; s++) {
        const size_t at = size_t(pt_seq[s] - tab_sequences);
        if (tab_sequences[at + 1] != before[at + 1] || tab_sequences[at + 2] != before[at + 2])
            bits |= uint64_t(1) << s;
    }
    return bits;
}

} // namespace

StartPoint start_point(int level)
{
    const sLevel& lv = level_row(level);
    return {lv.start_x, lv.start_y};
}

std::vector<sEntPlace> level_entities(int level)
{
    const sLevel& lv = level_row(level);
    return std::vector<sEntPlace>(lv.ents, lv.ents + lv.nb_ents);
}

namespace {

std::vector<EntityFrame> run_entity(const sEntPlace& p, int frames, const std::vector<int16_t>& words)
{
    new_attempt(words);
    add_entity(p.x, p.y, p.num_data, p.kind, p.col_oxygene, p.spr, p.col_w, p.col_h, p.col_dx, p.col_dy);
    sEntity& e = tab_ents[0];
    std::vector<EntityFrame> out;
    out.reserve(size_t(frames));
    int16_t before[SEQ_FILE_WORDS];
    for (int f = 0; f < frames; f++) {
        offset_map_y = fix_px(e.y) - VIEW_ABOVE;
        anim_perles(); // the frame loop's order: the pearls' glint, then the entity pass
        std::memcpy(before, tab_sequences, sizeof before);
        gere_ents();
        out.push_back({fix_px(e.x), fix_px(e.y), e.spr, stepped_since(before)});
    }
    return out;
}

} // namespace

const std::vector<EntityFrame>& entity_path(const sEntPlace& p, int frames, const std::vector<int16_t>& words)
{
    using Key = std::tuple<int, int, int, int, int32_t, int, int, int, int, int, int, std::vector<int16_t>>;
    static std::map<Key, std::vector<EntityFrame>> runs;
    Key key{p.x, p.y, p.num_data, p.kind, p.col_oxygene, p.spr, p.col_w, p.col_h, p.col_dx, p.col_dy, frames, words};
    auto it = runs.find(key);
    if (it == runs.end())
        it = runs.emplace(std::move(key), run_entity(p, frames, words)).first;
    return it->second;
}

std::vector<std::vector<int>> shared_sequence_run(const std::vector<int16_t>& words, int seq, int users, int countdown,
                                                  int position, int frames)
{
    load_words(words);
    int16_t* s = pt_seq[seq];
    s[1] = int16_t(countdown);
    s[2] = int16_t(position);
    std::vector<std::vector<int>> shown(size_t(users), std::vector<int>(size_t(frames), -1));
    std::vector<int16_t> spr(size_t(users), -1);
    for (int f = 0; f < frames; f++)
        for (int u = 0; u < users; u++) {
            gere_seq(s, &spr[size_t(u)]);
            shown[size_t(u)][size_t(f)] = spr[size_t(u)];
        }
    return shown;
}
