// snd.cpp -- music and sound effects.
#include "snd.h"

#include "gfx.h"
#include "le.h"
#include "sound_out.h"
#include "Voreva_Pellu.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unistd.h>

static constexpr uint16_t WAV_PCM = 1;      // format tag of plain PCM
static constexpr uint32_t WAV_FMT_MIN = 16; // bytes of a PCM "fmt " chunk
static constexpr size_t RIFF_HEADER = 12;   // "RIFF", size, "WAVE"
static constexpr size_t CHUNK_HEADER = 8;   // tag, size

static bool is_tag(const uint8_t* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

static const char* check_fmt(const uint8_t* fmt, sWavInfo* info)
{
    if (le16(fmt) != WAV_PCM)
        return "not plain PCM";
    const int channels = le16(fmt + 2);
    const uint32_t rate = le32(fmt + 4);
    const uint32_t byte_rate = le32(fmt + 8);
    const int block = le16(fmt + 12);
    const int bits = le16(fmt + 14);
    if (channels < 1 || channels > WAV_MAX_CHANNELS)
        return "bad channel count";
    if (rate < uint32_t(WAV_MIN_RATE) || rate > uint32_t(WAV_MAX_RATE))
        return "bad sample rate";
    if (bits != 8 && bits != 16)
        return "bad sample size";
    if (block != channels * bits / 8 || byte_rate != rate * uint32_t(block))
        return "block size or byte rate do not match the format";
    info->channels = channels;
    info->rate = int(rate);
    info->bits = bits;
    return nullptr;
}

const char* check_wav_head(const uint8_t* bytes, size_t avail, size_t size, sWavInfo* info)
{
    if (size < RIFF_HEADER || !is_tag(bytes, "RIFF") || !is_tag(bytes + 8, "WAVE"))
        return "not a RIFF WAVE file";
    // The RIFF size is not trusted: the chunks are walked against the
    // real file size, and the mixer gets a header of our own.
    bool have_fmt = false;
    size_t at = RIFF_HEADER;
    for (int n = 0; n < WAV_MAX_CHUNKS; n++) { // each turn moves on by 8 bytes or more
        if (at > size || size - at < CHUNK_HEADER)
            return have_fmt ? "no data chunk" : "no fmt chunk";
        if (at > avail || avail - at < CHUNK_HEADER)
            return "the chunks before the data are too long";
        const uint8_t* chunk = bytes + at;
        const size_t len = le32(chunk + 4);
        const size_t body = at + CHUNK_HEADER;
        const size_t left = size - body;
        if (is_tag(chunk, "data")) {
            if (!have_fmt)
                return "data chunk before the fmt chunk";
            // A data chunk that claims more than the file holds is cut to
            // what is there, in whole frames: a file cut among its samples
            // (or a stream that never wrote its length) plays as long as it lasts.
            const size_t frame = size_t(info->channels) * size_t(info->bits / 8);
            size_t present = len < left ? len : left;
            present -= present % frame;
            if (present == 0)
                return "no samples";
            info->data_at = body;
            info->data_bytes = present;
            return nullptr;
        }
        if (len > left)
            return "a chunk runs past the end of the file";
        if (is_tag(chunk, "fmt ")) {
            if (have_fmt)
                return "two fmt chunks";
            if (len < WAV_FMT_MIN)
                return "fmt chunk too short";
            if (len > avail - body)
                return "the chunks before the data are too long";
            if (const char* why = check_fmt(bytes + body, info))
                return why;
            have_fmt = true;
        }
        at = body + len + (len & 1); // chunks are padded to even sizes
    }
    return "too many chunks before the data";
}

const char* check_wav(const uint8_t* bytes, size_t size, sWavInfo* info)
{
    return check_wav_head(bytes, size, size, info);
}

// Writes the plain 44-byte header for `info` at h.
static void put_plain_header(uint8_t* h, const sWavInfo& info)
{
    const uint16_t block = uint16_t(info.channels * info.bits / 8);
    std::memcpy(h, "RIFF", 4);
    put_le32(h + 4, uint32_t(WAV_PLAIN_HEADER - 8 + info.data_bytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_le32(h + 16, WAV_FMT_MIN);
    put_le16(h + 20, WAV_PCM);
    put_le16(h + 22, uint16_t(info.channels));
    put_le32(h + 24, uint32_t(info.rate));
    put_le32(h + 28, uint32_t(info.rate) * block);
    put_le16(h + 32, block);
    put_le16(h + 34, uint16_t(info.bits));
    std::memcpy(h + 36, "data", 4);
    put_le32(h + 40, uint32_t(info.data_bytes));
}

uint8_t* rebuild_wav(uint8_t* bytes, const sWavInfo& info)
{
    uint8_t* h = bytes + info.data_at - WAV_PLAIN_HEADER;
    put_plain_header(h, info);
    return h;
}

// Says in `why` whether a checked sound is too long; true when it may play.
static bool short_enough(const char* name, const sWavInfo& info, int max_seconds, char* why, size_t why_size)
{
    const long seconds = wav_seconds(info);
    if (seconds > max_seconds)
        std::snprintf(why, why_size, "%s: plays %ld s, over the %d s it may last", name, seconds, max_seconds);
    return seconds <= max_seconds;
}

// ---- the music's stream ---------------------------------------------------
//
// The mixer reads the music through a stream of ours: a plain header of
// our own, then the samples, taken from a ring that the reader fills from
// the file (see sReadAhead in snd.h).
//
// The ring's bytes are counted from the stream's opening: the reader has
// put `head` bytes in, the mixer has taken `tail` out.  Bytes tail..head
// are the mixer's to copy out, bytes head..tail + ring_bytes the reader's
// to fill, and each side copies its bytes with the lock released; the
// lock guards the two counts and the requests between the sides, and is
// held only for a few instructions, never over a read of the file or a
// copy.  A count moves only forward and only on its own side, so a side
// that looked at the other's count a moment ago sees too few of its bytes,
// never too many.
//
// The mixer asks for samples where the ring does not go on (a seek) by
// dropping the ring (tail = head) and a restart request (restart_gen,
// restart_at); the reader throws away a read it started before the
// request and reads from there.
//
// The mixer's reads and seeks are never concurrent with each other: they
// run on its thread under the audio lock, or on the main thread before
// the music plays.  So its side's own fields (pos, tail_data) need no lock
// of ours.
struct sWavStream {
    // Set at opening, then only read.
    int fd;
    char name[40]; // the file's, for the one line about running dry
    uint8_t header[WAV_PLAIN_HEADER];
    size_t data_at;    // offset of the samples in the file
    size_t data_bytes; // sample bytes, whole frames
    size_t size;       // bytes the stream shows: the header and the samples
    size_t frame_bytes;
    uint8_t silence; // a sample byte that plays nothing
    sReadAhead ahead;
    uint8_t* ring;
    bool has_reader;              // a reader thread fills the ring, else the reads do
    std::thread reader;           // of the C++ library, not SDL's: see start_reading
    std::mutex lock;              // guards what is below
    std::condition_variable wake; // the reader waits on it for room, a request or the end

    // The mixer's side.
    size_t pos;       // where the next read starts, 0..size
    size_t tail_data; // the sample byte (0..data_bytes - 1) the ring gives next

    // Under the lock.
    uint64_t head, tail;
    uint32_t restart_gen; // the mixer's requests, counted
    size_t restart_at;    // the sample byte the last one asks for
    long frame_shown;     // pos as a sample frame of the music, for music_position
    bool ran_dry;         // the mixer found the ring short
    bool stop;            // the stream is closing

    // The reader's side (under the lock too, as the browser's reads share it).
    uint32_t read_gen; // the request the reader serves
    size_t read_data;  // the sample byte it reads next
    bool said_dry;     // the line about running dry has been printed
};

// The music playing, for music_position and music_seek (main thread).
static SDL_RWops* music_rw;

static constexpr size_t MUSIC_RING_BYTES = size_t(4 * AUDIO_RATE * AUDIO_CHANNELS * 2); // 4 s: 352800 bytes
static constexpr size_t MUSIC_READ_BYTES = 64u << 10;                                   // 0.74 s
static constexpr std::chrono::milliseconds READ_RETRY{1000}; // a file that gave nothing is tried again after that

sReadAhead music_ahead = {MUSIC_RING_BYTES, MUSIC_READ_BYTES, true, pread};

using Held = std::unique_lock<std::mutex>;

static size_t ring_free(const sWavStream* s)
{
    return s->ahead.ring_bytes - size_t(s->head - s->tail);
}

static void say_dry(const sWavStream* s)
{
    std::printf("%s: read too slowly, the music is silent until it catches up\n", s->name);
    std::fflush(stdout);
}

// One read of the file into the ring's free bytes, the lock held on entry
// and on return but not during the read.  False when the file gave
// nothing (an error, or a file cut shorter under us).
static bool read_ahead_once(sWavStream* s, Held& held)
{
    if (s->read_gen != s->restart_gen) {
        s->read_gen = s->restart_gen;
        s->read_data = s->restart_at;
    }
    const uint32_t gen = s->read_gen;
    const size_t at = size_t(s->head % s->ahead.ring_bytes);
    size_t n = ring_free(s);
    n = std::min(n, s->ahead.ring_bytes - at);     // up to the ring's end
    n = std::min(n, s->ahead.read_bytes);          // one read's worth
    n = std::min(n, s->data_bytes - s->read_data); // up to the samples' end
    if (n == 0)
        return true;
    const off_t from = off_t(s->data_at + s->read_data);
    held.unlock();
    ssize_t r;
    do
        r = s->ahead.read_at(s->fd, s->ring + at, n, from);
    while (r < 0 && errno == EINTR);
    held.lock();
    if (r <= 0)
        return false;
    if (gen == s->restart_gen) { // else the mixer has asked for other samples meanwhile
        s->head += size_t(r);
        s->read_data += size_t(r);
        if (s->read_data == s->data_bytes) // the looped music goes on from its start
            s->read_data = 0;
    }
    return true;
}

static void reader_main(sWavStream* s)
{
    Held held(s->lock);
    bool failed = false;
    while (!s->stop) {
        if (s->ran_dry && !s->said_dry) {
            s->said_dry = true;
            held.unlock();
            say_dry(s);
            held.lock();
        } else if (s->read_gen != s->restart_gen || (!failed && ring_free(s) >= s->ahead.read_bytes)) {
            failed = !read_ahead_once(s, held);
        } else if (failed) {
            s->wake.wait_for(held, READ_RETRY);
            failed = false;
        } else {
            s->wake.wait(held);
        }
    }
}

// Copies up to `n` samples bytes from sample byte `from` on out of the
// ring into dst, and returns how many it copied: fewer when the ring
// holds fewer.  They stay in the ring until samples_taken.
static size_t take_samples(sWavStream* s, size_t from, uint8_t* dst, size_t n)
{
    Held held(s->lock);
    if (from != s->tail_data) { // a seek: the ring starts again there
        s->tail = s->head;
        s->tail_data = from;
        s->restart_at = from;
        s->restart_gen++;
        s->wake.notify_one();
    }
    if (!s->has_reader) // the ring is ours to fill
        while (size_t(s->head - s->tail) < n && ring_free(s) > 0 && read_ahead_once(s, held))
            ;
    const size_t avail = size_t(s->head - s->tail);
    held.unlock();
    const size_t got = std::min(n, avail);
    const size_t at = size_t(s->tail % s->ahead.ring_bytes); // tail is ours to move
    const size_t first = std::min(got, s->ahead.ring_bytes - at);
    std::memcpy(dst, s->ring + at, first);
    std::memcpy(dst + first, s->ring, got - first);
    return got;
}

// Gives back the ring's bytes taken by take_samples: `used` of them are
// the mixer's now; the rest stay for its next read.  `next` is the sample
// byte the mixer reads next.
static void samples_taken(sWavStream* s, size_t used, size_t next, bool dry)
{
    Held held(s->lock);
    const bool was_full = ring_free(s) < s->ahead.read_bytes;
    s->tail += used;
    s->tail_data = (s->tail_data + used) % s->data_bytes;
    s->frame_shown = long(next % s->data_bytes / s->frame_bytes);
    if (was_full && ring_free(s) >= s->ahead.read_bytes)
        s->wake.notify_one();
    const bool say = dry && !s->ran_dry;
    if (dry)
        s->ran_dry = true;
    if (say && s->has_reader) // the reader says so, off the mixer's thread
        s->wake.notify_one();
    held.unlock();
    if (say && !s->has_reader && !s->said_dry) {
        s->said_dry = true;
        say_dry(s);
    }
}

static sWavStream* stream_of(SDL_RWops* rw)
{
    return static_cast<sWavStream*>(rw->hidden.unknown.data1);
}

// The stream's callbacks take their offset and count types from the
// SDL the game is built on (int on the desktop, long and size_t in the
// browser's), hence the templates.
template <typename Offset> static Offset stream_seek(SDL_RWops* rw, Offset offset, int whence)
{
    sWavStream* s = stream_of(rw);
    const long base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? long(s->pos) : long(s->size);
    const long to = base + offset;
    if (to < 0) {
        SDL_SetError("seek before the start of the music");
        return -1;
    }
    s->pos = size_t(to) < s->size ? size_t(to) : s->size;
    return Offset(s->pos); // the ring follows at the next read
}

// Gives whole objects only, as SDL's own streams do; what the ring lacks
// is silence, past the objects given.
template <typename Count> static Count stream_read(SDL_RWops* rw, void* ptr, Count size, Count maxnum)
{
    sWavStream* s = stream_of(rw);
    if (!(size > 0 && maxnum > 0))
        return 0;
    const size_t unit = size_t(size);
    const size_t want = unit * size_t(maxnum);
    const size_t left = s->size - s->pos;
    const size_t n = (want < left ? want : left) / unit * unit;
    uint8_t* dst = static_cast<uint8_t*>(ptr);
    const size_t head = s->pos < WAV_PLAIN_HEADER ? std::min(WAV_PLAIN_HEADER - s->pos, n) : 0;
    if (head > 0)
        std::memcpy(dst, s->header + s->pos, head);
    size_t got = head;
    if (n > head) {
        // More than the ring holds comes in rounds where the reads fill it;
        // a reader thread's ring gives what it has now.
        const size_t from = s->pos + head - WAV_PLAIN_HEADER;
        size_t samples = 0, taken = 0;
        for (;;) {
            const size_t k = take_samples(s, from + samples, dst + head + samples, n - head - samples);
            samples += k;
            if (samples == n - head || k == 0 || s->has_reader)
                break;
            samples_taken(s, k, from + samples, false);
            taken += k;
        }
        got = (head + samples) / unit * unit;
        const size_t given = got > head ? got - head : 0;
        // Bytes taken past the last whole object are read again next time.
        samples_taken(s, given > taken ? given - taken : 0, from + given, got < n);
    }
    std::memset(dst + got, s->silence, n - got);
    s->pos += got;
    return Count(got / unit);
}

template <typename Count> static Count stream_write(SDL_RWops*, const void*, Count, Count)
{
    SDL_SetError("the music is read only");
    return 0;
}

static void free_stream(sWavStream* s)
{
    if (s->reader.joinable()) {
        {
            std::lock_guard<std::mutex> hold(s->lock);
            s->stop = true;
        }
        s->wake.notify_one();
        s->reader.join(); // at most one read of the file away
    }
    close(s->fd);
    std::free(s->ring);
    delete s;
}

static int stream_close(SDL_RWops* rw)
{
    if (rw == music_rw)
        music_rw = nullptr;
    free_stream(stream_of(rw));
    SDL_FreeRW(rw);
    return 0;
}

// The ring, filled ahead before the mixer's first read, and the reader
// thread if `ahead` asks for one and one can be had (else the stream's
// reads fill the ring themselves).  False when memory is short.  The
// reader is a thread of the C++ library that calls nothing of SDL's: at
// the game's exit sdl12-compat unloads SDL 2 while the reader may still
// be in a read, and SDL's own thread would come back into unloaded code.
static bool start_reading(sWavStream* s, const sReadAhead& ahead)
{
    s->ahead = ahead;
    s->ahead.ring_bytes = std::max<size_t>(s->ahead.ring_bytes, 1);
    s->ahead.read_bytes = std::clamp<size_t>(s->ahead.read_bytes, 1, s->ahead.ring_bytes);
    s->ring = static_cast<uint8_t*>(std::malloc(s->ahead.ring_bytes));
    if (!s->ring)
        return false;
    // A read's worth at once (or the samples once), so the music starts
    // with its samples there; no other thread looks at the stream yet.
    const size_t first = std::min(s->ahead.read_bytes, s->data_bytes);
    Held held(s->lock);
    while (size_t(s->head - s->tail) < first && read_ahead_once(s, held))
        ;
    held.unlock();
#ifndef __EMSCRIPTEN__ // the browser's build has no threads
    if (ahead.thread) {
        try {
            s->reader = std::thread(reader_main, s);
            s->has_reader = true;
        } catch (const std::system_error&) { // the stream's own reads fill the ring, as in the browser
        }
    }
#endif
    return true;
}

SDL_RWops* open_wav_stream(const char* name, int max_seconds, const sReadAhead& ahead, char* why, size_t why_size)
{
    size_t size = 0;
    const int fd = open_data_file(name, &size, why, why_size);
    if (fd < 0)
        return nullptr;
    uint8_t head[WAV_HEAD_BYTES];
    ssize_t avail;
    do
        avail = pread(fd, head, sizeof head, 0);
    while (avail < 0 && errno == EINTR);
    sWavInfo info;
    const char* bad = avail < 0 ? std::strerror(errno) : check_wav_head(head, size_t(avail), size, &info);
    sWavStream* s = nullptr;
    SDL_RWops* rw = nullptr;
    if (bad) {
        std::snprintf(why, why_size, "%s: %s", name, bad);
    } else if (short_enough(name, info, max_seconds, why, why_size)) {
        s = new (std::nothrow) sWavStream();
        if (s) {
            s->fd = fd;
            std::snprintf(s->name, sizeof s->name, "%s", name);
            put_plain_header(s->header, info);
            s->data_at = info.data_at;
            s->data_bytes = info.data_bytes;
            s->size = WAV_PLAIN_HEADER + info.data_bytes;
            s->frame_bytes = size_t(info.channels) * size_t(info.bits / 8);
            s->silence = info.bits == 8 ? 0x80 : 0; // 8-bit samples are unsigned
        }
        if (!s || !start_reading(s, ahead) || !(rw = SDL_AllocRW()))
            std::snprintf(why, why_size, "%s cannot be read: %s", name, std::strerror(ENOMEM));
    }
    if (!rw) {
        if (s)
            free_stream(s); // closes fd
        else
            close(fd);
        return nullptr;
    }
    rw->seek = stream_seek;
    rw->read = stream_read;
    rw->write = stream_write;
    rw->close = stream_close;
    rw->hidden.unknown.data1 = s;
    return rw;
}

long music_position()
{
    if (!music_rw)
        return -1;
    sWavStream* s = stream_of(music_rw);
    std::lock_guard<std::mutex> hold(s->lock);
    return s->frame_shown;
}

void music_seek(long frame)
{
    if (!music_rw)
        return;
    sWavStream* s = stream_of(music_rw);
    const long frames = long(s->data_bytes / s->frame_bytes);
    const long to = frame < 0 ? 0 : frame > frames ? frames : frame;
    SDL_LockAudio();                                         // the mixer's side of the stream is the mixer's
    s->pos = WAV_PLAIN_HEADER + size_t(to) * s->frame_bytes; // the ring follows at the next read
    {
        std::lock_guard<std::mutex> hold(s->lock);
        s->frame_shown = to % frames; // the end: the start of the next loop
    }
    SDL_UnlockAudio();
}

// Reads and checks an effect's WAV file and loads its rebuilt bytes into
// the mixer, which keeps a converted copy; nullptr with "NAME: reason"
// in `why` when the file is missing, fails the check or is too long.
static Mix_Chunk* load_effect(const char* name, char* why, size_t why_size)
{
    size_t size = 0;
    uint8_t* bytes = read_whole_file(name, WAV_MAX_BYTES, &size, why, why_size);
    if (!bytes)
        return nullptr;
    sWavInfo info;
    const char* bad = check_wav(bytes, size, &info);
    Mix_Chunk* chunk = nullptr;
    if (bad) {
        std::snprintf(why, why_size, "%s: %s", name, bad);
    } else if (short_enough(name, info, WAV_MAX_EFFECT_SECONDS, why, why_size)) {
        SDL_RWops* rw = SDL_RWFromConstMem(rebuild_wav(bytes, info), int(WAV_PLAIN_HEADER + info.data_bytes));
        chunk = Mix_LoadWAV_RW(rw, 1);
        if (!chunk)
            std::snprintf(why, why_size, "%s: %s", name, Mix_GetError());
    }
    std::free(bytes);
    return chunk;
}

static Mix_Music* load_music(const char* name, char* why, size_t why_size)
{
    SDL_RWops* rw = open_wav_stream(name, WAV_MAX_MUSIC_SECONDS, music_ahead, why, why_size);
    Mix_Music* music = rw ? Mix_LoadMUSType_RW(rw, MUS_WAV, 1) : nullptr; // the music closes the stream
    if (rw && !music)
        std::snprintf(why, why_size, "%s: %s", name, Mix_GetError());
    if (music)
        music_rw = rw;
    return music;
}

long wav_seconds(const sWavInfo& info)
{
    const size_t frames = info.data_bytes / (size_t(info.channels) * size_t(info.bits / 8));
    return long((frames + size_t(info.rate) - 1) / size_t(info.rate)); // a started second counts
}

int load_sounds()
{
    // A line for each sound that stays silent, with the file and the reason.
    char why[200];
    if (VorevaPellu_musique) // a second start-up in one process (the tests): the old music goes first
        Mix_FreeMusic(VorevaPellu_musique);
    VorevaPellu_musique = load_music("VorevaPellu.wav", why, sizeof why);
    if (!VorevaPellu_musique)
        std::printf("Erreur lors du chargement d'une musique : %s\n", why);
    Mix_Chunk** const effects[] = {&bonus_sound, &collision_sound, &jump_sound, &pop_sound};
    const char* const names[] = {"bonus.wav", "collision.wav", "jump.wav", "pop.wav"};
    for (int i = 0; i < 4; i++) {
        Mix_FreeChunk(*effects[i]); // a second start-up in one process (the tests) loads them afresh
        *effects[i] = load_effect(names[i], why, sizeof why);
        if (!*effects[i])
            std::printf("Erreur lors du chargement d'un son : %s\n", why);
    }
    std::fflush(stdout);
    return 1;
}

void jouer_musique(Mix_Music* music)
{
    if (music) // SDL_mixer would stop the music and complain on a null one
        Mix_PlayMusic(music, -1);
}

void jouer_son(Mix_Chunk* chunk)
{
    if (chunk)
        Mix_PlayChannelTimed(-1, chunk, 0, -1);
}
