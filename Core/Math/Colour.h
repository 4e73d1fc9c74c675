#pragma once
// Floating-point RGBA colour and its packing into a 32-bit ARGB word.

#include <cstdint>

namespace Orvane::Core {

struct Colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    Colour() = default;
    Colour(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

    // 0xAARRGGBB: each channel clamped to 0..1, times 255, truncated toward zero; a
    // not-a-number channel packs as 0.
    static uint32_t ToPackedARGB(float r, float g, float b, float a);
    uint32_t ToPackedARGB() const { return ToPackedARGB(r, g, b, a); }
};

} // namespace Orvane::Core
