#include "platform/teximg/TexImg.h"
#include "platform/teximg/ImageChain.h"
#include "platform/gpu/Format.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace Orvane::TexImg {

const char* ResultText(Result result)
{
    switch (result) {
    case Result::Ok: return "ok";
    case Result::InvalidArg: return "invalid argument";
    case Result::InvalidData: return "invalid or truncated data";
    case Result::NotSupported: return "not supported";
    case Result::OutOfMemory: return "out of memory";
    case Result::WriteFault: return "write fault";
    case Result::DeviceFault: return "device fault";
    }
    return "unknown result";
}

bool IsCompressed(uint32_t format)
{
    const Gpu::FormatInfo* info = Gpu::GetFormatInfo(format);
    return info && info->IsCompressed();
}

bool IsSRGB(uint32_t format)
{
    const Gpu::FormatInfo* info = Gpu::GetFormatInfo(format);
    return info && info->Has(Gpu::FORMAT_FLAG_SRGB);
}

bool IsTypeless(uint32_t format)
{
    const Gpu::FormatInfo* info = Gpu::GetFormatInfo(format);
    return info && info->Has(Gpu::FORMAT_FLAG_TYPELESS);
}

bool ComputePitch(uint32_t format, size_t width, size_t height, size_t& rowPitch, size_t& slicePitch)
{
    const Gpu::FormatInfo* info = Gpu::GetFormatInfo(format);
    if (!info || width == 0 || height == 0 || width > Detail::kMaxDimension || height > Detail::kMaxDimension)
        return false;
    rowPitch = ((width + info->blockWidth - 1) / info->blockWidth) * info->blockBytes;
    slicePitch = rowPitch * ((height + info->blockHeight - 1) / info->blockHeight);
    return true;
}

size_t CountMips(size_t width, size_t height, size_t depth)
{
    size_t count = 1;
    size_t largest = std::max({width, height, depth});
    while (largest > 1) {
        largest >>= 1;
        ++count;
    }
    return count;
}

size_t TexMetadata::ComputeIndex(size_t mip, size_t item, size_t slice) const
{
    if (mip >= mipLevels)
        return SIZE_MAX;
    if (dimension == TEX_DIMENSION_TEXTURE3D) {
        if (item > 0)
            return SIZE_MAX;
        size_t index = 0;
        size_t d = depth;
        for (size_t level = 0; level < mip; ++level) {
            index += d;
            d = std::max<size_t>(1, d >> 1);
        }
        return slice < d ? index + slice : SIZE_MAX;
    }
    if (slice > 0 || item >= arraySize)
        return SIZE_MAX;
    return item * mipLevels + mip;
}

namespace Detail {

Result ValidateMetadata(const TexMetadata& metadata, TexMetadata& normalised)
{
    normalised = metadata;
    if (!Gpu::GetFormatInfo(metadata.format))
        return Result::NotSupported;
    if (metadata.width == 0 || metadata.height == 0 || metadata.depth == 0 || metadata.arraySize == 0)
        return Result::InvalidArg;
    switch (metadata.dimension) {
    case TEX_DIMENSION_TEXTURE1D:
        if (metadata.height != 1 || metadata.depth != 1 || metadata.IsCubemap() || metadata.width > kMaxDimension ||
            metadata.arraySize > kMaxArraySize)
            return Result::InvalidArg;
        break;
    case TEX_DIMENSION_TEXTURE2D:
        if (metadata.depth != 1 || metadata.width > kMaxDimension || metadata.height > kMaxDimension ||
            metadata.arraySize > kMaxArraySize)
            return Result::InvalidArg;
        if (metadata.IsCubemap() && metadata.arraySize % 6 != 0)
            return Result::InvalidArg;
        break;
    case TEX_DIMENSION_TEXTURE3D:
        if (metadata.arraySize != 1 || metadata.IsCubemap() || metadata.width > kMaxVolumeDimension ||
            metadata.height > kMaxVolumeDimension || metadata.depth > kMaxVolumeDimension)
            return Result::InvalidArg;
        break;
    default:
        return Result::InvalidArg;
    }
    const size_t fullChain = CountMips(metadata.width, metadata.height,
                                       metadata.dimension == TEX_DIMENSION_TEXTURE3D ? metadata.depth : 1);
    if (metadata.mipLevels == 0)
        normalised.mipLevels = fullChain;
    else if (metadata.mipLevels > fullChain)
        return Result::InvalidArg;
    return Result::Ok;
}

bool ComputeChainSize(const TexMetadata& m, uint64_t& imageCount, uint64_t& totalBytes)
{
    imageCount = 0;
    totalBytes = 0;
    const size_t items = m.dimension == TEX_DIMENSION_TEXTURE3D ? 1 : m.arraySize;
    for (size_t item = 0; item < items; ++item) {
        size_t w = m.width, h = m.height, d = m.dimension == TEX_DIMENSION_TEXTURE3D ? m.depth : 1;
        for (size_t mip = 0; mip < m.mipLevels; ++mip) {
            size_t rowPitch = 0, slicePitch = 0;
            if (!ComputePitch(m.format, w, h, rowPitch, slicePitch))
                return false;
            imageCount += d;
            totalBytes += uint64_t(slicePitch) * d;
            if (totalBytes > kMaxChainBytes)
                return false;
            w = std::max<size_t>(1, w >> 1);
            h = std::max<size_t>(1, h >> 1);
            d = std::max<size_t>(1, d >> 1);
        }
    }
    return true;
}

Result ValidateChain(const Image* images, size_t imageCount, const TexMetadata& metadata)
{
    TexMetadata m;
    if (Result r = ValidateMetadata(metadata, m); r != Result::Ok)
        return r;
    if (metadata.mipLevels == 0)
        return Result::InvalidArg;
    uint64_t expectedCount = 0, totalBytes = 0;
    if (!ComputeChainSize(m, expectedCount, totalBytes))
        return Result::InvalidArg;
    if (!images || imageCount != expectedCount)
        return Result::InvalidArg;

    size_t index = 0;
    auto check = [&](size_t w, size_t h) {
        const Image& image = images[index++];
        size_t rowPitch = 0, slicePitch = 0;
        ComputePitch(m.format, w, h, rowPitch, slicePitch);
        const size_t rows = IsCompressed(m.format) ? (h + 3) / 4 : h;
        return image.width == w && image.height == h && image.format == m.format && image.pixels &&
               image.rowPitch >= rowPitch && image.slicePitch >= image.rowPitch * (rows - 1) + rowPitch;
    };
    const size_t items = m.dimension == TEX_DIMENSION_TEXTURE3D ? 1 : m.arraySize;
    for (size_t item = 0; item < items; ++item) {
        size_t w = m.width, h = m.height, d = m.dimension == TEX_DIMENSION_TEXTURE3D ? m.depth : 1;
        for (size_t mip = 0; mip < m.mipLevels; ++mip) {
            for (size_t slice = 0; slice < d; ++slice)
                if (!check(w, h))
                    return Result::InvalidArg;
            w = std::max<size_t>(1, w >> 1);
            h = std::max<size_t>(1, h >> 1);
            d = std::max<size_t>(1, d >> 1);
        }
    }
    return Result::Ok;
}

TexMetadata MetadataOf(const Image& image)
{
    TexMetadata m;
    m.width = image.width;
    m.height = image.height;
    m.depth = 1;
    m.arraySize = 1;
    m.mipLevels = 1;
    m.format = image.format;
    m.dimension = TEX_DIMENSION_TEXTURE2D;
    return m;
}

} // namespace Detail

