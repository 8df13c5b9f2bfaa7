// sound_music.cpp -- the looping underwater music, written as note tables.
//
// The piece is 16 bars of 4/4 at 120 beats a minute (32 seconds) in
// D minor: a slow pad on the chord of each bar, a plucked bass, a soft
// bell arpeggio from bar 5 on, and a flute-like melody, with a ping-pong
// echo on the melody and the bells and a faint swell of sea noise.
//
// Everything is rendered into a circular buffer exactly one loop long:
// a note, release or echo that runs past the end wraps round to the
// start, and the filters run round the loop until they settle, so the
// last sample flows into the first as any two neighbours do.
//
// To change the tune, edit the tables below: `bars` (chord and bass of
// each bar, and whether the bells play), `bass_pattern`, `arp_pattern`
// and `melody` (bar, eighth within the bar, length in eighths, note).
#include "sound_synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int BARS = 16;
constexpr int STEPS_PER_BAR = 8; // eighth notes
constexpr double BEATS_PER_MINUTE = 120.0;
constexpr double STEP_S = 60.0 / BEATS_PER_MINUTE / 2.0;
constexpr double LOOP_S = BARS * STEPS_PER_BAR * STEP_S;
constexpr int PAD_VOICES = 4;

// Note numbers (MIDI: 60 is middle C) of the notes the tables use.
enum Note : int {
    A1 = 33, Bb1 = 34, C2 = 36, D2 = 38, F2 = 41, G2 = 43,
    D3 = 50, E3 = 52, F3 = 53, G3 = 55, A3 = 57, Bb3 = 58,
    C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69, Bb4 = 70,
    C5 = 72, D5 = 74, E5 = 76, F5 = 77, G5 = 79, A5 = 81,
};

// One bar: the bass root, the four pad notes, and whether the bells play.
struct Bar {
    int bass;
    int pad[PAD_VOICES];
    bool bells;
};
constexpr Bar bars[BARS] = {
    // first phrase: Dm9  Bbmaj9  Fmaj7  Cadd9
    {D2, {F3, A3, C4, E4}, false},
    {Bb1, {D3, F3, A3, C4}, false},
    {F2, {F3, A3, C4, E4}, false},
    {C2, {E3, G3, C4, D4}, false},
    // the same, bells join
    {D2, {F3, A3, C4, E4}, true},
    {Bb1, {D3, F3, A3, C4}, true},
    {F2, {F3, A3, C4, E4}, true},
    {C2, {E3, G3, C4, D4}, true},
    // middle: Gm9  Dm/F  Bbmaj9  A7sus4
    {G2, {F3, A3, Bb3, D4}, true},
    {F2, {F3, A3, D4, E4}, true},
    {Bb1, {D3, F3, A3, C4}, true},
    {A1, {D3, G3, A3, E4}, true},
    // last phrase, leading back to the first bar
    {D2, {F3, A3, C4, E4}, true},
    {Bb1, {D3, F3, A3, C4}, true},
    {F2, {F3, A3, C4, E4}, true},
    {C2, {E3, G3, C4, D4}, true},
};
static_assert(sizeof(bars) / sizeof(bars[0]) == BARS, "one row per bar");

// A bass note of every bar: eighth it starts on, length in eighths,
// semitones above the bar's root.
struct BassHit {
    int step, length, interval;
};
constexpr int BASS_HITS = 3;
constexpr BassHit bass_pattern[BASS_HITS] = {
    {0, 3, 0},
    {3, 3, 7},
    {6, 2, 12},
};

// Bells: for each eighth of a bar, which pad note sounds an octave up.
constexpr int ARP_OCTAVE = 12;
constexpr int arp_pattern[STEPS_PER_BAR] = {0, 1, 2, 3, 2, 1, 3, 2};

