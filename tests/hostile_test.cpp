// hostile_test.cpp -- data files broken on purpose: the WAV and BMP header
// checks on small files made here, and the game run on a copy of its data
// with the very bytes that used to crash it, hang it or eat gigabytes.
// Also the ways out of the title screen: ESC, a quit event, SIGTERM.
#include "Voreva_Pellu.h"
#include "controls.h"
#include "gfx.h"
#include "snd.h"
#include "test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void put_bytes(std::vector<uint8_t>& b, size_t at, const std::vector<uint8_t>& v)
{
    std::copy(v.begin(), v.end(), b.begin() + long(at));
}
const std::vector<uint8_t> JUNK = {'j', 'u', 'n', 'k'};

// A plain 44-byte-header PCM WAV file with `frames` frames of a ramp.
std::vector<uint8_t> make_wav(int channels, int rate, int bits, size_t frames)
{
    const uint32_t block = uint32_t(channels * bits / 8);
    const uint32_t data = uint32_t(frames) * block;
    std::vector<uint8_t> b(44 + data);
    std::memcpy(&b[0], "RIFF", 4);
    test_put32(b, 4, 36 + data);
    std::memcpy(&b[8], "WAVEfmt ", 8);
    test_put32(b, 16, 16);
    test_put16(b, 20, 1);
    test_put16(b, 22, uint32_t(channels));
    test_put32(b, 24, uint32_t(rate));
    test_put32(b, 28, uint32_t(rate) * block);
    test_put16(b, 32, block);
    test_put16(b, 34, uint32_t(bits));
    std::memcpy(&b[36], "data", 4);
    test_put32(b, 40, data);
    for (size_t i = 44; i < b.size(); i++)
        b[i] = uint8_t(i * 7);
    return b;
}

// The same file with a chunk of `len` bytes put in before "data".
std::vector<uint8_t> with_chunk_before_data(std::vector<uint8_t> b, const char* tag, uint32_t len, size_t body)
{
    std::vector<uint8_t> c(8 + body);
    std::memcpy(&c[0], tag, 4);
    test_put32(c, 4, len);
    b.insert(b.begin() + 36, c.begin(), c.end());
    return b;
}

TEST(WavCheck, BrokenHeadersAreRefusedAndCutDataIsClampedToWholeFrames)
{
    const std::vector<uint8_t> good = make_wav(2, 22050, 16, 100); // 400 sample bytes
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* why;                    // nullptr: accepted
        size_t data_at = 0, data_bytes = 0; // when accepted
    };
    auto mutate = [&](auto fn) {
        std::vector<uint8_t> b = good;
        fn(b);
        return b;
    };
    std::vector<uint8_t> many_chunks = good;
    for (int i = 0; i < WAV_MAX_CHUNKS; i++)
        many_chunks = with_chunk_before_data(many_chunks, "junk", 0, 0);
    // clang-format off
    const Case cases[] = {
        {"as written", good, nullptr, 44, 400},
        // The four crashes of the music's loader and its two hangs.
        {"bytes 12-15 junk", mutate([](auto& b) { put_bytes(b, 12, JUNK); }), "data chunk before the fmt chunk"},
        {"byte 12 = 159", mutate([](auto& b) { b[12] = 159; }), "data chunk before the fmt chunk"},
        {"byte 15 flipped", mutate([](auto& b) { b[15] ^= 0xFF; }), "data chunk before the fmt chunk"},
        {"bytes 36-39 junk", mutate([](auto& b) { put_bytes(b, 36, JUNK); }), "no data chunk"},
        {"byte 36 = 34", mutate([](auto& b) { b[36] = 34; }), "no data chunk"},
        // A data size past the end plays what the file holds.
        {"bytes 40-43 FF", mutate([](auto& b) { test_put32(b, 40, 0xFFFFFFFF); }), nullptr, 44, 400},
        {"cut among the samples", mutate([](auto& b) { b.resize(44 + 203); }), nullptr, 44, 200},
        {"cut inside the header", mutate([](auto& b) { b.resize(30); }), "a chunk runs past the end of the file"},
        {"cut before the first sample", mutate([](auto& b) { b.resize(46); }), "no samples"},
        {"empty", {}, "not a RIFF WAVE file"},
        {"not RIFF", mutate([](auto& b) { b[0] = 'X'; }), "not a RIFF WAVE file"},
        {"not WAVE", mutate([](auto& b) { b[8] = 'X'; }), "not a RIFF WAVE file"},
        {"float samples", mutate([](auto& b) { test_put16(b, 20, 3); }), "not plain PCM"},
        {"no channels", mutate([](auto& b) { test_put16(b, 22, 0); }), "bad channel count"},
        {"six channels", mutate([](auto& b) { test_put16(b, 22, 6); }), "bad channel count"},
        {"rate 0", mutate([](auto& b) { test_put32(b, 24, 0); }), "bad sample rate"},
        {"rate 4 GHz", mutate([](auto& b) { test_put32(b, 24, 0xFFFFFFF0); }), "bad sample rate"},
        {"24-bit samples", mutate([](auto& b) { test_put16(b, 34, 24); }), "bad sample size"},
        {"block size wrong", mutate([](auto& b) { test_put16(b, 32, 3); }), "block size or byte rate do not match the format"},
        {"fmt chunk of 8 bytes", mutate([](auto& b) { test_put32(b, 16, 8); }), "fmt chunk too short"},
        {"fmt chunk past the end", mutate([](auto& b) { test_put32(b, 16, 0xFFFFFFF0); }),
         "a chunk runs past the end of the file"},
        {"a list chunk first", with_chunk_before_data(good, "LIST", 5, 6), nullptr, 44 + 14, 400},
        {"a huge chunk first", with_chunk_before_data(good, "junk", 0xFFFFFFF0, 0), "a chunk runs past the end of the file"},
        {"endless empty chunks", many_chunks, "too many chunks before the data"},
        {"two fmt chunks", with_chunk_before_data(good, "fmt ", 16, 16), "two fmt chunks"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sWavInfo info{};
        const char* why = check_wav(c.bytes.data(), c.bytes.size(), &info);
        if (!c.why) {
            ASSERT_EQ(why, nullptr) << why;
            EXPECT_EQ(info.data_at, c.data_at);
            EXPECT_EQ(info.data_bytes, c.data_bytes);
            EXPECT_EQ(info.channels, 2);
            EXPECT_EQ(info.rate, 22050);
            EXPECT_EQ(info.bits, 16);
        } else {
            ASSERT_NE(why, nullptr);
            EXPECT_STREQ(why, c.why);
        }
    }
}

