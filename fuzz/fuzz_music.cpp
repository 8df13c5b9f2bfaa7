// fuzz_music.cpp -- the streamed music: each input is written to a file
// and opened as the game opens its music (open_wav_stream: the head's
// check, then the samples read ahead through a ring), with rings of
// several sizes filled by the stream's own reads, so that every run is
// the same.
//
// The oracles: a refusal names the file; an accepted stream holds
// exactly a plain header of the format found and then the file's own
// samples, read in any sizes with seeks between; SEEK_END gives the
// total; the whole-file check agrees with the head's wherever the chunks
// before the samples fit in the head; the mixer accepts the stream.
//
// The mutator knows the chunks: it sets "fmt " fields and chunk lengths
// to edge values, inserts, drops and swaps chunks, cuts the file and
// moves the samples across the 64 kB head, and otherwise leaves the
// bytes to libFuzzer's own mutations.
#include "fuzz_support.h"

#include "le.h"
#include "snd.h"

#include <SDL_mixer.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

std::string dir_path, path; // the file each input is written to, and its directory
int fd = -1;

void remove_file()
{
    unlink(path.c_str());
    rmdir(dir_path.c_str());
}

constexpr size_t RIFF_HEADER = 12; // "RIFF", size, "WAVE"
constexpr size_t CHUNK_HEADER = 8; // tag, length

// ---- the mutator -------------------------------------------------------------

struct Chunk {
    size_t at, end; // the chunk's bytes in the file, its header included (end clamped to the file)
};

// The chunks after the RIFF header, as far as their lengths say.
std::vector<Chunk> chunks_of(const uint8_t* data, size_t size)
{
    std::vector<Chunk> out;
    for (size_t at = RIFF_HEADER; at + CHUNK_HEADER <= size && out.size() < 64;) {
        const size_t len = le32(data + at + 4);
        const size_t end = len > size - at - CHUNK_HEADER ? size : at + CHUNK_HEADER + len + (len & 1);
        out.push_back({at, std::min(end, size)});
        at = out.back().end;
    }
    return out;
}

const Chunk* find_chunk(const std::vector<Chunk>& chunks, const uint8_t* data, const char* tag)
{
    for (const Chunk& c : chunks)
        if (std::memcmp(data + c.at, tag, 4) == 0)
            return &c;
    return nullptr;
}

