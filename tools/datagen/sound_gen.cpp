// sound_gen.cpp -- being written; replaced by the real generator.
#include "datagen.h"
#include <cstdio>

void gen_sounds(const std::string&) { std::fprintf(stderr, "datagen: gen_sounds not written yet\n"); }
