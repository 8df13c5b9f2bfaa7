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
// its megabytes never sit in memory, read a few seconds ahead of the
// mixer by a thread of its own (see sReadAhead).  A file that fails the
// check counts as missing, so a broken sound can only silence itself.
// The module's one variable others may write is music_ahead (the tests).
#pragma once

#include <SDL_mixer.h>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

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

// How a stream reads its file ahead of the mixer.  The samples go
// through a ring of `ring_bytes` in playing order, the reader going on
// from their end to their start as the looped music does, so a loop needs
// no new read.  With `thread`, a reader thread of the stream's own keeps
// the ring filled, and a read of the stream (on the mixer's thread, which
// holds the audio lock that the frame takes to start an effect) only
// copies from memory: a slow disk never holds the mixer nor the frame.
// When the reader is slower than the music the ring runs dry: the mixer
// gets silence for that stretch and the music goes on from where it
// stopped once the samples come, and the game says so once.  Without
// `thread` (the browser, which has no threads) a read that finds the ring
// short fills it itself.
struct sReadAhead {
    size_t ring_bytes; // at least 1
    size_t read_bytes; // the most one read of the file asks for (at most ring_bytes)
    bool thread;       // a reader thread of its own
    ssize_t (*read_at)(int fd, void* buf, size_t count, off_t offset); // pread, or a test's slowed one
};
// The music's: 4 s of the game's 22050 Hz 16-bit stereo, read 64 kB
// (0.74 s) at a time by a reader thread.  Tests may slow its reads down
// before the sounds load.
extern sReadAhead music_ahead;

// Opens a WAV file as a stream of its samples under a plain header, read
// ahead from the file as `ahead` says (the stream keeps the file open
// until it is closed); nullptr with "NAME: reason" in `why` when the file
// is missing, fails check_wav_head or plays over max_seconds.  A read of
// the samples gives whole objects only, as SDL's own streams do; when the
// ring is short it gives what is there, fills the rest of what was asked
// with silence and leaves the position where the samples stop.
SDL_RWops* open_wav_stream(const char* name, int max_seconds, const sReadAhead& ahead, char* why, size_t why_size);

// The music's position: the sample frame the mixer reads next, counted
// from the music's first (0 again at each loop); -1 without music.
long music_position();
// Makes the mixer go on from sample frame `frame` of the music (clamped
// to the music), e.g. after the audio device is opened again: where the
// ring already goes on from there, no read is needed.
void music_seek(long frame);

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
