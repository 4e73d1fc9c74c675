// Compress and Decompress over whole chains, block row by block row.
#include "platform/teximg/TexImg.h"
#include "platform/teximg/BlockCodec.h"
#include "platform/teximg/ImageChain.h"
#include "platform/teximg/PixelFormat.h"
#include "platform/gpu/Format.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace Orvane::TexImg {

namespace {

enum class Codec { None, BC1, BC2, BC3, BC4U, BC4S, BC5U, BC5S, BC7 };

Codec EncoderFor(uint32_t format)
{
    switch (format) {
    case 70: case 71: case 72: return Codec::BC1;
    case 73: case 74: case 75: return Codec::BC2;
    case 76: case 77: case 78: return Codec::BC3;
    case 79: case 80: return Codec::BC4U;
    case 81: return Codec::BC4S;
    case 82: case 83: return Codec::BC5U;
    case 84: return Codec::BC5S;
    case 97: case 98: case 99: return Codec::BC7;
    default: return Codec::None;
    }
}

uint8_t ToUnorm8(float v)
{
    if (!(v > 0.0f))
        return 0;
    return uint8_t(std::min(255.0f, std::floor(v * 255.0f + 0.5f)));
}

int8_t ToSnorm8(float v)
{
    if (std::isnan(v))
        return 0;
    const float s = std::clamp(v, -1.0f, 1.0f) * 127.0f;
    return int8_t(s < 0 ? -std::floor(-s + 0.5f) : std::floor(s + 0.5f));
}

void EncodeOne(Codec codec, const float* texels, uint8_t* block, float threshold)
{
    uint8_t rgba[64];
    for (int i = 0; i < 64; ++i)
        rgba[i] = ToUnorm8(texels[i]);
    switch (codec) {
    case Codec::BC1: Detail::EncodeBC1(rgba, block, threshold); break;
    case Codec::BC2: Detail::EncodeBC2(rgba, block); break;
    case Codec::BC3: Detail::EncodeBC3(rgba, block); break;
    case Codec::BC7: Detail::EncodeBC7(rgba, block); break;
    case Codec::BC4U: {
        uint8_t red[16];
        for (int i = 0; i < 16; ++i)
            red[i] = rgba[i * 4];
        Detail::EncodeBC4U(red, block);
        break;
    }
    case Codec::BC5U: {
        uint8_t rg[32];
        for (int i = 0; i < 16; ++i) {
            rg[i * 2] = rgba[i * 4];
            rg[i * 2 + 1] = rgba[i * 4 + 1];
        }
        Detail::EncodeBC5U(rg, block);
        break;
    }
    case Codec::BC4S: {
        int8_t red[16];
        for (int i = 0; i < 16; ++i)
            red[i] = ToSnorm8(texels[i * 4]);
        Detail::EncodeBC4S(red, block);
        break;
    }
    case Codec::BC5S: {
        int8_t rg[32];
        for (int i = 0; i < 16; ++i) {
            rg[i * 2] = ToSnorm8(texels[i * 4]);
            rg[i * 2 + 1] = ToSnorm8(texels[i * 4 + 1]);
        }
        Detail::EncodeBC5S(rg, block);
        break;
    }
    case Codec::None: break;
    }
}

void CompressImage(const Image& src, const Image& dst, Codec codec, float threshold, bool decode, bool encode)
{
    const size_t blockBytes = Gpu::GetFormatInfo(dst.format)->blockBytes;
    const size_t blocksWide = (src.width + 3) / 4, blocksHigh = (src.height + 3) / 4;
    std::vector<float> rows(4 * src.width * 4);
    for (size_t by = 0; by < blocksHigh; ++by) {
        // Texels past the edge repeat the last row and column.
        for (size_t r = 0; r < 4; ++r) {
            const size_t y = std::min(by * 4 + r, src.height - 1);
            Detail::UnpackRow(src.format, src.pixels + y * src.rowPitch, src.width, rows.data() + r * src.width * 4,
                              decode);
        }
        if (encode) // colour only; alpha is never sRGB-encoded
            for (size_t k = 0; k < rows.size(); k += 4)
                for (size_t c = 0; c < 3; ++c)
                    rows[k + c] = Detail::LinearToSrgb(std::clamp(rows[k + c], 0.0f, 1.0f));
        for (size_t bx = 0; bx < blocksWide; ++bx) {
            float texels[64];
            for (size_t i = 0; i < 16; ++i) {
                const size_t x = std::min(bx * 4 + (i & 3), src.width - 1);
                const float* from = rows.data() + ((i >> 2) * src.width + x) * 4;
                std::copy(from, from + 4, texels + i * 4);
            }
            EncodeOne(codec, texels, dst.pixels + by * dst.rowPitch + bx * blockBytes, threshold);
        }
    }
}

} // namespace

