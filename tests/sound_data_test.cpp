// sound_data_test.cpp -- the generated sound files: format, levels, the
// music loop's seam, the mix of effects over the music, and that
// SDL_mixer accepts every file.
#include "datagen.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int RATE = 22050;
constexpr int FULL_SCALE = 32767;
constexpr size_t WAV_HEADER_BYTES = 44;

const char* const EFFECTS[] = {"bonus.wav", "collision.wav", "jump.wav", "pop.wav"};
constexpr const char* MUSIC = "VorevaPellu.wav";

std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

// A parsed PCM WAV file; `error` is empty when the header is sound.
struct Wav {
    std::string error;
    int channels = 0, rate = 0, bits = 0;
    size_t file_bytes = 0;
    std::vector<std::vector<int>> ch; // samples of each channel

    size_t frames() const { return ch.empty() ? 0 : ch[0].size(); }
    double seconds() const { return double(frames()) / RATE; }
};

Wav parse_wav(const std::vector<uint8_t>& b)
{
    Wav w;
    w.file_bytes = b.size();
    auto tag = [&](size_t at, const char* t) {
        return b.size() >= at + 4 && std::equal(t, t + 4, b.begin() + long(at));
    };
    if (b.size() < WAV_HEADER_BYTES || !tag(0, "RIFF") || !tag(8, "WAVE") || !tag(12, "fmt ") || !tag(36, "data")) {
        w.error = "not a canonical RIFF WAVE file";
        return w;
    }
    if (le32(b, 4) != b.size() - 8)
        w.error = "RIFF size does not match the file";
    else if (le32(b, 16) != 16 || le16(b, 20) != 1)
        w.error = "fmt chunk is not plain PCM";
    w.channels = le16(b, 22);
    w.rate = int(le32(b, 24));
    w.bits = le16(b, 34);
    const uint32_t block = uint32_t(w.channels) * uint32_t(w.bits / 8);
    const uint32_t data = le32(b, 40);
    if (w.error.empty() && (w.channels < 1 || w.channels > 2 || block == 0))
        w.error = "bad channel count";
    else if (w.error.empty() && (le16(b, 32) != block || le32(b, 28) != uint32_t(w.rate) * block))
        w.error = "block align or byte rate inconsistent";
    else if (w.error.empty() && (data != b.size() - WAV_HEADER_BYTES || data % block != 0))
        w.error = "data size does not match the file";
    if (!w.error.empty() || w.bits != 16)
        return w;
    w.ch.assign(size_t(w.channels), {});
    for (size_t i = WAV_HEADER_BYTES; i + 1 < b.size(); i += 2)
        w.ch[((i - WAV_HEADER_BYTES) / 2) % size_t(w.channels)].push_back(int16_t(le16(b, i)));
    return w;
}

int peak(const Wav& w)
{
    int p = 0;
    for (const auto& c : w.ch)
        for (int v : c)
            p = std::max(p, std::abs(v));
    return p;
}

// Largest |sample| over [from, from + count) of every channel.
int peak_in(const Wav& w, size_t from, size_t count)
{
    int p = 0;
    for (const auto& c : w.ch)
        for (size_t i = from; i < from + count && i < c.size(); i++)
            p = std::max(p, std::abs(c[i]));
    return p;
}

// Sign changes per second of channel 0 over [from, to): a rough pitch.
double crossing_rate(const Wav& w, size_t from, size_t to)
{
    const auto& c = w.ch[0];
    int crossings = 0;
    for (size_t i = from + 1; i < to; i++)
        crossings += (c[i - 1] < 0) != (c[i] < 0);
    return crossings * double(RATE) / double(to - from);
}

// Normalised correlation of channel 0 of two sounds over their common part.
double correlation(const Wav& a, const Wav& b)
{
    const size_t n = std::min(a.frames(), b.frames());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; i++) {
        ab += double(a.ch[0][i]) * b.ch[0][i];
        aa += double(a.ch[0][i]) * a.ch[0][i];
        bb += double(b.ch[0][i]) * b.ch[0][i];
    }
    return ab / std::sqrt(aa * bb);
}

// ---- loudness and spectrum

