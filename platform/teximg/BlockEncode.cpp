// Encoding of single blocks: BC1 to BC5 through stb_dxt (with our own BC1 three-colour mode
// for blocks that hold transparent texels, and our own signed BC4/BC5), and BC7 through a
// small encoder of our own that writes mode 6 (one subset, RGBA endpoints of 7 bits plus a
// p-bit, 4-bit indices), which suits smooth and noisy content alike.
#include "platform/teximg/BlockCodec.h"

#include <stb_dxt.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Orvane::TexImg::Detail {

namespace {

// Principal axis of a set of points (power iteration on the covariance); false when flat.
template <int N>
bool PrincipalAxis(const float (*points)[N], int count, float* mean, float* axis)
{
    for (int c = 0; c < N; ++c) {
        mean[c] = 0.0f;
        for (int i = 0; i < count; ++i)
            mean[c] += points[i][c];
        mean[c] /= float(count);
    }
    float covariance[N][N] = {};
    for (int i = 0; i < count; ++i)
        for (int a = 0; a < N; ++a)
            for (int b = 0; b < N; ++b)
                covariance[a][b] += (points[i][a] - mean[a]) * (points[i][b] - mean[b]);
    // Start from the channel of largest spread.
    int widest = 0;
    for (int c = 1; c < N; ++c)
        if (covariance[c][c] > covariance[widest][widest])
            widest = c;
    if (covariance[widest][widest] <= 0.0f)
        return false;
    for (int c = 0; c < N; ++c)
        axis[c] = covariance[widest][c];
    for (int iteration = 0; iteration < 8; ++iteration) {
        float next[N] = {};
        for (int a = 0; a < N; ++a)
            for (int b = 0; b < N; ++b)
                next[a] += covariance[a][b] * axis[b];
        float length = 0.0f;
        for (int c = 0; c < N; ++c)
            length += next[c] * next[c];
        length = std::sqrt(length);
        if (length <= 0.0f)
            return false;
        for (int c = 0; c < N; ++c)
            axis[c] = next[c] / length;
    }
    return true;
}

uint16_t To565(const float* rgb)
{
    auto q = [](float v, int max) { return unsigned(std::clamp(int(std::lround(v / 255.0f * float(max))), 0, max)); };
    return uint16_t((q(rgb[0], 31) << 11) | (q(rgb[1], 63) << 5) | q(rgb[2], 31));
}

void From565(uint16_t c, int* rgb)
{
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

// BC1 three-colour mode: colour0 <= colour1, index 2 the midpoint, index 3 transparent black.
void EncodeBC1Transparent(const uint8_t rgba[64], uint8_t block[8], const bool transparent[16])
{
    float points[16][3];
    int count = 0;
    for (int i = 0; i < 16; ++i)
        if (!transparent[i]) {
            for (int c = 0; c < 3; ++c)
                points[count][c] = float(rgba[i * 4 + c]);
            ++count;
        }
    uint16_t c0 = 0, c1 = 0;
    if (count > 0) {
        float mean[3], axis[3];
        float low[3], high[3];
        if (PrincipalAxis<3>(points, count, mean, axis)) {
            float tMin = std::numeric_limits<float>::max(), tMax = -tMin;
            for (int i = 0; i < count; ++i) {
                float t = 0.0f;
                for (int c = 0; c < 3; ++c)
                    t += (points[i][c] - mean[c]) * axis[c];
                tMin = std::min(tMin, t);
                tMax = std::max(tMax, t);
            }
            for (int c = 0; c < 3; ++c) {
                low[c] = mean[c] + axis[c] * tMin;
                high[c] = mean[c] + axis[c] * tMax;
            }
        } else {
            std::copy(mean, mean + 3, low);
            std::copy(mean, mean + 3, high);
        }
        c0 = To565(low);
        c1 = To565(high);
        if (c0 > c1)
            std::swap(c0, c1);
    }
    int palette[3][3];
    From565(c0, palette[0]);
    From565(c1, palette[1]);
    for (int c = 0; c < 3; ++c)
        palette[2][c] = (palette[0][c] + palette[1][c]) / 2;

    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        uint32_t index = 3;
        if (!transparent[i]) {
            int best = std::numeric_limits<int>::max();
            for (uint32_t p = 0; p < 3; ++p) {
                int error = 0;
                for (int c = 0; c < 3; ++c) {
                    const int d = palette[p][c] - int(rgba[i * 4 + c]);
                    error += d * d;
                }
                if (error < best) {
                    best = error;
                    index = p;
                }
            }
        }
        indices |= index << (2 * i);
    }
    block[0] = uint8_t(c0);
    block[1] = uint8_t(c0 >> 8);
    block[2] = uint8_t(c1);
    block[3] = uint8_t(c1 >> 8);
    for (int i = 0; i < 4; ++i)
        block[4 + i] = uint8_t(indices >> (8 * i));
}

// Signed channel block: endpoints as int8, eight-value mode (e0 > e1) with indices chosen
// by nearest value.
void EncodeSignedChannel(const int8_t* values, int stride, uint8_t block[8])
{
    int lo = 127, hi = -127;
    for (int i = 0; i < 16; ++i) {
        const int v = std::max<int>(-127, values[i * stride]);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    uint64_t indices = 0;
    if (hi == lo) {
        // Flat block: both endpoints equal selects the six-value mode; every index 0 is exact.
        block[0] = uint8_t(int8_t(hi));
        block[1] = uint8_t(int8_t(lo));
    } else {
        block[0] = uint8_t(int8_t(hi));
        block[1] = uint8_t(int8_t(lo));
        float palette[8];
        palette[0] = float(hi);
        palette[1] = float(lo);
        for (int i = 1; i < 7; ++i)
            palette[i + 1] = (float(7 - i) * float(hi) + float(i) * float(lo)) / 7.0f;
        for (int i = 0; i < 16; ++i) {
            const float v = float(std::max<int>(-127, values[i * stride]));
            uint64_t best = 0;
            float bestError = std::numeric_limits<float>::max();
            for (uint64_t p = 0; p < 8; ++p) {
                const float error = std::fabs(palette[p] - v);
                if (error < bestError) {
                    bestError = error;
                    best = p;
                }
            }
            indices |= best << (3 * i);
        }
    }
    for (int i = 0; i < 6; ++i)
        block[2 + i] = uint8_t(indices >> (8 * i));
}

// ---- BC7 mode 6 ----

constexpr int kWeights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

struct Bc7Candidate {
    int endpoints[2][4]; // 8-bit values (7 bits and the p-bit)
    int pBits[2];
    int indices[16];
    int error = std::numeric_limits<int>::max();
};

// Picks the best index for every texel for decoded endpoints; answers the squared error.
int ChooseIndices(const uint8_t rgba[64], const int e[2][4], int indices[16])
{
    int palette[16][4];
    for (int w = 0; w < 16; ++w)
        for (int c = 0; c < 4; ++c)
            palette[w][c] = ((64 - kWeights4[w]) * e[0][c] + kWeights4[w] * e[1][c] + 32) >> 6;
    int total = 0;
    for (int i = 0; i < 16; ++i) {
        int best = std::numeric_limits<int>::max(), bestIndex = 0;
        for (int w = 0; w < 16; ++w) {
            int error = 0;
            for (int c = 0; c < 4; ++c) {
                const int d = palette[w][c] - int(rgba[i * 4 + c]);
                error += d * d;
            }
            if (error < best) {
                best = error;
                bestIndex = w;
            }
        }
        indices[i] = bestIndex;
        total += best;
    }
    return total;
}

// Quantises float endpoints to 7 bits plus a p-bit each, trying both p-bits per endpoint.
void Quantise(const uint8_t rgba[64], const float ends[2][4], Bc7Candidate& best)
{
    for (int p0 = 0; p0 < 2; ++p0) {
        for (int p1 = 0; p1 < 2; ++p1) {
            Bc7Candidate candidate;
            candidate.pBits[0] = p0;
            candidate.pBits[1] = p1;
            for (int e = 0; e < 2; ++e) {
                const int p = e == 0 ? p0 : p1;
                for (int c = 0; c < 4; ++c) {
                    const int q = std::clamp(int(std::lround((ends[e][c] - float(p)) / 2.0f)), 0, 127);
                    candidate.endpoints[e][c] = (q << 1) | p;
                }
            }
            candidate.error = ChooseIndices(rgba, candidate.endpoints, candidate.indices);
            if (candidate.error < best.error)
                best = candidate;
        }
    }
}

// Least-squares endpoints for fixed indices.
bool FitEndpoints(const uint8_t rgba[64], const int indices[16], float ends[2][4])
{
    float aa = 0, ab = 0, bb = 0;
    float ax[4] = {}, bx[4] = {};
    for (int i = 0; i < 16; ++i) {
        const float t = float(kWeights4[indices[i]]) / 64.0f;
        const float a = 1.0f - t;
        aa += a * a;
        ab += a * t;
        bb += t * t;
        for (int c = 0; c < 4; ++c) {
            ax[c] += a * float(rgba[i * 4 + c]);
            bx[c] += t * float(rgba[i * 4 + c]);
        }
    }
    const float det = aa * bb - ab * ab;
    if (std::fabs(det) < 1e-6f)
        return false;
    for (int c = 0; c < 4; ++c) {
        ends[0][c] = std::clamp((ax[c] * bb - bx[c] * ab) / det, 0.0f, 255.0f);
        ends[1][c] = std::clamp((bx[c] * aa - ax[c] * ab) / det, 0.0f, 255.0f);
    }
    return true;
}

class BitWriter {
public:
    explicit BitWriter(uint8_t* data) : m_data(data) { std::memset(m_data, 0, 16); }
    void Write(uint32_t value, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i, ++m_position)
            if ((value >> i) & 1u)
                m_data[m_position >> 3] |= uint8_t(1u << (m_position & 7));
    }

private:
    uint8_t* m_data;
    unsigned m_position = 0;
};

} // namespace

