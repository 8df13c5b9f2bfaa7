// le.h -- reading and writing the little-endian numbers of the data files.
//
// Every data file of the game (pictures, maps, sprite index, sequences,
// sounds) stores its numbers least significant byte first, whatever the
// processor.  Loaders, tools and tests read them with these, byte by
// byte, never by casting a buffer to a struct or a wider type.
#pragma once

#include <cstdint>

// An unsigned 16-bit number at p.
constexpr uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
// A signed 16-bit number at p (two's complement).
constexpr int16_t le16s(const uint8_t* p)
{
    return int16_t(le16(p));
}
// An unsigned 32-bit number at p.
constexpr uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void put_le16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

inline void put_le32(uint8_t* p, uint32_t v)
{
    put_le16(p, uint16_t(v));
    put_le16(p + 2, uint16_t(v >> 16));
}
