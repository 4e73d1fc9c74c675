// Decoding of BC1 to BC5 and BC7 blocks, and the partition tables of BC6H and BC7.
#include "platform/teximg/BlockCodec.h"

#include <algorithm>
#include <utility>

namespace Orvane::TexImg::Detail {

// clang-format off
const uint8_t kPartitions2[64][16] = {
    {0,0,1,1,0,0,1,1,0,0,1,1,0,0,1,1}, {0,0,0,1,0,0,0,1,0,0,0,1,0,0,0,1},
    {0,1,1,1,0,1,1,1,0,1,1,1,0,1,1,1}, {0,0,0,1,0,0,1,1,0,0,1,1,0,1,1,1},
    {0,0,0,0,0,0,0,1,0,0,0,1,0,0,1,1}, {0,0,1,1,0,1,1,1,0,1,1,1,1,1,1,1},
    {0,0,0,1,0,0,1,1,0,1,1,1,1,1,1,1}, {0,0,0,0,0,0,0,1,0,0,1,1,0,1,1,1},
    {0,0,0,0,0,0,0,0,0,0,0,1,0,0,1,1}, {0,0,1,1,0,1,1,1,1,1,1,1,1,1,1,1},
    {0,0,0,0,0,0,0,1,0,1,1,1,1,1,1,1}, {0,0,0,0,0,0,0,0,0,0,0,1,0,1,1,1},
    {0,0,0,1,0,1,1,1,1,1,1,1,1,1,1,1}, {0,0,0,0,0,0,0,0,1,1,1,1,1,1,1,1},
    {0,0,0,0,1,1,1,1,1,1,1,1,1,1,1,1}, {0,0,0,0,0,0,0,0,0,0,0,0,1,1,1,1},
    {0,0,0,0,1,0,0,0,1,1,1,0,1,1,1,1}, {0,1,1,1,0,0,0,1,0,0,0,0,0,0,0,0},
    {0,0,0,0,0,0,0,0,1,0,0,0,1,1,1,0}, {0,1,1,1,0,0,1,1,0,0,0,1,0,0,0,0},
    {0,0,1,1,0,0,0,1,0,0,0,0,0,0,0,0}, {0,0,0,0,1,0,0,0,1,1,0,0,1,1,1,0},
    {0,0,0,0,0,0,0,0,1,0,0,0,1,1,0,0}, {0,1,1,1,0,0,1,1,0,0,1,1,0,0,0,1},
    {0,0,1,1,0,0,0,1,0,0,0,1,0,0,0,0}, {0,0,0,0,1,0,0,0,1,0,0,0,1,1,0,0},
    {0,1,1,0,0,1,1,0,0,1,1,0,0,1,1,0}, {0,0,1,1,0,1,1,0,0,1,1,0,1,1,0,0},
    {0,0,0,1,0,1,1,1,1,1,1,0,1,0,0,0}, {0,0,0,0,1,1,1,1,1,1,1,1,0,0,0,0},
    {0,1,1,1,0,0,0,1,1,0,0,0,1,1,1,0}, {0,0,1,1,1,0,0,1,1,0,0,1,1,1,0,0},
    {0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1}, {0,0,0,0,1,1,1,1,0,0,0,0,1,1,1,1},
    {0,1,0,1,1,0,1,0,0,1,0,1,1,0,1,0}, {0,0,1,1,0,0,1,1,1,1,0,0,1,1,0,0},
    {0,0,1,1,1,1,0,0,0,0,1,1,1,1,0,0}, {0,1,0,1,0,1,0,1,1,0,1,0,1,0,1,0},
    {0,1,1,0,1,0,0,1,0,1,1,0,1,0,0,1}, {0,1,0,1,1,0,1,0,1,0,1,0,0,1,0,1},
    {0,1,1,1,0,0,1,1,1,1,0,0,1,1,1,0}, {0,0,0,1,0,0,1,1,1,1,0,0,1,0,0,0},
    {0,0,1,1,0,0,1,0,0,1,0,0,1,1,0,0}, {0,0,1,1,1,0,1,1,1,1,0,1,1,1,0,0},
    {0,1,1,0,1,0,0,1,1,0,0,1,0,1,1,0}, {0,0,1,1,1,1,0,0,1,1,0,0,0,0,1,1},
    {0,1,1,0,0,1,1,0,1,0,0,1,1,0,0,1}, {0,0,0,0,0,1,1,0,0,1,1,0,0,0,0,0},
    {0,1,0,0,1,1,1,0,0,1,0,0,0,0,0,0}, {0,0,1,0,0,1,1,1,0,0,1,0,0,0,0,0},
    {0,0,0,0,0,0,1,0,0,1,1,1,0,0,1,0}, {0,0,0,0,0,1,0,0,1,1,1,0,0,1,0,0},
    {0,1,1,0,1,1,0,0,1,0,0,1,0,0,1,1}, {0,0,1,1,0,1,1,0,1,1,0,0,1,0,0,1},
    {0,1,1,0,0,0,1,1,1,0,0,1,1,1,0,0}, {0,0,1,1,1,0,0,1,1,1,0,0,0,1,1,0},
    {0,1,1,0,1,1,0,0,1,1,0,0,1,0,0,1}, {0,1,1,0,0,0,1,1,0,0,1,1,1,0,0,1},
    {0,1,1,1,1,1,1,0,1,0,0,0,0,0,0,1}, {0,0,0,1,1,0,0,0,1,1,1,0,0,1,1,1},
    {0,0,0,0,1,1,1,1,0,0,1,1,0,0,1,1}, {0,0,1,1,0,0,1,1,1,1,1,1,0,0,0,0},
    {0,0,1,0,0,0,1,0,1,1,1,0,1,1,1,0}, {0,1,0,0,0,1,0,0,0,1,1,1,0,1,1,1},
};

const uint8_t kPartitions3[64][16] = {
    {0,0,1,1,0,0,1,1,0,2,2,1,2,2,2,2}, {0,0,0,1,0,0,1,1,2,2,1,1,2,2,2,1},
    {0,0,0,0,2,0,0,1,2,2,1,1,2,2,1,1}, {0,2,2,2,0,0,2,2,0,0,1,1,0,1,1,1},
    {0,0,0,0,0,0,0,0,1,1,2,2,1,1,2,2}, {0,0,1,1,0,0,1,1,0,0,2,2,0,0,2,2},
    {0,0,2,2,0,0,2,2,1,1,1,1,1,1,1,1}, {0,0,1,1,0,0,1,1,2,2,1,1,2,2,1,1},
    {0,0,0,0,0,0,0,0,1,1,1,1,2,2,2,2}, {0,0,0,0,1,1,1,1,1,1,1,1,2,2,2,2},
    {0,0,0,0,1,1,1,1,2,2,2,2,2,2,2,2}, {0,0,1,2,0,0,1,2,0,0,1,2,0,0,1,2},
    {0,1,1,2,0,1,1,2,0,1,1,2,0,1,1,2}, {0,1,2,2,0,1,2,2,0,1,2,2,0,1,2,2},
    {0,0,1,1,0,1,1,2,1,1,2,2,1,2,2,2}, {0,0,1,1,2,0,0,1,2,2,0,0,2,2,2,0},
    {0,0,0,1,0,0,1,1,0,1,1,2,1,1,2,2}, {0,1,1,1,0,0,1,1,2,0,0,1,2,2,0,0},
    {0,0,0,0,1,1,2,2,1,1,2,2,1,1,2,2}, {0,0,2,2,0,0,2,2,0,0,2,2,1,1,1,1},
    {0,1,1,1,0,1,1,1,0,2,2,2,0,2,2,2}, {0,0,0,1,0,0,0,1,2,2,2,1,2,2,2,1},
    {0,0,0,0,0,0,1,1,0,1,2,2,0,1,2,2}, {0,0,0,0,1,1,0,0,2,2,1,0,2,2,1,0},
    {0,1,2,2,0,1,2,2,0,0,1,1,0,0,0,0}, {0,0,1,2,0,0,1,2,1,1,2,2,2,2,2,2},
    {0,1,1,0,1,2,2,1,1,2,2,1,0,1,1,0}, {0,0,0,0,0,1,1,0,1,2,2,1,1,2,2,1},
    {0,0,2,2,1,1,0,2,1,1,0,2,0,0,2,2}, {0,1,1,0,0,1,1,0,2,0,0,2,2,2,2,2},
    {0,0,1,1,0,1,2,2,0,1,2,2,0,0,1,1}, {0,0,0,0,2,0,0,0,2,2,1,1,2,2,2,1},
    {0,0,0,0,0,0,0,2,1,1,2,2,1,2,2,2}, {0,2,2,2,0,0,2,2,0,0,1,2,0,0,1,1},
    {0,0,1,1,0,0,1,2,0,0,2,2,0,2,2,2}, {0,1,2,0,0,1,2,0,0,1,2,0,0,1,2,0},
    {0,0,0,0,1,1,1,1,2,2,2,2,0,0,0,0}, {0,1,2,0,1,2,0,1,2,0,1,2,0,1,2,0},
    {0,1,2,0,2,0,1,2,1,2,0,1,0,1,2,0}, {0,0,1,1,2,2,0,0,1,1,2,2,0,0,1,1},
    {0,0,1,1,1,1,2,2,2,2,0,0,0,0,1,1}, {0,1,0,1,0,1,0,1,2,2,2,2,2,2,2,2},
    {0,0,0,0,0,0,0,0,2,1,2,1,2,1,2,1}, {0,0,2,2,1,1,2,2,0,0,2,2,1,1,2,2},
    {0,0,2,2,0,0,1,1,0,0,2,2,0,0,1,1}, {0,2,2,0,1,2,2,1,0,2,2,0,1,2,2,1},
    {0,1,0,1,2,2,2,2,2,2,2,2,0,1,0,1}, {0,0,0,0,2,1,2,1,2,1,2,1,2,1,2,1},
    {0,1,0,1,0,1,0,1,0,1,0,1,2,2,2,2}, {0,2,2,2,0,1,1,1,0,2,2,2,0,1,1,1},
    {0,0,0,2,1,1,1,2,0,0,0,2,1,1,1,2}, {0,0,0,0,2,1,1,2,2,1,1,2,2,1,1,2},
    {0,2,2,2,0,1,1,1,0,1,1,1,0,2,2,2}, {0,0,0,2,1,1,1,2,1,1,1,2,0,0,0,2},
    {0,1,1,0,0,1,1,0,0,1,1,0,2,2,2,2}, {0,0,0,0,0,0,0,0,2,1,1,2,2,1,1,2},
    {0,1,1,0,0,1,1,0,2,2,2,2,2,2,2,2}, {0,0,2,2,0,0,1,1,0,0,1,1,0,0,2,2},
    {0,0,2,2,1,1,2,2,1,1,2,2,0,0,2,2}, {0,0,0,0,0,0,0,0,0,0,0,0,2,1,1,2},
    {0,0,0,2,0,0,0,1,0,0,0,2,0,0,0,1}, {0,2,2,2,1,2,2,2,0,2,2,2,1,2,2,2},
    {0,1,0,1,2,2,2,2,2,2,2,2,2,2,2,2}, {0,1,1,1,2,0,1,1,2,2,0,1,2,2,2,0},
};

const uint8_t kAnchor2[64] = {
    15,15,15,15,15,15,15,15, 15,15,15,15,15,15,15,15,
    15, 2, 8, 2, 2, 8, 8,15,  2, 8, 2, 2, 8, 8, 2, 2,
    15,15, 6, 8, 2, 8,15,15,  2, 8, 2, 2, 2,15,15, 6,
     6, 2, 6, 8,15,15, 2, 2, 15,15,15,15,15, 2, 2,15,
};

const uint8_t kAnchor3a[64] = {
     3, 3,15,15, 8, 3,15,15,  8, 8, 6, 6, 6, 5, 3, 3,
     3, 3, 8,15, 3, 3, 6,10,  5, 8, 8, 6, 8, 5,15,15,
     8,15, 3, 5, 6,10, 8,15, 15, 3,15, 5,15,15,15,15,
     3,15, 5, 5, 5, 8, 5,10,  5,10, 8,13,15,12, 3, 3,
};

const uint8_t kAnchor3b[64] = {
    15, 8, 8, 3,15,15, 3, 8, 15,15,15,15,15,15,15, 8,
    15, 8,15, 3,15, 8,15, 8,  3,15, 6,10,15,15,10, 8,
    15, 3,15,10,10, 8, 9,10,  6,15, 8,15, 3, 6, 6, 8,
    15, 3,15,15,15,15,15,15, 15,15,15,15, 3,15,15, 8,
};
// clang-format on

namespace {

void Expand565(uint16_t c, float* rgb)
{
    const unsigned r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = float((r << 3) | (r >> 2));
    rgb[1] = float((g << 2) | (g >> 4));
    rgb[2] = float((b << 3) | (b >> 2));
}

// Colour part of BC1, BC2 and BC3 (texel values 0..255). BC2 and BC3 always use four colours.
void DecodeColorBlock(const uint8_t* block, float* rgba, bool allowTransparent)
{
    const uint16_t c0 = uint16_t(block[0] | (block[1] << 8));
    const uint16_t c1 = uint16_t(block[2] | (block[3] << 8));
    float palette[4][4] = {};
    Expand565(c0, palette[0]);
    Expand565(c1, palette[1]);
    palette[0][3] = palette[1][3] = palette[2][3] = palette[3][3] = 255.0f;
    if (c0 > c1 || !allowTransparent) {
        for (int c = 0; c < 3; ++c) {
            palette[2][c] = (2.0f * palette[0][c] + palette[1][c]) / 3.0f;
            palette[3][c] = (palette[0][c] + 2.0f * palette[1][c]) / 3.0f;
        }
    } else {
        for (int c = 0; c < 3; ++c)
            palette[2][c] = (palette[0][c] + palette[1][c]) / 2.0f;
        palette[3][3] = 0.0f; // transparent black
    }
    const uint32_t indices = uint32_t(block[4]) | (uint32_t(block[5]) << 8) | (uint32_t(block[6]) << 16) |
                             (uint32_t(block[7]) << 24);
    for (int i = 0; i < 16; ++i) {
        const float* p = palette[(indices >> (2 * i)) & 3];
        for (int c = 0; c < 4; ++c)
            rgba[i * 4 + c] = p[c];
    }
}

// Eight interpolated values of a BC3 alpha / BC4 / BC5 channel block, written to one channel.
void DecodeChannelBlock(const uint8_t* block, float* rgba, int channel, bool isSigned)
{
    float palette[8];
    float e0, e1, lowest, highest, scale;
    bool eightValues;
    if (isSigned) {
        const int s0 = std::max<int>(-127, int8_t(block[0]));
        const int s1 = std::max<int>(-127, int8_t(block[1]));
        e0 = float(s0);
        e1 = float(s1);
        eightValues = int8_t(block[0]) > int8_t(block[1]);
        lowest = -127.0f;
        highest = 127.0f;
        scale = 127.0f;
    } else {
        e0 = float(block[0]);
        e1 = float(block[1]);
        eightValues = block[0] > block[1];
        lowest = 0.0f;
        highest = 255.0f;
        scale = 255.0f;
    }
    palette[0] = e0;
    palette[1] = e1;
    if (eightValues) {
        for (int i = 1; i < 7; ++i)
            palette[i + 1] = (float(7 - i) * e0 + float(i) * e1) / 7.0f;
    } else {
        for (int i = 1; i < 5; ++i)
            palette[i + 1] = (float(5 - i) * e0 + float(i) * e1) / 5.0f;
        palette[6] = lowest;
        palette[7] = highest;
    }
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i)
        indices |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        rgba[i * 4 + channel] = palette[(indices >> (3 * i)) & 7] / scale;
}

class BitReader {
public:
    explicit BitReader(const uint8_t* data) : m_data(data) {}
    uint32_t Read(unsigned count)
    {
        uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i, ++m_position) {
            if (m_position >= 128)
                break;
            value |= uint32_t((m_data[m_position >> 3] >> (m_position & 7)) & 1u) << i;
        }
        return value;
    }

private:
    const uint8_t* m_data;
    unsigned m_position = 0;
};

