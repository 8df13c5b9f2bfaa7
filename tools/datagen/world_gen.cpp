// world_gen.cpp -- writes the tile set and the five levels: blocks.bmp,
// map1..map5, hmap1..hmap5, and the review sheets tiles_sheet.png,
// level1.png..level5.png and levels.png (the five side by side).  A level that does not pass its checks stops
// the data compiler with the level, row and column at fault.
#include "world.h"

#include <cstdio>

void gen_world(const std::string& outdir)
{
    std::vector<LevelText> texts;
    for (int n = 1; n <= NUM_LEVELS; n++)
        texts.push_back(read_level(std::string(LEVELS_DIR) + "/level" + std::to_string(n) + ".txt", n));
    const TileSet tiles = build_tileset(texts);
    save_bmp(outdir + "/blocks.bmp", tiles.picture);
    save_tiles_sheet(outdir + "/tiles_sheet.png", tiles);

    std::vector<std::string> failures;
    std::vector<CompiledLevel> levels;
    for (const LevelText& text : texts) {
        const std::string name = std::to_string(text.number);
        const CompiledLevel level = compile_level(text, tiles);
        write_file(outdir + "/map" + name, encode_map(level));
        write_file(outdir + "/hmap" + name, level.hmap);
        save_level_sheet(outdir + "/level" + name + ".png", level, tiles);
        for (const std::string& f : check_level(level))
            failures.push_back(f);
        levels.push_back(level);
    }
    save_levels_sheet(outdir + "/levels.png", levels, tiles);
    for (size_t i = 0; i + 1 < failures.size(); i++)
        std::fprintf(stderr, "datagen: %s\n", failures[i].c_str());
    if (!failures.empty())
        datagen_fail(failures.back());
}
