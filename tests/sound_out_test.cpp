// sound_out_test.cpp -- the mixer's stream doubled to 44100 Hz: the
// mixer's own samples pass untouched, the ones between are a sine's
// where the input is a sine, pieces join without a seam, loud sound
// clips instead of wrapping, and through SDL's disk driver the device
// really plays the doubled stream.
#include "sound_out.h"
#include "test_support.h"

#include <SDL.h>
#include <algorithm>
#include <SDL_mixer.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int CH = AUDIO_CHANNELS;

std::vector<int16_t> doubled(const std::vector<int16_t>& in, int piece)
{
    reset_doubler();
    const int frames = int(in.size()) / CH;
    std::vector<int16_t> out(size_t(2 * frames * CH));
    for (int at = 0; at < frames; at += piece) {
        const int n = std::min(piece, frames - at);
        double_sound(in.data() + at * CH, n, out.data() + 2 * at * CH);
    }
    return out;
}

std::vector<int16_t> noise(int frames)
{
    std::vector<int16_t> v(size_t(frames * CH));
    uint32_t r = 12345;
    for (int16_t& s : v) {
        r = r * 1103515245u + 12345u;
        s = int16_t(int((r >> 8) & 0xffff) - 32768) / 2;
    }
    return v;
}

TEST(Doubler, KeepsTheMixersSamplesAndJoinsPiecesWithoutASeam)
{
    const std::vector<int16_t> in = noise(3000);
    const std::vector<int16_t> whole = doubled(in, 3000);
    // The output lags DOUBLE_TAPS frames: silence first, the frames
    // between already leading into the sound.
    for (int f = 0; f < DOUBLE_TAPS; f++)
        for (int c = 0; c < CH; c++)
            ASSERT_EQ(whole[size_t(2 * f * CH + c)], 0) << "frame " << f;
    for (int f = 0; f + DOUBLE_TAPS < 3000; f++)
        for (int c = 0; c < CH; c++)
            ASSERT_EQ(whole[size_t((2 * (f + DOUBLE_TAPS)) * CH + c)], in[size_t(f * CH + c)]) << "frame " << f;
    for (int piece : {1, 7, 256, 513, 1024})
        EXPECT_EQ(doubled(in, piece), whole) << "in pieces of " << piece;
}

// A sine at 22050 Hz comes out as the same sine at 44100 Hz: the samples
// between are where the sine is, far below what an ear could tell.
TEST(Doubler, MakesASineAtTwiceTheRate)
{
    struct Case {
        double hz;
        double max_error_db; // the error's level under the sine's
    };
    // Up to 6 kHz, where the game's sound lies; above it the short window
    // lets the samples between fall away, as SDL 2's of the same length.
    const Case cases[] = {{110, -85}, {1000, -75}, {4000, -75}, {6000, -50}};
    for (const Case& k : cases) {
        const int frames = 4000;
        std::vector<int16_t> in(size_t(frames * CH));
        for (int f = 0; f < frames; f++) {
            const double v = 20000 * std::sin(2 * M_PI * k.hz * f / AUDIO_RATE);
            in[size_t(f * CH)] = int16_t(std::lround(v));
            in[size_t(f * CH + 1)] = int16_t(std::lround(-v)); // the other channel its own
        }
        const std::vector<int16_t> out = doubled(in, 256);
        double signal = 0, error = 0;
        for (int o = 200; o < 2 * frames - 200; o++) {    // clear of the start and end
            const double t = (o - 2 * DOUBLE_TAPS) / 2.0; // in input frames
            const double want = 20000 * std::sin(2 * M_PI * k.hz * t / AUDIO_RATE);
            const double dl = out[size_t(o * CH)] - want, dr = out[size_t(o * CH + 1)] + want;
            signal += 2 * want * want;
            error += dl * dl + dr * dr;
        }
        EXPECT_LT(10 * std::log10(error / signal), k.max_error_db) << k.hz << " Hz";
    }
}

TEST(Doubler, ClipsLoudSoundInsteadOfWrapping)
{
    // A full-scale square wave overshoots at its edges.
    std::vector<int16_t> in(size_t(400 * CH));
    for (int f = 0; f < 400; f++)
        for (int c = 0; c < CH; c++)
            in[size_t(f * CH + c)] = (f / 20) % 2 ? int16_t(-32768) : int16_t(32767);
    const std::vector<int16_t> out = doubled(in, 400);
    for (int o = 2 * DOUBLE_TAPS + 2; o < 800; o++) {
        const int f = (o - 2 * DOUBLE_TAPS) / 2; // the input frame at or just before
        const bool high = (f / 20) % 2 == 0, edge = f % 20 == 19;
        if (edge)
            continue;
        for (int c = 0; c < CH; c++)
            ASSERT_EQ(out[size_t(o * CH + c)] > 0, high) << "output frame " << o;
    }
}

