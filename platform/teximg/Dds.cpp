// DDS input from memory and output to memory and files.
//
// A DDS file is the magic "DDS ", a 124-byte header, for extended files a 20-byte header
// naming the DXGI format, then the payload: tightly packed images in chain order (for each
// array item its mips; for volumes, for each mip its depth slices).
#include "platform/teximg/TexImg.h"
#include "platform/teximg/ImageChain.h"
#include "platform/gpu/Format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

namespace Orvane::TexImg {

namespace {

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

constexpr uint32_t kMagic = FourCC('D', 'D', 'S', ' ');
constexpr size_t kHeaderSize = 124;
constexpr size_t kPixelFormatSize = 32;
constexpr size_t kExtendedHeaderSize = 20;

// Header flags
constexpr uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8,
                   DDSD_PIXELFORMAT = 0x1000, DDSD_MIPMAPCOUNT = 0x20000, DDSD_LINEARSIZE = 0x80000,
                   DDSD_DEPTH = 0x800000;
// Pixel format flags
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40,
                   DDPF_LUMINANCE = 0x20000;
// Caps
constexpr uint32_t DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_ALLFACES = 0xFC00, DDSCAPS2_VOLUME = 0x200000;

struct PixelFormat {
    uint32_t flags = 0;
    uint32_t fourCC = 0;
    uint32_t bitCount = 0;
    uint32_t masks[4] = {}; // red, green, blue, alpha
};

// Legacy pixel formats, each with the DXGI format it holds as it is (no conversion).
struct LegacyFormat {
    uint32_t format;
    PixelFormat pf;
};

const LegacyFormat kLegacyFormats[] = {
    {71, {DDPF_FOURCC, FourCC('D', 'X', 'T', '1'), 0, {}}},
    {74, {DDPF_FOURCC, FourCC('D', 'X', 'T', '3'), 0, {}}},
    {77, {DDPF_FOURCC, FourCC('D', 'X', 'T', '5'), 0, {}}},
    {80, {DDPF_FOURCC, FourCC('A', 'T', 'I', '1'), 0, {}}},
    {80, {DDPF_FOURCC, FourCC('B', 'C', '4', 'U'), 0, {}}},
    {83, {DDPF_FOURCC, FourCC('A', 'T', 'I', '2'), 0, {}}},
    {83, {DDPF_FOURCC, FourCC('B', 'C', '5', 'U'), 0, {}}},
    // Direct3D 9 format numbers stored as FourCC.
    {11, {DDPF_FOURCC, 36, 0, {}}},  // A16B16G16R16
    {13, {DDPF_FOURCC, 110, 0, {}}}, // Q16W16V16U16
    {54, {DDPF_FOURCC, 111, 0, {}}}, // R16F
    {34, {DDPF_FOURCC, 112, 0, {}}}, // G16R16F
    {10, {DDPF_FOURCC, 113, 0, {}}}, // A16B16G16R16F
    {41, {DDPF_FOURCC, 114, 0, {}}}, // R32F
    {16, {DDPF_FOURCC, 115, 0, {}}}, // G32R32F
    {2, {DDPF_FOURCC, 116, 0, {}}},  // A32B32G32R32F
    // Masked formats.
    {87, {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000}}}, // A8R8G8B8
    {88, {DDPF_RGB, 0, 32, {0x00ff0000, 0x0000ff00, 0x000000ff, 0}}},                            // X8R8G8B8
    {28, {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, {0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000}}}, // A8B8G8R8
    {85, {DDPF_RGB, 0, 16, {0xf800, 0x07e0, 0x001f, 0}}},                                        // R5G6B5
    {86, {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, {0x7c00, 0x03e0, 0x001f, 0x8000}}},                 // A1R5G5B5
    {115, {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, {0x0f00, 0x00f0, 0x000f, 0xf000}}},                // A4R4G4B4
    {61, {DDPF_LUMINANCE, 0, 8, {0xff, 0, 0, 0}}},                                                // L8
    {56, {DDPF_LUMINANCE, 0, 16, {0xffff, 0, 0, 0}}},                                             // L16
    {65, {DDPF_ALPHA, 0, 8, {0, 0, 0, 0xff}}},                                                    // A8
};

uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void Write32(std::vector<uint8_t>& out, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = uint8_t(value >> (8 * i));
}

uint32_t LegacyFormatOf(const PixelFormat& pf)
{
    if (pf.flags & DDPF_FOURCC) {
        for (const LegacyFormat& legacy : kLegacyFormats)
            if ((legacy.pf.flags & DDPF_FOURCC) && legacy.pf.fourCC == pf.fourCC)
                return legacy.format;
        return 0;
    }
    const uint32_t kind = pf.flags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA);
    for (const LegacyFormat& legacy : kLegacyFormats) {
        if (legacy.pf.flags & DDPF_FOURCC)
            continue;
        const uint32_t legacyKind = legacy.pf.flags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA);
        if (!(kind & legacyKind) || legacy.pf.bitCount != pf.bitCount)
            continue;
        // The alpha mask counts only where the file says alpha is present (or is an alpha-only format).
        const bool alpha = (pf.flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) != 0;
        const uint32_t fileAlpha = alpha ? pf.masks[3] : 0;
        if (legacy.pf.masks[0] == pf.masks[0] && legacy.pf.masks[1] == pf.masks[1] &&
            legacy.pf.masks[2] == pf.masks[2] && legacy.pf.masks[3] == fileAlpha)
            return legacy.format;
    }
    return 0;
}

