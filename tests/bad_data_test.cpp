// bad_data_test.cpp -- every data file of the game broken in the plain ways
// files get broken: cut short, lengthened, bytes flipped at random, a
// directory in its place, and the pictures saved again at other sizes and
// depths.  The headless runner plays each broken copy long enough for the
// file to be used (the level that reads a map, frames of walking and
// jumping for the sprites, sequences and sounds).  The game must either
// stop at once with one "Problem: " line and status 1, or play all its
// frames with status 0; never die of a signal, trip a sanitizer or hang.
//
// The random flips take their seeds from BAD_DATA_SEED (the first, default
// 1) and BAD_DATA_FLIPS (how many, default 3); every seed is in the trace,
// and BAD_DATA_SEED=S BAD_DATA_FLIPS=1 plays seed S again on every file.
#include "le.h"
#include "levels.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// How the game treats a file of each kind that it cannot use.
enum FileKind {
    KIND_PICTURE, // a picture of play: the game stops
    KIND_TITLE,   // menu.bmp: the title shows what the display held, play goes on
    KIND_RECORDS, // fixed size, its values checked: the game stops
    KIND_BITMAP,  // fixed size, any bytes make a collision map: stops only on the size
    KIND_MUSIC,   // the game plays on without music
    KIND_EFFECT,  // the game plays on without that effect
};

struct DataFile {
    const char* name;
    FileKind kind;
    size_t size; // bytes of a fixed-size file, else 0
    int level;   // the level that reads it; 0: read at start-up or on every level
};

constexpr size_t IDX_BYTES = 1760;
constexpr size_t SEQ_BYTES = 910;
constexpr size_t MAP_BYTES = 5120;
constexpr size_t HMAP_BYTES = 81920;

// How the game reads each data file that is not a level's map; the
// levels' maps follow the game's level table.
struct FixedFile {
    const char* name;
    FileKind kind;
    size_t size;
};
const FixedFile FIXED_FILES[] = {
    {"menu.bmp", KIND_TITLE, 0},
    {"panel.bmp", KIND_PICTURE, 0},
    {"fin_pic.bmp", KIND_PICTURE, 0},
    {"sprites.bmp", KIND_PICTURE, 0},
    {"blocks.bmp", KIND_PICTURE, 0},
    {"font3.bmp", KIND_PICTURE, 0},
    {"sprites.idx", KIND_RECORDS, IDX_BYTES},
    {"sprites.seq", KIND_RECORDS, SEQ_BYTES},
    {"VorevaPellu.wav", KIND_MUSIC, 0},
    {"bonus.wav", KIND_EFFECT, 0},
    {"collision.wav", KIND_EFFECT, 0},
    {"jump.wav", KIND_EFFECT, 0},
    {"pop.wav", KIND_EFFECT, 0},
};
// The desktop program's window icon: the runner never reads it.
const char DESKTOP_ONLY[] = "icon.bmp";

// Every data file of the game (data_file_name) that the runner reads, as
// FIXED_FILES describes it or as a level's map; `undescribed` collects the
// game's files this test does not know how to break.
const std::vector<DataFile>& data_files(std::vector<std::string>* undescribed = nullptr)
{
    static std::vector<std::string> unknown;
    static const std::vector<DataFile> files = [] {
        std::vector<DataFile> out;
        for (int i = 0; i < NB_DATA_FILES; i++) {
            const char* name = data_file_name(i);
            const int level = data_file_level(i);
            if (level != 0) {
                const bool hmap = std::string(name) == hmap_file_name(level);
                out.push_back({name, hmap ? KIND_BITMAP : KIND_RECORDS, hmap ? HMAP_BYTES : MAP_BYTES, level});
                continue;
            }
            const FixedFile* f = nullptr;
            for (const FixedFile& g : FIXED_FILES)
                if (std::string(g.name) == name)
                    f = &g;
            if (f)
                out.push_back({f->name, f->kind, f->size, 0});
            else if (std::string(name) != DESKTOP_ONLY)
                unknown.push_back(name);
        }
        return out;
    }();
    if (undescribed)
        *undescribed = unknown;
    return files;
}