struct Bc7Mode {
    uint8_t subsets;
    uint8_t partitionBits;
    uint8_t rotationBits;
    uint8_t selectorBits;
    uint8_t colorBits;
    uint8_t alphaBits;
    uint8_t pBits; // 0 none, 1 one per endpoint, 2 one per subset
    uint8_t indexBits;
    uint8_t secondIndexBits;
};

constexpr Bc7Mode kBc7Modes[8] = {
    {3, 4, 0, 0, 4, 0, 1, 3, 0}, {2, 6, 0, 0, 6, 0, 2, 3, 0}, {3, 6, 0, 0, 5, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 2, 0}, {1, 0, 2, 1, 5, 6, 0, 2, 3}, {1, 0, 2, 0, 7, 8, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 4, 0}, {2, 6, 0, 0, 5, 5, 1, 2, 0},
};

const uint8_t* WeightsFor(unsigned bits)
{
    static const uint8_t w2[4] = {0, 21, 43, 64};
    static const uint8_t w3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
    static const uint8_t w4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};
    return bits == 2 ? w2 : bits == 3 ? w3 : w4;
}

unsigned ExpandTo8(unsigned value, unsigned bits)
{
    value <<= 8 - bits;
    return value | (value >> bits);
}

} // namespace

void DecodeBC7(const uint8_t* block, uint8_t rgba[64])
{
    unsigned mode = 0;
    while (mode < 8 && !((block[0] >> mode) & 1u))
        ++mode;
    if (mode == 8) { // reserved: transparent black
        std::fill(rgba, rgba + 64, uint8_t(0));
        return;
    }
    const Bc7Mode& info = kBc7Modes[mode];
    BitReader bits(block);
    bits.Read(mode + 1);
    const unsigned partition = bits.Read(info.partitionBits);
    const unsigned rotation = bits.Read(info.rotationBits);
    const unsigned selector = bits.Read(info.selectorBits);

    const unsigned endpoints = info.subsets * 2u;
    unsigned ep[6][4] = {};
    for (unsigned c = 0; c < 3; ++c)
        for (unsigned e = 0; e < endpoints; ++e)
            ep[e][c] = bits.Read(info.colorBits);
    for (unsigned e = 0; e < endpoints; ++e)
        ep[e][3] = info.alphaBits ? bits.Read(info.alphaBits) : 255u;

    unsigned colorBits = info.colorBits, alphaBits = info.alphaBits;
    if (info.pBits) {
        unsigned p[6] = {};
        if (info.pBits == 1)
            for (unsigned e = 0; e < endpoints; ++e)
                p[e] = bits.Read(1);
        else
            for (unsigned s = 0; s < info.subsets; ++s)
                p[2 * s] = p[2 * s + 1] = bits.Read(1);
        for (unsigned e = 0; e < endpoints; ++e) {
            for (unsigned c = 0; c < 3; ++c)
                ep[e][c] = (ep[e][c] << 1) | p[e];
            if (info.alphaBits)
                ep[e][3] = (ep[e][3] << 1) | p[e];
        }
        ++colorBits;
        if (alphaBits)
            ++alphaBits;
    }
    for (unsigned e = 0; e < endpoints; ++e) {
        for (unsigned c = 0; c < 3; ++c)
            ep[e][c] = ExpandTo8(ep[e][c], colorBits);
        if (alphaBits)
            ep[e][3] = ExpandTo8(ep[e][3], alphaBits);
    }

    auto subsetOf = [&](unsigned texel) -> unsigned {
        if (info.subsets == 2)
            return kPartitions2[partition][texel];
        if (info.subsets == 3)
            return kPartitions3[partition][texel];
        return 0;
    };
    auto isAnchor = [&](unsigned texel) {
        if (texel == 0)
            return true;
        if (info.subsets == 2)
            return texel == kAnchor2[partition];
        if (info.subsets == 3)
            return texel == kAnchor3a[partition] || texel == kAnchor3b[partition];
        return false;
    };

    unsigned first[16] = {}, second[16] = {};
    for (unsigned i = 0; i < 16; ++i)
        first[i] = bits.Read(info.indexBits - (isAnchor(i) ? 1 : 0));
    if (info.secondIndexBits)
        for (unsigned i = 0; i < 16; ++i)
            second[i] = bits.Read(info.secondIndexBits - (i == 0 ? 1 : 0));

    unsigned colorIndexBits = info.indexBits, alphaIndexBits = info.indexBits;
    const unsigned* colorIndex = first;
    const unsigned* alphaIndex = first;
    if (info.secondIndexBits) {
        alphaIndex = second;
        alphaIndexBits = info.secondIndexBits;
        if (selector) {
            std::swap(colorIndex, alphaIndex);
            std::swap(colorIndexBits, alphaIndexBits);
        }
    }
    const uint8_t* colorWeights = WeightsFor(colorIndexBits);
    const uint8_t* alphaWeights = WeightsFor(alphaIndexBits);

    for (unsigned i = 0; i < 16; ++i) {
        const unsigned s = subsetOf(i);
        const unsigned* e0 = ep[2 * s];
        const unsigned* e1 = ep[2 * s + 1];
        unsigned out[4];
        for (unsigned c = 0; c < 4; ++c) {
            const unsigned w = c < 3 ? colorWeights[colorIndex[i]] : alphaWeights[alphaIndex[i]];
            out[c] = ((64 - w) * e0[c] + w * e1[c] + 32) >> 6;
        }
        if (rotation)
            std::swap(out[3], out[rotation - 1]);
        for (unsigned c = 0; c < 4; ++c)
            rgba[i * 4 + c] = uint8_t(out[c]);
    }
}

