// snd.cpp -- music and sound effects.
#include "snd.h"

#include "gfx.h"
#include "le.h"
#include "Voreva_Pellu.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The music is read from its file a buffer at a time by the mixer's
// thread, so its megabytes never sit in memory: the stream shows the
// mixer a plain header of our own, then the samples where the file
// holds them.
struct sWavStream {
    int fd;
    uint8_t header[WAV_PLAIN_HEADER];
    size_t data_at; // offset of the samples in the file
    size_t size;    // bytes the stream shows: the header and the samples
    size_t pos;     // where the next read starts, 0..size
};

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
    return Offset(s->pos);
}

// Gives whole objects only, as SDL's own streams do.
template <typename Count> static Count stream_read(SDL_RWops* rw, void* ptr, Count size, Count maxnum)
{
    sWavStream* s = stream_of(rw);
    if (!(size > 0 && maxnum > 0))
        return 0;
    const size_t want = size_t(size) * size_t(maxnum);
    const size_t left = s->size - s->pos;
    size_t n = (want < left ? want : left) / size_t(size) * size_t(size);
    uint8_t* dst = static_cast<uint8_t*>(ptr);
    size_t got = 0;
    while (got < n && s->pos + got < WAV_PLAIN_HEADER) {
        dst[got] = s->header[s->pos + got];
        got++;
    }
    while (got < n) {
        const ssize_t r = pread(s->fd, dst + got, n - got, off_t(s->data_at + s->pos + got - WAV_PLAIN_HEADER));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) // the file shrank or failed under us: the music ends where it does
            break;
        got += size_t(r);
    }
    got -= got % size_t(size);
    s->pos += got;
    return Count(got / size_t(size));
}

template <typename Count> static Count stream_write(SDL_RWops*, const void*, Count, Count)
{
    SDL_SetError("the music is read only");
    return 0;
}

static int stream_close(SDL_RWops* rw)
{
    sWavStream* s = stream_of(rw);
    close(s->fd);
    std::free(s);
    SDL_FreeRW(rw);
    return 0;
}

SDL_RWops* open_wav_stream(const char* name, int max_seconds, char* why, size_t why_size)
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
    if (bad)
        std::snprintf(why, why_size, "%s: %s", name, bad);
    else if (!short_enough(name, info, max_seconds, why, why_size))
        ;
    else if (!(s = static_cast<sWavStream*>(std::malloc(sizeof *s))) || !(rw = SDL_AllocRW()))
        std::snprintf(why, why_size, "%s cannot be read: %s", name, std::strerror(ENOMEM));
    if (!rw) {
        std::free(s);
        close(fd);
        return nullptr;
    }
    s->fd = fd;
    put_plain_header(s->header, info);
    s->data_at = info.data_at;
    s->size = WAV_PLAIN_HEADER + info.data_bytes;
    s->pos = 0;
    rw->seek = stream_seek;
    rw->read = stream_read;
    rw->write = stream_write;
    rw->close = stream_close;
    rw->hidden.unknown.data1 = s;
    return rw;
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
    SDL_RWops* rw = open_wav_stream(name, WAV_MAX_MUSIC_SECONDS, why, why_size);
    Mix_Music* music = rw ? Mix_LoadMUSType_RW(rw, MUS_WAV, 1) : nullptr; // the music closes the stream
    if (rw && !music)
        std::snprintf(why, why_size, "%s: %s", name, Mix_GetError());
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
