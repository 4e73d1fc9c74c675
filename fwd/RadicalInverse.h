#pragma once
// The radical inverse of an index in a base: its digits mirrored about the point, the
// building block of Halton sequences (base 2 and base 3 give the 2D sample of a frame).

#include <cstdint>

namespace Orvane::Fwd {

// The index's base-`base` digits mirrored about the radix point, in [0, 1). Bases below 2
// count as 2.
inline float RadicalInverse(uint32_t index, uint32_t base)
{
    if (base < 2)
        base = 2;
    const double inverseBase = 1.0 / base;
    double scale = inverseBase;
    double result = 0.0;
    while (index > 0) {
        result += (index % base) * scale;
        index /= base;
        scale *= inverseBase;
    }
    return static_cast<float>(result);
}

} // namespace Orvane::Fwd