TEST(BadData, EveryDataFileOfTheGameIsBrokenHere)
{
    std::vector<std::string> undescribed;
    EXPECT_EQ(data_files(&undescribed).size(), size_t(NB_DATA_FILES - 1)) << "all but the icon";
    EXPECT_TRUE(undescribed.empty()) << "no FIXED_FILES row for " << undescribed.front();
}

bool fatal(const DataFile& f)
{
    return f.kind == KIND_PICTURE || f.kind == KIND_RECORDS || f.kind == KIND_BITMAP;
}
bool sound(const DataFile& f)
{
    return f.kind == KIND_MUSIC || f.kind == KIND_EFFECT;
}

// Past the 64-frame get-ready pause the hero jumps, walks right, walks
// left and jumps again: the hero's sequences, the creatures' and the
// jump sound are all used.
const char PLAY_SCRIPT[] = "0 down LCTRL\n"
                           "70 down LALT\n72 up LALT\n"
                           "80 down RIGHT\n110 up RIGHT\n"
                           "115 down LEFT\n140 up LEFT\n"
                           "145 down LALT\n147 up LALT\n";
constexpr int PLAY_FRAMES = 160;
constexpr int RUN_TIMEOUT = 30; // seconds before a run counts as hung

constexpr size_t WAV_CHUNK_HEADER = 8; // a chunk's tag and size

const char MUSIC_LOST[] = "Erreur lors du chargement d'une musique";
const char EFFECT_LOST[] = "Erreur lors du chargement d'un son";

// ---- what a run must end in ----

enum { EITHER = -1 }; // status 0 or 1, both legitimate
enum SoundOutcome { SOUND_KEPT, SOUND_LOST, SOUND_ANY };

struct Expect {
    int status;      // 0, 1 or EITHER
    std::string err; // with status 1: the whole of stderr, or the start of it
    bool whole_err;
    SoundOutcome sound; // for a sound file: whether its loss is announced
};

Expect plays(SoundOutcome s = SOUND_KEPT)
{
    return {0, "", true, s};
}
Expect problem(const std::string& line)
{
    return {1, "Problem: " + line + "\n", true, SOUND_KEPT};
}
Expect problem_starting(const std::string& start)
{
    return {1, "Problem: " + start, false, SOUND_KEPT};
}
Expect either()
{
    return {EITHER, "", false, SOUND_KEPT};
}

struct GameRun {
    int status = -1;
    std::string out, err;
};

// A copy of the game's data in a fresh directory `root`/data, with `f`
// replaced by `bytes`, or by an empty directory when `bytes` is null.
// The files left as they are stay links to the build's data.
std::string broken_data(const DataFile& f, const std::vector<uint8_t>* bytes)
{
    const std::string root = test_temp_dir();
    const fs::path data = fs::path(root) / "data";
    fs::create_directory(data);
    for (const DataFile& g : data_files())
        if (&g != &f)
            fs::create_symlink(fs::path(DATA_DIR) / g.name, data / g.name);
    if (bytes)
        test_write_file((data / f.name).string(), *bytes);
    else
        fs::create_directory(data / f.name);
    return root;
}

// The runner on the data in `root`, killed outright after RUN_TIMEOUT
// seconds; `root` is removed afterwards.
GameRun play(const DataFile& f, const std::string& root)
{
    test_write_file(root + "/script", std::vector<uint8_t>(std::begin(PLAY_SCRIPT), std::end(PLAY_SCRIPT) - 1));
    std::string line = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL " + std::to_string(RUN_TIMEOUT) +
                       " " + VP_RUN + " --data " + root + "/data --frames " + std::to_string(PLAY_FRAMES) +
                       " --seed 3 --script " + root + "/script";
    if (f.level)
        line += " --level " + std::to_string(f.level);
    const TestRun t = test_run(line);
    GameRun r;
    r.status = t.status;
    r.out = t.out;
    r.err = t.err;
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return r;
}

