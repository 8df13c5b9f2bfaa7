// sound_synth.cpp -- oscillators, filters, envelopes and the WAV writer.
#include "sound_synth.h"
#include "datagen.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Entries of the sine table (one full turn); a power of two for masking.
constexpr int SINE_TABLE_SIZE = 4096;
constexpr uint16_t WAV_FORMAT_PCM = 1;
constexpr int BITS_PER_SAMPLE = 16;
constexpr int BYTES_PER_SAMPLE = BITS_PER_SAMPLE / 8;
constexpr uint32_t WAV_FMT_CHUNK_SIZE = 16;
constexpr uint32_t WAV_HEADER_AFTER_RIFF = 36; // "WAVE" + fmt chunk + data chunk header

// One entry more than a full turn holds, so that table_sin can read entry i + 1 when i is the last
// slot, 4095.
std::array<double, SINE_TABLE_SIZE + 1> make_sine_table()
{
    std::array<double, SINE_TABLE_SIZE + 1> t{};
    for (int i = 0; i <= SINE_TABLE_SIZE; i++)
        t[size_t(i)] = std::sin(2.0 * PI * i / SINE_TABLE_SIZE);
    return t;
}

const std::array<double, SINE_TABLE_SIZE + 1> sine_table = make_sine_table();

} // namespace

size_t seconds_to_frames(double seconds)
{
    // Rounding keeps a product that lands just under a whole number from losing a frame; 0.1 s
    // gives 2205. The result is unsigned, so seconds must not be negative.
    return size_t(std::lround(seconds * SOUND_RATE));
}

double table_sin(double phase)
{
    // Taking off the floor also brings negative phases into the turn: -0.25 becomes 0.75.
    const double turns = phase - std::floor(phase);
    const double pos = turns * SINE_TABLE_SIZE;
    const int i = int(pos);
    const double frac = pos - i;
    // Linear interpolation between neighbouring entries: turns = 0.3 gives pos 1228.8, so entry
    // 1228 plus 0.8 of the step to entry 1229.
    return sine_table[size_t(i)] + frac * (sine_table[size_t(i) + 1] - sine_table[size_t(i)]);
}

double midi_hz(double note)
{
    constexpr double A4_NOTE = 69.0, A4_HZ = 440.0, SEMITONES = 12.0;
    // Each 12 notes double the frequency, so 57 gives 220 Hz; fractional notes give the pitches in
    // between.
    return A4_HZ * std::pow(2.0, (note - A4_NOTE) / SEMITONES);
}

double NoiseGen::next()
{
    // These steps turn a non-zero state into another non-zero one. Zero would stay zero for good,
    // which is why the constructor replaces a zero seed with 1.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return double(state) / 2147483648.0 - 1.0;
}

OnePole::OnePole(double cutoff_hz)
    : a(1.0 - std::exp(-2.0 * PI * cutoff_hz / SOUND_RATE))
{
}

void fade_edges(Sound& s, double fade_in, double fade_out)
{
    const size_t n = s.frames();
    // Capped at the sound's length; if the two fades overlap, their gains multiply. A fade of zero
    // frames skips its loop, so nothing is divided by zero.
    const size_t fin = std::min(n, seconds_to_frames(fade_in));
    const size_t fout = std::min(n, seconds_to_frames(fade_out));
    for (auto& c : s.ch) {
        for (size_t i = 0; i < fin; i++)
            c[i] *= 0.5 - 0.5 * std::cos(PI * double(i) / double(fin));
        for (size_t i = 0; i < fout; i++) // the very last sample becomes 0
            c[n - 1 - i] *= 0.5 - 0.5 * std::cos(PI * double(i) / double(fout));
    }
}

void remove_dc(Sound& s)
{
    for (auto& c : s.ch) {
        double sum = 0.0;
        for (double v : c)
            sum += v;
        // An empty channel would otherwise compute 0 / 0.
        const double mean = c.empty() ? 0.0 : sum / double(c.size());
        for (double& v : c)
            v -= mean;
    }
}

double peak_of(const Sound& s)
{
    double peak = 0.0;
    for (const auto& c : s.ch)
        for (double v : c)
            peak = std::max(peak, std::fabs(v));
    return peak;
}

void normalise(Sound& s, double peak)
{
    const double current = peak_of(s);
    // Tested before the division below, since no gain can lift silence to a peak.
    if (current <= 0.0)
        datagen_fail("a sound came out silent");
    const double gain = peak / current;
    for (auto& c : s.ch)
        for (double& v : c)
            v *= gain;
}

void soft_clip(Sound& s, double drive)
{
    // With the peak at 1, the division by top maps it back to exactly 1. At drive 2 a sample of
    // 0.5 rises to about 0.79. Drive must not be 0, as top would be 0 too.
    normalise(s, 1.0);
    const double top = std::tanh(drive);
    for (auto& c : s.ch)
        for (double& v : c)
            v = std::tanh(drive * v) / top;
}

std::vector<uint8_t> wav_bytes(const Sound& s)
{
    const uint32_t channels = uint32_t(s.channels());
    const uint32_t block = channels * BYTES_PER_SAMPLE;
    const uint32_t data_bytes = uint32_t(s.frames()) * block;
    std::vector<uint8_t> out;
    // The extra 8 bytes are the RIFF tag and its size field, which the RIFF size itself leaves
    // out.
    out.reserve(WAV_HEADER_AFTER_RIFF + 8 + data_bytes);
    for (char c : {'R', 'I', 'F', 'F'})
        out.push_back(uint8_t(c));
    put_le32(out, WAV_HEADER_AFTER_RIFF + data_bytes);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        out.push_back(uint8_t(c));
    put_le32(out, WAV_FMT_CHUNK_SIZE);
    put_le16(out, WAV_FORMAT_PCM);
    put_le16(out, int(channels));
    put_le32(out, SOUND_RATE);
    put_le32(out, SOUND_RATE * block); // bytes per second
    put_le16(out, int(block));
    put_le16(out, BITS_PER_SAMPLE);
    for (char c : {'d', 'a', 't', 'a'})
        out.push_back(uint8_t(c));
    put_le32(out, data_bytes);
    for (size_t i = 0; i < s.frames(); i++) {
        for (const auto& c : s.ch) {
            long v = std::lround(c[i] * INT16_FULL_SCALE);
            // Samples beyond full scale are held at the limit instead of wrapping round; the range
            // is symmetric, so -32768 is not written.
            v = std::max(-long(INT16_FULL_SCALE), std::min(long(INT16_FULL_SCALE), v));
            put_le16(out, int(v));
        }
    }
    return out;
}

void save_wav(const std::string& path, const Sound& s)
{
    write_file(path, wav_bytes(s));
}