TEST(WavCheck, RebuiltHeaderIsReadBySdlWithTheSamplesThatArePresent)
{
    // A mono 8-bit sound with a LIST chunk, claiming far more data than it has.
    std::vector<uint8_t> b = with_chunk_before_data(make_wav(1, 11025, 8, 301), "LIST", 4, 4);
    test_put32(b, 36 + 12 + 4, 0x7FFFFFFF); // the data size, after the 12-byte list chunk
    sWavInfo info{};
    ASSERT_EQ(check_wav(b.data(), b.size(), &info), nullptr);
    ASSERT_EQ(info.data_bytes, 301u);
    const std::vector<uint8_t> samples(b.begin() + long(info.data_at), b.end());
    uint8_t* wav = rebuild_wav(b.data(), info);
    SDL_AudioSpec audio;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(wav, int(WAV_PLAIN_HEADER + info.data_bytes)), 1, &audio, &buf, &len),
              nullptr)
        << SDL_GetError();
    EXPECT_EQ(audio.freq, 11025);
    EXPECT_EQ(audio.channels, 1);
    EXPECT_EQ(audio.format, AUDIO_U8);
    ASSERT_EQ(len, 301u);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), buf));
    SDL_FreeWAV(buf);
}

// Everything a stream gives from where it stands to its end, read in
// pieces of `piece` bytes.  A read that gets nothing is tried again until
// nothing has come for `patience` (a reader thread brings the rest later).
std::vector<uint8_t> read_all(SDL_RWops* rw, int piece, std::chrono::milliseconds patience)
{
    const int at = SDL_RWseek(rw, 0, RW_SEEK_CUR);
    const int end = SDL_RWseek(rw, 0, RW_SEEK_END);
    SDL_RWseek(rw, at, RW_SEEK_SET);
    std::vector<uint8_t> out;
    std::vector<uint8_t> buf(static_cast<size_t>(piece));
    auto give_up = std::chrono::steady_clock::now() + patience;
    while (SDL_RWseek(rw, 0, RW_SEEK_CUR) < end) {
        const int n = SDL_RWread(rw, buf.data(), 1, piece);
        out.insert(out.end(), buf.begin(), buf.begin() + n);
        if (n > 0)
            give_up = std::chrono::steady_clock::now() + patience;
        else if (std::chrono::steady_clock::now() >= give_up)
            break;
        else
            SDL_Delay(1);
    }
    return out;
}
constexpr std::chrono::milliseconds UNTIL_THE_END{20000}, NOT_AT_ALL{0}, A_MOMENT{1000};

// The ways a stream may read ahead: the music's, and small rings that
// wrap many times over the samples, with and without a reader thread.
struct Ahead {
    const char* what;
    sReadAhead ahead;
};
// The patience a reading needs with each: a reader thread brings the
// samples after a seek a moment later.
const Ahead AHEADS[] = {
    {"the music's", music_ahead},
    {"a short ring filled by the reads", {1000, 300, false, pread}},
    {"a short ring filled by a thread 7 bytes at a time", {1000, 7, true, pread}},
};

TEST(WavStream, ShowsTheRebuiltFileReadAheadAndSeeksLikeAFile)
{
    const std::string dir = test_temp_dir();
    const std::string path = dir + "/music.wav";
    std::vector<uint8_t> b = with_chunk_before_data(make_wav(2, 22050, 16, 1000), "LIST", 10, 10);
    test_write_file(path, b);
    sWavInfo info{};
    ASSERT_EQ(check_wav(b.data(), b.size(), &info), nullptr);
    const uint8_t* plain = rebuild_wav(b.data(), info);
    const std::vector<uint8_t> expected(plain, plain + WAV_PLAIN_HEADER + info.data_bytes);
    const int size = int(expected.size());

    for (const Ahead& a : AHEADS) {
        SCOPED_TRACE(a.what);
        char why[200] = "";
        SDL_RWops* rw = open_wav_stream(path.c_str(), 10, a.ahead, why, sizeof why);
        ASSERT_NE(rw, nullptr) << why;
        for (int piece : {1, 7, 44, 4096}) {
            SCOPED_TRACE(piece);
            EXPECT_EQ(SDL_RWseek(rw, 0, RW_SEEK_SET), 0);
            EXPECT_EQ(read_all(rw, piece, UNTIL_THE_END), expected);
        }
        // Anywhere, as a seek asks: the ring starts again there.
        for (int at : {size - 1, 44, 45, 2001, 3, 1000}) {
            SCOPED_TRACE(at);
            EXPECT_EQ(SDL_RWseek(rw, at, RW_SEEK_SET), at);
            const std::vector<uint8_t> got = read_all(rw, 999, UNTIL_THE_END);
            EXPECT_TRUE(got.size() == size_t(size - at) && std::equal(got.begin(), got.end(), expected.begin() + at));
        }
        EXPECT_EQ(SDL_RWseek(rw, -4, RW_SEEK_END), size - 4);
        uint16_t last[3];
        int objects = 0;
        for (int tries = 0; objects == 0 && tries < 2000; tries++, SDL_Delay(1))
            objects = SDL_RWread(rw, last, 2, 3);
        EXPECT_EQ(objects, 2) << "whole objects only";
        EXPECT_EQ(SDL_RWseek(rw, 10, RW_SEEK_CUR), size) << "no further than the end";
        EXPECT_EQ(SDL_RWseek(rw, -1, RW_SEEK_SET), -1);
        SDL_RWclose(rw);
    }
}

TEST(WavStream, AFileCutUnderTheStreamGivesOnlyItsOwnSamplesThenSilence)
{
    const std::string dir = test_temp_dir();
    const std::string path = dir + "/music.wav";
    const std::vector<uint8_t> b = make_wav(1, 8000, 8, 4000);
    for (const Ahead& a : AHEADS) {
        SCOPED_TRACE(a.what);
        test_write_file(path, b);
        char why[200] = "";
        testing::internal::CaptureStdout();
        SDL_RWops* rw = open_wav_stream(path.c_str(), 10, a.ahead, why, sizeof why);
        ASSERT_NE(rw, nullptr) << why;
        ASSERT_EQ(truncate(path.c_str(), off_t(WAV_PLAIN_HEADER + 100)), 0);
        SDL_RWseek(rw, 1500, RW_SEEK_SET); // past the cut, to where the ring does not go
        std::vector<uint8_t> got(2000, 1);
        EXPECT_EQ(SDL_RWread(rw, got.data(), 1, 2000), 0);
        EXPECT_EQ(got, std::vector<uint8_t>(2000, 0x80)) << "8-bit silence";
        EXPECT_EQ(SDL_RWseek(rw, 0, RW_SEEK_CUR), 1500) << "the music waits there";
        SDL_RWseek(rw, 0, RW_SEEK_SET);
        // What was read ahead may still play; nothing but the file's own bytes.
        got = read_all(rw, 64, a.ahead.thread ? A_MOMENT : NOT_AT_ALL);
        SDL_RWclose(rw);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, path + ": read too slowly, the music is silent until it catches up\n") << "said once";
        EXPECT_GE(got.size(), WAV_PLAIN_HEADER + 100);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), b.begin()));
    }
}