void check_run(const DataFile& f, const GameRun& r, const Expect& e)
{
    // Anything but 0 or 1 is a signal, a hang killed by `timeout` (137) or
    // a program that did not start.
    ASSERT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << ", stderr:\n" << r.err;
    if (e.status != EITHER) {
        EXPECT_EQ(r.status, e.status) << "stderr: " << r.err << "stdout: " << r.out;
    }
    if (r.status == 1) {
        // A sanitizer's report also ends with status 1, over many lines.
        EXPECT_EQ(r.err.rfind("Problem: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        if (e.status == 1 && e.whole_err) {
            EXPECT_EQ(r.err, e.err);
        } else if (e.status == 1) {
            EXPECT_EQ(r.err.rfind(e.err, 0), 0u) << r.err;
        }
    } else {
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("frames=" + std::to_string(PLAY_FRAMES) + " "), std::string::npos)
            << "the game played all its frames: " << r.out;
    }
    // Only a sound file may silence a sound, and only its own kind.
    const bool music_said = r.out.find(MUSIC_LOST) != std::string::npos;
    const bool effect_said = r.out.find(EFFECT_LOST) != std::string::npos;
    const bool said = f.kind == KIND_MUSIC ? music_said : effect_said;
    EXPECT_FALSE(f.kind != KIND_MUSIC && music_said) << r.out;
    EXPECT_FALSE(f.kind != KIND_EFFECT && effect_said) << r.out;
    if (sound(f) && e.sound != SOUND_ANY) {
        EXPECT_EQ(said, e.sound == SOUND_LOST) << r.out;
    }
}

void play_broken(const DataFile& f, const std::vector<uint8_t>* bytes, const Expect& e)
{
    check_run(f, play(f, broken_data(f, bytes)), e);
}

std::vector<uint8_t> original(const DataFile& f)
{
    std::vector<uint8_t> b = test_read_file(std::string(DATA_DIR) + "/" + f.name);
    EXPECT_FALSE(b.empty()) << f.name;
    return b;
}

// ---- BMP pictures, read and written here ----

constexpr size_t BMP_FILE_HEADER = 14;
constexpr size_t BMP_INFO_HEADER = 40;
constexpr size_t BMP_HEADERS = BMP_FILE_HEADER + BMP_INFO_HEADER;
constexpr int LIGHT = 128; // a grey level from which a 1-bit pixel is white

uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    return le32(&b.at(at + 3) - 3);
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB, top row first
};

// The data compiler writes plain 24-bit pictures, bottom row first.
Picture read_picture(const std::vector<uint8_t>& b)
{
    Picture p;
    if (b.size() < BMP_HEADERS || u32(b, 28) % 0x10000 != 24) {
        ADD_FAILURE() << "not a 24-bit picture";
        return p;
    }
    p.w = int(u32(b, 18));
    p.h = int(u32(b, 22));
    const size_t at = u32(b, 10), row = (size_t(p.w) * 3 + 3) / 4 * 4;
    p.rgb.resize(size_t(p.w) * size_t(p.h));
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            const uint8_t* px = &b[at + size_t(p.h - 1 - y) * row + size_t(x) * 3];
            p.rgb[size_t(y) * size_t(p.w) + size_t(x)] = uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
        }
    return p;
}

Picture scaled(const Picture& p, int w, int h)
{
    Picture s;
    s.w = w;
    s.h = h;
    s.rgb.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            s.rgb[size_t(y) * size_t(w) + size_t(x)] = p.rgb[size_t(y * p.h / h) * size_t(p.w) + size_t(x * p.w / w)];
    return s;
}

