#pragma once
// Internal to the toolkit: decoding and encoding of single 4x4 blocks. Texels are in row-major
// order (texel i is at x = i % 4, y = i / 4).
#include <cstdint>

namespace Orvane::TexImg::Detail {

// Partition tables shared by BC6H and BC7.
extern const uint8_t kPartitions2[64][16];
extern const uint8_t kPartitions3[64][16];
extern const uint8_t kAnchor2[64];  // anchor texel of subset 1 in two-subset partitions
extern const uint8_t kAnchor3a[64]; // anchor texel of subset 1 in three-subset partitions
extern const uint8_t kAnchor3b[64]; // anchor texel of subset 2 in three-subset partitions

// Decodes one block of a block-compressed format into 16 float RGBA texels. Values are as the
// format stores them (sRGB variants are not linearised); false for unknown formats.
bool DecodeBlock(uint32_t format, const uint8_t* block, float rgba[64]);

void DecodeBC6H(const uint8_t* block, float rgba[64], bool isSigned);
void DecodeBC7(const uint8_t* block, uint8_t rgba[64]);

// Encoders. rgba holds 16 texels of 8-bit red, green, blue, alpha.
// BC1: texels whose alpha is below threshold * 255 become transparent (three-colour mode).
void EncodeBC1(const uint8_t rgba[64], uint8_t block[8], float threshold);
void EncodeBC2(const uint8_t rgba[64], uint8_t block[16]);
void EncodeBC3(const uint8_t rgba[64], uint8_t block[16]);
// BC4 and BC5: unsigned take 8-bit values, signed take values in -127..127 (one per texel, or
// interleaved red and green for BC5).
void EncodeBC4U(const uint8_t red[16], uint8_t block[8]);
void EncodeBC4S(const int8_t red[16], uint8_t block[8]);
void EncodeBC5U(const uint8_t redGreen[32], uint8_t block[16]);
void EncodeBC5S(const int8_t redGreen[32], uint8_t block[16]);
void EncodeBC7(const uint8_t rgba[64], uint8_t block[16]);

} // namespace Orvane::TexImg::Detail