// Loudness in dB of full scale, as this game's sounds are balanced: the RMS
// of the samples over the part that sounds, that is over the 10 ms windows
// whose own RMS is within 20 dB of the loudest window.  An effect's silent
// tail and the music's rests do not count; both channels do.
constexpr size_t LOUDNESS_WINDOW = RATE / 100;
constexpr double LOUDNESS_FLOOR_DB = -20.0;

double loudness_db(const Wav& w)
{
    std::vector<double> energy; // sum of squares of each window, all channels
    for (size_t from = 0; from + LOUDNESS_WINDOW <= w.frames(); from += LOUDNESS_WINDOW) {
        double e = 0;
        for (const auto& c : w.ch)
            for (size_t i = from; i < from + LOUDNESS_WINDOW; i++)
                e += double(c[i]) * c[i];
        energy.push_back(e);
    }
    const double loudest = *std::max_element(energy.begin(), energy.end());
    const double floor = loudest * std::pow(10.0, LOUDNESS_FLOOR_DB / 10.0);
    double sum = 0;
    size_t samples = 0;
    for (double e : energy)
        if (e >= floor) {
            sum += e;
            samples += LOUDNESS_WINDOW * w.ch.size();
        }
    return 10.0 * std::log10(sum / double(samples) / (double(FULL_SCALE) * FULL_SCALE));
}

// Share of the energy of channel 0 at frequencies above `hz` (a plain DFT
// of the whole sound).
double energy_share_above(const Wav& w, double hz)
{
    const auto& c = w.ch[0];
    const size_t n = c.size();
    double above = 0, total = 0;
    for (size_t k = 1; k <= n / 2; k++) {
        double re = 0, im = 0;
        for (size_t i = 0; i < n; i++) {
            const double turn = 2.0 * M_PI * double(k * i % n) / double(n);
            re += c[i] * std::cos(turn);
            im -= c[i] * std::sin(turn);
        }
        const double power = re * re + im * im;
        total += power;
        if (double(k) * RATE / double(n) > hz)
            above += power;
    }
    return above / total;
}

// ---- the mixer

// SDL_mixer's output, as it builds each buffer: the music first, then every
// playing channel in turn, each added at full volume (the game never
// changes one) with SDL_MixAudio, which cuts each sum to the 16-bit range.
// The effects are mono; the mixer plays each on both sides.
struct MixerOutput {
    std::vector<std::vector<int>> ch, uncut; // what it plays; the plain sum
    long clipped = 0;                        // samples the mixer had to cut

    // The music, looping, from sample `from` of the loop on, for `frames`.
    MixerOutput(const Wav& music, size_t from, size_t frames)
        : ch(2, std::vector<int>(frames))
    {
        for (size_t c = 0; c < 2; c++)
            for (size_t i = 0; i < frames; i++)
                ch[c][i] = music.ch[c % music.ch.size()][(from + i) % music.frames()];
        uncut = ch;
    }
    void add(const Wav& effect, long at)
    {
        for (size_t c = 0; c < 2; c++)
            for (size_t i = 0; i < effect.frames(); i++) {
                const long to = at + long(i);
                if (to < 0 || size_t(to) >= ch[c].size())
                    continue;
                int& out = ch[c][size_t(to)];
                const int sum = out + effect.ch[0][i];
                out = std::clamp(sum, -FULL_SCALE - 1, FULL_SCALE);
                clipped += out != sum;
                uncut[c][size_t(to)] += effect.ch[0][i];
            }
    }
    int loudest() const // largest |sample| of the plain sum
    {
        int p = 0;
        for (const auto& c : uncut)
            for (int v : c)
                p = std::max(p, std::abs(v));
        return p;
    }
};

// The effects the game starts together at one moment (one frame), and when
// each starts, in samples after the first.
struct Burst {
    const char* what;
    std::vector<std::pair<const Wav*, long>> parts;
};

// The game's sound effects, loaded once.
struct Effects {
    Wav bonus, collision, jump, pop;
};