// A build for a static SDL leaves out the SDL_OpenAudio that stands
// before SDL's: the mixer then opens SDL itself.
#ifdef VP_NO_SOUND_DOUBLER
#define SKIP_WITHOUT_DOUBLER() GTEST_SKIP() << "built without the sound doubler"
#else
#define SKIP_WITHOUT_DOUBLER() (void)0
#endif

// What the device is handed, through sdl12-compat and SDL 2's disk driver
// writing every buffer to a file.
struct Recorded {
    int open = -1;
    SDL_AudioSpec got = {};
    bool doubled = false;
    int device_rate = 0; // nb_device_rate after the open
    std::vector<int16_t> samples;
    size_t silent_bytes = 0; // leading_silence() of the recording
};

// SDL opens a device paused and plays silence until it is unpaused; on a
// busy machine a buffer or two of it can come first.  The bytes of those
// whole silent frames (stereo, 16-bit) at the start: the ramp is never 0.
size_t leading_silence(const std::vector<uint8_t>& bytes)
{
    size_t n = 0;
    while (n + 4 <= bytes.size() &&
           std::all_of(bytes.begin() + long(n), bytes.begin() + long(n + 4), [](uint8_t b) { return b == 0; }))
        n += 4;
    return n;
}

int16_t ramp_at; // the next value of the test's stream
void SDLCALL ramp(void*, Uint8* stream, int len)
{
    int16_t* s = reinterpret_cast<int16_t*>(stream);
    for (int k = 0; k < len / 4; k++) { // the same value on both channels
        s[2 * k] = s[2 * k + 1] = ramp_at;
        ramp_at = int16_t(ramp_at == 20000 ? 10000 : ramp_at + 1);
    }
}