bool DecodeBlock(uint32_t format, const uint8_t* block, float rgba[64])
{
    auto scale = [&](int channels) {
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < channels; ++c)
                rgba[i * 4 + c] /= 255.0f;
    };
    auto clearGreenBlue = [&](bool keepGreen) {
        for (int i = 0; i < 16; ++i) {
            if (!keepGreen)
                rgba[i * 4 + 1] = 0.0f;
            rgba[i * 4 + 2] = 0.0f;
            rgba[i * 4 + 3] = 1.0f;
        }
    };
    switch (format) {
    case 70: case 71: case 72:
        DecodeColorBlock(block, rgba, true);
        scale(4);
        return true;
    case 73: case 74: case 75: {
        DecodeColorBlock(block + 8, rgba, false);
        scale(3);
        for (int i = 0; i < 16; ++i)
            rgba[i * 4 + 3] = float((block[i / 2] >> (4 * (i & 1))) & 15) / 15.0f;
        return true;
    }
    case 76: case 77: case 78:
        DecodeColorBlock(block + 8, rgba, false);
        scale(3);
        DecodeChannelBlock(block, rgba, 3, false);
        return true;
    case 79: case 80: case 81:
        DecodeChannelBlock(block, rgba, 0, format == 81);
        clearGreenBlue(false);
        return true;
    case 82: case 83: case 84:
        DecodeChannelBlock(block, rgba, 0, format == 84);
        DecodeChannelBlock(block + 8, rgba, 1, format == 84);
        clearGreenBlue(true);
        return true;
    case 94: case 95: case 96:
        DecodeBC6H(block, rgba, format == 96);
        return true;
    case 97: case 98: case 99: {
        uint8_t texels[64];
        DecodeBC7(block, texels);
        for (int i = 0; i < 64; ++i)
            rgba[i] = float(texels[i]) / 255.0f;
        return true;
    }
    default:
        return false;
    }
}

} // namespace Orvane::TexImg::Detail