Result Compress(const Image* images, size_t imageCount, const TexMetadata& metadata, uint32_t format,
                uint32_t /*compress*/, float threshold, ScratchImage& result)
{
    result.Release();
    if (Result r = Detail::ValidateChain(images, imageCount, metadata); r != Result::Ok)
        return r;
    const Codec codec = EncoderFor(format);
    if (codec == Codec::None || !Detail::HasCodec(metadata.format))
        return Result::NotSupported;

    TexMetadata target = metadata;
    target.format = format;
    if (Result r = result.Initialize(target); r != Result::Ok)
        return r;
    const bool decode = IsSRGB(metadata.format) && !IsSRGB(format);
    const bool encode = IsSRGB(format) && !IsSRGB(metadata.format);
    try {
        for (size_t i = 0; i < imageCount; ++i)
            CompressImage(images[i], result.GetImages()[i], codec, threshold, decode, encode);
    } catch (const std::bad_alloc&) {
        result.Release();
        return Result::OutOfMemory;
    }
    return Result::Ok;
}

Result Compress(const Image& source, uint32_t format, uint32_t compress, float threshold, ScratchImage& result)
{
    return Compress(&source, 1, Detail::MetadataOf(source), format, compress, threshold, result);
}

namespace {

uint32_t DefaultDecodedFormat(uint32_t format)
{
    switch (format) {
    case 72: case 75: case 78: case 99: return 29; // R8G8B8A8_UNORM_SRGB
    case 79: case 80: return 61;                   // R8_UNORM
    case 81: return 63;                            // R8_SNORM
    case 82: case 83: return 49;                   // R8G8_UNORM
    case 84: return 51;                            // R8G8_SNORM
    case 94: case 95: case 96: return 10;          // R16G16B16A16_FLOAT
    default: return 28;                            // R8G8B8A8_UNORM
    }
}

void DecompressImage(const Image& src, const Image& dst, bool decode, bool encode)
{
    const size_t blockBytes = Gpu::GetFormatInfo(src.format)->blockBytes;
    const size_t blocksWide = (src.width + 3) / 4, blocksHigh = (src.height + 3) / 4;
    std::vector<float> rows(4 * blocksWide * 4 * 4);
    const size_t stride = blocksWide * 4 * 4; // floats per unpacked row
    for (size_t by = 0; by < blocksHigh; ++by) {
        for (size_t bx = 0; bx < blocksWide; ++bx) {
            float texels[64];
            Detail::DecodeBlock(src.format, src.pixels + by * src.rowPitch + bx * blockBytes, texels);
            for (size_t i = 0; i < 16; ++i)
                std::copy(texels + i * 4, texels + i * 4 + 4, rows.data() + (i >> 2) * stride + (bx * 4 + (i & 3)) * 4);
        }
        for (size_t r = 0; r < 4 && by * 4 + r < src.height; ++r) {
            float* row = rows.data() + r * stride;
            if (decode)
                for (size_t x = 0; x < src.width; ++x)
                    for (int c = 0; c < 3; ++c)
                        row[x * 4 + c] = Detail::SrgbToLinear(row[x * 4 + c]);
            Detail::PackRow(dst.format, row, src.width, dst.pixels + (by * 4 + r) * dst.rowPitch,
                            TEX_THRESHOLD_DEFAULT, encode);
        }
    }
}

} // namespace

Result Decompress(const Image* images, size_t imageCount, const TexMetadata& metadata, uint32_t format,
                  ScratchImage& result)
{
    result.Release();
    if (Result r = Detail::ValidateChain(images, imageCount, metadata); r != Result::Ok)
        return r;
    if (!IsCompressed(metadata.format))
        return Result::InvalidArg;
    if (format == 0)
        format = DefaultDecodedFormat(metadata.format);
    if (!Detail::HasCodec(format))
        return Result::NotSupported;

    TexMetadata target = metadata;
    target.format = format;
    if (Result r = result.Initialize(target); r != Result::Ok)
        return r;
    const bool decode = IsSRGB(metadata.format) && !IsSRGB(format);
    const bool encode = IsSRGB(format) && !IsSRGB(metadata.format);
    try {
        for (size_t i = 0; i < imageCount; ++i)
            DecompressImage(images[i], result.GetImages()[i], decode, encode);
    } catch (const std::bad_alloc&) {
        result.Release();
        return Result::OutOfMemory;
    }
    return Result::Ok;
}

Result Decompress(const Image& source, uint32_t format, ScratchImage& result)
{
    return Decompress(&source, 1, Detail::MetadataOf(source), format, result);
}

} // namespace Orvane::TexImg
