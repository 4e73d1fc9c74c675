#pragma once
// The CPU form of the sky light's importance sampling (the built-in header
// SkyLightSampling.h holds the GPU form; both follow the same steps with the same numbers).
//
// A CDF pyramid: per mip, six faces of edge x edge weights (mip 0: luminance x solid angle,
// zero below the horizon unless omnidirectional; each coarser texel the sum of its four).
// A sample picks a face by the top weights, then a child texel per finer mip, then a
// uniform point of the texel, each draw with its own hashed random number. The renderer's
// traced sky rays draw the same way, one draw index per lighting element and frame.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace Orvane::Fwd::SkyLightSampling {

// Random draws of one sample: 0 picks the face, 1 + level the child at that level, these two
// the point inside the texel.
constexpr uint32_t kJitterDrawU = 40;
constexpr uint32_t kJitterDrawV = 41;

using Direction = std::array<float, 3>;

inline Direction CubeFaceDirection(uint32_t face, float u, float v)
{
    const float cx = u * 2.0f - 1.0f;
    const float cy = v * 2.0f - 1.0f;
    Direction d{};
    switch (face) {
    case 0: d = {1.0f, -cy, -cx}; break;
    case 1: d = {-1.0f, -cy, cx}; break;
    case 2: d = {cx, 1.0f, cy}; break;
    case 3: d = {cx, -1.0f, -cy}; break;
    case 4: d = {cx, -cy, 1.0f}; break;
    default: d = {-cx, -cy, -1.0f}; break;
    }
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return {d[0] / length, d[1] / length, d[2] / length};
}

inline float AreaElement(float x, float y) { return std::atan2(x * y, std::sqrt(x * x + y * y + 1.0f)); }

inline float TexelSolidAngle(uint32_t x, uint32_t y, uint32_t size)
{
    const float inv = 1.0f / static_cast<float>(size);
    const float x0 = static_cast<float>(x) * 2.0f * inv - 1.0f;
    const float y0 = static_cast<float>(y) * 2.0f * inv - 1.0f;
    const float x1 = x0 + 2.0f * inv;
    const float y1 = y0 + 2.0f * inv;
    return AreaElement(x0, y0) - AreaElement(x0, y1) - AreaElement(x1, y0) + AreaElement(x1, y1);
}

inline float TexelWeight(float luminance, const Direction& direction, float solidAngle, bool omnidirectional)
{
    if (!omnidirectional && direction[1] < 0.0f)
        return 0.0f;
    return (std::max(luminance, 0.0f) + 1e-6f) * solidAngle;
}

inline float SampleRandom(uint32_t index, uint32_t draw)
{
    uint32_t state = (index * 64u + draw) * 747796405u + 2891336453u;
    uint32_t word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
    word = (word >> 22u) ^ word;
    return static_cast<float>(word >> 8) * (1.0f / 16777216.0f);
}

inline uint32_t PickWeighted(const float* w, uint32_t n, float u)
{
    float total = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
        total += w[i];
    if (!(total > 0.0f))
        return std::min(static_cast<uint32_t>(u * static_cast<float>(n)), n - 1);
    const float target = u * total;
    float sum = 0.0f;
    uint32_t last = 0;
    for (uint32_t k = 0; k < n; ++k) {
        if (w[k] > 0.0f)
            last = k;
        sum += w[k];
        if (target < sum)
            return k;
    }
    return last;
}

// levels[m][(face * edge_m + y) * edge_m + x], edge_m = max(edge >> m, 1).
struct Pyramid {
    uint32_t edge = 0;
    std::vector<std::vector<float>> levels;

    uint32_t Edge(uint32_t mip) const { return std::max(edge >> mip, 1u); }
    float At(uint32_t mip, uint32_t face, uint32_t x, uint32_t y) const
    {
        const uint32_t e = Edge(mip);
        if (mip >= levels.size() || x >= e || y >= e)
            return 0.0f;
        return levels[mip][(static_cast<size_t>(face) * e + y) * e + x];
    }
    float Total() const
    {
        float total = 0.0f;
        for (uint32_t f = 0; f < 6; ++f)
            total += At(static_cast<uint32_t>(levels.size()) - 1, f, 0, 0);
        return total;
    }
};

