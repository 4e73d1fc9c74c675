#include "Core/Math/Random.h"

#include <cmath>

namespace Orvane::Core {

namespace {

// Unsigned so that the multiplication wraps instead of overflowing.
uint32_t s_state = 1;

// The Gaussian generator makes values in pairs; the second one waits here.
float s_gaussianCache = 0.0f;
bool s_gaussianGenerate = true;

} // namespace

int Random()
{
    s_state = s_state * 214013u + 2531011u;
    return static_cast<int>((s_state >> 16) & 0x7FFFu);
}

void RandomSeed(int32_t seed)
{
    s_state = static_cast<uint32_t>(seed);
}

float RandomFloat(float a, float b)
{
    const int r = Random();
    return static_cast<float>(r / 32767.0 * (b - a) + a);
}

int RandomInt(int a, int b)
{
    const int r = Random();
    // 64-bit range so that wide ranges (a near INT_MIN, b near INT_MAX) cannot overflow.
    const int64_t range = static_cast<int64_t>(b) - a + 1;
    if (range == 0)
        return a;
    return static_cast<int>(a + r % range);
}

float RandomGaussian()
{
    if (!s_gaussianGenerate) {
        s_gaussianGenerate = true;
        return s_gaussianCache;
    }
    s_gaussianGenerate = false;
    float a1, a2, s;
    do {
        const int r1 = Random();
        const int r2 = Random();
        a1 = r1 / 32767.0f * 2.0f - 1.0f;
        a2 = r2 / 32767.0f * 2.0f - 1.0f;
        s = a1 * a1 + a2 * a2;
    } while (s >= 1.0f);
    // s cannot be 0: r / 32767 x 2 - 1 is never exactly 0 for an integer r.
    const float f = std::sqrt(-2.0f * std::log(s) / s);
    s_gaussianCache = a2 * f;
    return a1 * f;
}

} // namespace Orvane::Core