// Every moment of the game that starts effects (who calls jouer_son, and
// in which order), at its loudest; the first SINGLE_BURSTS are each effect
// as it is heard on its own.  A creature touching the hero restarts the
// collision sound in every frame of the contact (40 ms apart).
constexpr size_t SINGLE_BURSTS = 4;
std::vector<Burst> game_bursts(const Effects& fx)
{
    constexpr long FRAME_SAMPLES = RATE * 40 / 1000;
    Burst contact{"collision in every frame of a contact", {}};
    for (long f = 0; f * FRAME_SAMPLES < long(fx.collision.frames()) + FRAME_SAMPLES; f++)
        contact.parts.push_back({&fx.collision, f * FRAME_SAMPLES});
    return {
        {"pop of a bubble at the top", {{&fx.pop, 0}}},
        {"bonus of an item", {{&fx.bonus, 0}}},
        contact,
        {"plain jump", {{&fx.jump, 0}}},
        {"bubble worn out under the hero, with its bonus", {{&fx.bonus, 0}, {&fx.pop, 0}, {&fx.bonus, 0}}},
        {"jump off a bubble, with its bonus", {{&fx.bonus, 0}, {&fx.pop, 0}, {&fx.jump, 0}}},
    };
}

// Where a burst (or the music) swings furthest in the direction `sign`.
size_t extreme_at(const std::vector<int>& s, int sign)
{
    size_t at = 0;
    for (size_t i = 0; i < s.size(); i++)
        if (sign * s[i] > sign * s[at])
            at = i;
    return at;
}

// A burst's own sum (mono, uncut), sample by sample.
std::vector<int> burst_sum(const Burst& b)
{
    std::vector<int> sum;
    for (const auto& [wav, at] : b.parts) {
        sum.resize(std::max(sum.size(), size_t(at) + wav->frames()));
        for (size_t i = 0; i < wav->frames(); i++)
            sum[size_t(at) + i] += wav->ch[0][i];
    }
    return sum;
}

std::string make_temp_dir()
{
    char tmpl[] = "/tmp/sound_data_test_XXXXXX";
    const char* dir = mkdtemp(tmpl);
    return dir ? dir : "";
}

// The sounds as the data compiler wrote them into the build's data (its
// gen_sounds, which SameBytesOnEveryRun runs again): each test reads them
// there rather than making every sound anew.
class SoundData : public ::testing::Test {
protected:
    static inline const std::string dir = DATA_DIR;
    static Wav load(const std::string& name) { return parse_wav(read_bytes(dir + "/" + name)); }
};

TEST_F(SoundData, EveryFileIsPcm16At22050Hz)
{
    std::vector<std::string> names(std::begin(EFFECTS), std::end(EFFECTS));
    names.push_back(MUSIC);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Wav w = load(name);
        ASSERT_EQ(w.error, "");
        EXPECT_EQ(w.rate, RATE);
        EXPECT_EQ(w.bits, 16);
        EXPECT_GT(w.frames(), 0u);
        EXPECT_LT(peak(w), FULL_SCALE) << "touches full scale";
    }
}

TEST_F(SoundData, EffectsHaveTheirLengthLevelAndSilentEdges)
{
    // One effect: its file and the range its length must fall in.
    struct Expect {
        const char* name;
        double min_s, max_s;
    };
    const Expect table[] = {
        {"bonus.wav", 0.25, 0.40},
        {"collision.wav", 0.08, 0.20},
        {"jump.wav", 0.15, 0.25},
        {"pop.wav", 0.10, 0.15},
    };
    // A faded edge rises from nothing; a cut one starts at full swing.
    constexpr size_t EDGE = RATE / 4000; // a quarter of a millisecond
    constexpr int EDGE_LIMIT = FULL_SCALE / 50;
    for (const Expect& e : table) {
        SCOPED_TRACE(e.name);
        const Wav w = load(e.name);
        ASSERT_EQ(w.error, "");
        EXPECT_GE(w.seconds(), e.min_s);
        EXPECT_LE(w.seconds(), e.max_s);
        EXPECT_GT(peak(w), FULL_SCALE / 10) << "too quiet";
        EXPECT_LT(peak_in(w, 0, EDGE), EDGE_LIMIT) << "starts with a click";
        EXPECT_LT(peak_in(w, w.frames() - EDGE, EDGE), EDGE_LIMIT) << "ends with a click";
        EXPECT_EQ(peak_in(w, w.frames() - 1, 1), 0) << "last sample not silent";
    }
}

