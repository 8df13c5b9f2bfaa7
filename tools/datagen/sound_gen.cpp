// sound_gen.cpp -- the game's four sound effects and the music file.
//
// Effects are mono (the mixer makes them stereo when it loads them) and
// short; each starts and ends at silence so that overlapping copies never
// click.  The music loop is composed in sound_music.cpp.
#include "datagen.h"
#include "sound_synth.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Levels.  SDL_mixer adds the music and every playing effect sample by
// sample and cuts the sum at full scale, so the levels are set here, in
// the files (the settings' volumes only ever turn them down).  They are
// balanced by loudness (the RMS over the part that sounds, see the sound
// data test): each effect 4 to 6 dB above the music, so that a jump or a
// bite is heard over it on small speakers.  And the whole stays under
// full scale: the music at its loudest, plus the loudest moment of the
// game (a bubble worn out under the hero plays a pop and two bonus chimes
// at once), plus one more effect on top.  The music was lowered 3.9 dB
// for that, the effects raised 1.1 to 2.6 dB.
constexpr double MUSIC_PEAK = 0.165;
constexpr double BONUS_PEAK = 0.190;
constexpr double COLLISION_PEAK = 0.212;
constexpr double JUMP_PEAK = 0.147;
constexpr double POP_PEAK = 0.205;
// How hard each effect's peaks are rounded off (soft_clip) before that.
constexpr double BONUS_DRIVE = 1.5;
constexpr double COLLISION_DRIVE = 2.0;
constexpr double JUMP_DRIVE = 1.0;
constexpr double POP_DRIVE = 2.0;

// Fixed seeds of the noise used by the effects.
constexpr uint32_t COLLISION_NOISE_SEED = 0x51A7C0DEu;
constexpr uint32_t POP_NOISE_SEED = 0xB0BB1E5u;

// Short attack then exponential decay with time constant tau (seconds).
double pluck_env(double t, double attack, double tau)
{
    if (t < attack)
        return 0.5 - 0.5 * std::cos(PI * t / attack);
    return std::exp(-(t - attack) / tau);
}

// ---- bonus: a bright two-note bell chime, rising a fifth.

// One bell stroke of the chime: when it starts and its pitch.
struct ChimeStroke {
    double start_s;
    double hz;
};
constexpr int CHIME_STROKES = 3;
constexpr ChimeStroke chime_strokes[] = {
    {0.000, 1318.5}, // E6
    {0.055, 1975.5}, // B6
    {0.110, 2637.0}, // E7, faint sparkle
};
static_assert(std::size(chime_strokes) == CHIME_STROKES, "chime table");

Sound make_bonus()
{
    constexpr double LENGTH_S = 0.34, ATTACK_S = 0.004, DECAY_S = 0.15;
    constexpr double OVERTONE = 2.76, OVERTONE_GAIN = 0.25, OCTAVE_GAIN = 0.3;
    constexpr double STROKE_GAINS[] = {1.0, 0.9, 0.35};
    static_assert(std::size(STROKE_GAINS) == CHIME_STROKES, "an entry for each of CHIME_STROKES");
    Sound s(1, seconds_to_frames(LENGTH_S));
    for (int k = 0; k < CHIME_STROKES; k++) {
        const ChimeStroke& st = chime_strokes[k];
        const size_t first = seconds_to_frames(st.start_s);
        for (size_t i = first; i < s.frames(); i++) {
            const double t = double(i - first) / SOUND_RATE;
            const double body = table_sin(st.hz * t) + OCTAVE_GAIN * table_sin(2.0 * st.hz * t);
            // the inharmonic partial dies away faster: the "ting" of the strike
            const double ting = OVERTONE_GAIN * table_sin(OVERTONE * st.hz * t) * std::exp(-t / 0.02);
            s.ch[0][i] += STROKE_GAINS[k] * pluck_env(t, ATTACK_S, DECAY_S) * (body + ting);
        }
    }
    fade_edges(s, 0.002, 0.04);
    return s;
}

// ---- collision: a short stinging buzz over a knock, restarted in every
// frame of contact (every 40 ms), so that a long touch rattles.  Its body
// lies above 300 Hz, where small speakers still play: the knock's pitch
// falls from 560 to 340 Hz, and the buzz (a rounded square) keeps only its
// upper harmonics.  It dies within two frames, so that the copies a
// contact starts hardly pile up.

Sound make_collision()
{
    constexpr double LENGTH_S = 0.12, ATTACK_S = 0.003, DECAY_S = 0.028;
    constexpr double KNOCK_START_HZ = 560.0, KNOCK_END_HZ = 340.0;
    constexpr double BUZZ_HZ = 155.0, BUZZ_GAIN = 0.9, BUZZ_CUTOFF_HZ = 450.0;
    constexpr double NOISE_GAIN = 0.5, NOISE_LOW_HZ = 700.0, NOISE_HIGH_HZ = 2600.0;
    Sound s(1, seconds_to_frames(LENGTH_S));
    NoiseGen noise(COLLISION_NOISE_SEED);
    OnePole noise_lp(NOISE_HIGH_HZ);
    HighPass noise_hp(NOISE_LOW_HZ), buzz_hp(BUZZ_CUTOFF_HZ), buzz_hp2(BUZZ_CUTOFF_HZ);
    double knock_phase = 0.0, buzz_phase = 0.0;
    for (size_t i = 0; i < s.frames(); i++) {
        const double t = double(i) / SOUND_RATE;
        knock_phase += KNOCK_START_HZ * std::pow(KNOCK_END_HZ / KNOCK_START_HZ, t / LENGTH_S) / SOUND_RATE;
        buzz_phase += BUZZ_HZ / SOUND_RATE;
        const double square = std::tanh(4.0 * table_sin(buzz_phase));
        const double v = table_sin(knock_phase) + BUZZ_GAIN * buzz_hp2.step(buzz_hp.step(square)) +
                         NOISE_GAIN * noise_hp.step(noise_lp.step(noise.next()));
        s.ch[0][i] = pluck_env(t, ATTACK_S, DECAY_S) * v;
    }
    fade_edges(s, 0.002, 0.03);
    return s;
}

