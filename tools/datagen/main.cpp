// main.cpp -- the data compiler: datagen OUTDIR writes the game's data set.
#include "datagen.h"
#include "icon.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    // The count is tested first, so argv[2] is read only when it exists.
    const bool seeds = argc == 4 && std::strcmp(argv[2], "--fuzz-seeds") == 0;
    // With no arguments the left side is already true, so strcmp never sees the null argv[1].
    if ((argc != 2 && !seeds) || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: datagen OUTDIR [--fuzz-seeds SEEDDIR]\n"
                             "Writes every data file of the game (pictures, sprite index, animation\n"
                             "sequences, level maps, sounds) and PNG review sheets into OUTDIR, and\n"
                             "with --fuzz-seeds the seed corpora of the loaders' fuzzers into SEEDDIR.\n");
        // A lone --help exits with 0; a wrong argument count exits with 2.
        return argc == 2 ? 0 : 2;
    }
    const std::string outdir = argv[1];
    // An existing directory also makes mkdir fail, so a rerun into it is accepted; missing parents
    // are not created.
    if (mkdir(outdir.c_str(), 0755) != 0) {
        struct stat st;
        if (stat(outdir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            datagen_fail("cannot make directory " + outdir);
    }
    gen_sprites(outdir);
    gen_world(outdir);
    gen_sounds(outdir);
    gen_icon(outdir); // the desktop icon, from the finished sprites
    // Must stay after the generators, since it copies sprites, maps and sounds back out of outdir.
    if (seeds)
        gen_fuzz_seeds(outdir, argv[3]);
    return 0;
}