TEST_F(SoundData, EffectsSoundDifferentAndFitTheirEvents)
{
    std::vector<Wav> fx;
    std::vector<double> rate;
    for (const char* name : EFFECTS) {
        fx.push_back(load(name));
        ASSERT_EQ(fx.back().error, "") << name;
        rate.push_back(crossing_rate(fx.back(), 0, fx.back().frames()));
    }
    for (size_t a = 0; a < fx.size(); a++)
        for (size_t b = a + 1; b < fx.size(); b++) {
            SCOPED_TRACE(std::string(EFFECTS[a]) + " vs " + EFFECTS[b]);
            EXPECT_LT(std::fabs(correlation(fx[a], fx[b])), 0.5);
            const double length_ratio = fx[a].seconds() / fx[b].seconds();
            const double pitch_ratio = rate[a] / rate[b];
            EXPECT_TRUE(std::fabs(std::log(length_ratio)) > 0.2 || std::fabs(std::log(pitch_ratio)) > 0.2)
                << "same length and pitch: " << length_ratio << " " << pitch_ratio;
        }
    const size_t bonus = 0, collision = 1, jump = 2, pop = 3;
    // The chime is the bright one.  The sting's knock sits under the pop
    // and the chime, but above 300 Hz, or small speakers would lose it.
    EXPECT_EQ(std::max_element(rate.begin(), rate.end()) - rate.begin(), long(bonus));
    EXPECT_LT(rate[collision], rate[pop]);
    // The jump rises.
    const Wav& j = fx[jump];
    EXPECT_GT(crossing_rate(j, j.frames() / 2, j.frames()), 1.3 * crossing_rate(j, 0, j.frames() / 2));
}

// Each effect's body 4 to 6 dB above the music's loudness: heard over it
// on small speakers, and still not a blast.
TEST_F(SoundData, EffectsStandAboveTheMusic)
{
    const double music = loudness_db(load(MUSIC));
    std::printf("loudness: music %.1f dB, peak %.1f dB\n", music,
                20.0 * std::log10(peak(load(MUSIC)) / double(FULL_SCALE)));
    for (const char* name : EFFECTS) {
        const double fx = loudness_db(load(name));
        std::printf("loudness: %s %.1f dB (%+.1f dB against the music), peak %.1f dB\n", name, fx, fx - music,
                    20.0 * std::log10(peak(load(name)) / double(FULL_SCALE)));
        EXPECT_GE(fx - music, 4.0) << name;
        EXPECT_LE(fx - music, 6.0) << name;
    }
}

TEST_F(SoundData, CollisionIsHeardOnSmallSpeakers)
{
    // Laptop and phone speakers give next to nothing under 300 Hz.
    const double share = energy_share_above(load("collision.wav"), 300.0);
    std::printf("collision: %.0f %% of its energy above 300 Hz\n", 100.0 * share);
    EXPECT_GT(share, 0.7);
}