// ---- jump: a round tone sliding up, with a little warble.

Sound make_jump()
{
    constexpr double LENGTH_S = 0.20, SLIDE_S = 0.17;
    constexpr double START_HZ = 260.0, END_HZ = 780.0;
    constexpr double WARBLE_HZ = 22.0, WARBLE = 0.03, SECOND_GAIN = 0.2;
    constexpr double ATTACK_S = 0.006, HOLD_S = 0.08, DECAY_S = 0.045;
    Sound s(1, seconds_to_frames(LENGTH_S));
    double phase = 0.0;
    for (size_t i = 0; i < s.frames(); i++) {
        const double t = double(i) / SOUND_RATE;
        const double slide = std::min(t / SLIDE_S, 1.0);
        const double hz = START_HZ * std::pow(END_HZ / START_HZ, slide) * (1.0 + WARBLE * table_sin(WARBLE_HZ * t));
        phase += hz / SOUND_RATE;
        const double env = t < HOLD_S ? pluck_env(t, ATTACK_S, 1e9) : std::exp(-(t - HOLD_S) / DECAY_S);
        s.ch[0][i] = env * (table_sin(phase) + SECOND_GAIN * table_sin(2.0 * phase));
    }
    fade_edges(s, 0.002, 0.03);
    return s;
}

// ---- pop: a bubble bursting: quick upward chirps and a wet click.

// One chirp of the burst: start, length, pitch slide and level.
struct PopChirp {
    double start_s, length_s, from_hz, to_hz, gain;
};
constexpr int POP_CHIRPS = 3;
// clang-format off
constexpr PopChirp pop_chirps[] = {
    {0.000, 0.045, 650.0, 1700.0, 1.0},  // the burst itself
    {0.038, 0.035, 1050.0, 2300.0, 0.45}, // a smaller bubble splitting off
    {0.070, 0.030, 900.0, 1500.0, 0.2},  // a last droplet
};
// clang-format on
static_assert(std::size(pop_chirps) == POP_CHIRPS, "pop table");

Sound make_pop()
{
    constexpr double LENGTH_S = 0.12, ATTACK_S = 0.0015, CHIRP_TAU_S = 0.025;
    constexpr double CLICK_S = 0.006, CLICK_GAIN = 0.35, CLICK_CUTOFF_HZ = 3000.0;
    Sound s(1, seconds_to_frames(LENGTH_S));
    for (const PopChirp& c : pop_chirps) {
        const size_t first = seconds_to_frames(c.start_s);
        const size_t count = seconds_to_frames(c.length_s);
        double phase = 0.0;
        for (size_t j = 0; j < count && first + j < s.frames(); j++) {
            const double t = double(j) / SOUND_RATE;
            phase += c.from_hz * std::pow(c.to_hz / c.from_hz, t / c.length_s) / SOUND_RATE;
            // each chirp fades out completely by its own end
            const double tail = 0.5 + 0.5 * std::cos(PI * t / c.length_s);
            s.ch[0][first + j] += c.gain * pluck_env(t, ATTACK_S, CHIRP_TAU_S) * tail * table_sin(phase);
        }
    }
    NoiseGen noise(POP_NOISE_SEED);
    OnePole click_lp(CLICK_CUTOFF_HZ);
    const size_t click = seconds_to_frames(CLICK_S);
    for (size_t i = 0; i < click; i++) {
        const double t = double(i) / SOUND_RATE;
        s.ch[0][i] += CLICK_GAIN * std::sin(PI * t / CLICK_S) * click_lp.step(noise.next());
    }
    fade_edges(s, 0.001, 0.02);
    return s;
}

void finish_and_save(const std::string& path, Sound s, double drive, double peak)
{
    soft_clip(s, drive);
    remove_dc(s);
    fade_edges(s, 0.0005, 0.0005); // the DC step must not leave the edges off zero
    normalise(s, peak);
    save_wav(path, s);
}

} // namespace

void gen_sounds(const std::string& outdir)
{
    finish_and_save(outdir + "/bonus.wav", make_bonus(), BONUS_DRIVE, BONUS_PEAK);
    finish_and_save(outdir + "/collision.wav", make_collision(), COLLISION_DRIVE, COLLISION_PEAK);
    finish_and_save(outdir + "/jump.wav", make_jump(), JUMP_DRIVE, JUMP_PEAK);
    finish_and_save(outdir + "/pop.wav", make_pop(), POP_DRIVE, POP_PEAK);

    Sound music = compose_music();
    remove_dc(music); // a constant shift keeps the loop seamless
    normalise(music, MUSIC_PEAK);
    save_wav(outdir + "/VorevaPellu.wav", music);
}