// The music's reads of the file, slowed down as on a disk that has gone
// to sleep, and where they started.
struct FileRead {
    off_t at;
    ssize_t got;
};
std::vector<FileRead> slow_reads;
std::mutex slow_reads_lock;
ssize_t slow_pread(int fd, void* buf, size_t count, off_t offset)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const ssize_t got = pread(fd, buf, count, offset);
    std::lock_guard<std::mutex> hold(slow_reads_lock);
    slow_reads.push_back({offset, got});
    return got;
}

TEST(WavStream, ASlowDiskNeverHoldsTheMixerAndTheMusicGoesOnWhereItStopped)
{
    const std::string dir = test_temp_dir();
    const std::string path = dir + "/music.wav";
    const std::vector<uint8_t> b = make_wav(2, 22050, 16, 1024); // 4096 sample bytes
    test_write_file(path, b);
    const sReadAhead ahead = {3000, 1000, true, slow_pread};
    char why[200] = "";
    testing::internal::CaptureStdout();
    SDL_RWops* rw = open_wav_stream(path.c_str(), 10, ahead, why, sizeof why);
    ASSERT_NE(rw, nullptr) << why;
    // As the mixer reads: a buffer's worth as one object, its position
    // asked for each time, round the loop twice.
    std::vector<uint8_t> played;
    int dry = 0;
    double slowest = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    SDL_RWseek(rw, WAV_PLAIN_HEADER, RW_SEEK_SET);
    while (played.size() < 2 * 4096 && std::chrono::steady_clock::now() < give_up) {
        int at = SDL_RWseek(rw, 0, RW_SEEK_CUR);
        if (at == int(b.size())) // the loop
            at = SDL_RWseek(rw, WAV_PLAIN_HEADER, RW_SEEK_SET);
        const int len = std::min(256, int(b.size()) - at);
        uint8_t buf[256];
        std::memset(buf, 1, sizeof buf);
        const auto t0 = std::chrono::steady_clock::now();
        const int n = SDL_RWread(rw, buf, len, 1);
        slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (n == 1) {
            played.insert(played.end(), buf, buf + len);
        } else {
            dry++;
            EXPECT_EQ(std::count(buf, buf + len, 0), len) << "silence";
            EXPECT_EQ(SDL_RWseek(rw, 0, RW_SEEK_CUR), at) << "the music waits";
            SDL_Delay(10); // the next buffer
        }
    }
    SDL_RWclose(rw);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              path + ": read too slowly, the music is silent until it catches up\n");
    EXPECT_LT(slowest, 0.02) << "a read waited on the disk";
    EXPECT_GT(dry, 0) << "the disk was never too slow: nothing shown";
    ASSERT_EQ(played.size(), 2u * 4096);
    for (int pass = 0; pass < 2; pass++)
        EXPECT_TRUE(std::equal(b.begin() + WAV_PLAIN_HEADER, b.end(), played.begin() + pass * 4096));
    // The reader went on from the samples' end to their start: each read
    // of the file started where the last one ended.
    std::lock_guard<std::mutex> hold(slow_reads_lock);
    ASSERT_FALSE(slow_reads.empty());
    off_t next = off_t(WAV_PLAIN_HEADER);
    for (const FileRead& r : slow_reads) {
        EXPECT_EQ(r.at, next);
        ASSERT_GT(r.got, 0);
        next = r.at + r.got == off_t(b.size()) ? off_t(WAV_PLAIN_HEADER) : r.at + r.got;
    }
}

TEST(WavStream, RefusesWhatTheMusicMayNotBe)
{
    const std::string dir = test_temp_dir();
    const std::string path = dir + "/music.wav";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes; // empty: no file
        const char* why;
    };
    const Case cases[] = {
        {"no file", {}, "music.wav: file not found"},
        {"chunks before the data past the head",
         with_chunk_before_data(make_wav(1, 8000, 8, 10), "LIST", uint32_t(WAV_HEAD_BYTES), WAV_HEAD_BYTES),
         "music.wav: the chunks before the data are too long"},
        {"longer than allowed", make_wav(1, 4000, 8, 4000 * 3 + 1), "music.wav: plays 4 s, over the 3 s it may last"},
        {"broken header", make_wav(1, 4000, 0, 10), "music.wav: bad sample size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        remove_file(path);
        if (!c.bytes.empty())
            test_write_file(path, c.bytes);
        char why[200] = "";
        in_dir(dir, [&] { EXPECT_EQ(open_wav_stream("music.wav", 3, music_ahead, why, sizeof why), nullptr); });
        EXPECT_STREQ(why, c.why);
    }
}

// A bottom-up BMP of w x h at bpp 24 or 32 (plain) or 1 (two-colour palette).
std::vector<uint8_t> make_bmp(int w, int h, int bpp)
{
    const uint32_t palette = bpp <= 8 ? 4u << bpp : 0;
    const uint32_t row = (uint32_t(w) * uint32_t(bpp) + 31) / 32 * 4;
    const uint32_t at = 14 + 40 + palette;
    std::vector<uint8_t> b(at + row * uint32_t(h));
    b[0] = 'B';
    b[1] = 'M';
    test_put32(b, 2, uint32_t(b.size()));
    test_put32(b, 10, at);
    test_put32(b, 14, 40);
    test_put32(b, 18, uint32_t(w));
    test_put32(b, 22, uint32_t(h));
    test_put16(b, 26, 1);
    test_put16(b, 28, uint32_t(bpp));
    for (uint32_t i = 0; i < palette; i++)
        b[54 + i] = uint8_t(i % 4 == 3 ? 0 : i * 60);
    for (size_t i = at; i < b.size(); i++)
        b[i] = uint8_t(i * 13);
    return b;
}