// 1 + the number of halvings until the edge is below 2.
inline uint32_t LevelCount(uint32_t edge)
{
    uint32_t levels = 1;
    while (edge >= 2) {
        edge >>= 1;
        ++levels;
    }
    return levels;
}

// The pyramid of an environment given as the luminance in a direction.
inline Pyramid BuildPyramid(uint32_t edge, bool omnidirectional,
                            const std::function<float(const Direction&)>& luminance)
{
    Pyramid p;
    p.edge = edge;
    const uint32_t count = LevelCount(edge);
    p.levels.resize(count);
    p.levels[0].resize(static_cast<size_t>(6) * edge * edge);
    for (uint32_t f = 0; f < 6; ++f)
        for (uint32_t y = 0; y < edge; ++y)
            for (uint32_t x = 0; x < edge; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(edge);
                const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(edge);
                const Direction d = CubeFaceDirection(f, u, v);
                p.levels[0][(static_cast<size_t>(f) * edge + y) * edge + x] =
                    TexelWeight(luminance(d), d, TexelSolidAngle(x, y, edge), omnidirectional);
            }
    for (uint32_t m = 1; m < count; ++m) {
        const uint32_t e = p.Edge(m);
        p.levels[m].resize(static_cast<size_t>(6) * e * e);
        for (uint32_t f = 0; f < 6; ++f)
            for (uint32_t y = 0; y < e; ++y)
                for (uint32_t x = 0; x < e; ++x)
                    p.levels[m][(static_cast<size_t>(f) * e + y) * e + x] =
                        p.At(m - 1, f, 2 * x, 2 * y) + p.At(m - 1, f, 2 * x + 1, 2 * y) +
                        p.At(m - 1, f, 2 * x, 2 * y + 1) + p.At(m - 1, f, 2 * x + 1, 2 * y + 1);
    }
    return p;
}

// One draw from the pyramid: its direction and its density per steradian (the texel's
// weight over the total and the texel's solid angle; 0 when the pyramid holds nothing).
struct Sample {
    Direction direction{0.0f, 1.0f, 0.0f};
    float pdf = 0.0f;
};

// Sample `index`: a face by the top weights, a child per finer mip, a uniform point of the
// texel.
inline Sample DrawSample(const Pyramid& p, uint32_t index)
{
    Sample s;
    if (p.levels.empty() || p.edge == 0)
        return s;
    const uint32_t top = static_cast<uint32_t>(p.levels.size()) - 1;
    float faces[6];
    for (uint32_t f = 0; f < 6; ++f)
        faces[f] = p.At(top, f, 0, 0);
    const uint32_t face = PickWeighted(faces, 6, SampleRandom(index, 0));
    uint32_t x = 0;
    uint32_t y = 0;
    for (uint32_t m = top; m-- > 0;) {
        const float w[4] = {p.At(m, face, 2 * x, 2 * y), p.At(m, face, 2 * x + 1, 2 * y),
                            p.At(m, face, 2 * x, 2 * y + 1), p.At(m, face, 2 * x + 1, 2 * y + 1)};
        const uint32_t child = PickWeighted(w, 4, SampleRandom(index, 1 + m));
        x = 2 * x + (child & 1u);
        y = 2 * y + (child >> 1);
    }
    const float e = static_cast<float>(p.Edge(0));
    const float u = (static_cast<float>(x) + SampleRandom(index, kJitterDrawU)) / e;
    const float v = (static_cast<float>(y) + SampleRandom(index, kJitterDrawV)) / e;
    s.direction = CubeFaceDirection(face, u, v);
    const float total = p.Total();
    const float solidAngle = TexelSolidAngle(x, y, p.Edge(0));
    s.pdf = total > 0.0f && solidAngle > 0.0f ? std::max(p.At(0, face, x, y), 0.0f) / (total * solidAngle) : 0.0f;
    return s;
}

// The direction of sample `index`.
inline Direction SampleDirection(const Pyramid& p, uint32_t index) { return DrawSample(p, index).direction; }

// The draw index of a traced sky ray for a lighting element and a frame.
inline uint32_t RaySampleIndex(uint32_t element, uint32_t frame)
{
    uint32_t h = element * 0x9E3779B1u + frame * 0x7FEB352Du + 0x165667B1u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

} // namespace Orvane::Fwd::SkyLightSampling
