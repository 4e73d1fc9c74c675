#pragma once
// Internal to the toolkit: the channel layout of each uncompressed format's texels (which
// channels where and of what kind), and unpacking/packing of rows to and from float RGBA.
// Sizes, flags and the set of formats come from the GPU format table (platform/gpu/Format.h).
#include <cstddef>
#include <cstdint>

namespace Orvane::TexImg::Detail {

enum class ChannelKind : uint8_t { Unorm, Snorm, Uint, Sint, Float };

struct ChannelLayout {
    uint8_t target; // 0 red, 1 green, 2 blue, 3 alpha
    uint8_t offset; // first bit within the texel, little-endian
    uint8_t bits;
    ChannelKind kind;
};

struct FormatLayout {
    uint32_t code;
    bool sharedExponent; // R9G9B9E5: three mantissas and one exponent
    uint8_t channelCount;
    ChannelLayout channels[4];
};

// Null for block-compressed formats and codes the toolkit does not know.
const FormatLayout* FindFormatLayout(uint32_t format);

// Unpacks one row of width texels (not block-compressed) to float RGBA; missing colour
// channels read 0 and missing alpha reads 1. decodeSrgb linearises sRGB formats.
bool UnpackRow(uint32_t format, const uint8_t* source, size_t width, float* rgba, bool decodeSrgb);
// Packs float RGBA into width texels, rounding to nearest and clamping to each channel's range;
// a 1-bit alpha channel is set where alpha >= threshold. encodeSrgb encodes sRGB formats.
bool PackRow(uint32_t format, const float* rgba, size_t width, uint8_t* dest, float threshold, bool encodeSrgb);
bool HasCodec(uint32_t format);

float HalfToFloat(uint16_t half);
uint16_t FloatToHalf(float value);
float SrgbToLinear(float value);
float LinearToSrgb(float value);

} // namespace Orvane::TexImg::Detail
