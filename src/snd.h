// snd.h -- music and sound effects.
//
// The snd module loads the music and the four effects into the handles
// that the main module holds, and plays them.  An empty handle (a file
// that failed to load, or no audio device) plays nothing.
//
// No WAV file reaches the mixer as it is: load_sounds checks its header
// with check_wav and its length, and hands the mixer the samples under a
// plain header of our own.  An effect is read whole (the mixer keeps a
// converted copy); the music streams from its file for the whole run, so
// its megabytes never sit in memory.  A file that fails the check counts
// as missing, so a broken sound can only silence itself.
#pragma once

#include <SDL_mixer.h>
#include <cstddef>
#include <cstdint>

// Limits of a WAV file the game plays.
constexpr size_t WAV_MAX_BYTES = 32u << 20; // an effect, read whole (the game's are under 100 kB)
constexpr int WAV_MIN_RATE = 4000;          // Hz
constexpr int WAV_MAX_RATE = 96000;         // Hz
constexpr int WAV_MAX_CHANNELS = 2;
constexpr int WAV_MAX_CHUNKS = 32;           // chunks looked at before giving up on "data"
constexpr size_t WAV_PLAIN_HEADER = 44;      // RIFF + WAVE + 16-byte "fmt " + "data" header
constexpr size_t WAV_HEAD_BYTES = 64u << 10; // a streamed file's chunks before its samples fit in these
// The mixer converts every effect whole to 22050 Hz stereo: a legal 8-bit
// 4000 Hz file grows 22 times.  Longer sounds count as broken; the game's
// own stay far below (its effects last under a second).
constexpr int WAV_MAX_EFFECT_SECONDS = 10;     // 882 kB once converted
constexpr int WAV_MAX_MUSIC_SECONDS = 15 * 60; // streamed, never converted whole

// The parts of a checked WAV file that playing it needs.
struct sWavInfo {
    int channels;      // 1 or 2
    int rate;          // samples a second
    int bits;          // 8 or 16
    size_t data_at;    // offset of the first sample byte in the file
    size_t data_bytes; // whole sample frames present in the file
};

// Checks the bytes of a WAV file: RIFF/WAVE, a PCM "fmt " chunk with a
// sane rate, channel count and sample size, then a "data" chunk with at
// least one whole sample frame.  Returns nullptr and fills `info` when
// the game can play it, else a short reason.  Never exits, never reads
// outside the bytes given.
const char* check_wav(const uint8_t* bytes, size_t size, sWavInfo* info);
// The same check on the first `avail` bytes of a file of `size` bytes:
// chunks before the samples that reach past those bytes count as broken.
const char* check_wav_head(const uint8_t* bytes, size_t avail, size_t size, sWavInfo* info);

// Writes a plain 44-byte header for `info` at bytes + info.data_at - 44,
// just before the samples (always room: the header checked was at least
// as long), and returns where the rebuilt file starts.
uint8_t* rebuild_wav(uint8_t* bytes, const sWavInfo& info);

// Opens a WAV file as a stream of its samples under a plain header,
// read from the file as they are asked for (the stream keeps the file
// open until it is closed); nullptr with "NAME: reason" in `why` when
// the file is missing, fails check_wav_head or plays over max_seconds.
SDL_RWops* open_wav_stream(const char* name, int max_seconds, char* why, size_t why_size);

// How long a checked sound plays, in whole seconds rounded up.
long wav_seconds(const sWavInfo& info);

// Loads the music and the effects into their handles (the audio device
// must be open).  Each that stays silent gets its line on stdout: the
// file's name and the reason.  Returns 1.
int load_sounds();
// Plays `music` looped for ever; nothing for a null handle.
void jouer_musique(Mix_Music* music);
// Plays an effect once on a free channel; nothing for a null handle or with every channel busy.
void jouer_son(Mix_Chunk* chunk);