Recorded record(int rate, int channels, bool double_sound = true)
{
    const std::string file = test_temp_dir() + "/device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    Recorded r;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return r;
    ramp_at = 10000;
    flag_double_sound = double_sound ? 1 : 0;
    nb_device_rate = 0;
    SDL_AudioSpec want = {};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(channels);
    want.samples = 256;
    want.callback = ramp;
    r.open = SDL_OpenAudio(&want, &r.got);
    r.doubled = flag_sound_doubled;
    r.device_rate = nb_device_rate;
    if (r.open == 0) {
        SDL_PauseAudio(0);
        SDL_Delay(300);
        SDL_CloseAudio();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    flag_double_sound = 0;
    const std::vector<uint8_t> bytes = test_read_file(file);
    r.silent_bytes = leading_silence(bytes);
    r.samples.resize(bytes.size() / 2);
    std::memcpy(r.samples.data(), bytes.data(), r.samples.size() * 2); // the machine's byte order
    return r;
}

TEST(SoundOut, TheDevicePlaysTheMixersStreamDoubled)
{
    SKIP_WITHOUT_DOUBLER();
    const Recorded r = record(AUDIO_RATE, 2);
    ASSERT_EQ(r.open, 0) << SDL_GetError();
    EXPECT_TRUE(r.doubled);
    EXPECT_EQ(r.device_rate, 2 * AUDIO_RATE);
    // The mixer is told it has what it asked for.
    EXPECT_EQ(r.got.freq, AUDIO_RATE);
    EXPECT_EQ(r.got.channels, 2);
    EXPECT_EQ(r.got.format, AUDIO_S16SYS);
    EXPECT_EQ(r.got.samples, 256);
    EXPECT_EQ(r.got.size, 256u * 4);
    // At 44100 Hz: every other frame is the ramp's next value, exactly
    // (SDL's resampler would have scaled and rounded them), after the
    // doubler's silent lead.
    ASSERT_GT(r.samples.size(), size_t(2 * 2 * 4000)) << "too little was played";
    size_t at = 0;
    while (at < r.samples.size() && r.samples[at] != 10000)
        at++;
    ASSERT_LT(at, size_t(2 * 2 * 1000)) << "the ramp is not played";
    EXPECT_EQ(at % 2, 0u) << "left and right swapped";
    int16_t want = 10000;
    for (size_t k = at; k + 4 <= r.samples.size() && k < at + 4 * 4000; k += 4) {
        ASSERT_EQ(r.samples[k], want) << "device frame " << k / 2;
        ASSERT_EQ(r.samples[k + 1], want);
        want = int16_t(want == 20000 ? 10000 : want + 1);
    }
}

// A paused game closes the device under the mixer: nothing is mixed while
// it is closed, and once it is open again the device plays on from the
// very sample it stopped at (the disk driver writes a new file at each
// opening: the two files joined are one unbroken stream).
TEST(SoundOut, APauseClosesTheDeviceAndItGoesOnWhereItStopped)
{
    SKIP_WITHOUT_DOUBLER();
    const std::string file = test_temp_dir() + "/device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ramp_at = 10000;
    flag_double_sound = 1;
    SDL_AudioSpec want = {}, got = {};
    want.freq = AUDIO_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 256;
    want.callback = ramp;
    ASSERT_EQ(SDL_OpenAudio(&want, &got), 0) << SDL_GetError();
    ASSERT_TRUE(flag_sound_doubled);
    SDL_PauseAudio(0);
    SDL_Delay(250);
    EXPECT_TRUE(sound_pause(true));
    const std::vector<uint8_t> before = test_read_file(file);
    std::vector<uint8_t> bytes(before.begin() + long(leading_silence(before)), before.end());
    const int16_t stopped_at = ramp_at;
    SDL_Delay(150);
    EXPECT_EQ(ramp_at, stopped_at) << "the mixer was called while the device was closed";
    EXPECT_FALSE(sound_pause(true)) << "closed already";
    EXPECT_TRUE(sound_pause(false));
    SDL_Delay(250);
    SDL_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    flag_double_sound = 0;
    const size_t first = bytes.size() / 4; // frames before the pause
    const std::vector<uint8_t> second = test_read_file(file);
    bytes.insert(bytes.end(), second.begin() + long(leading_silence(second)), second.end());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    ASSERT_GT(first, size_t(4000)) << "too little was played before the pause";
    ASSERT_GT(samples.size() / 2, first + 4000) << "too little was played after it";
    size_t at = 0;
    while (at < samples.size() && samples[at] != 10000)
        at++;
    ASSERT_LT(at, size_t(2 * 2 * 1000)) << "the ramp is not played";
    int16_t next = 10000;
    for (size_t k = at; k + 4 <= samples.size(); k += 4) { // every even frame, across the join
        ASSERT_EQ(samples[k], next) << "device frame " << k / 2 << ", the pause at frame " << first;
        next = int16_t(next == 20000 ? 10000 : next + 1);
    }
    // The odd frames too, the doubler's own: the same as in a recording
    // made without a pause, as far as both go, each from its first sound.
    const Recorded unbroken = record(AUDIO_RATE, 2);
    const size_t skip = unbroken.silent_bytes / 2;
    const size_t n = std::min(samples.size(), unbroken.samples.size() - skip);
    ASSERT_GT(n / 2, first + 1000);
    for (size_t k = 0; k < n; k++)
        ASSERT_EQ(samples[k], unbroken.samples[skip + k])
            << "device frame " << k / 2 << ", the pause at frame " << first;
}

TEST(SoundOut, AnyOtherRequestGoesToSDLUnchanged)
{
    SKIP_WITHOUT_DOUBLER();
    const Recorded r = record(44100, 1);
    ASSERT_EQ(r.open, 0) << SDL_GetError();
    EXPECT_FALSE(r.doubled);
    EXPECT_EQ(r.got.freq, 44100);
    EXPECT_EQ(r.device_rate, 44100);
}

// A classic SDL 1.2 plays the mixer's own rate: without the doubling asked
// for, the mixer's request goes to SDL as it is.
TEST(SoundOut, WithoutTheDoublingTheMixersRateGoesToSDL)
{
    SKIP_WITHOUT_DOUBLER();
    const Recorded r = record(AUDIO_RATE, 2, false);
    ASSERT_EQ(r.open, 0) << SDL_GetError();
    EXPECT_FALSE(r.doubled);
    EXPECT_EQ(r.got.freq, AUDIO_RATE);
    EXPECT_EQ(r.device_rate, AUDIO_RATE);
}

TEST(SoundOut, TheGamesMixerIsDoubled)
{
    SKIP_WITHOUT_DOUBLER();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    flag_double_sound = 1;
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 256), 0) << Mix_GetError();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(channels, 2);
    // The game asks for little-endian samples: a big-endian machine's
    // mixer goes to SDL as it is.
    EXPECT_EQ(flag_sound_doubled != 0, AUDIO_S16LSB == AUDIO_S16SYS);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    flag_double_sound = 0;
}

} // namespace