// The picture as a paint program saves it at `bpp` bits a pixel: 1 (black
// and white), 8 (a 3-3-2 palette), 16 (5-5-5), 24 or 32, uncompressed.
std::vector<uint8_t> bmp_bytes(const Picture& p, int bpp)
{
    const size_t colours = bpp <= 8 ? size_t(1) << bpp : 0;
    const size_t row = (size_t(p.w) * size_t(bpp) + 31) / 32 * 4;
    const size_t at = BMP_HEADERS + 4 * colours;
    std::vector<uint8_t> b(at + row * size_t(p.h));
    b[0] = 'B';
    b[1] = 'M';
    test_put32(b, 2, uint32_t(b.size()));
    test_put32(b, 10, uint32_t(at));
    test_put32(b, 14, uint32_t(BMP_INFO_HEADER));
    test_put32(b, 18, uint32_t(p.w));
    test_put32(b, 22, uint32_t(p.h));
    test_put16(b, 26, 1);
    test_put16(b, 28, uint32_t(bpp));
    test_put32(b, 34, uint32_t(row * size_t(p.h)));
    test_put32(b, 46, uint32_t(colours));
    for (size_t i = 0; i < colours; i++) { // blue, green, red, unused
        uint8_t* c = &b[BMP_HEADERS + 4 * i];
        if (bpp == 1) {
            c[0] = c[1] = c[2] = uint8_t(i * 255);
        } else {
            c[0] = uint8_t((i & 3) * 255 / 3);
            c[1] = uint8_t((i >> 2 & 7) * 255 / 7);
            c[2] = uint8_t((i >> 5) * 255 / 7);
        }
    }
    for (int y = 0; y < p.h; y++) {
        uint8_t* out = &b[at + size_t(p.h - 1 - y) * row];
        for (int x = 0; x < p.w; x++) {
            const uint32_t c = p.rgb[size_t(y) * size_t(p.w) + size_t(x)];
            const uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, bl = c & 0xFF;
            switch (bpp) {
            case 1:
                if ((r + g + bl) / 3 >= LIGHT)
                    out[x / 8] |= uint8_t(0x80 >> (x % 8));
                break;
            case 8: out[x] = uint8_t((r >> 5) << 5 | (g >> 5) << 2 | bl >> 6); break;
            case 16: {
                const uint32_t v = (r >> 3) << 10 | (g >> 3) << 5 | bl >> 3;
                out[2 * x] = uint8_t(v);
                out[2 * x + 1] = uint8_t(v >> 8);
                break;
            }
            default: { // 24 or 32: blue, green, red (and an unused byte)
                uint8_t* px = out + size_t(x) * size_t(bpp / 8);
                px[0] = uint8_t(bl);
                px[1] = uint8_t(g);
                px[2] = uint8_t(r);
                break;
            }
            }
        }
    }
    return b;
}

// ---- random flips ----

constexpr uint32_t DEFAULT_FIRST_SEED = 1;
constexpr uint32_t DEFAULT_FLIPS = 3;
constexpr uint32_t MAX_FLIPPED_BYTES = 4;
constexpr size_t HEADER_SPAN = 64; // bytes where the headers lie, aimed at half the time

uint32_t env_number(const char* name, uint32_t fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? uint32_t(std::strtoul(v, nullptr, 10)) : fallback;
}

// 1 to 4 bytes of `b` changed: each lands in the first 64 bytes or
// anywhere, at even odds, and has one bit turned over or is xored with a
// random non-zero value, at even odds (one bit keeps many values valid,
// so the game also plays on data it never saw).  Only the engine's raw
// output is used, so a seed gives the same bytes everywhere.
std::vector<uint8_t> flipped(std::vector<uint8_t> b, uint32_t seed)
{
    std::mt19937 rng(seed);
    const uint32_t n = 1 + rng() % MAX_FLIPPED_BYTES;
    for (uint32_t i = 0; i < n; i++) {
        const size_t span = rng() % 2 ? std::min(b.size(), HEADER_SPAN) : b.size();
        const size_t at = rng() % span;
        b[at] ^= rng() % 2 ? uint8_t(1u << rng() % 8) : uint8_t(1 + rng() % 255);
    }
    return b;
}