void EncodeBC1(const uint8_t rgba[64], uint8_t block[8], float threshold)
{
    const float limit = threshold * 255.0f;
    bool transparent[16];
    bool any = false;
    for (int i = 0; i < 16; ++i) {
        transparent[i] = float(rgba[i * 4 + 3]) < limit;
        any = any || transparent[i];
    }
    if (any) {
        EncodeBC1Transparent(rgba, block, transparent);
        return;
    }
    uint8_t opaque[64];
    std::memcpy(opaque, rgba, 64);
    for (int i = 0; i < 16; ++i)
        opaque[i * 4 + 3] = 255;
    stb_compress_dxt_block(block, opaque, 0, STB_DXT_HIGHQUAL);
}

void EncodeBC2(const uint8_t rgba[64], uint8_t block[16])
{
    for (int i = 0; i < 8; ++i) {
        const unsigned a0 = (unsigned(rgba[(2 * i) * 4 + 3]) * 15 + 127) / 255;
        const unsigned a1 = (unsigned(rgba[(2 * i + 1) * 4 + 3]) * 15 + 127) / 255;
        block[i] = uint8_t(a0 | (a1 << 4));
    }
    uint8_t opaque[64];
    std::memcpy(opaque, rgba, 64);
    for (int i = 0; i < 16; ++i)
        opaque[i * 4 + 3] = 255;
    stb_compress_dxt_block(block + 8, opaque, 0, STB_DXT_HIGHQUAL);
}

