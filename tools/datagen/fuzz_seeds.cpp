// fuzz_seeds.cpp -- the seed corpora of the loaders' fuzzers.
//
// Each fuzzer starts from real data: the files the data compiler has just
// written, plus small variants of the pictures and sounds in the other
// shapes the readers accept (a 32-bit picture stored top down, an 8-bit
// mono sound with an extra chunk), which a fuzzer would be slow to find
// from the big files alone.  The seeds of a reader go in a directory
// named after its fuzzer.
#include "datagen.h"
#include "levels.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

void make_dir(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) != 0) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            datagen_fail("cannot make directory " + path);
    }
}

std::vector<uint8_t> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        datagen_fail("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr int SMALL_W = 5, SMALL_H = 3;        // pixels: rows of 15 bytes, padded at 24 bits
constexpr size_t MUSIC_SEED_BYTES = 96u << 10; // of the music, for fuzz_music (its max_len is 200000)

// A 32-bit picture with its three colour masks, rows stored top down.
std::vector<uint8_t> small_bmp32_top_down()
{
    constexpr uint32_t HEADERS = 14 + 40 + 12; // file, info, masks
    constexpr uint32_t PIXEL_BYTES = SMALL_W * SMALL_H * 4;
    std::vector<uint8_t> out = {'B', 'M'};
    put_le32(out, HEADERS + PIXEL_BYTES);
    put_le32(out, 0);
    put_le32(out, HEADERS);
    put_le32(out, 40);
    put_le32(out, SMALL_W);
    put_le32(out, uint32_t(-SMALL_H)); // negative: top row first
    put_le16(out, 1);
    put_le16(out, 32);
    put_le32(out, 3); // bit fields
    put_le32(out, PIXEL_BYTES);
    for (int i = 0; i < 4; i++)
        put_le32(out, 0);
    for (uint32_t mask : {0xFF0000u, 0x00FF00u, 0x0000FFu})
        put_le32(out, mask);
    for (int p = 0; p < SMALL_W * SMALL_H; p++)
        put_le32(out, p % 2 ? KEY_MAGENTA : 0x2060A0u);
    return out;
}

// An 8-bit mono sound at 11025 Hz, a "LIST" chunk before its samples.
std::vector<uint8_t> small_wav8_with_list()
{
    constexpr uint32_t SAMPLES = 64, RATE = 11025, LIST_BYTES = 6;
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    put_le32(out, 4 + (8 + 16) + (8 + LIST_BYTES) + (8 + SAMPLES));
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        out.push_back(uint8_t(c));
    put_le32(out, 16);
    put_le16(out, 1); // PCM
    put_le16(out, 1); // mono
    put_le32(out, RATE);
    put_le32(out, RATE);
    put_le16(out, 1);
    put_le16(out, 8);
    for (char c : {'L', 'I', 'S', 'T'})
        out.push_back(uint8_t(c));
    put_le32(out, LIST_BYTES);
    for (char c : {'I', 'N', 'F', 'O', 'x', 'y'})
        out.push_back(uint8_t(c));
    for (char c : {'d', 'a', 't', 'a'})
        out.push_back(uint8_t(c));
    put_le32(out, SAMPLES);
    for (uint32_t i = 0; i < SAMPLES; i++)
        out.push_back(uint8_t(128 + (i % 16) * 4));
    return out;
}

// Seeds of one fuzzer: files copied from the data, then files made here.
struct SeedSet {
    const char* fuzzer;
    std::vector<const char*> data_files;
};
// Every level's tile map.
std::vector<const char*> every_map()
{
    std::vector<const char*> names;
    for (int n = 1; n <= NB_LEVELS; n++)
        names.push_back(map_file_name(n));
    return names;
}
const SeedSet SEED_SETS[] = {
    {"fuzz_sprite_index", {"sprites.idx"}},
    {"fuzz_sequences", {"sprites.seq"}},
    {"fuzz_map", every_map()},
    {"fuzz_hmap", {hmap_file_name(1), hmap_file_name((NB_LEVELS + 1) / 2)}}, // 80 kB each: the first and a middle one
    {"fuzz_bmp", {"font3.bmp", "panel.bmp"}},                                // the big pictures only slow a fuzzer down
    {"fuzz_wav", {"pop.wav", "collision.wav"}},
    {"fuzz_music", {"pop.wav", "collision.wav"}}, // and the music's head, below
};

} // namespace

void gen_fuzz_seeds(const std::string& datadir, const std::string& seedsdir)
{
    make_dir(seedsdir);
    for (const SeedSet& set : SEED_SETS) {
        const std::string dir = seedsdir + "/" + set.fuzzer;
        make_dir(dir);
        for (const char* name : set.data_files)
            write_file(dir + "/" + name, read_file(datadir + "/" + name));
    }
    Image small(SMALL_W, SMALL_H, 0x2060A0);
    small.at(1, 1) = KEY_MAGENTA;
    save_bmp(seedsdir + "/fuzz_bmp/small24.bmp", small);
    write_file(seedsdir + "/fuzz_bmp/small32_top_down.bmp", small_bmp32_top_down());
    write_file(seedsdir + "/fuzz_wav/small8_list.wav", small_wav8_with_list());
    write_file(seedsdir + "/fuzz_music/small8_list.wav", small_wav8_with_list());
    // The music itself is megabytes: its header and first samples, a file
    // cut among them (the stream plays what is there), past the 64 kB head.
    std::vector<uint8_t> music = read_file(datadir + "/VorevaPellu.wav");
    music.resize(std::min(music.size(), MUSIC_SEED_BYTES));
    write_file(seedsdir + "/fuzz_music/music_head.wav", music);
}
