// Format conversion and bilinear resizing, both through float RGBA rows.
#include "platform/teximg/TexImg.h"
#include "platform/teximg/ImageChain.h"
#include "platform/teximg/PixelFormat.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace Orvane::TexImg {

using Detail::HasCodec;
using Detail::PackRow;
using Detail::UnpackRow;

// ---- Convert ----------------------------------------------------------------------------------

Result Convert(const Image* images, size_t imageCount, const TexMetadata& metadata, uint32_t format,
               uint32_t /*filter*/, float threshold, ScratchImage& result)
{
    result.Release();
    if (Result r = Detail::ValidateChain(images, imageCount, metadata); r != Result::Ok)
        return r;
    if (!HasCodec(metadata.format) || !HasCodec(format))
        return Result::NotSupported;

    TexMetadata target = metadata;
    target.format = format;
    if (Result r = result.Initialize(target); r != Result::Ok)
        return r;

    // sRGB curves apply only when exactly one side is sRGB; otherwise values pass as they are.
    const bool decode = IsSRGB(metadata.format) && !IsSRGB(format);
    const bool encode = IsSRGB(format) && !IsSRGB(metadata.format);
    std::vector<float> row;
    try {
        row.resize(metadata.width * 4);
    } catch (const std::bad_alloc&) {
        result.Release();
        return Result::OutOfMemory;
    }
    for (size_t i = 0; i < imageCount; ++i) {
        const Image& src = images[i];
        const Image& dst = result.GetImages()[i];
        for (size_t y = 0; y < src.height; ++y) {
            UnpackRow(src.format, src.pixels + y * src.rowPitch, src.width, row.data(), decode);
            PackRow(format, row.data(), src.width, dst.pixels + y * dst.rowPitch, threshold, encode);
        }
    }
    return Result::Ok;
}

Result Convert(const Image& source, uint32_t format, uint32_t filter, float threshold, ScratchImage& result)
{
    return Convert(&source, 1, Detail::MetadataOf(source), format, filter, threshold, result);
}

// ---- Resize -----------------------------------------------------------------------------------

namespace {

struct Tap {
    size_t first;
    size_t second;
    float weight; // of the second sample
};

// Sample centres are aligned: destination texel x covers source position (x + 0.5) * ratio - 0.5.
std::vector<Tap> MakeTaps(size_t sourceSize, size_t targetSize)
{
    std::vector<Tap> taps(targetSize);
    const double ratio = double(sourceSize) / double(targetSize);
    for (size_t x = 0; x < targetSize; ++x) {
        const double position = std::max(0.0, (double(x) + 0.5) * ratio - 0.5);
        const size_t first = std::min(size_t(position), sourceSize - 1);
        const size_t second = std::min(first + 1, sourceSize - 1);
        taps[x] = {first, second, float(position - double(first))};
    }
    return taps;
}

void ResizeOne(const Image& src, const Image& dst, float threshold)
{
    const bool srgb = IsSRGB(src.format); // filter in linear light
    const std::vector<Tap> columns = MakeTaps(src.width, dst.width);
    const std::vector<Tap> rows = MakeTaps(src.height, dst.height);

    // Two unpacked source rows are kept, reloaded only when the taps move on.
    std::vector<float> upper(src.width * 4), lower(src.width * 4), out(dst.width * 4);
    size_t upperIndex = SIZE_MAX, lowerIndex = SIZE_MAX;
    auto load = [&](std::vector<float>& buffer, size_t& loaded, size_t index) {
        if (loaded != index) {
            UnpackRow(src.format, src.pixels + index * src.rowPitch, src.width, buffer.data(), srgb);
            loaded = index;
        }
    };
    for (size_t y = 0; y < dst.height; ++y) {
        const Tap& ty = rows[y];
        if (lowerIndex == ty.first) {
            std::swap(upper, lower);
            std::swap(upperIndex, lowerIndex);
        }
        load(upper, upperIndex, ty.first);
        load(lower, lowerIndex, ty.second);
        for (size_t x = 0; x < dst.width; ++x) {
            const Tap& tx = columns[x];
            for (int c = 0; c < 4; ++c) {
                const float top = upper[tx.first * 4 + c] * (1.0f - tx.weight) + upper[tx.second * 4 + c] * tx.weight;
                const float bottom = lower[tx.first * 4 + c] * (1.0f - tx.weight) + lower[tx.second * 4 + c] * tx.weight;
                out[x * 4 + c] = top * (1.0f - ty.weight) + bottom * ty.weight;
            }
        }
        PackRow(dst.format, out.data(), dst.width, dst.pixels + y * dst.rowPitch, threshold, srgb);
    }
}

} // namespace

Result Resize(const Image* images, size_t imageCount, const TexMetadata& metadata, size_t width, size_t height,
              uint32_t /*filter*/, ScratchImage& result)
{
    result.Release();
    if (Result r = Detail::ValidateChain(images, imageCount, metadata); r != Result::Ok)
        return r;
    if (width == 0 || height == 0 || width > Detail::kMaxDimension || height > Detail::kMaxDimension)
        return Result::InvalidArg;
    if (metadata.dimension == TEX_DIMENSION_TEXTURE3D)
        return Result::NotSupported;
    if (metadata.dimension == TEX_DIMENSION_TEXTURE1D && height != 1)
        return Result::InvalidArg;
    if (!HasCodec(metadata.format))
        return Result::NotSupported;

    TexMetadata target = metadata;
    target.width = width;
    target.height = height;
    target.mipLevels = 1;
    if (Result r = result.Initialize(target); r != Result::Ok)
        return r;
    try {
        for (size_t item = 0; item < metadata.arraySize; ++item)
            ResizeOne(images[metadata.ComputeIndex(0, item, 0)], *result.GetImage(0, item, 0), TEX_THRESHOLD_DEFAULT);
    } catch (const std::bad_alloc&) {
        result.Release();
        return Result::OutOfMemory;
    }
    return Result::Ok;
}

Result Resize(const Image& source, size_t width, size_t height, uint32_t filter, ScratchImage& result)
{
    return Resize(&source, 1, Detail::MetadataOf(source), width, height, filter, result);
}

} // namespace Orvane::TexImg