// One melody note: bar, eighth within the bar, length in eighths, note.
struct MelodyNote {
    int bar, step, length, note;
};
constexpr int MELODY_NOTES = 61;
constexpr MelodyNote melody[] = {
    {0, 0, 2, A4}, {0, 2, 2, D5}, {0, 4, 3, E5}, {0, 7, 1, F5},
    {1, 0, 3, D5}, {1, 3, 1, C5}, {1, 4, 4, A4},
    {2, 0, 2, C5}, {2, 2, 1, A4}, {2, 3, 1, G4}, {2, 4, 2, A4}, {2, 6, 2, C5},
    {3, 0, 2, G4}, {3, 2, 2, C5}, {3, 4, 4, D5},

    {4, 0, 2, A4}, {4, 2, 2, D5}, {4, 4, 2, E5}, {4, 6, 1, F5}, {4, 7, 1, E5},
    {5, 0, 3, D5}, {5, 3, 1, C5}, {5, 4, 2, D5}, {5, 6, 2, F5},
    {6, 0, 3, A5}, {6, 3, 1, G5}, {6, 4, 2, F5}, {6, 6, 1, E5}, {6, 7, 1, C5},
    {7, 0, 2, E5}, {7, 2, 1, D5}, {7, 3, 1, C5}, {7, 4, 4, D5},

    {8, 0, 2, Bb4}, {8, 2, 2, D5}, {8, 4, 3, F5}, {8, 7, 1, G5},
    {9, 0, 4, A5}, {9, 4, 2, F5}, {9, 6, 2, D5},
    {10, 0, 2, F5}, {10, 2, 2, D5}, {10, 4, 2, C5}, {10, 6, 2, A4},
    {11, 0, 3, D5}, {11, 3, 5, E5},

    {12, 0, 2, A4}, {12, 2, 2, D5}, {12, 4, 3, E5}, {12, 7, 1, F5},
    {13, 0, 3, D5}, {13, 3, 1, C5}, {13, 4, 4, A4},
    {14, 0, 2, C5}, {14, 2, 2, F5}, {14, 4, 2, E5}, {14, 6, 2, C5},
    {15, 0, 3, D5}, {15, 3, 1, E5}, {15, 4, 3, C5},
    {15, 7, 1, F4}, // a quiet pick-up into the loop's first note
};
static_assert(sizeof(melody) / sizeof(melody[0]) == MELODY_NOTES, "melody table");

// Mix levels of the parts.
constexpr double PAD_GAIN = 0.10;
constexpr double BASS_GAIN = 0.38;
constexpr double BELL_GAIN = 0.10;
constexpr double MELODY_GAIN = 0.30;
constexpr double SEA_GAIN = 0.05;
// Share of the melody and bells sent to the echo, and the echo's return.
constexpr double MELODY_SEND = 0.6, BELL_SEND = 0.8, ECHO_RETURN = 0.55;
constexpr double ECHO_DELAY_S = 3.0 * STEP_S / 2.0; // a dotted eighth
constexpr double ECHO_FEEDBACK = 0.45;
constexpr double ECHO_CUTOFF_HZ = 2500.0;
// Runs of a filter round the loop before its output is kept: a filter
// with feedback has forgotten its start after one run.
constexpr int SETTLING_LAPS = 2;

// The loop being rendered: dry stereo parts and a mono echo send.
struct Loop {
    Sound dry{2, seconds_to_frames(LOOP_S)};
    std::vector<double> send = std::vector<double>(seconds_to_frames(LOOP_S), 0.0);
    size_t frames() const { return dry.frames(); }
};

double step_time(int bar, int step)
{
    return (bar * STEPS_PER_BAR + step) * STEP_S;
}

// Smooth 0..1 ramp.
double ramp(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(PI * x);
}

// Envelope of a held note: rise over attack, hold until `held`, then fall
// over release.
double hold_env(double t, double attack, double held, double release)
{
    if (t < held)
        return ramp(t / attack);
    return ramp(held / attack) * (1.0 - ramp((t - held) / release));
}

// Adds one sample of a voice at time start+t, wrapping round the loop.
void add_at(Loop& loop, size_t index, double left, double right, double send)
{
    const size_t i = index % loop.frames();
    loop.dry.ch[0][i] += left;
    loop.dry.ch[1][i] += right;
    loop.send[i] += send;
}

