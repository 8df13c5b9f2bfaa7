// world_gen.cpp -- writes the tile set and the five levels: blocks.bmp,
// map1..map5, hmap1..hmap5, and the review sheets tiles_sheet.png and
// level1.png..level5.png.  A level that does not pass its checks stops
// the data compiler with the level, row and column at fault.
#include "world.h"

#include <cstdio>

void gen_world(const std::string& outdir)
{
    const TileSet tiles = build_tileset();
    save_bmp(outdir + "/blocks.bmp", tiles.picture);
    save_tiles_sheet(outdir + "/tiles_sheet.png", tiles);

    std::vector<std::string> failures;
    for (int n = 1; n <= NUM_LEVELS; n++) {
        const std::string name = std::to_string(n);
        const LevelText text = read_level(std::string(LEVELS_DIR) + "/level" + name + ".txt", n);
        const CompiledLevel level = compile_level(text, tiles);
        write_file(outdir + "/map" + name, encode_map(level));
        write_file(outdir + "/hmap" + name, level.hmap);
        save_level_sheet(outdir + "/level" + name + ".png", level, tiles);
        for (const std::string& f : check_level(level))
            failures.push_back(f);
    }
    for (size_t i = 0; i + 1 < failures.size(); i++)
        std::fprintf(stderr, "datagen: %s\n", failures[i].c_str());
    if (!failures.empty())
        datagen_fail(failures.back());
}
