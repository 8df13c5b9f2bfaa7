// world_gen.cpp -- being written; replaced by the real generator.
#include "datagen.h"
#include <cstdio>

void gen_world(const std::string&) { std::fprintf(stderr, "datagen: gen_world not written yet\n"); }
