#pragma once
// The CPU form of the probe maps' octahedral layout and depth encoding (the built-in header
// ProbeLightingFunctions.h holds the GPU form; both follow the same steps with the same
// numbers). See that header for the layout.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace Orvane::Fwd::ProbeMapping {

using Direction = std::array<float, 3>;
using Point = std::array<float, 2>;
using Texel = std::array<uint32_t, 2>;

inline float SignNotZero(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

inline Direction OctDecode(Point e)
{
    Direction d{e[0], e[1], 1.0f - std::fabs(e[0]) - std::fabs(e[1])};
    if (d[2] < 0.0f) {
        const float x = (1.0f - std::fabs(d[1])) * SignNotZero(d[0]);
        const float y = (1.0f - std::fabs(d[0])) * SignNotZero(d[1]);
        d[0] = x;
        d[1] = y;
    }
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return {d[0] / length, d[1] / length, d[2] / length};
}

inline Point OctEncode(const Direction& d)
{
    const float sum = std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]);
    const Direction n{d[0] / sum, d[1] / sum, d[2] / sum};
    if (n[2] < 0.0f)
        return {(1.0f - std::fabs(n[1])) * SignNotZero(n[0]), (1.0f - std::fabs(n[0])) * SignNotZero(n[1])};
    return {n[0], n[1]};
}

inline Point MapUV(const Direction& d, uint32_t size)
{
    const float s = static_cast<float>(size);
    const Point e = OctEncode(d);
    return {((e[0] * 0.5f + 0.5f) * (s - 2.0f) + 1.0f) / s, ((e[1] * 0.5f + 0.5f) * (s - 2.0f) + 1.0f) / s};
}

// The point of the square [-1, 1]^2 at the centre of an interior texel.
inline Point MapTexelPoint(Texel texel, uint32_t size)
{
    const float inner = static_cast<float>(size - 2);
    return {((static_cast<float>(texel[0]) - 1.0f + 0.5f) / inner) * 2.0f - 1.0f,
            ((static_cast<float>(texel[1]) - 1.0f + 0.5f) / inner) * 2.0f - 1.0f};
}

// The interior texel holding a point of the square.
inline Texel MapPointTexel(Point e, uint32_t size)
{
    const auto texel = [size](float v) {
        const float t = std::floor((v * 0.5f + 0.5f) * static_cast<float>(size - 2) + 1.0f);
        return static_cast<uint32_t>(std::fmin(std::fmax(t, 1.0f), static_cast<float>(size - 2)));
    };
    return {texel(e[0]), texel(e[1])};
}

// The interior texel holding a direction.
inline Texel MapTexel(const Direction& d, uint32_t size) { return MapPointTexel(OctEncode(d), size); }

inline Direction MapTexelDirection(Texel texel, uint32_t size) { return OctDecode(MapTexelPoint(texel, size)); }

inline bool IsBorderTexel(Texel t, uint32_t size)
{
    return t[0] == 0 || t[1] == 0 || t[0] == size - 1 || t[1] == size - 1;
}

inline Texel BorderSource(Texel t, uint32_t size)
{
    if (t[0] == 0) {
        t[0] = 1;
        t[1] = size - 1 - t[1];
    } else if (t[0] == size - 1) {
        t[0] = size - 2;
        t[1] = size - 1 - t[1];
    }
    if (t[1] == 0) {
        t[1] = 1;
        t[0] = size - 1 - t[0];
    } else if (t[1] == size - 1) {
        t[1] = size - 2;
        t[0] = size - 1 - t[0];
    }
    return t;
}

// The border texels repeating an interior texel; answers how many entries are filled.
inline uint32_t BorderCopies(Texel t, uint32_t size, std::array<Texel, 3>& copies)
{
    uint32_t n = 0;
    copies.fill(t);
    const bool left = t[0] == 1, right = t[0] == size - 2;
    const bool top = t[1] == 1, bottom = t[1] == size - 2;
    if (left || right)
        copies[n++] = {left ? 0u : size - 1, size - 1 - t[1]};
    if (top || bottom)
        copies[n++] = {size - 1 - t[0], top ? 0u : size - 1};
    if ((left || right) && (top || bottom))
        copies[n++] = {left ? size - 1 : 0u, top ? size - 1 : 0u};
    return n;
}

// The depth-map texel covering a texel of a map of edge mapSize.
inline Texel DepthTexel(Texel texel, uint32_t mapSize, uint32_t depthSize)
{
    return MapPointTexel(MapTexelPoint(BorderSource(texel, mapSize), mapSize), depthSize);
}

inline uint32_t EncodeDepth(float distance)
{
    return std::bit_cast<uint32_t>(1.0f / (1.0f + std::fmax(distance, 0.0f)));
}

inline float DecodeDepth(uint32_t encoded)
{
    if (encoded == 0)
        return 1e30f;
    return 1.0f / std::bit_cast<float>(encoded) - 1.0f;
}

} // namespace Orvane::Fwd::ProbeMapping
