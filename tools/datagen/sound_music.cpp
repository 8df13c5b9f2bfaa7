// sound_music.cpp -- the looping underwater music, written as note tables.
//
// The piece is 64 bars of 4/4 at 120 beats a minute (128 seconds) in
// D minor, built from four-bar phrases: a slow pad on the chord of each
// bar, a bass, bells arpeggiating the pad an octave up, and a flute-like
// melody, with a ping-pong echo on the melody and the bells and a faint
// swell of sea noise.  Its sections: the theme (the bells join on its
// second phrase); a deeper part with a lower tune and a busier bass; a
// bridge in F major with long notes over a held bass; the theme again,
// fuller, whose last bar leads back to the first.
//
// Everything is rendered into a circular buffer exactly one loop long:
// a note, release or echo that runs past the end wraps round to the
// start, and the filters run round the loop until they settle, so the
// last sample flows into the first as any two neighbours do.
//
// To change the tune, edit the tables below: `chords`, `phrases` (the
// chord of each bar), `melody` (phrase, bar, eighth within the bar,
// length in eighths, note), the bass and bell patterns, and `song`, the
// order the phrases play in and how each is accompanied.
#include "sound_synth.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int BARS_PER_PHRASE = 4;
constexpr int STEPS_PER_BAR = 8; // eighth notes
constexpr double BEATS_PER_MINUTE = 120.0;
constexpr double STEP_S = 60.0 / BEATS_PER_MINUTE / 2.0;
constexpr int PAD_VOICES = 4;

// Note numbers (MIDI: 60 is middle C) of the notes the tables use.
enum Note : int {
    A1 = 33,
    Bb1 = 34,
    C2 = 36,
    D2 = 38,
    F2 = 41,
    G2 = 43,
    D3 = 50,
    E3 = 52,
    F3 = 53,
    G3 = 55,
    A3 = 57,
    Bb3 = 58,
    C4 = 60,
    Cs4 = 61,
    D4 = 62,
    E4 = 64,
    F4 = 65,
    G4 = 67,
    A4 = 69,
    Bb4 = 70,
    C5 = 72,
    Cs5 = 73,
    D5 = 74,
    E5 = 76,
    F5 = 77,
    G5 = 79,
    A5 = 81,
};

// A chord: the bass root and the four pad notes.
struct Chord {
    int bass;
    int pad[PAD_VOICES];
};
enum ChordName : int { DM9, DM7, DM_F, BBMAJ9, BBMAJ7, FMAJ7, CADD9, GM9, GM7, A7SUS4, A7, NB_CHORDS };
// clang-format off
constexpr Chord chords[] = {
    {D2, {F3, A3, C4, E4}},   // Dm9
    {D2, {D3, F3, A3, C4}},   // Dm7
    {F2, {F3, A3, D4, E4}},   // Dm/F
    {Bb1, {D3, F3, A3, C4}},  // Bbmaj9
    {Bb1, {D3, F3, A3, D4}},  // Bbmaj7
    {F2, {F3, A3, C4, E4}},   // Fmaj7
    {C2, {E3, G3, C4, D4}},   // Cadd9
    {G2, {F3, A3, Bb3, D4}},  // Gm9
    {G2, {F3, Bb3, D4, G4}},  // Gm7
    {A1, {D3, G3, A3, E4}},   // A7sus4
    {A1, {E3, G3, Cs4, E4}},  // A7
};
// clang-format on
static_assert(std::size(chords) == NB_CHORDS, "one row per chord name");

