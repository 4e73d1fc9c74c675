#include "platform/teximg/PixelFormat.h"
#include "platform/teximg/TexImg.h"
#include "platform/gpu/Format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace Orvane::TexImg::Detail {

namespace {

constexpr ChannelKind U = ChannelKind::Unorm;
constexpr ChannelKind SN = ChannelKind::Snorm;
constexpr ChannelKind UI = ChannelKind::Uint;
constexpr ChannelKind SI = ChannelKind::Sint;
constexpr ChannelKind F = ChannelKind::Float;

constexpr uint8_t CR = 0, CG = 1, CB = 2, CA = 3;

constexpr FormatLayout Four(uint32_t code, uint8_t bits, ChannelKind k)
{
    return {code, false, 4, {{CR, 0, bits, k}, {CG, bits, bits, k}, {CB, uint8_t(bits * 2), bits, k}, {CA, uint8_t(bits * 3), bits, k}}};
}
constexpr FormatLayout Three(uint32_t code, uint8_t bits, ChannelKind k)
{
    return {code, false, 3, {{CR, 0, bits, k}, {CG, bits, bits, k}, {CB, uint8_t(bits * 2), bits, k}, {}}};
}
constexpr FormatLayout Two(uint32_t code, uint8_t bits, ChannelKind k)
{
    return {code, false, 2, {{CR, 0, bits, k}, {CG, bits, bits, k}, {}, {}}};
}
constexpr FormatLayout One(uint32_t code, uint8_t bits, ChannelKind k)
{
    return {code, false, 1, {{CR, 0, bits, k}, {}, {}, {}}};
}
constexpr FormatLayout Channels(uint32_t code, std::initializer_list<ChannelLayout> list)
{
    FormatLayout layout{code, false, 0, {}};
    for (const ChannelLayout& ch : list)
        layout.channels[layout.channelCount++] = ch;
    return layout;
}

// Typeless families unpack as their most common typed member (float for 32-bit channels,
// unorm otherwise), the simplest reading that keeps the bits meaningful.
constexpr FormatLayout kLayouts[] = {
    Four(1, 32, F), Four(2, 32, F), Four(3, 32, UI), Four(4, 32, SI),
    Three(5, 32, F), Three(6, 32, F), Three(7, 32, UI), Three(8, 32, SI),
    Four(9, 16, U), Four(10, 16, F), Four(11, 16, U), Four(12, 16, UI), Four(13, 16, SN), Four(14, 16, SI),
    Two(15, 32, F), Two(16, 32, F), Two(17, 32, UI), Two(18, 32, SI),
    Channels(19, {{CR, 0, 32, F}, {CG, 32, 8, UI}}),
    Channels(20, {{CR, 0, 32, F}, {CG, 32, 8, UI}}),
    Channels(21, {{CR, 0, 32, F}}),
    Channels(22, {{CG, 32, 8, UI}}),
    Channels(23, {{CR, 0, 10, U}, {CG, 10, 10, U}, {CB, 20, 10, U}, {CA, 30, 2, U}}),
    Channels(24, {{CR, 0, 10, U}, {CG, 10, 10, U}, {CB, 20, 10, U}, {CA, 30, 2, U}}),
    Channels(25, {{CR, 0, 10, UI}, {CG, 10, 10, UI}, {CB, 20, 10, UI}, {CA, 30, 2, UI}}),
    Channels(26, {{CR, 0, 11, F}, {CG, 11, 11, F}, {CB, 22, 10, F}}),
    Four(27, 8, U), Four(28, 8, U), Four(29, 8, U), Four(30, 8, UI), Four(31, 8, SN), Four(32, 8, SI),
    Two(33, 16, U), Two(34, 16, F), Two(35, 16, U), Two(36, 16, UI), Two(37, 16, SN), Two(38, 16, SI),
    One(39, 32, F), One(40, 32, F), One(41, 32, F), One(42, 32, UI), One(43, 32, SI),
    Channels(44, {{CR, 0, 24, U}, {CG, 24, 8, UI}}),
    Channels(45, {{CR, 0, 24, U}, {CG, 24, 8, UI}}),
    Channels(46, {{CR, 0, 24, U}}),
    Channels(47, {{CG, 24, 8, UI}}),
    Two(48, 8, U), Two(49, 8, U), Two(50, 8, UI), Two(51, 8, SN), Two(52, 8, SI),
    One(53, 16, U), One(54, 16, F), One(55, 16, U), One(56, 16, U), One(57, 16, UI), One(58, 16, SN), One(59, 16, SI),
    One(60, 8, U), One(61, 8, U), One(62, 8, UI), One(63, 8, SN), One(64, 8, SI),
    Channels(65, {{CA, 0, 8, U}}),
    {67, true, 0, {}},
    Channels(85, {{CB, 0, 5, U}, {CG, 5, 6, U}, {CR, 11, 5, U}}),
    Channels(86, {{CB, 0, 5, U}, {CG, 5, 5, U}, {CR, 10, 5, U}, {CA, 15, 1, U}}),
    Channels(87, {{CB, 0, 8, U}, {CG, 8, 8, U}, {CR, 16, 8, U}, {CA, 24, 8, U}}),
    Channels(88, {{CB, 0, 8, U}, {CG, 8, 8, U}, {CR, 16, 8, U}}),
    Channels(90, {{CB, 0, 8, U}, {CG, 8, 8, U}, {CR, 16, 8, U}, {CA, 24, 8, U}}),
    Channels(91, {{CB, 0, 8, U}, {CG, 8, 8, U}, {CR, 16, 8, U}, {CA, 24, 8, U}}),
    Channels(92, {{CB, 0, 8, U}, {CG, 8, 8, U}, {CR, 16, 8, U}}),
    Channels(93, {{CB, 0, 8, U}, {CG, 8, 8, U}, {CR, 16, 8, U}}),
    Channels(115, {{CB, 0, 4, U}, {CG, 4, 4, U}, {CR, 8, 4, U}, {CA, 12, 4, U}}),
};

// ---- bit access over a texel of up to 128 bits ----
uint64_t ReadBits(const uint8_t* texel, unsigned offset, unsigned bits)
{
    uint64_t value = 0;
    for (unsigned i = 0; i < bits; ++i) {
        const unsigned bit = offset + i;
        value |= uint64_t((texel[bit >> 3] >> (bit & 7)) & 1u) << i;
    }
    return value;
}

void WriteBits(uint8_t* texel, unsigned offset, unsigned bits, uint64_t value)
{
    if ((offset & 7) == 0 && (bits & 7) == 0) {
        for (unsigned i = 0; i < bits / 8; ++i)
            texel[offset / 8 + i] = uint8_t(value >> (8 * i));
        return;
    }
    for (unsigned i = 0; i < bits; ++i) {
        const unsigned bit = offset + i;
        const uint8_t mask = uint8_t(1u << (bit & 7));
        if ((value >> i) & 1u)
            texel[bit >> 3] |= mask;
        else
            texel[bit >> 3] &= uint8_t(~mask);
    }
}

uint64_t ReadBitsFast(const uint8_t* texel, unsigned offset, unsigned bits)
{
    if ((offset & 7) == 0 && (bits & 7) == 0) {
        uint64_t value = 0;
        for (unsigned i = 0; i < bits / 8; ++i)
            value |= uint64_t(texel[offset / 8 + i]) << (8 * i);
        return value;
    }
    return ReadBits(texel, offset, bits);
}

// ---- small floats (unsigned 5-bit exponent, as in R11G11B10) ----
float SmallFloatToFloat(uint32_t raw, unsigned mantissaBits)
{
    const uint32_t exponent = raw >> mantissaBits;
    const uint32_t mantissa = raw & ((1u << mantissaBits) - 1);
    const float scale = float(1u << mantissaBits);
    if (exponent == 31)
        return mantissa ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    if (exponent == 0)
        return std::ldexp(float(mantissa) / scale, -14);
    return std::ldexp(1.0f + float(mantissa) / scale, int(exponent) - 15);
}

uint32_t FloatToSmallFloat(float value, unsigned mantissaBits)
{
    const uint32_t infinity = 31u << mantissaBits;
    if (std::isnan(value))
        return infinity | 1u;
    if (!(value > 0.0f))
        return 0;
    if (std::isinf(value))
        return infinity;
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const int exponent = int(bits >> 23) - 127 + 15;
    if (exponent <= 0) {
        // Subnormal in the small format: round the scaled value to nearest even.
        const float scaled = std::ldexp(value, 14 + int(mantissaBits));
        return uint32_t(std::nearbyint(scaled));
    }
    const unsigned shift = 23 - mantissaBits;
    const uint32_t mantissa = bits & 0x7fffff;
    uint32_t result = (uint32_t(exponent) << mantissaBits) | (mantissa >> shift);
    const uint32_t rest = mantissa & ((1u << shift) - 1);
    const uint32_t half = 1u << (shift - 1);
    if (rest > half || (rest == half && (result & 1u)))
        ++result;
    // Finite values past the largest finite number saturate rather than become infinite.
    return std::min(result, infinity - 1);
}

// ---- shared exponent ----
void UnpackSharedExponent(uint32_t raw, float* rgb)
{
    const int exponent = int(raw >> 27) - 15 - 9;
    for (int c = 0; c < 3; ++c)
        rgb[c] = std::ldexp(float((raw >> (9 * c)) & 0x1ff), exponent);
}

uint32_t PackSharedExponent(const float* rgb)
{
    constexpr float kMax = 65408.0f; // (511 / 512) * 2^16
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::isnan(rgb[i]) ? 0.0f : std::clamp(rgb[i], 0.0f, kMax);
    const float maxValue = std::max({c[0], c[1], c[2]});
    int exponent = std::max(-16, int(std::floor(std::log2(std::max(maxValue, 1e-30f))))) + 1 + 15;
    exponent = std::clamp(exponent, 0, 31);
    double denominator = std::ldexp(1.0, exponent - 15 - 9);
    if (int(std::floor(maxValue / denominator + 0.5)) == 512 && exponent < 31) {
        ++exponent;
        denominator *= 2.0;
    }
    uint32_t result = uint32_t(exponent) << 27;
    for (int i = 0; i < 3; ++i) {
        const uint32_t m = std::min<uint32_t>(511, uint32_t(std::floor(c[i] / denominator + 0.5)));
        result |= m << (9 * i);
    }
    return result;
}

float UnpackChannel(uint64_t raw, const ChannelLayout& ch)
{
    const unsigned bits = ch.bits;
    switch (ch.kind) {
    case ChannelKind::Unorm:
        return float(double(raw) / double((uint64_t(1) << bits) - 1));
    case ChannelKind::Snorm: {
        const int64_t v = int64_t(raw << (64 - bits)) >> (64 - bits);
        const double scale = double((int64_t(1) << (bits - 1)) - 1);
        return float(std::max(-1.0, double(v) / scale));
    }
    case ChannelKind::Uint:
        return float(raw);
    case ChannelKind::Sint:
        return float(int64_t(raw << (64 - bits)) >> (64 - bits));
    case ChannelKind::Float:
        if (bits == 32)
            return std::bit_cast<float>(uint32_t(raw));
        if (bits == 16)
            return HalfToFloat(uint16_t(raw));
        return SmallFloatToFloat(uint32_t(raw), bits == 11 ? 6 : 5);
    }
    return 0.0f;
}

uint64_t PackChannel(float value, const ChannelLayout& ch, float threshold)
{
    const unsigned bits = ch.bits;
    const uint64_t mask = (bits == 64) ? ~uint64_t(0) : ((uint64_t(1) << bits) - 1);
    switch (ch.kind) {
    case ChannelKind::Unorm: {
        if (std::isnan(value))
            return 0;
        if (bits == 1 && ch.target == 3)
            return value >= threshold ? 1 : 0;
        const double v = std::clamp(double(value), 0.0, 1.0);
        return uint64_t(std::floor(v * double(mask) + 0.5));
    }
    case ChannelKind::Snorm: {
        if (std::isnan(value))
            return 0;
        const double scale = double((int64_t(1) << (bits - 1)) - 1);
        const double v = std::clamp(double(value), -1.0, 1.0) * scale;
        const int64_t r = int64_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
        return uint64_t(r) & mask;
    }
    case ChannelKind::Uint: {
        if (std::isnan(value))
            return 0;
        const double v = std::clamp(double(value), 0.0, double(mask));
        return uint64_t(std::floor(v + 0.5));
    }
    case ChannelKind::Sint: {
        if (std::isnan(value))
            return 0;
        const double hi = double((int64_t(1) << (bits - 1)) - 1);
        const double v = std::clamp(double(value), -hi - 1.0, hi);
        const int64_t r = int64_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
        return uint64_t(r) & mask;
    }
    case ChannelKind::Float:
        if (bits == 32)
            return std::bit_cast<uint32_t>(value);
        if (bits == 16)
            return FloatToHalf(value);
        return FloatToSmallFloat(value, bits == 11 ? 6 : 5);
    }
    return 0;
}

} // namespace

