// datagen_common.cpp -- file writers and picture helpers of the data compiler.
#include "datagen.h"
#include "le.h"

#include <cstdio>
#include <cstdlib>

// Does not unwind to the caller: objects local to the functions above are not destroyed, and a
// file already partly written stays on disk.
void datagen_fail(const std::string& message)
{
    std::fprintf(stderr, "datagen: %s\n", message.c_str());
    std::exit(1);
}

// Keeps the low 16 bits of `value`, so -2 is stored as FE FF. The inner call passes a plain array,
// not a vector, so it picks another overload instead of calling itself.
void put_le16(std::vector<uint8_t>& out, int value)
{
    uint8_t bytes[2];
    put_le16(bytes, uint16_t(value));
    out.insert(out.end(), bytes, bytes + 2);
}

// Appends four bytes in the same way; 54 becomes 36 00 00 00.
void put_le32(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[4];
    put_le32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

// Replaces any existing file. An empty vector gives an empty file, and the write is skipped then
// because data() may be null.
void write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        datagen_fail("cannot write " + path);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        datagen_fail("short write on " + path);
    // Output is buffered, so a full disk may show up only when the last bytes are flushed here.
    if (std::fclose(f) != 0)
        datagen_fail("cannot close " + path);
}

void save_bmp(const std::string& path, const Image& img)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16,
    // while a width of 4 needs 12 and takes no padding.
    const int row_bytes = (img.w * 3 + 3) & ~3;
    const uint32_t pixel_bytes = uint32_t(row_bytes) * img.h;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header, and the pixels follow directly.
    put_le32(out, 54 + pixel_bytes); // file size
    put_le32(out, 0);                // reserved
    put_le32(out, 54);               // offset of the pixels
    put_le32(out, 40);               // BITMAPINFOHEADER
    put_le32(out, uint32_t(img.w));
    put_le32(out, uint32_t(img.h)); // positive: bottom row first
    put_le16(out, 1);               // planes
    put_le16(out, 24);              // bits per pixel
    put_le32(out, 0);               // no compression
    put_le32(out, pixel_bytes);
    put_le32(out, 2835); // 72 dpi
    put_le32(out, 2835);
    put_le32(out, 0);
    put_le32(out, 0);
    // Runs upwards to match the positive height in the header; each pixel is stored blue, green,
    // red.
    for (int y = img.h - 1; y >= 0; y--) {
        for (int x = 0; x < img.w; x++) {
            uint32_t c = img.at(x, y);
            out.push_back(uint8_t(c & 0xFF));
            out.push_back(uint8_t((c >> 8) & 0xFF));
            out.push_back(uint8_t((c >> 16) & 0xFF));
        }
        for (int pad = img.w * 3; pad < row_bytes; pad++)
            out.push_back(0);
    }
    write_file(path, out);
}

// Also moves the exact key, FF00FF to FF08FF, so pass it only pixels meant to be seen. A green of
// 8 survives the cut to 6 bits as 2, which is enough to differ from the key.
uint32_t key_safe(uint32_t rgb)
{
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // 5-6-5 keeps the top 5, 6 and 5 bits: these all read as the key.
    if ((r >> 3) == 31 && (g >> 2) == 0 && (b >> 3) == 31)
        return (r << 16) | (8u << 8) | b;
    return rgb;
}

Image image_from_cairo(cairo_surface_t* surface)
{
    // Finishes any pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    Image img(w, h);
    for (int y = 0; y < h; y++) {
        // The stride counts bytes and may exceed w * 4, so the row is found in bytes before the
        // cast.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; x++) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            if (a < 128)
                continue; // stays the key
            uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Adding a / 2 rounds to the nearest: alpha 128 with red 64 gives 16384 / 128 = 128.
            // The clamps catch a channel larger than its alpha. Alpha is at least 128 here, so the
            // division is never by zero.
            if (a < 255) { // un-premultiply
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
                if (r > 255)
                    r = 255;
                if (g > 255)
                    g = 255;
                if (b > 255)
                    b = 255;
            }
            img.at(x, y) = key_safe((r << 16) | (g << 8) | b);
        }
    }
    return img;
}

// The caller owns the surface and must destroy it. Kept pixels get full alpha, so their
// premultiplied colour is the colour itself.
cairo_surface_t* cairo_from_image(const Image& img)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.w, img.h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.h; y++) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < img.w; x++) {
            const uint32_t c = img.at(x, y);
            row[x] = (c == KEY_MAGENTA) ? 0 : (0xFF000000u | c);
        }
    }
    // Tells cairo that the pixels were changed without its drawing calls.
    cairo_surface_mark_dirty(s);
    return s;
}

void save_png(const std::string& path, const Image& img)
{
    cairo_surface_t* s = cairo_from_image(img);
    // Review sheets show the key as magenta so holes are easy to see.
    unsigned char* data = cairo_image_surface_get_data(s);
    // A zero word can only be a key pixel, since opaque black is FF000000.
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.h; y++) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < img.w; x++)
            if (row[x] == 0)
                row[x] = 0xFF000000u | KEY_MAGENTA;
    }
    cairo_surface_mark_dirty(s);
    if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS)
        datagen_fail("cannot write " + path);
    cairo_surface_destroy(s);
}

// Clips to dst, so x and y may be negative: at x = -4 the first four columns of src are dropped.
void blit(Image& dst, const Image& src, int x, int y)
{
    for (int sy = 0; sy < src.h; sy++) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst.h)
            continue;
        for (int sx = 0; sx < src.w; sx++) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst.w)
                continue;
            const uint32_t c = src.at(sx, sy);
            if (c != KEY_MAGENTA)
                dst.at(dx, dy) = c;
        }
    }
}
