// Decoding of BC6H blocks (unsigned and signed half-float RGB).
//
// Each of the 14 modes scatters the bits of its endpoints over the block header; the tables
// below list, in block bit order, which endpoint bits follow the mode bits.
#include "platform/teximg/BlockCodec.h"
#include "platform/teximg/PixelFormat.h"

#include <algorithm>
#include <cstring>

namespace Orvane::TexImg::Detail {

namespace {

// Endpoint fields: w, x, y, z of red, green, blue; D is the partition number.
enum Field : uint8_t { RW, RX, RY, RZ, GW, GX, GY, GZ, BW, BX, BY, BZ, D, None };

struct Segment {
    Field field;
    uint8_t first; // field bit of the first block bit read
    uint8_t count;
    int8_t step;   // +1 ascending field bits, -1 descending
};

struct Bc6hMode {
    uint8_t code;       // mode bits (2 or 5 of them)
    uint8_t modeBits;
    bool transformed;   // x, y, z are deltas from w
    uint8_t regions;
    uint8_t endpointBits;
    uint8_t deltaBits[3];
    Segment segments[28];
};

constexpr Segment S(Field f, uint8_t hi, uint8_t lo) // bits lo..hi, ascending
{
    return {f, lo, uint8_t(hi - lo + 1), 1};
}
constexpr Segment B(Field f, uint8_t bit) { return {f, bit, 1, 1}; }
constexpr Segment Rev(Field f, uint8_t hi, uint8_t lo) // bits hi down to lo
{
    return {f, hi, uint8_t(hi - lo + 1), -1};
}
constexpr Segment End{None, 0, 0, 0};

// clang-format off
constexpr Bc6hMode kModes[14] = {
    {0x00, 2, true, 2, 10, {5, 5, 5}, {B(GY,4), B(BY,4), B(BZ,4), S(RW,9,0), S(GW,9,0), S(BW,9,0), S(RX,4,0), B(GZ,4),
        S(GY,3,0), S(GX,4,0), B(BZ,0), S(GZ,3,0), S(BX,4,0), B(BZ,1), S(BY,3,0), S(RY,4,0), B(BZ,2), S(RZ,4,0),
        B(BZ,3), S(D,4,0), End}},
    {0x01, 2, true, 2, 7, {6, 6, 6}, {B(GY,5), B(GZ,4), B(GZ,5), S(RW,6,0), B(BZ,0), B(BZ,1), B(BY,4), S(GW,6,0),
        B(BY,5), B(BZ,2), B(GY,4), S(BW,6,0), B(BZ,3), B(BZ,5), B(BZ,4), S(RX,5,0), S(GY,3,0), S(GX,5,0), S(GZ,3,0),
        S(BX,5,0), S(BY,3,0), S(RY,5,0), S(RZ,5,0), S(D,4,0), End}},
    {0x02, 5, true, 2, 11, {5, 4, 4}, {S(RW,9,0), S(GW,9,0), S(BW,9,0), S(RX,4,0), B(RW,10), S(GY,3,0), S(GX,3,0),
        B(GW,10), B(BZ,0), S(GZ,3,0), S(BX,3,0), B(BW,10), B(BZ,1), S(BY,3,0), S(RY,4,0), B(BZ,2), S(RZ,4,0),
        B(BZ,3), S(D,4,0), End}},
    {0x06, 5, true, 2, 11, {4, 5, 4}, {S(RW,9,0), S(GW,9,0), S(BW,9,0), S(RX,3,0), B(RW,10), B(GZ,4), S(GY,3,0),
        S(GX,4,0), B(GW,10), S(GZ,3,0), S(BX,3,0), B(BW,10), B(BZ,1), S(BY,3,0), S(RY,3,0), B(BZ,0), B(BZ,2),
        S(RZ,3,0), B(GY,4), B(BZ,3), S(D,4,0), End}},
    {0x0a, 5, true, 2, 11, {4, 4, 5}, {S(RW,9,0), S(GW,9,0), S(BW,9,0), S(RX,3,0), B(RW,10), B(BY,4), S(GY,3,0),
        S(GX,3,0), B(GW,10), B(BZ,0), S(GZ,3,0), S(BX,4,0), B(BW,10), S(BY,3,0), S(RY,3,0), B(BZ,1), B(BZ,2),
        S(RZ,3,0), B(BZ,4), B(BZ,3), S(D,4,0), End}},
    {0x0e, 5, true, 2, 9, {5, 5, 5}, {S(RW,8,0), B(BY,4), S(GW,8,0), B(GY,4), S(BW,8,0), B(BZ,4), S(RX,4,0), B(GZ,4),
        S(GY,3,0), S(GX,4,0), B(BZ,0), S(GZ,3,0), S(BX,4,0), B(BZ,1), S(BY,3,0), S(RY,4,0), B(BZ,2), S(RZ,4,0),
        B(BZ,3), S(D,4,0), End}},
    {0x12, 5, true, 2, 8, {6, 5, 5}, {S(RW,7,0), B(GZ,4), B(BY,4), S(GW,7,0), B(BZ,2), B(GY,4), S(BW,7,0), B(BZ,3),
        B(BZ,4), S(RX,5,0), S(GY,3,0), S(GX,4,0), B(BZ,0), S(GZ,3,0), S(BX,4,0), B(BZ,1), S(BY,3,0), S(RY,5,0),
        S(RZ,5,0), S(D,4,0), End}},
    {0x16, 5, true, 2, 8, {5, 6, 5}, {S(RW,7,0), B(BZ,0), B(BY,4), S(GW,7,0), B(GY,5), B(GY,4), S(BW,7,0), B(GZ,5),
        B(BZ,4), S(RX,4,0), B(GZ,4), S(GY,3,0), S(GX,5,0), S(GZ,3,0), S(BX,4,0), B(BZ,1), S(BY,3,0), S(RY,4,0),
        B(BZ,2), S(RZ,4,0), B(BZ,3), S(D,4,0), End}},
    {0x1a, 5, true, 2, 8, {5, 5, 6}, {S(RW,7,0), B(BZ,1), B(BY,4), S(GW,7,0), B(BY,5), B(GY,4), S(BW,7,0), B(BZ,5),
        B(BZ,4), S(RX,4,0), B(GZ,4), S(GY,3,0), S(GX,4,0), B(BZ,0), S(GZ,3,0), S(BX,5,0), S(BY,3,0), S(RY,4,0),
        B(BZ,2), S(RZ,4,0), B(BZ,3), S(D,4,0), End}},
    {0x1e, 5, false, 2, 6, {6, 6, 6}, {S(RW,5,0), B(GZ,4), B(BZ,0), B(BZ,1), B(BY,4), S(GW,5,0), B(GY,5), B(BY,5),
        B(BZ,2), B(GY,4), S(BW,5,0), B(GZ,5), B(BZ,3), B(BZ,5), B(BZ,4), S(RX,5,0), S(GY,3,0), S(GX,5,0),
        S(GZ,3,0), S(BX,5,0), S(BY,3,0), S(RY,5,0), S(RZ,5,0), S(D,4,0), End}},
    {0x03, 5, false, 1, 10, {10, 10, 10}, {S(RW,9,0), S(GW,9,0), S(BW,9,0), S(RX,9,0), S(GX,9,0), S(BX,9,0), End}},
    {0x07, 5, true, 1, 11, {9, 9, 9}, {S(RW,9,0), S(GW,9,0), S(BW,9,0), S(RX,8,0), B(RW,10), S(GX,8,0), B(GW,10),
        S(BX,8,0), B(BW,10), End}},
    {0x0b, 5, true, 1, 12, {8, 8, 8}, {S(RW,9,0), S(GW,9,0), S(BW,9,0), S(RX,7,0), Rev(RW,11,10), S(GX,7,0),
        Rev(GW,11,10), S(BX,7,0), Rev(BW,11,10), End}},
    {0x0f, 5, true, 1, 16, {4, 4, 4}, {S(RW,9,0), S(GW,9,0), S(BW,9,0), S(RX,3,0), Rev(RW,15,10), S(GX,3,0),
        Rev(GW,15,10), S(BX,3,0), Rev(BW,15,10), End}},
};
// clang-format on

class Bits {
public:
    explicit Bits(const uint8_t* data) : m_data(data) {}
    uint32_t Read(unsigned count)
    {
        uint32_t value = 0;
        for (unsigned i = 0; i < count && m_position < 128; ++i, ++m_position)
            value |= uint32_t((m_data[m_position >> 3] >> (m_position & 7)) & 1u) << i;
        return value;
    }

private:
    const uint8_t* m_data;
    unsigned m_position = 0;
};

int SignExtend(int value, unsigned bits)
{
    const int shift = 32 - int(bits);
    return int(uint32_t(value) << shift) >> shift;
}

int Unquantize(int value, unsigned bits, bool isSigned)
{
    if (!isSigned) {
        if (bits >= 15)
            return value;
        if (value == 0)
            return 0;
        if (value == (1 << bits) - 1)
            return 0xffff;
        return ((value << 16) + 0x8000) >> bits;
    }
    if (bits >= 16)
        return value;
    bool negative = false;
    if (value < 0) {
        negative = true;
        value = -value;
    }
    int result;
    if (value == 0)
        result = 0;
    else if (value >= (1 << (bits - 1)) - 1)
        result = 0x7fff;
    else
        result = ((value << 15) + 0x4000) >> (bits - 1);
    return negative ? -result : result;
}

uint16_t FinishUnquantize(int value, bool isSigned)
{
    if (!isSigned)
        return uint16_t((value * 31) >> 6);
    if (value < 0)
        return uint16_t(0x8000 | (((-value) * 31) >> 5));
    return uint16_t((value * 31) >> 5);
}

} // namespace

void DecodeBC6H(const uint8_t* block, float rgba[64], bool isSigned)
{
    Bits bits(block);
    uint32_t code = bits.Read(2);
    if (code > 1)
        code |= bits.Read(3) << 2;
    const Bc6hMode* mode = nullptr;
    for (const Bc6hMode& m : kModes)
        if (m.code == code)
            mode = &m;
    if (!mode) { // reserved mode: black
        for (int i = 0; i < 16; ++i) {
            rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 0.0f;
            rgba[i * 4 + 3] = 1.0f;
        }
        return;
    }

    int fields[D + 1] = {};
    for (const Segment& segment : mode->segments) {
        if (segment.field == None)
            break;
        for (unsigned i = 0; i < segment.count; ++i)
            fields[segment.field] |= int(bits.Read(1)) << (segment.first + segment.step * int(i));
    }

    // Endpoints per channel: w, x, y, z (two regions) or w, x (one region).
    const unsigned epb = mode->endpointBits;
    const unsigned count = mode->regions * 2u;
    int endpoints[4][3] = {};
    for (unsigned c = 0; c < 3; ++c) {
        const Field base = Field(c * 4);
        int w = fields[base];
        if (isSigned)
            w = SignExtend(w, epb);
        endpoints[0][c] = w;
        for (unsigned e = 1; e < count; ++e) {
            int v = fields[base + e];
            if (mode->transformed) {
                v = (w + SignExtend(v, mode->deltaBits[c])) & ((1 << epb) - 1);
                if (isSigned)
                    v = SignExtend(v, epb);
            } else if (isSigned) {
                v = SignExtend(v, epb);
            }
            endpoints[e][c] = v;
        }
    }
    for (unsigned e = 0; e < count; ++e)
        for (unsigned c = 0; c < 3; ++c)
            endpoints[e][c] = Unquantize(endpoints[e][c], epb, isSigned);

    static const int weights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
    static const int weights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};
    const unsigned partition = unsigned(fields[D]) & 31;
    for (unsigned i = 0; i < 16; ++i) {
        unsigned region = 0, indexBits = 4;
        bool anchor = i == 0;
        if (mode->regions == 2) {
            region = kPartitions2[partition][i];
            indexBits = 3;
            anchor = anchor || i == kAnchor2[partition];
        }
        const unsigned index = bits.Read(indexBits - (anchor ? 1 : 0));
        const int w = mode->regions == 2 ? weights3[index] : weights4[index];
        const int* e0 = endpoints[2 * region];
        const int* e1 = endpoints[2 * region + 1];
        for (unsigned c = 0; c < 3; ++c) {
            const int value = ((64 - w) * e0[c] + w * e1[c] + 32) >> 6;
            rgba[i * 4 + c] = HalfToFloat(FinishUnquantize(value, isSigned));
        }
        rgba[i * 4 + 3] = 1.0f;
    }
}

} // namespace Orvane::TexImg::Detail