// Soft pad: two slightly detuned tones, one leaning left, one right.
void play_pad(Loop& loop, double start_s, double held_s, int note)
{
    constexpr double ATTACK_S = 0.6, RELEASE_S = 1.2, DETUNE = 1.0023;
    constexpr int HARMONICS = 4;
    constexpr double harmonic_gain[HARMONICS] = {1.0, 0.3, 0.12, 0.05};
    constexpr double LEAN = 0.75; // share of each tone on its own side
    const double hz = midi_hz(note);
    const size_t first = seconds_to_frames(start_s);
    const size_t count = seconds_to_frames(held_s + RELEASE_S);
    for (size_t j = 0; j < count; j++) {
        const double t = double(j) / SOUND_RATE;
        double a = 0.0, b = 0.0;
        for (int h = 0; h < HARMONICS; h++) {
            a += harmonic_gain[h] * table_sin((h + 1) * hz / DETUNE * t);
            b += harmonic_gain[h] * table_sin((h + 1) * hz * DETUNE * t);
        }
        const double env = PAD_GAIN * hold_env(t, ATTACK_S, held_s, RELEASE_S);
        add_at(loop, first + j, env * (LEAN * a + (1 - LEAN) * b), env * ((1 - LEAN) * a + LEAN * b), 0.0);
    }
}

// Round plucked bass: fundamental with a touch of its overtones.
void play_bass(Loop& loop, double start_s, double held_s, int note)
{
    constexpr double ATTACK_S = 0.012, DECAY_S = 0.5, FLOOR = 0.45, RELEASE_S = 0.08;
    const double hz = midi_hz(note);
    const size_t first = seconds_to_frames(start_s);
    const size_t count = seconds_to_frames(held_s + RELEASE_S);
    for (size_t j = 0; j < count; j++) {
        const double t = double(j) / SOUND_RATE;
        const double body = table_sin(hz * t) + 0.3 * table_sin(2 * hz * t) + 0.08 * table_sin(3 * hz * t);
        const double decay = FLOOR + (1.0 - FLOOR) * std::exp(-t / DECAY_S);
        const double env = BASS_GAIN * decay * hold_env(t, ATTACK_S, held_s, RELEASE_S);
        add_at(loop, first + j, env * body, env * body, 0.0);
    }
}

// Glassy bell: a sine whose brightness (frequency modulation) dies fast.
void play_bell(Loop& loop, double start_s, int note, double pan)
{
    constexpr double ATTACK_S = 0.003, DECAY_S = 0.22, LENGTH_S = 1.0;
    constexpr double MOD_RATIO = 2.0, MOD_DEPTH = 1.2, MOD_DECAY_S = 0.08;
    const double hz = midi_hz(note);
    const size_t first = seconds_to_frames(start_s);
    const size_t count = seconds_to_frames(LENGTH_S);
    for (size_t j = 0; j < count; j++) {
        const double t = double(j) / SOUND_RATE;
        const double mod = MOD_DEPTH * std::exp(-t / MOD_DECAY_S) * table_sin(MOD_RATIO * hz * t);
        // fade to nothing by the end of LENGTH_S
        const double env = BELL_GAIN * ramp(t / ATTACK_S) * std::exp(-t / DECAY_S)
                           * (1.0 - ramp(t / LENGTH_S * 2.0 - 1.0));
        const double v = env * table_sin(hz * t + mod / (2 * PI));
        add_at(loop, first + j, v * (1 - pan), v * pan, BELL_SEND * v);
    }
}

// Flute-like lead: soft attack, a little breath, vibrato that comes in late.
void play_melody(Loop& loop, double start_s, double held_s, int note)
{
    constexpr double ATTACK_S = 0.04, RELEASE_S = 0.18;
    constexpr double VIBRATO_HZ = 5.0, VIBRATO_DEPTH = 0.004, VIBRATO_DELAY_S = 0.2;
    const double hz = midi_hz(note);
    const size_t first = seconds_to_frames(start_s);
    const size_t count = seconds_to_frames(held_s + RELEASE_S);
    double phase = 0.0;
    for (size_t j = 0; j < count; j++) {
        const double t = double(j) / SOUND_RATE;
        const double vib = VIBRATO_DEPTH * ramp(t / VIBRATO_DELAY_S - 1.0) * table_sin(VIBRATO_HZ * t);
        phase += hz * (1.0 + vib) / SOUND_RATE;
        const double tone = table_sin(phase) + 0.15 * table_sin(2 * phase) + 0.06 * table_sin(3 * phase);
        const double env = MELODY_GAIN * hold_env(t, ATTACK_S, held_s, RELEASE_S);
        const double v = env * tone;
        add_at(loop, first + j, v, v, MELODY_SEND * v);
    }
}

