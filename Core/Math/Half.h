#pragma once
// Conversions between 32-bit floats and 16-bit half-float bit patterns.

#include <cstdint>

namespace Orvane::Core {

// Truncates toward zero (65504 up to 65536 stays 65504), flushes below 2^-24 to a
// signed zero, maps every NaN to the NaN with fraction 1 (sign kept).
uint16_t FloatToHalf(float value);
// Exact for every finite half, subnormals included, and for infinities; a NaN becomes the
// float NaN with fraction 1 (sign kept, payload dropped).
float HalfToFloat(uint16_t half);

} // namespace Orvane::Core
