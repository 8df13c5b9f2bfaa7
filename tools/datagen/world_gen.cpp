// world_gen.cpp -- writes the tile set and the levels: blocks.bmp, each
// level's map and collision map (map_file_name, hmap_file_name), and the
// review sheets tiles_sheet.png, levelN.png and levels.png (all side by
// side).  A level that does not pass its checks stops the data compiler
// with the level, row and column at fault.
#include "world.h"

#include "levels.h"

#include <cstdio>

TileSet checked_tileset(const std::vector<LevelText>& texts)
{
    // The checks first, on the collision maps, which the tile numbers do
    // not change: a wall opened or rock where the hero cannot go is named
    // at its row and column before the tile budget, which the pictures
    // such a fault brings in often break too, has its say.
    std::vector<std::string> failures;
    for (const LevelText& text : texts)
        for (const std::string& f : check_level(collision_level(text)))
            failures.push_back(f);
    for (size_t i = 0; i + 1 < failures.size(); i++)
        std::fprintf(stderr, "datagen: %s\n", failures[i].c_str());
    if (!failures.empty())
        datagen_fail(failures.back());
    return build_tileset(texts);
}

void gen_world(const std::string& outdir)
{
    std::vector<LevelText> texts;
    for (int n = 1; n <= NUM_LEVELS; n++)
        texts.push_back(read_level(std::string(LEVELS_DIR) + "/level" + std::to_string(n) + ".txt", n));
    const TileSet tiles = checked_tileset(texts);
    save_bmp(outdir + "/blocks.bmp", tiles.picture);
    save_tiles_sheet(outdir + "/tiles_sheet.png", tiles);
    std::vector<CompiledLevel> levels;
    for (const LevelText& text : texts) {
        const CompiledLevel level = compile_level(text, tiles);
        write_file(outdir + "/" + map_file_name(text.number), encode_map(level));
        write_file(outdir + "/" + hmap_file_name(text.number), level.hmap);
        save_level_sheet(outdir + "/level" + std::to_string(text.number) + ".png", level, tiles);
        levels.push_back(level);
    }
    save_levels_sheet(outdir + "/levels.png", levels, tiles);
}
