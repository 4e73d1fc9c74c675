#include "Core/Math/Half.h"

#include <cstring>

namespace Orvane::Core {

uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t sign = bits >> 31;
    const uint32_t e = (bits >> 23) & 0xFFu;
    const uint32_t m = bits & 0x7FFFFFu;

    uint32_t exponent = 0;
    uint32_t fraction = 0;
    if (e == 255) {
        // Infinity keeps fraction 0; every NaN becomes the NaN with fraction 1.
        exponent = 31;
        fraction = m == 0 ? 0 : 1;
    } else if (e != 0) {
        const int E = static_cast<int>(e) - 127;
        if (E > 15) {
            exponent = 31;
        } else if (E >= -14) {
            exponent = static_cast<uint32_t>(E + 15);
            fraction = m >> 13;
        } else if (E >= -23) {
            fraction = (m | 0x800000u) >> (-E - 1);
        } else if (E == -24) {
            fraction = 1;
        }
        // E < -24: signed zero.
    }
    // e == 0 (zero and float subnormals): signed zero.
    return static_cast<uint16_t>((sign << 15) | (exponent << 10) | fraction);
}

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    const uint32_t fraction = half & 0x3FFu;
    uint32_t bits = sign;
    if (exponent == 31) {
        // Infinity, or a NaN whose payload is not kept (fraction 1).
        bits |= 0x7F800000u | (fraction != 0 ? 1u : 0u);
    } else if (exponent != 0) {
        bits |= ((exponent + 112) << 23) | (fraction << 13);
    } else if (fraction != 0) {
        // Subnormal: normalise the fraction into a float exponent.
        uint32_t e = 113;
        uint32_t f = fraction;
        while (!(f & 0x400u)) {
            f <<= 1;
            --e;
        }
        bits |= (e << 23) | ((f & 0x3FFu) << 13);
    }
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace Orvane::Core