TEST(BmpCheck, HeadersThatWouldEatMemoryOrDrawGarbageAreRefusedWithTheirReason)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why; // nullptr: accepted
    };
    auto mutate = [](std::vector<uint8_t> b, auto fn) {
        fn(b);
        return b;
    };
    const std::vector<uint8_t> panel = make_bmp(320, 40, 24), blocks = make_bmp(320, 400, 24);
    // clang-format off
    const Case cases[] = {
        {"panel.bmp", panel, nullptr},
        {"blocks.bmp", blocks, nullptr},
        {"panel.bmp", make_bmp(320, 40, 32), nullptr},
        {"panel.bmp", mutate(panel, [](auto& b) { test_put32(b, 22, uint32_t(-40)); }), nullptr}, // rows top down
        {"fin_pic.bmp", make_bmp(320, 240, 24), nullptr},
        {"font3.bmp", make_bmp(320, 24, 24), nullptr},
        {"sprites.bmp", make_bmp(8, 8, 24), nullptr}, // its index decides what it must cover
        {"menu.bmp", make_bmp(3, 2, 24), nullptr},
        // The two pictures that made SDL clear gigabytes.
        {"panel.bmp", mutate(panel, [](auto& b) { b[24] = 40; }),
         "panel.bmp: 320 x 2621480 pixels, the game needs 320 x 40 to 2048 x 2048"},
        {"blocks.bmp", mutate(blocks, [](auto& b) { b[20] = 0xB9; }),
         "blocks.bmp: 12124480 x 400 pixels, the game needs 320 x 400"},
        {"menu.bmp", mutate(make_bmp(320, 240, 24), [](auto& b) { b[20] = 0xB9; }),
         "menu.bmp: 12124480 x 240 pixels, the game needs 1 x 1 to 2048 x 2048"},
        {"panel.bmp", mutate(panel, [](auto& b) { test_put32(b, 22, 0x80000000); }),
         "panel.bmp: 320 x 2147483648 pixels, the game needs 320 x 40 to 2048 x 2048"},
        {"blocks.bmp", make_bmp(320, 401, 24), "blocks.bmp: 320 x 401 pixels, the game needs 320 x 400"},
        {"fin_pic.bmp", make_bmp(320, 200, 24), "fin_pic.bmp: 320 x 200 pixels, the game needs 320 x 240 to 2048 x 2048"},
        {"font3.bmp", make_bmp(0, 24, 24), "font3.bmp: 0 x 24 pixels, the game needs 320 x 24 to 2048 x 2048"},
        // Re-saved at another depth or compressed.
        {"blocks.bmp", make_bmp(320, 400, 1), "blocks.bmp: depth of 1 bits, the game reads 24- or 32-bit pictures"},
        {"font3.bmp", make_bmp(320, 24, 8), "font3.bmp: depth of 8 bits, the game reads 24- or 32-bit pictures"},
        {"panel.bmp", mutate(panel, [](auto& b) { test_put32(b, 30, 1); }),
         "panel.bmp: compressed (method 1), the game reads plain pixels"},
        {"panel.bmp", mutate(panel, [](auto& b) { test_put32(b, 30, 3); }),
         "panel.bmp: compressed (method 3), the game reads plain pixels"}, // masks only at 32 bits
        {"panel.bmp", mutate(panel, [](auto& b) { test_put16(b, 26, 2); }), "panel.bmp: 2 planes, not 1"},
        // Pixels that are not all there.
        {"panel.bmp", mutate(panel, [](auto& b) { b.resize(b.size() - 1); }),
         "panel.bmp: 38453 bytes, its 320 x 40 pixels need 38454"},
        {"panel.bmp", mutate(panel, [](auto& b) { test_put32(b, 10, 0xFFFFFF00); }),
         "panel.bmp: 38454 bytes, its 320 x 40 pixels need 4295005440"},
        {"panel.bmp", mutate(panel, [](auto& b) { test_put32(b, 10, 20); }),
         "panel.bmp: its pixels start inside its header"},
        // Not a picture the game knows.
        {"panel.bmp", mutate(panel, [](auto& b) { test_put32(b, 14, 12); }), "panel.bmp: unknown BMP header of 12 bytes"},
        {"panel.bmp", mutate(panel, [](auto& b) { test_put32(b, 14, 0xFFFFFFFF); }),
         "panel.bmp: unknown BMP header of 4294967295 bytes"},
        {"panel.bmp", mutate(panel, [](auto& b) { b.resize(40); }), "panel.bmp: cut inside its header"},
        {"panel.bmp", mutate(panel, [](auto& b) { b[1] = 'A'; }), "panel.bmp: not a BMP picture"},
        {"panel.bmp", {'B', 'M'}, "panel.bmp: not a BMP picture"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", expecting " + (c.why ? c.why : "acceptance"));
        char why[200] = "";
        const bool ok = check_bmp(c.bytes.data(), c.bytes.size(), c.name, why, sizeof why);
        EXPECT_EQ(ok, c.why == nullptr) << why;
        if (c.why) {
            EXPECT_STREQ(why, c.why);
        }
    }
}

TEST(BmpCheck, DecodedPictureHasItsSizeAndPixels)
{
    test_init_video();
    std::vector<uint8_t> b = make_bmp(5, 3, 24);
    // Bottom-up: the first stored row is the picture's last.  Pixel (1, 2) in BGR.
    b[54 + 3] = 0x11;
    b[54 + 4] = 0x22;
    b[54 + 5] = 0x33;
    char why[200] = "";
    SDL_Surface* s = decode_bmp(b.data(), b.size(), "menu.bmp", why, sizeof why);
    ASSERT_NE(s, nullptr) << why;
    EXPECT_EQ(s->w, 5);
    EXPECT_EQ(s->h, 3);
    Uint8 r, g, bl;
    SDL_LockSurface(s);
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + 2 * s->pitch + 1 * s->format->BytesPerPixel;
    Uint32 v = 0;
    std::memcpy(&v, p, s->format->BytesPerPixel);
    if (SDL_BYTEORDER == SDL_BIG_ENDIAN) // the pixel's bytes went to the word's top
        v >>= 8 * (4 - s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    SDL_GetRGB(v, s->format, &r, &g, &bl);
    EXPECT_EQ(r, 0x33);
    EXPECT_EQ(g, 0x22);
    EXPECT_EQ(bl, 0x11);
    SDL_FreeSurface(s);
    b.resize(b.size() - 1);
    EXPECT_EQ(decode_bmp(b.data(), b.size(), "menu.bmp", why, sizeof why), nullptr);
}

// ---- the game itself on a broken copy of its data ----

struct GameRun {
    int status = -1;
    double seconds = 0;
    std::string out, err;
};

// vp_run on `dir`, killed outright after 30 s (a hung mixer ignored SIGTERM).
GameRun play(const std::string& dir, const std::string& extra = "")
{
    const TestRun t = test_run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 30 " + std::string(VP_RUN) +
                               " --data " + dir + " --frames 20 " + extra);
    GameRun r;
    r.seconds = t.seconds;
    r.status = t.status;
    r.out = t.out;
    r.err = t.err;
    return r;
}