// The phrases, four bars each, by the chord of each bar.
enum PhraseName : int {
    THEME_OPEN,
    THEME_ANSWER,
    THEME_MIDDLE,
    THEME_CLOSE,
    DEEP_1,
    DEEP_2,
    DEEP_3,
    DEEP_4,
    BRIDGE_1,
    BRIDGE_2,
    BRIDGE_3,
    BRIDGE_4,
    NB_PHRASES
};
// clang-format off
constexpr int phrases[][BARS_PER_PHRASE] = {
    {DM9, BBMAJ9, FMAJ7, CADD9},
    {DM9, BBMAJ9, FMAJ7, CADD9},
    {GM9, DM_F, BBMAJ9, A7SUS4},
    {DM9, BBMAJ9, FMAJ7, CADD9},
    {DM9, GM9, BBMAJ9, A7SUS4},
    {DM9, GM9, BBMAJ9, A7},
    {DM9, GM9, BBMAJ9, A7SUS4},
    {DM9, GM9, BBMAJ9, CADD9}, // C, leading to the bridge's F
    {FMAJ7, CADD9, DM7, BBMAJ7},
    {FMAJ7, CADD9, GM7, A7},
    {DM9, BBMAJ9, GM9, A7SUS4},
    {FMAJ7, CADD9, BBMAJ9, A7}, // A7, leading home to D minor
};
// clang-format on
static_assert(std::size(phrases) == NB_PHRASES, "one row per phrase name");