// ---- the matrix ----

std::string with_size(const char* name, size_t size, const char* more_or_less)
{
    return std::string(name) + " is " + more_or_less + " than " + std::to_string(size) + " bytes";
}

TEST(BadData, EveryFileCutShort)
{
    for (const DataFile& f : data_files()) {
        const std::vector<uint8_t> whole = original(f);
        struct Cut {
            size_t size;
            Expect expect;
        };
        std::vector<Cut> cuts;
        switch (f.kind) {
        case KIND_RECORDS:
        case KIND_BITMAP: {
            const Expect shorter = problem(with_size(f.name, f.size, "shorter"));
            cuts = {{0, shorter}, {1, shorter}, {f.size - 1, shorter}};
            break;
        }
        case KIND_PICTURE:
        case KIND_TITLE: {
            // The last byte of the last row missing: the message gives the sizes.
            const size_t w = u32(whole, 18), h = u32(whole, 22);
            const std::string pixels_short = std::string(f.name) + ": " + std::to_string(whole.size() - 1) +
                                             " bytes, its " + std::to_string(w) + " x " + std::to_string(h) +
                                             " pixels need " + std::to_string(whole.size());
            const size_t in_header = BMP_FILE_HEADER + BMP_INFO_HEADER / 2;
            const bool title = f.kind == KIND_TITLE;
            cuts = {
                {0, title ? plays() : problem(std::string(f.name) + ": not a BMP picture")},
                {1, title ? plays() : problem(std::string(f.name) + ": not a BMP picture")},
                {in_header, title ? plays() : problem(std::string(f.name) + ": cut inside its header")},
                {whole.size() - 1, title ? plays() : problem(pixels_short)},
            };
            break;
        }
        case KIND_MUSIC:
        case KIND_EFFECT: {
            // One byte into its samples there is no whole sample frame yet;
            // cut among its samples, a sound plays what it has.
            const size_t tag = std::string(whole.begin(), whole.end()).find("data");
            ASSERT_NE(tag, std::string::npos) << f.name;
            const size_t samples = tag + WAV_CHUNK_HEADER;
            ASSERT_LT(samples, whole.size() / 2) << f.name;
            cuts = {{0, plays(SOUND_LOST)},
                    {1, plays(SOUND_LOST)},
                    {samples + 1, plays(SOUND_LOST)},
                    {whole.size() / 2 + 1, plays(SOUND_KEPT)}};
            break;
        }
        }
        for (const Cut& c : cuts) {
            SCOPED_TRACE(std::string(f.name) + " cut to " + std::to_string(c.size) + " bytes");
            const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + long(c.size));
            play_broken(f, &bytes, c.expect);
        }
    }
}

TEST(BadData, EveryFileLengthened)
{
    constexpr size_t MORE[] = {1, 4096};
    for (const DataFile& f : data_files()) {
        const std::vector<uint8_t> whole = original(f);
        for (size_t more : MORE) {
            SCOPED_TRACE(std::string(f.name) + " with " + std::to_string(more) + " bytes more");
            std::vector<uint8_t> bytes = whole;
            for (size_t i = 0; i < more; i++)
                bytes.push_back(uint8_t(i * 37 + 11));
            // Bytes after a picture's pixels or a sound's samples are not read.
            const Expect e = f.size ? problem(with_size(f.name, f.size, "longer")) : plays();
            play_broken(f, &bytes, e);
        }
    }
}

TEST(BadData, DirectoryInPlaceOfEveryFile)
{
    for (const DataFile& f : data_files()) {
        SCOPED_TRACE(std::string(f.name) + " a directory");
        Expect e = plays(SOUND_LOST);
        if (fatal(f))
            e = problem(std::string(f.name) + " cannot be read: Is a directory");
        play_broken(f, nullptr, e);
    }
}