const FormatLayout* FindFormatLayout(uint32_t format)
{
    for (const FormatLayout& layout : kLayouts)
        if (layout.code == format)
            return &layout;
    return nullptr;
}

bool HasCodec(uint32_t format)
{
    return FindFormatLayout(format) && Gpu::GetFormatInfo(format);
}

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    const uint32_t exponent = (half >> 10) & 0x1f;
    const uint32_t mantissa = half & 0x3ff;
    if (exponent == 0) {
        const float v = std::ldexp(float(mantissa), -24);
        return sign ? -v : v;
    }
    if (exponent == 31)
        return std::bit_cast<float>(sign | 0x7f800000u | (mantissa << 13));
    return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
}

uint16_t FloatToHalf(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    const uint32_t magnitude = bits & 0x7fffffff;
    if (magnitude >= 0x7f800000) // infinity or NaN
        return uint16_t(sign | 0x7c00 | (magnitude > 0x7f800000 ? 0x200 : 0));
    if (magnitude < 0x38800000) { // below the smallest normal half
        const float scaled = std::bit_cast<float>(magnitude) * 16777216.0f; // 2^24, exact
        return uint16_t(sign | uint16_t(std::nearbyint(scaled)));
    }
    uint32_t half = (((magnitude >> 23) - 112) << 10) | ((magnitude & 0x7fffff) >> 13);
    const uint32_t rest = magnitude & 0x1fff;
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1)))
        ++half;
    if (half >= 0x7c00)
        half = 0x7c00;
    return uint16_t(sign | half);
}

