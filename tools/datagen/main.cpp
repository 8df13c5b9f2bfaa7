// main.cpp -- the data compiler: datagen OUTDIR writes the game's data set.
#include "datagen.h"
#include "icon.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: datagen OUTDIR\n"
                     "Writes every data file of the game (pictures, sprite index, animation\n"
                     "sequences, level maps, sounds) and PNG review sheets into OUTDIR.\n");
        return argc == 2 ? 0 : 2;
    }
    const std::string outdir = argv[1];
    if (mkdir(outdir.c_str(), 0755) != 0) {
        struct stat st;
        if (stat(outdir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            datagen_fail("cannot make directory " + outdir);
    }
    gen_sprites(outdir);
    gen_world(outdir);
    gen_sounds(outdir);
    gen_icon(outdir); // the desktop icon, from the finished sprites
    return 0;
}
