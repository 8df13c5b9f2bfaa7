// sound_out.h -- the sound's way from the mixer to the audio device.
//
// The game mixes at 22050 Hz stereo.  The desktop's SDL (sdl12-compat on
// SDL 2) always runs its device at 44100 Hz at least, and would bring
// every buffer there through SDL 2's general sinc resampler, which costs
// more than the mixing itself.  The ratio is always exactly two, so this
// module does that step itself, for a fraction of the cost: it stands
// between the mixer and SDL (its own SDL_OpenAudio, which the linker puts
// before SDL's for the mixer) and, when the mixer opens 22050 Hz,
// 16-bit, stereo, in the machine's byte order, it opens the device at
// 44100 Hz and doubles the mixer's stream.  Each even sample out is the
// mixer's own; each odd one lies halfway between two of them, from the
// same windowed sinc SDL 2 uses there (five zero crossings each side, a
// Kaiser window for 80 dB), so the sound is the same to the ear.  Any
// other request, or a device that will not take 44100 Hz, goes to SDL
// unchanged.  A classic SDL 1.2 plays the mixer's own rate, so the main
// module asks for the doubling only over sdl12-compat (sdl_kind.h).  A
// game linked with a static SDL cannot put its SDL_OpenAudio before
// SDL's: it is built with -DVP_SOUND_DOUBLER=OFF, which leaves the
// interposer out (VP_NO_SOUND_DOUBLER) and the mixer opens SDL directly.
//
// The main module sets flag_double_sound before opening the mixer; other
// modules only read flag_sound_doubled and nb_device_rate.
#pragma once

#include <SDL.h>
#include <cstdint>

// The game's mixer, as the main module opens it; the doubler takes
// exactly this rate and channel count.
constexpr int AUDIO_RATE = 22050; // Hz
constexpr Uint16 AUDIO_FORMAT = AUDIO_S16LSB;
constexpr int AUDIO_CHANNELS = 2; // stereo
constexpr int AUDIO_CHUNK = 256;  // sample frames a mixing buffer

constexpr int DOUBLE_TAPS = 5; // input frames each side of an odd sample
// Input frames a doubled pair needs beyond its own: DOUBLE_TAPS - 1
// before it and DOUBLE_TAPS after it.  The output lags the mixer by
// DOUBLE_TAPS frames (0.23 ms).
constexpr int DOUBLE_HISTORY = 2 * DOUBLE_TAPS - 1;

extern uint8_t flag_double_sound;  // 1: the next matching open of the mixer is doubled here
extern uint8_t flag_sound_doubled; // 1: the device is open at twice the mixer's rate, fed by us
extern int nb_device_rate;         // Hz, the rate SDL last opened the device at (0: never, or built without us)

// While nobody listens (a paused game): with `paused` true, closes the
// audio device under the mixer, so that no audio thread wakes at all;
// false opens it again exactly as it was, and the mixer, which was never
// told, goes on from the very sample it stopped at.  True when it did so;
// false when the device was not opened through this module (a build
// without it, or none open), and the caller pauses the device instead.
bool sound_pause(bool paused);
// Back to silence: the doubler's history of input frames is cleared.
void reset_doubler();
// Doubles `frames` stereo frames of `in` into 2 * frames stereo frames of
// `out`, going on from the frames of the previous call (the first after
// reset_doubler follows silence).  Samples are 16-bit, interleaved.
void double_sound(const int16_t* in, int frames, int16_t* out);