const LegacyFormat* LegacyFor(uint32_t format)
{
    for (const LegacyFormat& legacy : kLegacyFormats)
        if (legacy.format == format)
            return &legacy;
    return nullptr;
}

// Reads and checks the headers; on success offset is where the payload starts.
Result ParseHeaders(const uint8_t* data, size_t size, TexMetadata& metadata, size_t& offset)
{
    if (!data || size < 4 + kHeaderSize)
        return Result::InvalidData;
    if (Read32(data) != kMagic)
        return Result::InvalidData;
    const uint8_t* h = data + 4;
    if (Read32(h) != kHeaderSize || Read32(h + 72) != kPixelFormatSize)
        return Result::InvalidData;

    const uint32_t flags = Read32(h + 4);
    const uint32_t height = Read32(h + 8);
    const uint32_t width = Read32(h + 12);
    const uint32_t depth = Read32(h + 20);
    const uint32_t mipCount = Read32(h + 24);
    PixelFormat pf;
    pf.flags = Read32(h + 76);
    pf.fourCC = Read32(h + 80);
    pf.bitCount = Read32(h + 84);
    for (int i = 0; i < 4; ++i)
        pf.masks[i] = Read32(h + 88 + 4 * i);
    const uint32_t caps2 = Read32(h + 108);

    TexMetadata m;
    m.width = width;
    m.height = height;
    m.depth = 1;
    m.arraySize = 1;
    m.mipLevels = mipCount == 0 ? 1 : mipCount;
    offset = 4 + kHeaderSize;

    if ((pf.flags & DDPF_FOURCC) && pf.fourCC == FourCC('D', 'X', '1', '0')) {
        if (size < offset + kExtendedHeaderSize)
            return Result::InvalidData;
        const uint8_t* x = data + offset;
        offset += kExtendedHeaderSize;
        m.format = Read32(x);
        const uint32_t dimension = Read32(x + 4);
        const uint32_t misc = Read32(x + 8);
        const uint32_t arraySize = Read32(x + 12);
        if (arraySize == 0)
            return Result::InvalidData;
        if (!Gpu::GetFormatInfo(m.format)) // any format the device can hold
            return Result::NotSupported;
        m.arraySize = arraySize;
        switch (dimension) {
        case TEX_DIMENSION_TEXTURE1D:
            if (height > 1)
                return Result::InvalidData;
            m.height = 1;
            m.dimension = TEX_DIMENSION_TEXTURE1D;
            break;
        case TEX_DIMENSION_TEXTURE2D:
            m.dimension = TEX_DIMENSION_TEXTURE2D;
            if (misc & TEX_MISC_TEXTURECUBE) {
                if (arraySize > Detail::kMaxArraySize / 6)
                    return Result::NotSupported;
                m.miscFlags |= TEX_MISC_TEXTURECUBE;
                m.arraySize = size_t(arraySize) * 6;
            }
            break;
        case TEX_DIMENSION_TEXTURE3D:
            if (!(flags & DDSD_DEPTH) || depth == 0)
                return Result::InvalidData;
            if (arraySize > 1)
                return Result::NotSupported;
            m.depth = depth;
            m.dimension = TEX_DIMENSION_TEXTURE3D;
            break;
        default:
            return Result::InvalidData;
        }
    } else {
        m.format = LegacyFormatOf(pf);
        if (m.format == 0)
            return Result::NotSupported;
        if (caps2 & DDSCAPS2_CUBEMAP) {
            // Cube maps with missing faces cannot be made into textures.
            if ((caps2 & DDSCAPS2_ALLFACES) != DDSCAPS2_ALLFACES)
                return Result::NotSupported;
            m.arraySize = 6;
            m.miscFlags |= TEX_MISC_TEXTURECUBE;
        } else if ((flags & DDSD_DEPTH) && (caps2 & DDSCAPS2_VOLUME)) {
            if (depth == 0)
                return Result::InvalidData;
            m.depth = depth;
            m.dimension = TEX_DIMENSION_TEXTURE3D;
        }
    }

    if (m.width == 0 || m.height == 0)
        return Result::InvalidData;
    const bool volume = m.dimension == TEX_DIMENSION_TEXTURE3D;
    const size_t limit = volume ? Detail::kMaxVolumeDimension : Detail::kMaxDimension;
    if (m.width > limit || m.height > limit || m.depth > limit || m.arraySize > Detail::kMaxArraySize)
        return Result::NotSupported;
    if (m.mipLevels > CountMips(m.width, m.height, volume ? m.depth : 1))
        return Result::InvalidData;
    TexMetadata normalised;
    if (Result r = Detail::ValidateMetadata(m, normalised); r != Result::Ok)
        return r == Result::InvalidArg ? Result::InvalidData : r;
    metadata = normalised;
    return Result::Ok;
}

} // namespace

