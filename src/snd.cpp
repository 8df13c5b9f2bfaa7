// snd.cpp -- music and sound effects.
#include "snd.h"

#include "gfx.h"
#include "le.h"
#include "Voreva_Pellu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static constexpr uint16_t WAV_PCM = 1;    // format tag of plain PCM
static constexpr uint32_t WAV_FMT_MIN = 16; // bytes of a PCM "fmt " chunk
static constexpr size_t RIFF_HEADER = 12; // "RIFF", size, "WAVE"
static constexpr size_t CHUNK_HEADER = 8; // tag, size

// The music streams from memory for the whole run: its bytes stay here.
static uint8_t* music_bytes;

static bool is_tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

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

const char* check_wav(const uint8_t* bytes, size_t size, sWavInfo* info)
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
            if (const char* why = check_fmt(bytes + body, info))
                return why;
            have_fmt = true;
        }
        at = body + len + (len & 1); // chunks are padded to even sizes
    }
    return "too many chunks before the data";
}

uint8_t* rebuild_wav(uint8_t* bytes, const sWavInfo& info)
{
    uint8_t* h = bytes + info.data_at - WAV_PLAIN_HEADER;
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
    return h;
}

// Reads and checks a WAV file and opens a stream on its rebuilt bytes;
// nullptr with "NAME: reason" in `why` when the file is missing, fails
// the check or plays longer than max_seconds.  `*bytes` then holds the
// buffer the stream reads (the caller frees or keeps it).
static SDL_RWops* open_checked_wav(const char* name, int max_seconds, uint8_t** bytes, char* why, size_t why_size)
{
    size_t size = 0;
    *bytes = read_whole_file(name, WAV_MAX_BYTES, &size, why, why_size);
    if (!*bytes)
        return nullptr;
    sWavInfo info;
    const char* bad = check_wav(*bytes, size, &info);
    const long seconds = bad ? 0 : wav_seconds(info);
    if (bad)
        std::snprintf(why, why_size, "%s: %s", name, bad);
    else if (seconds > max_seconds)
        std::snprintf(why, why_size, "%s: plays %ld s, over the %d s it may last", name, seconds, max_seconds);
    if (bad || seconds > max_seconds) {
        std::free(*bytes);
        *bytes = nullptr;
        return nullptr;
    }
    return SDL_RWFromConstMem(rebuild_wav(*bytes, info), int(WAV_PLAIN_HEADER + info.data_bytes));
}

static Mix_Chunk* load_effect(const char* name, char* why, size_t why_size)
{
    uint8_t* bytes;
    SDL_RWops* rw = open_checked_wav(name, WAV_MAX_EFFECT_SECONDS, &bytes, why, why_size);
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr; // the mixer keeps a converted copy
    if (rw && !chunk)
        std::snprintf(why, why_size, "%s: %s", name, Mix_GetError());
    std::free(bytes);
    return chunk;
}

static Mix_Music* load_music(const char* name, char* why, size_t why_size)
{
    uint8_t* bytes;
    SDL_RWops* rw = open_checked_wav(name, WAV_MAX_MUSIC_SECONDS, &bytes, why, why_size);
    Mix_Music* music = rw ? Mix_LoadMUSType_RW(rw, MUS_WAV, 1) : nullptr;
    if (rw && !music)
        std::snprintf(why, why_size, "%s: %s", name, Mix_GetError());
    if (music)
        music_bytes = bytes; // kept while the music is loaded: it may be playing from it
    else
        std::free(bytes);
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
    if (VorevaPellu_musique) { // a second start-up in one process (the tests): the old music goes first
        Mix_FreeMusic(VorevaPellu_musique);
        std::free(music_bytes);
        music_bytes = nullptr;
    }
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