void play_score(Loop& loop)
{
    constexpr double LEGATO = 0.92; // share of its length a note is held
    const double bar_s = STEPS_PER_BAR * STEP_S;
    for (int b = 0; b < BARS; b++) {
        const Bar& bar = bars[b];
        for (int v = 0; v < PAD_VOICES; v++)
            play_pad(loop, step_time(b, 0), bar_s, bar.pad[v]);
        for (const BassHit& hit : bass_pattern)
            play_bass(loop, step_time(b, hit.step), hit.length * STEP_S * LEGATO, bar.bass + hit.interval);
        if (bar.bells)
            for (int s = 0; s < STEPS_PER_BAR; s++)
                play_bell(loop, step_time(b, s), bar.pad[arp_pattern[s]] + ARP_OCTAVE,
                          s % 2 ? 0.7 : 0.3);
    }
    for (const MelodyNote& n : melody)
        play_melody(loop, step_time(n.bar, n.step), n.length * STEP_S * LEGATO, n.note);
}

// Ping-pong echo of the send: the first repeat on the left, the next on the
// right, each one darker.  Runs round the loop until it has settled.
void add_echo(Loop& loop)
{
    const size_t n = loop.frames();
    const size_t delay = seconds_to_frames(ECHO_DELAY_S);
    std::vector<double> left(n, 0.0), right(n, 0.0);
    OnePole lp_left(ECHO_CUTOFF_HZ), lp_right(ECHO_CUTOFF_HZ);
    for (int lap = 0; lap < SETTLING_LAPS; lap++) {
        for (size_t i = 0; i < n; i++) {
            const size_t from = (i + n - delay) % n;
            const double l = loop.send[from] + ECHO_FEEDBACK * right[from];
            const double r = ECHO_FEEDBACK * left[from];
            left[i] = lp_left.step(l);
            right[i] = lp_right.step(r);
        }
    }
    for (size_t i = 0; i < n; i++) {
        loop.dry.ch[0][i] += ECHO_RETURN * left[i];
        loop.dry.ch[1][i] += ECHO_RETURN * right[i];
    }
}

// Faint sea noise, low-passed, swelling four times per loop (every 8 s).
void add_sea(Loop& loop)
{
    constexpr double CUTOFF_HZ = 350.0, SWELLS_PER_LOOP = 4.0;
    constexpr double FILTER_MAKEUP = 8.0; // the two filters leave little of the noise
    constexpr uint32_t seeds[2] = {0x5EA5EA01u, 0x5EA5EA02u};
    const size_t n = loop.frames();
    for (int c = 0; c < 2; c++) {
        NoiseGen noise(seeds[c]);
        std::vector<double> raw(n);
        for (double& v : raw)
            v = noise.next();
        OnePole lp(CUTOFF_HZ), lp2(CUTOFF_HZ);
        std::vector<double> sea(n);
        for (int lap = 0; lap < SETTLING_LAPS; lap++)
            for (size_t i = 0; i < n; i++)
                sea[i] = lp2.step(lp.step(raw[i]));
        for (size_t i = 0; i < n; i++) {
            const double swell = 0.6 + 0.4 * table_sin(SWELLS_PER_LOOP * double(i) / double(n));
            loop.dry.ch[size_t(c)][i] += SEA_GAIN * swell * sea[i] * FILTER_MAKEUP;
        }
    }
}

} // namespace

Sound compose_music()
{
    Loop loop;
    play_score(loop);
    add_echo(loop);
    add_sea(loop);
    return loop.dry;
}