void EncodeBC3(const uint8_t rgba[64], uint8_t block[16])
{
    stb_compress_dxt_block(block, rgba, 1, STB_DXT_HIGHQUAL);
}

void EncodeBC4U(const uint8_t red[16], uint8_t block[8])
{
    stb_compress_bc4_block(block, red);
}

void EncodeBC4S(const int8_t red[16], uint8_t block[8])
{
    EncodeSignedChannel(red, 1, block);
}

void EncodeBC5U(const uint8_t redGreen[32], uint8_t block[16])
{
    stb_compress_bc5_block(block, redGreen);
}

void EncodeBC5S(const int8_t redGreen[32], uint8_t block[16])
{
    EncodeSignedChannel(redGreen, 2, block);
    EncodeSignedChannel(redGreen + 1, 2, block + 8);
}

void EncodeBC7(const uint8_t rgba[64], uint8_t block[16])
{
    float points[16][4];
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c)
            points[i][c] = float(rgba[i * 4 + c]);
    float mean[4], axis[4];
    float ends[2][4];
    if (PrincipalAxis<4>(points, 16, mean, axis)) {
        float tMin = std::numeric_limits<float>::max(), tMax = -tMin;
        for (int i = 0; i < 16; ++i) {
            float t = 0.0f;
            for (int c = 0; c < 4; ++c)
                t += (points[i][c] - mean[c]) * axis[c];
            tMin = std::min(tMin, t);
            tMax = std::max(tMax, t);
        }
        for (int c = 0; c < 4; ++c) {
            ends[0][c] = std::clamp(mean[c] + axis[c] * tMin, 0.0f, 255.0f);
            ends[1][c] = std::clamp(mean[c] + axis[c] * tMax, 0.0f, 255.0f);
        }
    } else {
        for (int c = 0; c < 4; ++c)
            ends[0][c] = ends[1][c] = mean[c];
    }

    Bc7Candidate best;
    Quantise(rgba, ends, best);
    for (int iteration = 0; iteration < 2 && best.error > 0; ++iteration) {
        float fitted[2][4];
        if (!FitEndpoints(rgba, best.indices, fitted))
            break;
        const int before = best.error;
        Quantise(rgba, fitted, best);
        if (best.error >= before)
            break;
    }

    // The first texel's index is stored without its top bit: it must be below 8.
    if (best.indices[0] >= 8) {
        std::swap(best.endpoints[0], best.endpoints[1]);
        std::swap(best.pBits[0], best.pBits[1]);
        for (int& index : best.indices)
            index = 15 - index;
    }

    BitWriter out(block);
    out.Write(1u << 6, 7); // mode 6
    for (int c = 0; c < 4; ++c)
        for (int e = 0; e < 2; ++e)
            out.Write(uint32_t(best.endpoints[e][c] >> 1), 7);
    out.Write(uint32_t(best.pBits[0]), 1);
    out.Write(uint32_t(best.pBits[1]), 1);
    for (int i = 0; i < 16; ++i)
        out.Write(uint32_t(best.indices[i]), i == 0 ? 3 : 4);
}

} // namespace Orvane::TexImg::Detail
