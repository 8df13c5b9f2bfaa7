// sound_synth.h -- small synthesiser used to make the game's sounds.
//
// Sounds are built as floating-point sample buffers at the mixer's rate,
// then scaled to a chosen peak and written as 16-bit PCM WAV files.
// Everything here is deterministic: noise comes from a fixed-seed
// generator, never from the clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The rate the game opens the mixer at; our files match it exactly.
constexpr int SOUND_RATE = 22050;
constexpr double PI = 3.14159265358979323846;
constexpr int INT16_FULL_SCALE = 32767;

// A sound being built: one buffer per channel (1 = mono, 2 = stereo),
// samples nominally in [-1, 1].
struct Sound {
    std::vector<std::vector<double>> ch;
    Sound(int channels, size_t frames)
        : ch(size_t(channels), std::vector<double>(frames, 0.0))
    {
    }
    size_t frames() const { return ch.empty() ? 0 : ch[0].size(); }
    int channels() const { return int(ch.size()); }
};

// Number of samples in a duration, rounded.
size_t seconds_to_frames(double seconds);

// sin(2*pi*phase) from a table; phase is in turns, any real value.
double table_sin(double phase);

// Frequency of a MIDI note number (69 = A 440 Hz).
double midi_hz(double note);

// xorshift32: the same sequence on every machine and every run.
struct NoiseGen {
    uint32_t state;
    explicit NoiseGen(uint32_t seed)
        : state(seed ? seed : 1u)
    {
    }
    double next(); // uniform in [-1, 1)
};

// One-pole low-pass filter; coefficient from a cut-off in Hz.
struct OnePole {
    double a = 0.0, y = 0.0;
    explicit OnePole(double cutoff_hz);
    double step(double x)
    {
        y += a * (x - y);
        return y;
    }
};

// Fades the first fade_in and last fade_out seconds to zero (raised cosine).
void fade_edges(Sound& s, double fade_in, double fade_out);
// Subtracts each channel's mean: no DC offset left.
void remove_dc(Sound& s);
// Largest absolute sample over all channels.
double peak_of(const Sound& s);
// Scales so that the largest absolute sample becomes `peak` (0 < peak < 1).
void normalise(Sound& s, double peak);
// Rounds off the loudest swings: scales the peak to 1, then bends every
// sample along tanh(drive * v) / tanh(drive).  The peaks come down against
// the body of the sound, so it is as loud at a lower peak (drive 1 to 3:
// a little to a lot; the larger, the more it growls).
void soft_clip(Sound& s, double drive);
// One-pole high-pass (what the low-pass takes away), cut-off in Hz.
struct HighPass {
    OnePole lp;
    explicit HighPass(double cutoff_hz)
        : lp(cutoff_hz)
    {
    }
    double step(double x) { return x - lp.step(x); }
};

// Little-endian RIFF WAVE, PCM 16-bit at SOUND_RATE.
std::vector<uint8_t> wav_bytes(const Sound& s);
void save_wav(const std::string& path, const Sound& s);

// The music loop (sound_music.cpp): stereo, its end joins its start.
Sound compose_music();