std::string data_with(const char* file, size_t at, const std::vector<uint8_t>& bytes)
{
    const std::string dir = test_copy_of_data();
    std::vector<uint8_t> b = test_read_file(dir + "/" + file);
    EXPECT_LE(at + bytes.size(), b.size());
    put_bytes(b, at, bytes);
    test_write_file(dir + "/" + file, b);
    return dir;
}

// The same sound with its format tag or sample size changed.
std::vector<uint8_t> wav_with(std::vector<uint8_t> b, size_t at, uint32_t v)
{
    test_put16(b, at, v);
    return b;
}

TEST(HostileData, BrokenSoundsOnlySilenceThemselvesWithTheirFileAndReason)
{
    const std::string MUSIC = "Erreur lors du chargement d'une musique : ",
                      EFFECT = "Erreur lors du chargement d'un son : ";
    const std::vector<uint8_t> short_effect = make_wav(2, 22050, 16, 4410);
    struct Case {
        const char* file;
        size_t at;
        std::vector<uint8_t> bytes; // written at `at`, or the whole file when `at` is WHOLE
        std::string line;           // the one line about sounds on stdout; empty: the sound plays
    };
    const size_t WHOLE = size_t(-1);
    // clang-format off
    const Case cases[] = {
        {"VorevaPellu.wav", 12, JUNK, MUSIC + "VorevaPellu.wav: data chunk before the fmt chunk"}, // crashed the mixer
        {"VorevaPellu.wav", 12, {159}, MUSIC + "VorevaPellu.wav: data chunk before the fmt chunk"}, // crashed
        {"VorevaPellu.wav", 15, {'t' ^ 0xFF}, MUSIC + "VorevaPellu.wav: data chunk before the fmt chunk"}, // crashed
        {"VorevaPellu.wav", 40, {0xFF, 0xFF, 0xFF, 0xFF}, ""}, // crashed; now plays all it has
        {"VorevaPellu.wav", 36, JUNK, MUSIC + "VorevaPellu.wav: no data chunk"}, // hung before the window opened
        {"VorevaPellu.wav", 36, {34}, MUSIC + "VorevaPellu.wav: no data chunk"}, // hung
        {"pop.wav", 12, JUNK, EFFECT + "pop.wav: data chunk before the fmt chunk"},
        {"jump.wav", 36, JUNK, EFFECT + "jump.wav: no data chunk"},
        // Formats the mixer cannot take, once silenced without a word.
        {"bonus.wav", WHOLE, wav_with(short_effect, 20, 0xFFFE), EFFECT + "bonus.wav: not plain PCM"}, // extensible
        {"bonus.wav", WHOLE, wav_with(short_effect, 20, 3), EFFECT + "bonus.wav: not plain PCM"},      // float
        {"bonus.wav", WHOLE, wav_with(short_effect, 34, 24), EFFECT + "bonus.wav: bad sample size"},
        // Legal files that grow 22 times when the mixer converts them.
        {"pop.wav", WHOLE, make_wav(1, 4000, 8, 4000 * 9), ""},
        {"pop.wav", WHOLE, make_wav(1, 4000, 8, 4000 * 11), EFFECT + "pop.wav: plays 11 s, over the 10 s it may last"},
        {"VorevaPellu.wav", WHOLE, make_wav(1, 4000, 8, 4000 * 60 * 16),
         MUSIC + "VorevaPellu.wav: plays 960 s, over the 900 s it may last"},
        {"collision.wav", WHOLE, short_effect, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.at));
        std::string dir = data_with(c.file, 0, {});
        if (c.at == WHOLE)
            test_write_file(dir + "/" + c.file, c.bytes);
        else
            dir = data_with(c.file, c.at, c.bytes);
        const GameRun r = play(dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("frames=20 "), std::string::npos) << r.out;
        const size_t first = r.out.find("Erreur");
        if (c.line.empty()) {
            EXPECT_EQ(first, std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.out.find(c.line + "\n"), first) << r.out;
            EXPECT_EQ(r.out.find("Erreur", first + 1), std::string::npos) << r.out;
        }
    }
}

// Things that are not regular files where the game expects its data: it
// must neither block in opening them nor call a file that is there "not found".
TEST(HostileData, FilesThatAreNotRegularAreRefusedWithoutBlocking)
{
    enum Kind { FIFO, DEVICE, LOOP };
    struct Case {
        const char* file;
        Kind kind;
        const char* err; // the whole of stderr; a Problem line stops the game
        const char* out; // a line stdout must hold, if any
    } cases[] = {
        {"panel.bmp", FIFO, "Problem: panel.bmp cannot be read: not a regular file\n", nullptr},
        {"map1", FIFO, "Problem: map1 cannot be read: not a regular file\n", nullptr}, // after the start key
        {"hmap1", DEVICE, "Problem: hmap1 cannot be read: not a regular file\n", nullptr},
        {"sprites.seq", FIFO, "Problem: sprites.seq cannot be read: not a regular file\n", nullptr},
        {"map1", LOOP, "Problem: map file not found: map1: Too many levels of symbolic links\n", nullptr},
        {"sprites.idx", LOOP, "Problem: sprites.idx file not found: sprites.idx: Too many levels of symbolic links\n",
         nullptr},
        {"font3.bmp", LOOP, "Problem: font3.bmp cannot be read: Too many levels of symbolic links\n", nullptr},
        {"pop.wav", FIFO, "", "Erreur lors du chargement d'un son : pop.wav cannot be read: not a regular file\n"},
        {"menu.bmp", DEVICE, "", "menu.bmp cannot be read: not a regular file; the title screen is left blank\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " as kind " + std::to_string(c.kind));
        const std::string dir = data_with(c.file, 0, {});
        const std::string path = dir + "/" + c.file;
        remove_file(path);
        if (c.kind == FIFO)
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        else
            ASSERT_EQ(symlink(c.kind == DEVICE ? "/dev/zero" : c.file, path.c_str()), 0);
        const GameRun r = play(dir);
        EXPECT_LT(r.seconds, 10.0) << "blocked in opening it";
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, std::string(c.err).rfind("Problem", 0) == 0 ? 1 : 0);
        if (c.out) {
            EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        }
    }
}