Result ScratchImage::Initialize(const TexMetadata& metadata)
{
    Release();
    TexMetadata m;
    if (Result r = Detail::ValidateMetadata(metadata, m); r != Result::Ok)
        return r;
    uint64_t imageCount = 0, totalBytes = 0;
    if (!Detail::ComputeChainSize(m, imageCount, totalBytes))
        return Result::InvalidArg;

    try {
        m_memory.assign(size_t(totalBytes), 0);
        m_images.reserve(size_t(imageCount));
    } catch (const std::bad_alloc&) {
        Release();
        return Result::OutOfMemory;
    }

    uint8_t* cursor = m_memory.data();
    auto addImage = [&](size_t w, size_t h) {
        Image image;
        image.width = w;
        image.height = h;
        image.format = m.format;
        ComputePitch(m.format, w, h, image.rowPitch, image.slicePitch);
        image.pixels = cursor;
        cursor += image.slicePitch;
        m_images.push_back(image);
    };
    if (m.dimension == TEX_DIMENSION_TEXTURE3D) {
        size_t w = m.width, h = m.height, d = m.depth;
        for (size_t mip = 0; mip < m.mipLevels; ++mip) {
            for (size_t slice = 0; slice < d; ++slice)
                addImage(w, h);
            w = std::max<size_t>(1, w >> 1);
            h = std::max<size_t>(1, h >> 1);
            d = std::max<size_t>(1, d >> 1);
        }
    } else {
        for (size_t item = 0; item < m.arraySize; ++item) {
            size_t w = m.width, h = m.height;
            for (size_t mip = 0; mip < m.mipLevels; ++mip) {
                addImage(w, h);
                w = std::max<size_t>(1, w >> 1);
                h = std::max<size_t>(1, h >> 1);
            }
        }
    }
    m_metadata = m;
    return Result::Ok;
}

Result ScratchImage::Initialize2D(uint32_t format, size_t width, size_t height, size_t arraySize, size_t mipLevels)
{
    TexMetadata m;
    m.width = width;
    m.height = height;
    m.depth = 1;
    m.arraySize = arraySize;
    m.mipLevels = mipLevels;
    m.format = format;
    m.dimension = TEX_DIMENSION_TEXTURE2D;
    return Initialize(m);
}

void ScratchImage::Release()
{
    m_metadata = TexMetadata();
    m_images.clear();
    m_images.shrink_to_fit();
    m_memory.clear();
    m_memory.shrink_to_fit();
}

const Image* ScratchImage::GetImage(size_t mip, size_t item, size_t slice) const
{
    const size_t index = m_metadata.ComputeIndex(mip, item, slice);
    return index < m_images.size() ? &m_images[index] : nullptr;
}

} // namespace Orvane::TexImg