// Bass patterns: the notes of one bar, each the eighth it starts on, its
// length in eighths (0: no more notes) and semitones above the root.
struct BassHit {
    int step, length, interval;
};
constexpr int BASS_HITS = 5;
enum BassName : int { BASS_PLUCK, BASS_DRIVE, BASS_HELD, NB_BASSES };
constexpr BassHit bass_patterns[][BASS_HITS] = {
    {{0, 3, 0}, {3, 3, 7}, {6, 2, 12}, {0, 0, 0}, {0, 0, 0}},  // root, fifth, octave
    {{0, 2, 0}, {2, 1, 12}, {3, 2, 7}, {5, 1, 12}, {6, 2, 7}}, // busier, the same notes
    {{0, 8, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},   // the root, held
};
static_assert(std::size(bass_patterns) == NB_BASSES, "one row per bass name");

// Bell patterns: for each eighth of a bar, which pad note sounds an
// octave up (REST: none).
constexpr int ARP_OCTAVE = 12;
constexpr int REST = -1;
enum BellName : int { NO_BELLS = -1, BELLS_RIPPLE, BELLS_SPARSE, BELLS_CROSS, NB_BELLS };
constexpr int bell_patterns[][STEPS_PER_BAR] = {
    {0, 1, 2, 3, 2, 1, 3, 2},
    {0, REST, 2, REST, 3, REST, 1, REST},
    {0, 2, 1, 3, 0, 2, 3, 1},
};
static_assert(std::size(bell_patterns) == NB_BELLS, "one row per bell name");

// One melody note: phrase, bar within it, eighth within the bar, length in
// eighths, note.
struct MelodyNote {
    int phrase, bar, step, length, note;
};
constexpr int MELODY_NOTES = 148;
// clang-format off
constexpr MelodyNote melody[] = {
    {THEME_OPEN, 0, 0, 2, A4}, {THEME_OPEN, 0, 2, 2, D5}, {THEME_OPEN, 0, 4, 3, E5}, {THEME_OPEN, 0, 7, 1, F5},
    {THEME_OPEN, 1, 0, 3, D5}, {THEME_OPEN, 1, 3, 1, C5}, {THEME_OPEN, 1, 4, 4, A4},
    {THEME_OPEN, 2, 0, 2, C5}, {THEME_OPEN, 2, 2, 1, A4}, {THEME_OPEN, 2, 3, 1, G4}, {THEME_OPEN, 2, 4, 2, A4},
    {THEME_OPEN, 2, 6, 2, C5},
    {THEME_OPEN, 3, 0, 2, G4}, {THEME_OPEN, 3, 2, 2, C5}, {THEME_OPEN, 3, 4, 4, D5},

    {THEME_ANSWER, 0, 0, 2, A4}, {THEME_ANSWER, 0, 2, 2, D5}, {THEME_ANSWER, 0, 4, 2, E5},
    {THEME_ANSWER, 0, 6, 1, F5}, {THEME_ANSWER, 0, 7, 1, E5},
    {THEME_ANSWER, 1, 0, 3, D5}, {THEME_ANSWER, 1, 3, 1, C5}, {THEME_ANSWER, 1, 4, 2, D5}, {THEME_ANSWER, 1, 6, 2, F5},
    {THEME_ANSWER, 2, 0, 3, A5}, {THEME_ANSWER, 2, 3, 1, G5}, {THEME_ANSWER, 2, 4, 2, F5},
    {THEME_ANSWER, 2, 6, 1, E5}, {THEME_ANSWER, 2, 7, 1, C5},
    {THEME_ANSWER, 3, 0, 2, E5}, {THEME_ANSWER, 3, 2, 1, D5}, {THEME_ANSWER, 3, 3, 1, C5}, {THEME_ANSWER, 3, 4, 4, D5},

    {THEME_MIDDLE, 0, 0, 2, Bb4}, {THEME_MIDDLE, 0, 2, 2, D5}, {THEME_MIDDLE, 0, 4, 3, F5}, {THEME_MIDDLE, 0, 7, 1, G5},
    {THEME_MIDDLE, 1, 0, 4, A5}, {THEME_MIDDLE, 1, 4, 2, F5}, {THEME_MIDDLE, 1, 6, 2, D5},
    {THEME_MIDDLE, 2, 0, 2, F5}, {THEME_MIDDLE, 2, 2, 2, D5}, {THEME_MIDDLE, 2, 4, 2, C5}, {THEME_MIDDLE, 2, 6, 2, A4},
    {THEME_MIDDLE, 3, 0, 3, D5}, {THEME_MIDDLE, 3, 3, 5, E5},

    {THEME_CLOSE, 0, 0, 2, A4}, {THEME_CLOSE, 0, 2, 2, D5}, {THEME_CLOSE, 0, 4, 3, E5}, {THEME_CLOSE, 0, 7, 1, F5},
    {THEME_CLOSE, 1, 0, 3, D5}, {THEME_CLOSE, 1, 3, 1, C5}, {THEME_CLOSE, 1, 4, 4, A4},
    {THEME_CLOSE, 2, 0, 2, C5}, {THEME_CLOSE, 2, 2, 2, F5}, {THEME_CLOSE, 2, 4, 2, E5}, {THEME_CLOSE, 2, 6, 2, C5},
    {THEME_CLOSE, 3, 0, 3, D5}, {THEME_CLOSE, 3, 3, 1, E5}, {THEME_CLOSE, 3, 4, 3, C5},
    {THEME_CLOSE, 3, 7, 1, F4}, // a quiet pick-up into the next phrase's first note

    {DEEP_1, 0, 0, 3, F4}, {DEEP_1, 0, 3, 1, E4}, {DEEP_1, 0, 4, 2, D4}, {DEEP_1, 0, 6, 2, A4},
    {DEEP_1, 1, 0, 4, Bb4}, {DEEP_1, 1, 4, 2, A4}, {DEEP_1, 1, 6, 2, G4},
    {DEEP_1, 2, 0, 3, F4}, {DEEP_1, 2, 3, 1, G4}, {DEEP_1, 2, 4, 4, A4},
    {DEEP_1, 3, 0, 2, G4}, {DEEP_1, 3, 2, 2, E4}, {DEEP_1, 3, 4, 4, D4},

    {DEEP_2, 0, 0, 3, F4}, {DEEP_2, 0, 3, 1, G4}, {DEEP_2, 0, 4, 2, A4}, {DEEP_2, 0, 6, 2, D5},
    {DEEP_2, 1, 0, 3, D5}, {DEEP_2, 1, 3, 1, C5}, {DEEP_2, 1, 4, 2, Bb4}, {DEEP_2, 1, 6, 2, A4},
    {DEEP_2, 2, 0, 2, G4}, {DEEP_2, 2, 2, 2, A4}, {DEEP_2, 2, 4, 4, F4},
    {DEEP_2, 3, 0, 2, A4}, {DEEP_2, 3, 2, 2, G4}, {DEEP_2, 3, 4, 2, E4}, {DEEP_2, 3, 6, 2, Cs5},

    {DEEP_3, 0, 0, 4, D5}, {DEEP_3, 0, 4, 2, F5}, {DEEP_3, 0, 6, 2, E5},
    {DEEP_3, 1, 0, 3, D5}, {DEEP_3, 1, 3, 1, Bb4}, {DEEP_3, 1, 4, 4, G4},
    {DEEP_3, 2, 0, 2, F4}, {DEEP_3, 2, 2, 2, Bb4}, {DEEP_3, 2, 4, 2, D5}, {DEEP_3, 2, 6, 2, C5},
    {DEEP_3, 3, 0, 4, A4}, {DEEP_3, 3, 4, 4, E5},

    {DEEP_4, 0, 0, 2, F5}, {DEEP_4, 0, 2, 2, E5}, {DEEP_4, 0, 4, 2, D5}, {DEEP_4, 0, 6, 2, A4},
    {DEEP_4, 1, 0, 3, Bb4}, {DEEP_4, 1, 3, 1, A4}, {DEEP_4, 1, 4, 4, G4},
    {DEEP_4, 2, 0, 3, F4}, {DEEP_4, 2, 3, 1, G4}, {DEEP_4, 2, 4, 4, A4},
    {DEEP_4, 3, 0, 2, G4}, {DEEP_4, 3, 2, 2, E4}, {DEEP_4, 3, 4, 4, C5},

    {BRIDGE_1, 0, 0, 4, C5}, {BRIDGE_1, 0, 4, 4, A4},
    {BRIDGE_1, 1, 0, 6, D5}, {BRIDGE_1, 1, 6, 2, E5},
    {BRIDGE_1, 2, 0, 4, F5}, {BRIDGE_1, 2, 4, 4, E5},
    {BRIDGE_1, 3, 0, 8, D5},

    {BRIDGE_2, 0, 0, 2, C5}, {BRIDGE_2, 0, 2, 2, F5}, {BRIDGE_2, 0, 4, 4, A5},
    {BRIDGE_2, 1, 0, 4, G5}, {BRIDGE_2, 1, 4, 4, E5},
    {BRIDGE_2, 2, 0, 4, F5}, {BRIDGE_2, 2, 4, 2, D5}, {BRIDGE_2, 2, 6, 2, Bb4},
    {BRIDGE_2, 3, 0, 4, Cs5}, {BRIDGE_2, 3, 4, 4, E5},

    {BRIDGE_3, 0, 0, 4, D5}, {BRIDGE_3, 0, 4, 4, A4},
    {BRIDGE_3, 1, 0, 4, F4}, {BRIDGE_3, 1, 4, 4, D5},
    {BRIDGE_3, 2, 0, 3, Bb4}, {BRIDGE_3, 2, 3, 1, A4}, {BRIDGE_3, 2, 4, 4, G4},
    {BRIDGE_3, 3, 0, 8, A4},

    {BRIDGE_4, 0, 0, 4, C5}, {BRIDGE_4, 0, 4, 4, F5},
    {BRIDGE_4, 1, 0, 4, E5}, {BRIDGE_4, 1, 4, 4, G5},
    {BRIDGE_4, 2, 0, 4, F5}, {BRIDGE_4, 2, 4, 2, D5}, {BRIDGE_4, 2, 6, 2, C5},
    {BRIDGE_4, 3, 0, 4, Cs5}, {BRIDGE_4, 3, 4, 4, E5},
};
// clang-format on
static_assert(std::size(melody) == MELODY_NOTES, "melody table");

// The song: the phrases in the order they play, each with its bass and
// bells.  After the last, the loop starts again with the first.
struct SongPart {
    int phrase, bass, bells;
};
constexpr int SONG_PARTS = 16;
constexpr SongPart song[] = {
    // the theme; the bells join on its second phrase
    {THEME_OPEN, BASS_PLUCK, NO_BELLS},
    {THEME_ANSWER, BASS_PLUCK, BELLS_RIPPLE},
    {THEME_MIDDLE, BASS_PLUCK, BELLS_RIPPLE},
    {THEME_CLOSE, BASS_PLUCK, BELLS_RIPPLE},
    // deeper water: a lower tune over a busier bass
    {DEEP_1, BASS_DRIVE, BELLS_SPARSE},
    {DEEP_2, BASS_DRIVE, BELLS_SPARSE},
    {DEEP_3, BASS_DRIVE, BELLS_CROSS},
    {DEEP_4, BASS_PLUCK, BELLS_CROSS},
    // the bridge: long notes over a held bass, the bells back halfway
    {BRIDGE_1, BASS_HELD, NO_BELLS},
    {BRIDGE_2, BASS_HELD, NO_BELLS},
    {BRIDGE_3, BASS_PLUCK, BELLS_SPARSE},
    {BRIDGE_4, BASS_PLUCK, BELLS_RIPPLE},
    // the theme again, fuller, leading back to the start
    {THEME_OPEN, BASS_DRIVE, BELLS_CROSS},
    {THEME_ANSWER, BASS_PLUCK, BELLS_RIPPLE},
    {THEME_MIDDLE, BASS_DRIVE, BELLS_CROSS},
    {THEME_CLOSE, BASS_PLUCK, BELLS_RIPPLE},
};
static_assert(std::size(song) == SONG_PARTS, "song table");
constexpr int BARS = SONG_PARTS * BARS_PER_PHRASE;
constexpr double LOOP_S = BARS * STEPS_PER_BAR * STEP_S;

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
    constexpr double harmonic_gain[] = {1.0, 0.3, 0.12, 0.05};
    static_assert(std::size(harmonic_gain) == HARMONICS, "an entry for each of HARMONICS");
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
        const double env =
            BELL_GAIN * ramp(t / ATTACK_S) * std::exp(-t / DECAY_S) * (1.0 - ramp(t / LENGTH_S * 2.0 - 1.0));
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
    for (int p = 0; p < SONG_PARTS; p++) {
        const SongPart& part = song[p];
        const int first_bar = p * BARS_PER_PHRASE;
        for (int pb = 0; pb < BARS_PER_PHRASE; pb++) {
            const int b = first_bar + pb;
            const Chord& chord = chords[phrases[part.phrase][pb]];
            for (int v = 0; v < PAD_VOICES; v++)
                play_pad(loop, step_time(b, 0), bar_s, chord.pad[v]);
            for (const BassHit& hit : bass_patterns[part.bass])
                if (hit.length > 0)
                    play_bass(loop, step_time(b, hit.step), hit.length * STEP_S * LEGATO, chord.bass + hit.interval);
            if (part.bells != NO_BELLS)
                for (int s = 0; s < STEPS_PER_BAR; s++) {
                    const int voice = bell_patterns[part.bells][s];
                    if (voice != REST)
                        play_bell(loop, step_time(b, s), chord.pad[voice] + ARP_OCTAVE, s % 2 ? 0.7 : 0.3);
                }
        }
        for (const MelodyNote& n : melody)
            if (n.phrase == part.phrase)
                play_melody(loop, step_time(first_bar + n.bar, n.step), n.length * STEP_S * LEGATO, n.note);
    }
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

// Faint sea noise, low-passed, swelling every 8 s.
void add_sea(Loop& loop)
{
    constexpr double CUTOFF_HZ = 350.0, SWELL_S = 8.0, SWELLS_PER_LOOP = LOOP_S / SWELL_S;
    static_assert(BARS * STEPS_PER_BAR % 16 == 0, "a whole number of swells in the loop");
    constexpr double FILTER_MAKEUP = 8.0; // the two filters leave little of the noise
    constexpr uint32_t seeds[] = {0x5EA5EA01u, 0x5EA5EA02u};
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