TEST_F(SoundData, EffectsOverTheMusicNeverClip)
{
    // Any moment of the game together with any one more effect, over the
    // music, at the worst: each one's furthest swing lined up, in the same
    // direction, on the music's furthest swing.  The mixer must cut nothing.
    // (Two of the hero's own moments never start together: one bubble
    // carries him, and he lands again before the next; the recording of a
    // whole game, see docs/developers.md, hears how their tails overlap.)
    const Wav music = load(MUSIC);
    const Effects fx{load("bonus.wav"), load("collision.wav"), load("jump.wav"), load("pop.wav")};
    for (const Wav* w : {&music, &fx.bonus, &fx.collision, &fx.jump, &fx.pop})
        ASSERT_EQ(w->error, "");
    const std::vector<Burst> bursts = game_bursts(fx);
    for (int sign : {1, -1}) {
        size_t music_c = 0, music_at = 0;
        for (size_t c = 0; c < music.ch.size(); c++) {
            const size_t at = extreme_at(music.ch[c], sign);
            if (sign * music.ch[c][at] > sign * music.ch[music_c][music_at])
                music_c = c, music_at = at;
        }
        int worst = 0;
        std::string worst_what;
        for (size_t a = 0; a < bursts.size(); a++)
            for (size_t b = 0; b < SINGLE_BURSTS; b++) {
                const std::vector<int> sum_a = burst_sum(bursts[a]), sum_b = burst_sum(bursts[b]);
                const long peak_a = long(extreme_at(sum_a, sign)), peak_b = long(extreme_at(sum_b, sign));
                const long lead = std::max(peak_a, peak_b); // the window starts this long before the peak
                const long frames = lead + std::max(long(sum_a.size()) - peak_a, long(sum_b.size()) - peak_b);
                const long loop = long(music.frames());
                MixerOutput out(music, size_t((long(music_at) - lead % loop + loop) % loop), size_t(frames));
                for (const auto& [wav, at] : bursts[a].parts)
                    out.add(*wav, lead - peak_a + at);
                for (const auto& [wav, at] : bursts[b].parts)
                    out.add(*wav, lead - peak_b + at);
                const std::string what = std::string(bursts[a].what) + " + " + bursts[b].what;
                EXPECT_EQ(out.clipped, 0) << what << (sign > 0 ? ", upward" : ", downward");
                if (out.loudest() > worst)
                    worst = out.loudest(), worst_what = what;
            }
        std::printf("mix %s: music peak %d, worst %d of %d (%s)\n", sign > 0 ? "upward" : "downward",
                    std::abs(music.ch[music_c][music_at]), worst, FULL_SCALE, worst_what.c_str());
    }
}

TEST_F(SoundData, MusicLoopsWithoutASeam)
{
    const Wav w = load(MUSIC);
    ASSERT_EQ(w.error, "");
    EXPECT_GE(w.seconds(), 120.0) << "the loop repeats too soon";
    EXPECT_LT(w.file_bytes, size_t(12) << 20);
    EXPECT_GT(peak(w), FULL_SCALE / 8) << "too quiet"; // it peaks at 0.165 of full scale, under the effects
    for (size_t c = 0; c < w.ch.size(); c++) {
        SCOPED_TRACE("channel " + std::to_string(c));
        const auto& s = w.ch[c];
        double sum = 0, step_sq = 0;
        for (size_t i = 0; i < s.size(); i++) {
            sum += s[i];
            if (i > 0)
                step_sq += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
        }
        EXPECT_LT(std::fabs(sum / double(s.size())), FULL_SCALE / 1000.0) << "DC offset";
        const double typical_step = std::sqrt(step_sq / double(s.size() - 1));
        EXPECT_LE(std::abs(s.back() - s.front()), 3.0 * typical_step) << "click at the loop point";
        // Sounds still ringing at the end wrap round: the start is not silent.
        EXPECT_GT(peak_in(w, 0, RATE / 20), FULL_SCALE / 100);
    }
}

// The data compiler's sounds, made again here, are the very bytes it wrote.
TEST_F(SoundData, SameBytesOnEveryRun)
{
    const std::string again = make_temp_dir();
    ASSERT_FALSE(again.empty());
    gen_sounds(again);
    std::vector<std::string> names(std::begin(EFFECTS), std::end(EFFECTS));
    names.push_back(MUSIC);
    for (const std::string& name : names) {
        EXPECT_TRUE(read_bytes(dir + "/" + name) == read_bytes(again + "/" + name)) << name;
        std::remove((again + "/" + name).c_str());
    }
    rmdir(again.c_str());
}

TEST_F(SoundData, MixerLoadsEveryFile)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(RATE, AUDIO_S16LSB, 2, 256), 0) << Mix_GetError();
    constexpr uint32_t STEREO_FRAME_BYTES = 4;
    for (const char* name : EFFECTS) {
        SCOPED_TRACE(name);
        const Wav w = load(name);
        Mix_Chunk* chunk = Mix_LoadWAV((dir + "/" + name).c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        // Same rate: the mixer only widens it to stereo.
        EXPECT_EQ(chunk->alen, uint32_t(w.frames()) * STEREO_FRAME_BYTES);
        Mix_FreeChunk(chunk);
    }
    Mix_Music* music = Mix_LoadMUS((dir + "/" + MUSIC).c_str());
    EXPECT_NE(music, nullptr) << Mix_GetError();
    if (music)
        Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_Quit();
}

} // namespace