TEST(HostileData, BrokenPicturesAndSequencesStopTheGameAtOnceWithTheirProblem)
{
    struct Case {
        const char* file;
        size_t at;
        std::vector<uint8_t> bytes;
        const char* err; // the whole of stderr; empty: the game plays on
    } cases[] = {
        {"panel.bmp", 24, {40}, "Problem: panel.bmp: 320 x 2621480 pixels, the game needs 320 x 40 to 2048 x 2048\n"},
        {"blocks.bmp", 20, {0xB9}, "Problem: blocks.bmp: 12124480 x 400 pixels, the game needs 320 x 400\n"},
        {"font3.bmp", 28, {1}, "Problem: font3.bmp: depth of 1 bits, the game reads 24- or 32-bit pictures\n"},
        {"menu.bmp", 20, {0xB9}, ""}, // the title is left blank, and stdout says why
        {"sprites.seq", 48, {0xFE, 0xFF, 0xFE, 0xFF}, "Problem: sprites.seq: sequence 2 names a negative sprite\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.at));
        const GameRun r = play(data_with(c.file, c.at, c.bytes));
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, std::string(c.err).rfind("Problem", 0) == 0 ? 1 : 0);
        EXPECT_LT(r.seconds, 10.0) << "the old reader took 20 s to clear 4 GB";
        if (r.status == 0) {
            EXPECT_NE(r.out.find("frames=20 "), std::string::npos) << r.out;
        }
    }
    // A tile sheet re-saved at 1 bit a pixel, as a paint program writes it.
    const std::string dir = data_with("blocks.bmp", 0, {});
    test_write_file(dir + "/blocks.bmp", make_bmp(320, 400, 1));
    const GameRun r = play(dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Problem: blocks.bmp: depth of 1 bits, the game reads 24- or 32-bit pictures\n");
}

// ---- leaving at the title screen ----

TEST(TitleScreen, EscOrAQuitEventThereQuitsAndLctrlStarts)
{
    test_init_video();
    struct Case {
        Uint8 type;
        SDLKey key;
        uint8_t exit_after;
    } cases[] = {
        {SDL_QUIT, SDLK_UNKNOWN, 1},
        {SDL_KEYDOWN, SDLK_ESCAPE, 1},
        {SDL_KEYDOWN, SDLK_LCTRL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        exit_game = 0;
        SDL_Event other{}, e{};
        other.type = SDL_KEYDOWN; // consumed and ignored first
        other.key.type = SDL_KEYDOWN;
        other.key.keysym.sym = SDLK_LEFT;
        SDL_PushEvent(&other);
        e.type = c.type;
        e.key.type = c.type;
        e.key.keysym.sym = c.key;
        SDL_PushEvent(&e);
        in_dir(DATA_DIR, [] { title_screen(); });
        EXPECT_EQ(exit_game, c.exit_after);
        SDL_Event left;
        while (SDL_PollEvent(&left)) // what the video mode itself queued
            ;
    }
    exit_game = 0;
}

TEST(TitleScreen, RunnerEndsOnEscOrQuitThereWithoutPlaying)
{
    const std::string dir = test_temp_dir();
    for (const char* text : {"0 down ESCAPE\n", "0 down LEFT\n0 quit\n"}) {
        SCOPED_TRACE(text);
        test_write_file(dir + "/script", std::vector<uint8_t>(text, text + std::strlen(text)));
        const GameRun r = play(DATA_DIR, "--script " + dir + "/script");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("frames=0 level=0 "), std::string::npos) << "a game was started: " << r.out;
    }
}

// The game itself, sent SIGTERM while it waits at the title, ends with 0.
TEST(TitleScreen, SigtermAtTheTitleEndsTheGameWithStatusZero)
{
    const std::string game = std::string(VP_RUN).substr(0, std::string(VP_RUN).rfind('/') + 1) + "VorevaPellu";
    ASSERT_EQ(access(game.c_str(), X_OK), 0) << game;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (chdir(DATA_DIR) == 0)
            execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    // The sounds are loaded once "Sons chargés" is out: SDL, and its
    // signal handling, started before that.
    std::string said;
    char buf[256];
    ssize_t n;
    while (said.find("Sons charg") == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0)
        said.append(buf, size_t(n));
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the pictures, then the title's wait
    kill(pid, SIGTERM);
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 100 && done == 0; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        done = waitpid(pid, &status, WNOHANG);
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "still running 10 s after SIGTERM";
    }
    close(out[0]);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(said.rfind("SDL Succesfully initialized\nSons chargés\n", 0), 0u) << said;
}

// ---- a hostile start: no display, no sound card, closed descriptors ----

std::string build_program(const char* name)
{
    const std::string run = VP_RUN;
    return run.substr(0, run.rfind('/') + 1) + name;
}

enum StdoutKind { TO_FILE, CLOSED, BROKEN_PIPE };

struct Started : GameRun {
    std::string fds[3]; // what descriptors 0-2 lead to while it waited at the title
};