TEST(BadData, RandomBytesFlippedInEveryFile)
{
    const uint32_t first = env_number("BAD_DATA_SEED", DEFAULT_FIRST_SEED);
    const uint32_t count = env_number("BAD_DATA_FLIPS", DEFAULT_FLIPS);
    for (const DataFile& f : data_files()) {
        const std::vector<uint8_t> whole = original(f);
        for (uint32_t seed = first; seed < first + count; seed++) {
            SCOPED_TRACE(std::string(f.name) + " flipped with seed " + std::to_string(seed) +
                         " (BAD_DATA_SEED=" + std::to_string(seed) + " BAD_DATA_FLIPS=1 plays it again)");
            const std::vector<uint8_t> bytes = flipped(whole, seed);
            Expect e = either();
            if (f.kind == KIND_BITMAP) // every bit pattern is a collision map
                e = plays();
            else if (!fatal(f))
                e = plays(SOUND_ANY);
            play_broken(f, &bytes, e);
        }
    }
}

TEST(BadData, PicturesSavedAgainAtOtherDepthsAndSizes)
{
    constexpr int REFUSED_DEPTHS[] = {1, 8, 16};
    constexpr int READ_DEPTHS[] = {24, 32};
    const std::string needs = " pixels, the game needs ";
    const struct {
        const char* name;
        Expect half, twice; // at half and at twice its width and height
    } sizes[] = {
        {"menu.bmp", plays(), plays()},
        {"panel.bmp", problem("panel.bmp: 160 x 20" + needs + "320 x 40 to 2048 x 2048"), plays()},
        {"fin_pic.bmp", problem("fin_pic.bmp: 160 x 120" + needs + "320 x 240 to 2048 x 2048"), plays()},
        {"sprites.bmp", problem_starting("sprites.idx: sprite "), plays()}, // the index reaches past a smaller sheet
        {"blocks.bmp", problem("blocks.bmp: 160 x 200" + needs + "320 x 400"),
         problem("blocks.bmp: 640 x 800" + needs + "320 x 400")},
        {"font3.bmp", problem("font3.bmp: 160 x 12" + needs + "320 x 24 to 2048 x 2048"), plays()},
    };
    for (const auto& s : sizes) {
        const DataFile* f = nullptr;
        for (const DataFile& g : data_files())
            if (std::string(g.name) == s.name)
                f = &g;
        ASSERT_NE(f, nullptr) << s.name;
        const Picture p = read_picture(original(*f));
        ASSERT_GT(p.w, 0) << s.name;
        for (int bpp : REFUSED_DEPTHS) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(bpp) + " bits");
            const std::vector<uint8_t> bytes = bmp_bytes(p, bpp);
            play_broken(*f, &bytes,
                        f->kind == KIND_TITLE ? plays()
                                              : problem(std::string(s.name) + ": depth of " + std::to_string(bpp) +
                                                        " bits, the game reads 24- or 32-bit pictures"));
        }
        for (int bpp : READ_DEPTHS) {
            SCOPED_TRACE(std::string(s.name) + " saved again at " + std::to_string(bpp) + " bits");
            const std::vector<uint8_t> bytes = bmp_bytes(p, bpp);
            play_broken(*f, &bytes, plays());
        }
        {
            SCOPED_TRACE(std::string(s.name) + " at half its size");
            const std::vector<uint8_t> bytes = bmp_bytes(scaled(p, p.w / 2, p.h / 2), 24);
            play_broken(*f, &bytes, s.half);
        }
        {
            SCOPED_TRACE(std::string(s.name) + " at twice its size");
            const std::vector<uint8_t> bytes = bmp_bytes(scaled(p, p.w * 2, p.h * 2), 24);
            play_broken(*f, &bytes, s.twice);
        }
    }
}

} // namespace