template <typename T> T pick(std::mt19937& rng, const std::vector<T>& from)
{
    return from[rng() % from.size()];
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    if (at + 4 <= b.size())
        for (int i = 0; i < 4; i++)
            b[at + i] = uint8_t(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    if (at + 2 <= b.size()) {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    }
}

// A chunk of `len` bytes of body (its length field says `claim`).
std::vector<uint8_t> make_chunk(const char* tag, uint32_t claim, size_t len, std::mt19937& rng)
{
    std::vector<uint8_t> c(CHUNK_HEADER + len, uint8_t(rng())); // a body of one byte: a big pad costs nothing
    std::memcpy(c.data(), tag, 4);
    put32(c, 4, claim);
    return c;
}

// A plain 16-byte PCM "fmt " chunk body whose fields agree.
void make_fmt_agree(std::vector<uint8_t>& b, size_t body)
{
    if (body + 16 > b.size())
        return;
    const uint32_t channels = le16(&b[body + 2]), rate = le32(&b[body + 4]), bits = le16(&b[body + 14]);
    const uint32_t block = channels * bits / 8;
    put16(b, body + 12, block);
    put32(b, body + 8, rate * block);
}

void mutate_chunks(std::vector<uint8_t>& b, size_t max_size, std::mt19937& rng)
{
    if (b.size() < RIFF_HEADER)
        b.resize(RIFF_HEADER);
    const std::vector<Chunk> chunks = chunks_of(b.data(), b.size());
    const Chunk* fmt = find_chunk(chunks, b.data(), "fmt ");
    const Chunk* data = find_chunk(chunks, b.data(), "data");
    switch (rng() % 9) {
    case 0: // a field of "fmt " at an edge value
        if (fmt) {
            const size_t body = fmt->at + CHUNK_HEADER;
            switch (rng() % 6) {
            case 0: put16(b, body, pick<uint32_t>(rng, {0, 1, 2, 3, 0xFFFE, 0xFFFF})); break;
            case 1: put16(b, body + 2, pick<uint32_t>(rng, {0, 1, 2, 3, 0xFFFF})); break;
            case 2:
                put32(
                    b, body + 4,
                    pick<uint32_t>(rng, {0, 1, 3999, 4000, 8000, 22050, 44100, 96000, 96001, 0x7FFFFFFF, 0xFFFFFFFF}));
                break;
            case 3:
                if (body + 12 <= b.size())
                    put32(b, body + 8, le32(&b[body + 8]) + pick<uint32_t>(rng, {1, ~0u}));
                break;
            case 4: put16(b, body + 12, pick<uint32_t>(rng, {0, 1, 2, 3, 4, 0xFFFF})); break;
            default: put16(b, body + 14, pick<uint32_t>(rng, {0, 1, 7, 8, 15, 16, 24, 32})); break;
            }
            if (rng() % 2)
                make_fmt_agree(b, body);
        }
        break;
    case 1: { // a chunk's length, or the RIFF size, at an edge value
        const size_t at = chunks.empty() || rng() % 4 == 0 ? 4 : chunks[rng() % chunks.size()].at + 4;
        const uint32_t now = le32(&b[at]);
        const uint32_t left = uint32_t(b.size() - std::min(b.size(), at + 4));
        put32(b, at,
              pick<uint32_t>(rng,
                             {0, 1, now - 1, now + 1, left, left + 1, left - 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF}));
        break;
    }
    case 2: { // a chunk put in before another or at the end
        const size_t at = chunks.empty() ? b.size() : pick(rng, chunks).at;
        const char* tag = pick<const char*>(rng, {"fmt ", "data", "LIST", "junk", "fact", "\0\0\0\0", "RIFF"});
        const size_t len = pick<size_t>(rng, {0, 1, 2, 15, 16, 17, 40, size_t(rng() % 300)});
        const std::vector<uint8_t> c = make_chunk(tag, uint32_t(len), len + (len & 1), rng);
        b.insert(b.begin() + long(std::min(at, b.size())), c.begin(), c.end());
        if (std::strcmp(tag, "fmt ") == 0 && len >= 16)
            make_fmt_agree(b, at + CHUNK_HEADER);
        break;
    }
    case 3: // a chunk dropped
        if (!chunks.empty()) {
            const Chunk c = pick(rng, chunks);
            b.erase(b.begin() + long(c.at), b.begin() + long(c.end));
        }
        break;
    case 4: // two chunks swapped
        if (chunks.size() >= 2) {
            size_t i = rng() % chunks.size(), j = rng() % chunks.size();
            if (i > j)
                std::swap(i, j);
            if (i != j) {
                const std::vector<uint8_t> first(b.begin() + long(chunks[i].at), b.begin() + long(chunks[i].end));
                const std::vector<uint8_t> second(b.begin() + long(chunks[j].at), b.begin() + long(chunks[j].end));
                std::vector<uint8_t> out(b.begin(), b.begin() + long(chunks[i].at));
                out.insert(out.end(), second.begin(), second.end());
                out.insert(out.end(), b.begin() + long(chunks[i].end), b.begin() + long(chunks[j].at));
                out.insert(out.end(), first.begin(), first.end());
                out.insert(out.end(), b.begin() + long(chunks[j].end), b.end());
                b = out;
            }
        }
        break;
    case 5: // the file cut, often right at a chunk's edge or among the samples
        if (!b.empty()) {
            size_t at = rng() % b.size();
            if (!chunks.empty() && rng() % 2)
                at = std::min(b.size(), pick(rng, chunks).at + pick<size_t>(rng, {0, 1, 4, 7, 8, 9}));
            b.resize(at);
        }
        break;
    case 6: // the samples moved across the 64 kB head by a chunk before them
        if (data) {
            const size_t want = WAV_HEAD_BYTES - CHUNK_HEADER - data->at +
                                pick<size_t>(rng, {0, 1, 2, 3, 7, 8, 9, 16, size_t(-1), size_t(-7), size_t(-8)});
            if (want >= CHUNK_HEADER && want < max_size) { // samples at 64 kB and a few bytes either side
                const size_t len = want - CHUNK_HEADER;
                const std::vector<uint8_t> pad = make_chunk("junk", uint32_t(len), len, rng);
                b.insert(b.begin() + long(data->at), pad.begin(), pad.end());
            }
        }
        break;
    case 7: // "fmt " made to agree with itself
        if (fmt)
            make_fmt_agree(b, fmt->at + CHUNK_HEADER);
        break;
    default: // the RIFF header itself
        std::memcpy(b.data(), "RIFF", 4);
        std::memcpy(b.data() + 8, "WAVE", 4);
        put32(b, 4, uint32_t(b.size() - 8));
        break;
    }
    if (b.size() > max_size)
        b.resize(max_size);
}

// ---- the oracles -------------------------------------------------------------

// The plain header the stream must show for a format, written here from
// the format itself.
std::vector<uint8_t> plain_header(const sWavInfo& info)
{
    const uint32_t block = uint32_t(info.channels * info.bits / 8);
    std::vector<uint8_t> h(WAV_PLAIN_HEADER);
    std::memcpy(&h[0], "RIFF", 4);
    put32(h, 4, uint32_t(WAV_PLAIN_HEADER - 8 + info.data_bytes));
    std::memcpy(&h[8], "WAVEfmt ", 8);
    put32(h, 16, 16);
    put16(h, 20, 1);
    put16(h, 22, uint32_t(info.channels));
    put32(h, 24, uint32_t(info.rate));
    put32(h, 28, uint32_t(info.rate) * block);
    put16(h, 32, block);
    put16(h, 34, uint32_t(info.bits));
    std::memcpy(&h[36], "data", 4);
    put32(h, 40, uint32_t(info.data_bytes));
    return h;
}

// The rings the stream is read through: one byte, odd sizes that wrap
// many times, the game's.  A ring of a few bytes reads the file a few
// bytes at a time: for small files only, or the fuzzer would crawl.
sReadAhead ring(uint32_t choice, size_t samples)
{
    const size_t rings[] = {1, 7, 300, 4096, 65536, music_ahead.ring_bytes};
    const int first = samples > 4096 ? 2 : 0;
    const size_t ring_bytes = rings[first + int(choice % uint32_t(6 - first))];
    const size_t reads[] = {1, 5, ring_bytes / 2 + 1, ring_bytes};
    const int read_first = samples > 4096 ? 2 : 0;
    return {ring_bytes, reads[read_first + int((choice / 6) % uint32_t(4 - read_first))], false, pread};
}

// Reads the stream in pieces of sizes and with seeks that the input's own
// hash chooses, and checks every byte against `expected`.
void check_reads(SDL_RWops* rw, const std::vector<uint8_t>& expected, std::mt19937& rng)
{
    const long total = long(expected.size());
    if (SDL_RWseek(rw, 0, RW_SEEK_END) != total)
        fuzz_fail("SEEK_END gives %d, not the %ld bytes of the stream", SDL_RWseek(rw, 0, RW_SEEK_CUR), total);
    long pos = SDL_RWseek(rw, 0, RW_SEEK_SET);
    std::vector<uint8_t> buf;
    for (int op = 0; op < 24; op++) {
        if (rng() % 3 == 0) { // a seek
            const int whence = int(rng() % 3);
            const long base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? pos : total;
            const long offset = long(rng() % uint32_t(total + 90)) - 45 - (whence == RW_SEEK_SET ? 0 : base / 2);
            const long to = base + offset;
            const int got = SDL_RWseek(rw, int(offset), whence);
            if (to < 0 ? got != -1 : got != std::min(to, total))
                fuzz_fail("seek %ld from %d (at %ld of %ld) gave %d", offset, whence, pos, total, got);
            if (to >= 0)
                pos = std::min(to, total);
            continue;
        }
        const int size = int(pick<uint32_t>(rng, {1, 2, 3, 4, 44, 1024, uint32_t(rng() % 5000 + 1)}));
        const int maxnum = int(rng() % 16 + 1);
        buf.resize(size_t(size) * size_t(maxnum));
        const int n = SDL_RWread(rw, buf.data(), size, maxnum);
        const long whole = std::min<long>(maxnum, (total - pos) / size);
        if (n != whole)
            fuzz_fail("read of %d x %d at %ld of %ld gave %d objects, not %ld", size, maxnum, pos, total, n, whole);
        if (!std::equal(buf.begin(), buf.begin() + long(n) * size, expected.begin() + pos))
            fuzz_fail("read of %d x %d at %ld gave bytes that are not the stream's", size, maxnum, pos);
        pos += long(n) * size;
        if (SDL_RWseek(rw, 0, RW_SEEK_CUR) != pos)
            fuzz_fail("after a read the position is %d, not %ld", SDL_RWseek(rw, 0, RW_SEEK_CUR), pos);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_init_audio();
    // In memory where the machine has it: a disk's writes would cost more
    // than the rest of a run.
    char shm[] = "/dev/shm/fuzz_music_XXXXXX", tmp[] = "/tmp/fuzz_music_XXXXXX";
    const char* dir = mkdtemp(shm);
    if (!dir && !(dir = mkdtemp(tmp)))
        fuzz_fail("no temporary directory");
    dir_path = dir;
    path = dir_path + "/music.wav";
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        fuzz_fail("cannot make %s", path.c_str());
    std::atexit(remove_file); // libFuzzer ends by exit(), after a find too
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned seed)
{
    std::mt19937 rng(seed);
    if (rng() % 4 == 0)
        return LLVMFuzzerMutate(data, size, max_size);
    std::vector<uint8_t> b(data, data + size);
    for (int n = int(rng() % 3) + 1; n > 0; n--)
        mutate_chunks(b, max_size, rng);
    std::memcpy(data, b.data(), b.size());
    return b.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (pwrite(fd, data, size, 0) != ssize_t(size) || ftruncate(fd, off_t(size)) != 0)
        fuzz_fail("cannot write %s", path.c_str());
    // The reads and the ring follow from the input alone.
    const uint32_t hash = uint32_t(std::hash<std::string_view>{}({reinterpret_cast<const char*>(data), size}));
    std::mt19937 rng(hash);

    sWavInfo head{}, whole{};
    const char* head_why = check_wav_head(data, std::min(size, WAV_HEAD_BYTES), size, &head);
    const char* whole_why = check_wav(data, size, &whole);
    char why[300] = "";
    SDL_RWops* rw = open_wav_stream(path.c_str(), WAV_MAX_MUSIC_SECONDS, ring(hash, head_why ? 0 : head.data_bytes),
                                    why, sizeof why);
    // The head's check is the whole file's, cut to the head: what one
    // accepts the other does the same way, unless the chunks before the
    // samples go past the head.
    if (!whole_why && !head_why &&
        (whole.data_at != head.data_at || whole.data_bytes != head.data_bytes || whole.rate != head.rate ||
         whole.channels != head.channels || whole.bits != head.bits))
        fuzz_fail("the head's check and the whole file's disagree on the format");
    if (!head_why && whole_why)
        fuzz_fail("the head accepted what the whole file refuses: %s", whole_why);
    if (head_why && !whole_why && std::strcmp(head_why, "the chunks before the data are too long") != 0)
        fuzz_fail("the head refused (%s) what the whole file accepts", head_why);
    if (!rw) {
        fuzz_check_reason(why, path.c_str());
        if (!head_why && wav_seconds(head) <= WAV_MAX_MUSIC_SECONDS)
            fuzz_fail("refused a music the head's check accepts: %s", why);
        return 0;
    }
    if (head_why)
        fuzz_fail("accepted a file the head's check refuses (%s)", head_why);
    if (head.data_at < WAV_PLAIN_HEADER || head.data_at + head.data_bytes > size || head.data_bytes == 0 ||
        head.data_bytes % size_t(head.channels * head.bits / 8) != 0)
        fuzz_fail("accepted samples %zu..%zu of %zu bytes", head.data_at, head.data_at + head.data_bytes, size);
    std::vector<uint8_t> expected = plain_header(head);
    expected.insert(expected.end(), data + head.data_at, data + head.data_at + head.data_bytes);
    check_reads(rw, expected, rng);
    // As the game hands it over, at its start: the mixer takes the stream
    // and closes it.
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    Mix_Music* music = Mix_LoadMUSType_RW(rw, MUS_WAV, 1);
    if (!music)
        fuzz_fail("the mixer refused the stream: %s", Mix_GetError());
    Mix_FreeMusic(music);
    return 0;
}