// Runs `program` in `dir` with `env` changed ("NAME=value" sets, "NAME"
// unsets) and stdout as `out` asks; with term_after > 0 it is sent
// SIGTERM after so many seconds (the game waits at its title), else it
// is killed after 20 s.
Started start(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
              StdoutKind out, bool stdin_closed, double term_after)
{
    const std::string tmp = test_temp_dir();
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(DATA_DIR) != 0)
            _exit(127);
        for (const std::string& e : env) {
            const size_t eq = e.find('=');
            if (eq == std::string::npos)
                unsetenv(e.c_str());
            else
                setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
        }
        const int err = open((tmp + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        if (out == TO_FILE) {
            dup2(open((tmp + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        } else if (out == BROKEN_PIPE) {
            int p[2];
            if (pipe(p) != 0)
                _exit(127);
            close(p[0]); // no reader: every write is EPIPE or SIGPIPE
            dup2(p[1], 1);
        }
        for (int fd = 3; fd < 64; fd++)
            close(fd);
        if (out == CLOSED)
            close(1);
        if (stdin_closed)
            close(0);
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    Started r;
    int status = 0;
    bool termed = false;
    for (;;) {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        if (term_after > 0 && t >= term_after && !termed) {
            for (int fd = 0; fd < 3; fd++) {
                char link[256] = "";
                const std::string at = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
                const ssize_t n = readlink(at.c_str(), link, sizeof link - 1);
                r.fds[fd] = n > 0 ? std::string(link, size_t(n)) : "(closed)";
            }
            kill(pid, SIGTERM);
            termed = true;
        }
        if (t > 20) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = out == TO_FILE ? test_text_of(tmp + "/out") : "";
    r.err = test_text_of(tmp + "/err");
    return r;
}

TEST(HostileStart, NoDisplayNoSoundCardAndClosedOutputsNeitherHangNorKillTheGame)
{
    const std::string game = build_program("VorevaPellu");
    const std::vector<std::string> run20 = {"--data", DATA_DIR, "--frames", "20"};
    const std::vector<std::string> no_screen = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    auto plus = [](std::vector<std::string> a, const std::string& b) {
        a.push_back(b);
        return a;
    };
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> args, env;
        StdoutKind stdout_kind;
        bool stdin_closed;
        double term_after; // the game at its title: SIGTERM then
        int status;
        const char* err; // the whole of stderr
        const char* out; // what stdout must hold, if any
    };
    // clang-format off
    const Case cases[] = {
        {"no display", game, {}, no_screen, TO_FILE, false, 0, 1, "Problem: no display: DISPLAY is not set\n", nullptr},
        {"a display that does not answer", game, {},
         plus(plus(no_screen, "DISPLAY=:65000"), "XDG_RUNTIME_DIR=" + test_temp_dir()), TO_FILE, false, 0, 1,
         "Problem: no display: cannot open the display :65000\n", nullptr},
        {"no display, the dummy driver asked for", game, {}, {"DISPLAY", "WAYLAND_DISPLAY"}, TO_FILE, false, 2, 0, "",
         "SDL Succesfully initialized\nSons charg"},
        {"a named audio driver that is not there", VP_RUN, run20, {"SDL_AUDIODRIVER=nosuchdriver"}, TO_FILE, false, 0, 0,
         "", "no audio device ("},
        {"stdout a pipe nobody reads", game, {}, {}, BROKEN_PIPE, false, 2, 0, "", nullptr},
        {"the runner's stdout a pipe nobody reads", VP_RUN, run20, {}, BROKEN_PIPE, false, 0, 1,
         "vp_run: cannot write the result line: Broken pipe\n", nullptr},
        {"stdin and stdout closed", game, {}, {}, CLOSED, true, 2, 0, "", nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Started r = start(c.program, c.args, c.env, c.stdout_kind, c.stdin_closed, c.term_after);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_LT(r.seconds, c.term_after + 3) << "the game hung";
        if (c.out) {
            EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        }
        EXPECT_EQ(r.out.find("Erreur"), std::string::npos) << "a sound file blamed: " << r.out;
        if (c.stdin_closed) {
            EXPECT_EQ(r.fds[0], "/dev/null");
            EXPECT_EQ(r.fds[1], "/dev/null");
        }
    }
}

// ---- a flood of events in one frame ----

// More events in a frame than SDL's queue holds: the release of LEFT at
// the end is lost, and must still be seen.  The hero ends where he does
// when the frame holds few enough events to fit.
TEST(HostileEvents, AKeyReleasedInAFloodOfEventsIsSeenAsReleased)
{
    const std::string dir = test_temp_dir();
    std::string first_hero;
    for (int pairs : {1, 63, 64, 100}) {
        SCOPED_TRACE(std::to_string(pairs) + " LALT presses in frame 130");
        std::string text = "0 down LCTRL\n100 down LEFT\n";
        for (int i = 0; i < pairs; i++)
            text += "130 down LALT\n130 up LALT\n";
        text += "130 up LEFT\n";
        test_write_file(dir + "/script", std::vector<uint8_t>(text.begin(), text.end()));
        const GameRun r = play(DATA_DIR, "--script " + dir + "/script --frames 400");
        ASSERT_EQ(r.status, 0) << r.err;
        const size_t at = r.out.find("hero=");
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string hero = r.out.substr(at);
        if (first_hero.empty())
            first_hero = hero;
        EXPECT_EQ(hero, first_hero);
    }
}

// ---- the title picture ----

// A 2 x 2 32-bit picture with an alpha mask whose pixels are all red and
// fully transparent, as some paint programs save a picture.
std::vector<uint8_t> transparent_red_bmp()
{
    const uint32_t at = 14 + 108;
    std::vector<uint8_t> b(at + 2 * 2 * 4);
    b[0] = 'B';
    b[1] = 'M';
    test_put32(b, 2, uint32_t(b.size()));
    test_put32(b, 10, at);
    test_put32(b, 14, 108); // the header with colour masks
    test_put32(b, 18, 2);
    test_put32(b, 22, 2);
    test_put16(b, 26, 1);
    test_put16(b, 28, 32);
    test_put32(b, 30, 3); // the masks below
    test_put32(b, 54, 0x00FF0000);
    test_put32(b, 58, 0x0000FF00);
    test_put32(b, 62, 0x000000FF);
    test_put32(b, 66, 0xFF000000);
    for (uint32_t p = at; p < b.size(); p += 4)
        test_put32(b, p, 0x00FF0000); // red, alpha 0
    return b;
}

TEST(TitleScreen, APictureMissingLeavesAClearedScreenAndATransparentOneShows)
{
    test_init_video();
    struct Case {
        const char* what;
        std::vector<uint8_t> menu; // empty: no menu.bmp at all
        Uint8 r, g, b;             // pixel (0, 0) and (1, 1) after the title shows
    } cases[] = {
        {"missing", {}, 0, 0, 0},
        {"alpha 0", transparent_red_bmp(), 255, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = test_temp_dir();
        if (!c.menu.empty())
            test_write_file(dir + "/menu.bmp", c.menu);
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255)); // what the display held
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_LCTRL;
        SDL_PushEvent(&e);
        exit_game = 0;
        in_dir(dir, [] { title_screen(); });
        for (int xy : {0, 1}) {
            Uint16 pixel;
            SDL_LockSurface(screen);
            std::memcpy(&pixel, static_cast<Uint8*>(screen->pixels) + xy * screen->pitch + xy * 2, 2);
            SDL_UnlockSurface(screen);
            Uint8 r, g, b;
            SDL_GetRGB(pixel, screen->format, &r, &g, &b);
            EXPECT_EQ(r, c.r);
            EXPECT_EQ(g, c.g);
            EXPECT_EQ(b, c.b);
        }
        SDL_Event left;
        while (SDL_PollEvent(&left))
            ;
    }
}

// A countdown the game plays (any value from the file counts down once)
// is no broken invariant for the soak either.
TEST(HostileData, TheSoakAcceptsWhatTheLoaderAccepts)
{
    const std::string dir = data_with("sprites.seq", 2, {0xFF, 0x7F}); // sequence 0's countdown: 32767
    const GameRun r = play(dir);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string soak = build_program("vp_soak") + " --data " + dir + " --frames 3000 >" + dir + "/soak.out 2>&1";
    const int raw = std::system(("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + soak).c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << test_text_of(dir + "/soak.out");
}

// ---- the runner takes only what it can do ----

// Every option the runner cannot honour, every input it cannot read and
// every write that fails (the soak's too) ends the run with a line and a
// status other than 0, and leaves no cut picture behind.
TEST(HostileRunner, WhatItCannotDoEndsTheRunWithItsLine)
{
    const std::string dir = test_temp_dir();
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    const std::string long_line = "0 down LCTRL # " + std::string(250, 'x') + "\n";
    test_write_file(dir + "/long", std::vector<uint8_t>(long_line.begin(), long_line.end()));
    test_write_file(dir + "/big", {});
    ASSERT_EQ(truncate((dir + "/big").c_str(), 17 << 20), 0);
    std::string many = "0";
    for (int i = 1; i <= 1000; i++)
        many += "," + std::to_string(i);
    const std::string run = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 20 " + std::string(VP_RUN) +
                            " --data " + DATA_DIR + " --frames 5 ";
    struct Case {
        const char* what;
        std::string command;
        int status;
        std::string err; // a regular expression for stderr's first line
    };
    // clang-format off
    const Case cases[] = {
        {"a FIFO as the script", run + "--script " + dir + "/fifo", 2, "vp_run: script .*/fifo cannot be read: not a regular file"},
        {"a device as the script", run + "--script /dev/zero", 2, "vp_run: script /dev/zero cannot be read: not a regular file"},
        {"a directory as the script", run + "--script " + dir, 2, "vp_run: script .* cannot be read: Is a directory"},
        {"a script over 16 MB", run + "--script " + dir + "/big", 2, "vp_run: script .*/big: over 16777216 bytes"},
        {"a line over 255 characters", run + "--script " + dir + "/long", 2, "vp_run: .*/long:1: a line longer than 255 characters"},
        {"--at far right", run + "--at 99999,5", 2, "vp_run: --at 99999,5: not inside the level .X from 0 to 319, Y from 0 to 2047."},
        {"--at left of the level", run + "--at -1,0", 2, "vp_run: --at -1,0: not inside the level.*"},
        {"--at below the level", run + "--at 0,2048", 2, "vp_run: --at 0,2048: not inside the level.*"},
        {"--at past a long", run + "--at 0,99999999999999999999", 2, "vp_run: bad option --at 0,99999999999999999999"},
        {"--save over 1000 items", run + "--save " + many, 2, "vp_run: --save takes at most 1000 items"},
        {"--save past a long", run + "--save 0-99999999999999999999", 2, "vp_run: bad --save item 0-99999999999999999999"},
        {"--save a step of 0", run + "--save 0-9/0", 2, "vp_run: bad --save item 0-9/0"},
        {"the title to a full disk", run + "--title /dev/full", 1, "vp_run: cannot write /dev/full: No space left on device"},
        {"frames to no directory", run + "--save 2 --out " + dir + "/none", 1, "vp_run: cannot write .*/none/frame_00002.png: No such file or directory"},
        {"a frame cut by the file size limit", "trap '' XFSZ; ulimit -f 64; mkdir -p " + dir + "/cut; " + run + "--save 2 --out " + dir + "/cut", 1,
         "vp_run: cannot write .*/cut/frame_00002.png: File too large"},
        {"the result line to a full disk", "{ " + run + ">/dev/full; }", 1, "vp_run: cannot write the result line: No space left on device"},
        {"the soak's report to a full disk", "{ SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + build_program("vp_soak") + " --data " + DATA_DIR + " --frames 50 >/dev/full; }", 1,
         "vp_soak: cannot write the report: No space left on device"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestRun r = test_run(c.command);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(std::regex_search(r.err, std::regex("^" + c.err + "\n"))) << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(access((dir + "/cut/frame_00002.png").c_str(), F_OK) == 0) << "a cut picture was left";
}

// Edge values the runner takes play as any others: no undefined
// behaviour (the sanitizers' build runs this test with its own runner),
// and --save of a huge range costs nothing.
TEST(HostileRunner, OptionsAtTheirEdgesPlayAsAnyOthers)
{
    const std::string dir = test_temp_dir();
    const std::string script = "0 down LCTRL\n70 down RIGHT\n80 down LALT\n90 up LALT\n150 up RIGHT\n150 down LEFT\n"
                               "160 down LALT\n170 up LALT\n";
    test_write_file(dir + "/walk", std::vector<uint8_t>(script.begin(), script.end()));
    const std::string run = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 60 " + std::string(VP_RUN) +
                            " --data " + DATA_DIR + " --script " + dir + "/walk ";
    // clang-format off
    const struct {
        std::string args;
        const char* line; // the result line's start
    } cases[] = {
        {"--frames 0", "frames=0 level=1 "},
        {"--frames 200 --seed -9223372036854775808", "frames=200 level=1 "},
        {"--frames 200 --seed 9223372036854775807", "frames=200 level=1 "},
        {"--frames 200 --level 5 --at 0,0", "frames=200 level=5 "},
        {"--frames 200 --level 3 --at 319,2047", "frames=200 level=3 lives=3 score=0 pearls=0 hero=319,2047"},
        {"--frames 200 --at 319,0", "frames=200 level=1 "},
        {"--frames 200 --at 0,2047", "frames=200 level=1 "},
        {"--frames 3 --save 0-2000000000,9223372036854775807 --out " + dir, "frames=3 level=1 "},
        {"--frames 3 --save 0-9223372036854775807/9223372036854775807 --out " + dir, "frames=3 level=1 "},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const TestRun r = test_run(run + c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("\n" + std::string(c.line)), std::string::npos) << r.out;
    }
    for (const char* frame : {"frame_00000.png", "frame_00001.png", "frame_00002.png"})
        EXPECT_EQ(access((dir + "/" + frame).c_str(), F_OK), 0) << frame;
    EXPECT_NE(access((dir + "/frame_00003.png").c_str(), F_OK), 0);
}

} // namespace
