#pragma once
// 32-bit float to 16-bit half-float conversion (bit pattern), truncating.

#include <cstdint>

namespace Orvane::Core {

// Truncates toward zero (65504 up to 65536 stays 65504), flushes below 2^-24 to a
// signed zero, maps every NaN to the NaN with fraction 1 (sign kept).
uint16_t FloatToHalf(float value);

} // namespace Orvane::Core
