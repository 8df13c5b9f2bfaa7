// sprites_gen.cpp -- being written; replaced by the real generator.
#include "datagen.h"
#include <cstdio>

void gen_sprites(const std::string&) { std::fprintf(stderr, "datagen: gen_sprites not written yet\n"); }