Result LoadFromDDSMemory(const void* data, size_t size, uint32_t /*flags*/, TexMetadata* metadata,
                         ScratchImage& image)
{
    image.Release();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    TexMetadata m;
    size_t offset = 0;
    if (Result r = ParseHeaders(bytes, size, m, offset); r != Result::Ok)
        return r;

    // The whole chain must lie inside the data; sizes are summed in 64 bits with a ceiling.
    uint64_t imageCount = 0, payload = 0;
    if (!Detail::ComputeChainSize(m, imageCount, payload))
        return Result::InvalidData;
    if (payload > uint64_t(size - offset))
        return Result::InvalidData;

    if (Result r = image.Initialize(m); r != Result::Ok)
        return r;
    if (image.GetPixelsSize() != payload) {
        image.Release();
        return Result::InvalidData;
    }
    std::memcpy(image.GetPixels(), bytes + offset, size_t(payload));
    if (metadata)
        *metadata = image.GetMetadata();
    return Result::Ok;
}

Result SaveToDDSMemory(const Image* images, size_t imageCount, const TexMetadata& metadata, uint32_t /*flags*/,
                       std::vector<uint8_t>& blob)
{
    blob.clear();
    if (Result r = Detail::ValidateChain(images, imageCount, metadata); r != Result::Ok)
        return r;
    const TexMetadata& m = metadata;
    const bool cube = m.IsCubemap();
    const bool volume = m.dimension == TEX_DIMENSION_TEXTURE3D;
    const LegacyFormat* legacy = LegacyFor(m.format);
    const bool plainShape = m.dimension != TEX_DIMENSION_TEXTURE1D && (cube ? m.arraySize == 6 : m.arraySize == 1);
    const bool extended = !legacy || !plainShape;
    const bool compressed = IsCompressed(m.format);

    uint64_t payload = 0;
    for (size_t i = 0; i < imageCount; ++i) {
        size_t rowPitch = 0, slicePitch = 0;
        ComputePitch(m.format, images[i].width, images[i].height, rowPitch, slicePitch);
        payload += slicePitch;
    }
    const size_t headerBytes = 4 + kHeaderSize + (extended ? kExtendedHeaderSize : 0);
    try {
        blob.assign(headerBytes + size_t(payload), 0);
    } catch (const std::exception&) {
        blob.clear();
        return Result::OutOfMemory;
    }

    size_t topRowPitch = 0, topSlicePitch = 0;
    ComputePitch(m.format, m.width, m.height, topRowPitch, topSlicePitch);
    uint32_t flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT;
    flags |= compressed ? DDSD_LINEARSIZE : DDSD_PITCH;
    if (volume)
        flags |= DDSD_DEPTH;
    uint32_t caps = DDSCAPS_TEXTURE;
    if (m.mipLevels > 1)
        caps |= DDSCAPS_COMPLEX | DDSCAPS_MIPMAP;
    uint32_t caps2 = 0;
    if (cube) {
        caps |= DDSCAPS_COMPLEX;
        caps2 |= DDSCAPS2_CUBEMAP | DDSCAPS2_ALLFACES;
    } else if (volume) {
        caps |= DDSCAPS_COMPLEX;
        caps2 |= DDSCAPS2_VOLUME;
    }

    Write32(blob, 0, kMagic);
    const size_t h = 4;
    Write32(blob, h + 0, uint32_t(kHeaderSize));
    Write32(blob, h + 4, flags);
    Write32(blob, h + 8, uint32_t(m.height));
    Write32(blob, h + 12, uint32_t(m.width));
    Write32(blob, h + 16, uint32_t(compressed ? topSlicePitch : topRowPitch));
    Write32(blob, h + 20, volume ? uint32_t(m.depth) : 0);
    Write32(blob, h + 24, uint32_t(m.mipLevels));
    Write32(blob, h + 72, uint32_t(kPixelFormatSize));
    if (extended) {
        Write32(blob, h + 76, DDPF_FOURCC);
        Write32(blob, h + 80, FourCC('D', 'X', '1', '0'));
    } else {
        Write32(blob, h + 76, legacy->pf.flags);
        Write32(blob, h + 80, legacy->pf.fourCC);
        Write32(blob, h + 84, legacy->pf.bitCount);
        for (int i = 0; i < 4; ++i)
            Write32(blob, h + 88 + 4 * i, legacy->pf.masks[i]);
    }
    Write32(blob, h + 104, caps);
    Write32(blob, h + 108, caps2);
    if (extended) {
        const size_t x = 4 + kHeaderSize;
        Write32(blob, x + 0, m.format);
        Write32(blob, x + 4, uint32_t(m.dimension));
        Write32(blob, x + 8, cube ? TEX_MISC_TEXTURECUBE : 0);
        Write32(blob, x + 12, uint32_t(cube ? m.arraySize / 6 : m.arraySize));
        Write32(blob, x + 16, 0);
    }

    uint8_t* out = blob.data() + headerBytes;
    for (size_t i = 0; i < imageCount; ++i) {
        const Image& image = images[i];
        size_t rowPitch = 0, slicePitch = 0;
        ComputePitch(m.format, image.width, image.height, rowPitch, slicePitch);
        const size_t rows = compressed ? (image.height + 3) / 4 : image.height;
        for (size_t row = 0; row < rows; ++row) {
            std::memcpy(out, image.pixels + row * image.rowPitch, rowPitch);
            out += rowPitch;
        }
    }
    return Result::Ok;
}

namespace Detail {

Result WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes)
{
    if (!path || !*path)
        return Result::InvalidArg;
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return Result::WriteFault;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path); // no half-written file is left behind
        return Result::WriteFault;
    }
    return Result::Ok;
}

} // namespace Detail

Result SaveToDDSFile(const Image* images, size_t imageCount, const TexMetadata& metadata, uint32_t flags,
                     const char* path)
{
    if (!path || !*path)
        return Result::InvalidArg;
    std::vector<uint8_t> blob;
    if (Result r = SaveToDDSMemory(images, imageCount, metadata, flags, blob); r != Result::Ok)
        return r;
    return Detail::WriteWholeFile(path, blob);
}

} // namespace Orvane::TexImg
