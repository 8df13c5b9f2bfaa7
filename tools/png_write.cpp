// png_write.cpp -- a small PNG writer (stored deflate blocks, no zlib).
#include "png_write.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

// Turns an SDL surface into an 8-bit RGB PNG built wholly in memory, then writes it to the path in
// one call. Pixels become rows, the rows are wrapped in a zlib stream of uncompressed blocks, and
// put_chunk frames that stream with its length, type and CRC. The table here is shared state,
// filled by the first crc32 call.
static uint32_t crc_table[256];

static void make_crc_table()
{
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[n] = c;
    }
}

static uint32_t crc32(const uint8_t* data, size_t len)
{
    // Entry 1 is nonzero once the table is built, so zero means not yet filled; entry 0 is zero
    // either way and could not serve as the mark.
    if (crc_table[1] == 0)
        make_crc_table();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < len; i++)
        c = crc_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

static void put_be32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

static void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    put_be32(out, uint32_t(data.size()));
    // The CRC covers type and data but not the length, so the start is taken after the length is
    // written.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, crc32(out.data() + start, out.size() - start));
}

bool save_surface_png(SDL_Surface* surface, const char* path)
{
    const int w = surface->w, h = surface->h;
    std::vector<uint8_t> raw; // filter byte 0, then RGB, for each row
    raw.reserve(size_t(h) * (1 + 3 * w));
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    const int bpp = surface->format->BytesPerPixel;
    for (int y = 0; y < h; y++) {
        raw.push_back(0);
        // Rows step by pitch, not w * bpp, because SDL may pad them.
        const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < w; x++) {
            const uint8_t* p = row + x * bpp;
            Uint32 pixel = 0;
            switch (bpp) {
            case 1: pixel = *p; break;
            case 2: pixel = *reinterpret_cast<const Uint16*>(p); break;
            case 3: pixel = Uint32(p[0]) | (Uint32(p[1]) << 8) | (Uint32(p[2]) << 16); break;
            default: pixel = *reinterpret_cast<const Uint32*>(p); break;
            }
            Uint8 r, g, b;
            SDL_GetRGB(pixel, surface->format, &r, &g, &b);
            raw.push_back(r);
            raw.push_back(g);
            raw.push_back(b);
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);

    // zlib stream of stored blocks, at most 65535 bytes each.
    std::vector<uint8_t> z = {0x78, 0x01};
    const size_t max_block = 65535;
    // 70000 raw bytes give blocks of 65535 and 4465, the second marked final. The pos == 0 test
    // gives an empty image one final block of length 0.
    for (size_t pos = 0; pos < raw.size() || pos == 0; pos += max_block) {
        const size_t len = raw.size() - pos < max_block ? raw.size() - pos : max_block;
        z.push_back(pos + len >= raw.size() ? 1 : 0);
        // Length goes low byte first, then its complement: 4465 (0x1171) gives 71 11 8E EE.
        z.push_back(uint8_t(len));
        z.push_back(uint8_t(len >> 8));
        z.push_back(uint8_t(~len));
        z.push_back(uint8_t(~len >> 8));
        z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + len));
        if (raw.empty())
            break;
    }
    // Adler-32 of the uncompressed bytes, stored high byte first, unlike the block lengths.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put_be32(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put_be32(ihdr, uint32_t(w));
    put_be32(ihdr, uint32_t(h));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    put_chunk(png, "IHDR", ihdr);
    put_chunk(png, "IDAT", z);
    put_chunk(png, "IEND", {});

    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    struct stat st;
    const bool regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    const bool wrote = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    const int write_errno = errno;
    // fclose flushes buffered data, so a full disk may show only here; it runs first so that the
    // file is closed even after a short write.
    if (std::fclose(f) == 0 && wrote)
        return true;
    // A cut picture is no picture: the file begun goes (errno says why).
    // Only a regular file: /dev/full, say, is no picture of ours.
    const int why = wrote ? errno : write_errno;
    if (regular)
        std::remove(path);
    // Set last, since remove may change errno.
    errno = why;
    return false;
}