float SrgbToLinear(float value)
{
    if (!(value > 0.04045f))
        return value / 12.92f;
    return float(std::pow((double(value) + 0.055) / 1.055, 2.4));
}

float LinearToSrgb(float value)
{
    if (!(value > 0.0031308f))
        return value * 12.92f;
    return float(1.055 * std::pow(double(value), 1.0 / 2.4) - 0.055);
}

bool UnpackRow(uint32_t format, const uint8_t* source, size_t width, float* rgba, bool decodeSrgb)
{
    const FormatLayout* layout = FindFormatLayout(format);
    const Gpu::FormatInfo* info = Gpu::GetFormatInfo(format);
    if (!layout || !info)
        return false;
    const size_t bytes = info->blockBytes;
    const bool srgb = decodeSrgb && info->Has(Gpu::FORMAT_FLAG_SRGB);
    for (size_t x = 0; x < width; ++x) {
        const uint8_t* texel = source + x * bytes;
        float* out = rgba + x * 4;
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        if (layout->sharedExponent) {
            UnpackSharedExponent(uint32_t(ReadBitsFast(texel, 0, 32)), out);
            continue;
        }
        for (unsigned c = 0; c < layout->channelCount; ++c) {
            const ChannelLayout& ch = layout->channels[c];
            out[ch.target] = UnpackChannel(ReadBitsFast(texel, ch.offset, ch.bits), ch);
        }
        if (srgb)
            for (int c = 0; c < 3; ++c)
                out[c] = SrgbToLinear(out[c]);
    }
    return true;
}

bool PackRow(uint32_t format, const float* rgba, size_t width, uint8_t* dest, float threshold, bool encodeSrgb)
{
    const FormatLayout* layout = FindFormatLayout(format);
    const Gpu::FormatInfo* info = Gpu::GetFormatInfo(format);
    if (!layout || !info)
        return false;
    const size_t bytes = info->blockBytes;
    const bool srgb = encodeSrgb && info->Has(Gpu::FORMAT_FLAG_SRGB);
    for (size_t x = 0; x < width; ++x) {
        uint8_t* texel = dest + x * bytes;
        const float* in = rgba + x * 4;
        std::memset(texel, 0, bytes);
        if (layout->sharedExponent) {
            WriteBits(texel, 0, 32, PackSharedExponent(in));
            continue;
        }
        for (unsigned c = 0; c < layout->channelCount; ++c) {
            const ChannelLayout& ch = layout->channels[c];
            float value = in[ch.target];
            if (srgb && ch.target < 3)
                value = LinearToSrgb(std::clamp(value, 0.0f, 1.0f));
            WriteBits(texel, ch.offset, ch.bits, PackChannel(value, ch, threshold));
        }
    }
    return true;
}

} // namespace Orvane::TexImg::Detail
