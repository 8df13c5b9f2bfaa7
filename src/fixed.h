// fixed.h -- 16.16 fixed point.
//
// Positions, speeds and accelerations of the hero, the creatures and the
// bubbles, and the oxygen supply, are signed 32-bit values with 16
// fraction bits.  The whole-pixel part is the value shifted right
// arithmetically (its floor); comparisons on whole pixels are made on
// 16-bit signed values, as the handheld's code always did.
#pragma once

#include <cstdint>

typedef int32_t fixed_t;

constexpr int FIX_SHIFT = 16;
constexpr fixed_t FIX_ONE = 1 << FIX_SHIFT;
constexpr fixed_t FIX_FRAC = FIX_ONE - 1;

// Whole pixels of a 16.16 value, as a signed 16-bit number.
constexpr int16_t fix_px(fixed_t v)
{
    return int16_t(v >> FIX_SHIFT);
}
// A whole pixel value as 16.16, fraction 0.
constexpr fixed_t px_fix(int px)
{
    return fixed_t(uint32_t(px) << FIX_SHIFT);
}
// The value with its fraction cleared.
constexpr fixed_t fix_floor(fixed_t v)
{
    return v & ~FIX_FRAC;
}
// An exact 16.16 constant from a pixel value such as 0.125 (for tables).
constexpr fixed_t FIX(double v)
{
    return fixed_t(v * FIX_ONE);
}
