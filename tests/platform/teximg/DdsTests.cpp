#include "TexImgTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Orvane::TexImg::Test {
namespace {

constexpr uint32_t kRgb = 0x40, kAlphaPixels = 0x1, kAlpha = 0x2, kFourCC = 0x4, kLuminance = 0x20000;

// Bytes of one mip of the given size: blockBytes per 4x4 block, or texelBytes per texel.
size_t LevelBytes(size_t w, size_t h, size_t texelBytes, size_t blockBytes)
{
    if (blockBytes)
        return ((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
    return w * h * texelBytes;
}

struct ReadCase {
    const char* name;
    DdsSpec spec;
    uint32_t expectedFormat;
    size_t texelBytes;
    size_t blockBytes;
};

DdsSpec Legacy(uint32_t pfFlags, uint32_t fourCC, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    DdsSpec s;
    s.pfFlags = pfFlags;
    s.fourCC = fourCC;
    s.bitCount = bits;
    s.masks[0] = r;
    s.masks[1] = g;
    s.masks[2] = b;
    s.masks[3] = a;
    return s;
}

DdsSpec Extended(uint32_t format)
{
    DdsSpec s;
    s.extended = true;
    s.dxgiFormat = format;
    return s;
}

TEST(Dds, ReadsEveryLegacyAndExtendedFormatWithItsMipChain)
{
    const ReadCase cases[] = {
        {"DXT1", Legacy(kFourCC, FourCC("DXT1"), 0, 0, 0, 0, 0), 71, 0, 8},
        {"DXT3", Legacy(kFourCC, FourCC("DXT3"), 0, 0, 0, 0, 0), 74, 0, 16},
        {"DXT5", Legacy(kFourCC, FourCC("DXT5"), 0, 0, 0, 0, 0), 77, 0, 16},
        {"ATI1", Legacy(kFourCC, FourCC("ATI1"), 0, 0, 0, 0, 0), 80, 0, 8},
        {"BC4U", Legacy(kFourCC, FourCC("BC4U"), 0, 0, 0, 0, 0), 80, 0, 8},
        {"ATI2", Legacy(kFourCC, FourCC("ATI2"), 0, 0, 0, 0, 0), 83, 0, 16},
        {"BC5U", Legacy(kFourCC, FourCC("BC5U"), 0, 0, 0, 0, 0), 83, 0, 16},
        {"A16B16G16R16F", Legacy(kFourCC, 113, 0, 0, 0, 0, 0), 10, 8, 0},
        {"A8R8G8B8", Legacy(kRgb | kAlphaPixels, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000), 87, 4, 0},
        {"X8R8G8B8", Legacy(kRgb, 0, 32, 0xff0000, 0xff00, 0xff, 0), 88, 4, 0},
        {"A8B8G8R8", Legacy(kRgb | kAlphaPixels, 0, 32, 0xff, 0xff00, 0xff0000, 0xff000000), 28, 4, 0},
        {"R5G6B5", Legacy(kRgb, 0, 16, 0xf800, 0x07e0, 0x001f, 0), 85, 2, 0},
        {"A1R5G5B5", Legacy(kRgb | kAlphaPixels, 0, 16, 0x7c00, 0x03e0, 0x001f, 0x8000), 86, 2, 0},
        {"A4R4G4B4", Legacy(kRgb | kAlphaPixels, 0, 16, 0x0f00, 0x00f0, 0x000f, 0xf000), 115, 2, 0},
        {"L8", Legacy(kLuminance, 0, 8, 0xff, 0, 0, 0), 61, 1, 0},
        {"L16", Legacy(kLuminance, 0, 16, 0xffff, 0, 0, 0), 56, 2, 0},
        {"A8", Legacy(kAlpha, 0, 8, 0, 0, 0, 0xff), 65, 1, 0},
        {"BC7 extended", Extended(98), 98, 0, 16},
        {"BC6H extended", Extended(95), 95, 0, 16},
        {"R16G16B16A16_FLOAT extended", Extended(10), 10, 8, 0},
        {"R32G32B32_FLOAT extended", Extended(6), 6, 12, 0},
        {"B8G8R8A8_UNORM_SRGB extended", Extended(91), 91, 4, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        DdsSpec spec = c.spec;
        spec.width = 16;
        spec.height = 8;
        spec.mipCount = 5; // 16x8 down to 1x1
        size_t payloadSize = 0;
        std::vector<size_t> offsets;
        for (size_t mip = 0, w = 16, h = 8; mip < 5; ++mip, w = std::max<size_t>(1, w / 2), h = std::max<size_t>(1, h / 2)) {
            offsets.push_back(payloadSize);
            payloadSize += LevelBytes(w, h, c.texelBytes, c.blockBytes);
        }
        offsets.push_back(payloadSize);
        const std::vector<uint8_t> payload = RandomBytes(payloadSize, 7);
        const std::vector<uint8_t> file = BuildDds(spec, payload);

        TexMetadata metadata;
        ScratchImage image;
        ASSERT_EQ(LoadFromDDSMemory(file.data(), file.size(), DDS_FLAGS_NONE, &metadata, image), Result::Ok);
        EXPECT_EQ(metadata.format, c.expectedFormat);
        EXPECT_EQ(metadata.width, 16u);
        EXPECT_EQ(metadata.height, 8u);
        EXPECT_EQ(metadata.mipLevels, 5u);
        EXPECT_EQ(metadata.arraySize, 1u);
        EXPECT_EQ(metadata.dimension, TEX_DIMENSION_TEXTURE2D);
        ASSERT_EQ(image.GetImageCount(), 5u);
        for (size_t mip = 0; mip < 5; ++mip) {
            const Image* level = image.GetImage(mip, 0, 0);
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(level->width, std::max<size_t>(1, 16 >> mip));
            EXPECT_EQ(level->height, std::max<size_t>(1, 8 >> mip));
            ASSERT_EQ(level->slicePitch, offsets[mip + 1] - offsets[mip]);
            EXPECT_TRUE(std::equal(level->pixels, level->pixels + level->slicePitch, payload.begin() + offsets[mip]))
                << "mip " << mip;
        }
    }
}

// Offsets of (mip, item, slice) in a payload laid out as the file stores it.
struct ShapeCase {
    const char* name;
    DdsSpec spec;
    size_t arraySize, depth, mips;
    uint32_t miscFlags;
    TexDimension dimension;
};

TEST(Dds, ReadsCubesArraysVolumesAndOneDimensionalChainsInFileOrder)
{
    auto legacyRgba = [] { return Legacy(kRgb | kAlphaPixels, 0, 32, 0xff, 0xff00, 0xff0000, 0xff000000); };
    DdsSpec cube = legacyRgba();
    cube.width = cube.height = 8;
    cube.mipCount = 3;
    cube.caps2 = 0x200 | 0xFC00;
    DdsSpec array = Extended(28);
    array.width = array.height = 8;
    array.mipCount = 2;
    array.arraySize = 3;
    DdsSpec cubeArray = Extended(28);
    cubeArray.width = cubeArray.height = 4;
    cubeArray.mipCount = 1;
    cubeArray.arraySize = 2;
    cubeArray.miscFlag = 4;
    DdsSpec volume = legacyRgba();
    volume.flags |= 0x800000;
    volume.width = 8;
    volume.height = 4;
    volume.depth = 4;
    volume.mipCount = 3;
    volume.caps2 = 0x200000;
    DdsSpec line = Extended(28);
    line.width = 16;
    line.height = 1;
    line.mipCount = 5;
    line.dimension = 2;

    const ShapeCase cases[] = {
        {"legacy cube", cube, 6, 1, 3, TEX_MISC_TEXTURECUBE, TEX_DIMENSION_TEXTURE2D},
        {"extended array", array, 3, 1, 2, 0, TEX_DIMENSION_TEXTURE2D},
        {"extended cube array", cubeArray, 12, 1, 1, TEX_MISC_TEXTURECUBE, TEX_DIMENSION_TEXTURE2D},
        {"legacy volume", volume, 1, 4, 3, 0, TEX_DIMENSION_TEXTURE3D},
        {"extended 1D", line, 1, 1, 5, 0, TEX_DIMENSION_TEXTURE1D},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Expected layout, computed here: (mip, item, slice) -> offset and size.
        struct Entry { size_t mip, item, slice, offset, size; };
        std::vector<Entry> entries;
        size_t total = 0;
        const bool vol = c.dimension == TEX_DIMENSION_TEXTURE3D;
        for (size_t item = 0; item < (vol ? 1 : c.arraySize); ++item) {
            size_t w = c.spec.width, h = c.spec.height, d = c.depth;
            for (size_t mip = 0; mip < c.mips; ++mip) {
                for (size_t slice = 0; slice < (vol ? d : 1); ++slice) {
                    entries.push_back({mip, item, slice, total, w * h * 4});
                    total += w * h * 4;
                }
                w = std::max<size_t>(1, w / 2);
                h = std::max<size_t>(1, h / 2);
                d = std::max<size_t>(1, d / 2);
            }
        }
        const std::vector<uint8_t> payload = RandomBytes(total, 11);
        const std::vector<uint8_t> file = BuildDds(c.spec, payload);
        TexMetadata m;
        ScratchImage image;
        ASSERT_EQ(LoadFromDDSMemory(file.data(), file.size(), DDS_FLAGS_NONE, &m, image), Result::Ok);
        EXPECT_EQ(m.arraySize, c.arraySize);
        EXPECT_EQ(m.depth, c.depth);
        EXPECT_EQ(m.mipLevels, c.mips);
        EXPECT_EQ(m.miscFlags, c.miscFlags);
        EXPECT_EQ(m.dimension, c.dimension);
        ASSERT_EQ(image.GetImageCount(), entries.size());
        for (const Entry& e : entries) {
            const Image* img = image.GetImage(e.mip, e.item, e.slice);
            ASSERT_NE(img, nullptr) << e.mip << "/" << e.item << "/" << e.slice;
            ASSERT_EQ(img->slicePitch, e.size);
            EXPECT_TRUE(std::equal(img->pixels, img->pixels + e.size, payload.begin() + e.offset))
                << e.mip << "/" << e.item << "/" << e.slice;
        }
        EXPECT_EQ(image.GetImage(c.mips, 0, 0), nullptr);
    }
}

// Writes a chain of random contents, reads it back and writes it again.
TEST(Dds, WriteThenReadIsByteIdenticalAndUsesTheLegacyHeaderWhereOneExists)
{
    struct WriteCase {
        const char* name;
        TexMetadata m;
        bool extended;
    };
    auto meta = [](uint32_t format, size_t w, size_t h, size_t depth, size_t array, size_t mips, uint32_t misc,
                   TexDimension dim) {
        TexMetadata m;
        m.width = w;
        m.height = h;
        m.depth = depth;
        m.arraySize = array;
        m.mipLevels = mips;
        m.miscFlags = misc;
        m.format = format;
        m.dimension = dim;
        return m;
    };
    const WriteCase cases[] = {
        {"BC1 with mips", meta(71, 20, 12, 1, 1, 0, 0, TEX_DIMENSION_TEXTURE2D), false},
        {"BC5 with mips", meta(83, 16, 16, 1, 1, 3, 0, TEX_DIMENSION_TEXTURE2D), false},
        {"BC7", meta(98, 16, 8, 1, 1, 0, 0, TEX_DIMENSION_TEXTURE2D), true},
        {"BC1 sRGB", meta(72, 8, 8, 1, 1, 1, 0, TEX_DIMENSION_TEXTURE2D), true},
        {"R16G16B16A16_FLOAT", meta(10, 7, 5, 1, 1, 0, 0, TEX_DIMENSION_TEXTURE2D), false},
        {"B8G8R8A8", meta(87, 9, 3, 1, 1, 0, 0, TEX_DIMENSION_TEXTURE2D), false},
        {"R8G8B8A8 cube", meta(28, 4, 4, 1, 6, 0, TEX_MISC_TEXTURECUBE, TEX_DIMENSION_TEXTURE2D), false},
        {"R8G8B8A8 cube array", meta(28, 4, 4, 1, 12, 2, TEX_MISC_TEXTURECUBE, TEX_DIMENSION_TEXTURE2D), true},
        {"R8G8B8A8 array", meta(28, 8, 8, 1, 3, 0, 0, TEX_DIMENSION_TEXTURE2D), true},
        {"L8 volume", meta(61, 8, 4, 4, 1, 0, 0, TEX_DIMENSION_TEXTURE3D), false},
        {"R11G11B10 volume", meta(26, 4, 4, 2, 1, 0, 0, TEX_DIMENSION_TEXTURE3D), true},
        {"R32_FLOAT 1D", meta(41, 16, 1, 1, 1, 0, 0, TEX_DIMENSION_TEXTURE1D), true},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchImage source;
        ASSERT_EQ(source.Initialize(c.m), Result::Ok);
        const std::vector<uint8_t> noise = RandomBytes(source.GetPixelsSize(), 3);
        std::copy(noise.begin(), noise.end(), source.GetPixels());

        std::vector<uint8_t> first;
        ASSERT_EQ(SaveToDDSMemory(source.GetImages(), source.GetImageCount(), source.GetMetadata(), DDS_FLAGS_NONE, first),
                  Result::Ok);
        EXPECT_EQ(std::equal(first.begin() + 84, first.begin() + 88, "DX10"), c.extended);

        ScratchImage loaded;
        TexMetadata m;
        ASSERT_EQ(LoadFromDDSMemory(first.data(), first.size(), DDS_FLAGS_NONE, &m, loaded), Result::Ok);
        EXPECT_EQ(m.format, c.m.format);
        EXPECT_EQ(m.width, c.m.width);
        EXPECT_EQ(m.height, c.m.height);
        EXPECT_EQ(m.depth, c.m.depth);
        EXPECT_EQ(m.arraySize, c.m.arraySize);
        EXPECT_EQ(m.mipLevels, source.GetMetadata().mipLevels);
        EXPECT_EQ(m.miscFlags, c.m.miscFlags);
        EXPECT_EQ(m.dimension, c.m.dimension);
        ASSERT_EQ(loaded.GetPixelsSize(), source.GetPixelsSize());
        EXPECT_TRUE(std::equal(noise.begin(), noise.end(), loaded.GetPixels()));

        std::vector<uint8_t> second;
        ASSERT_EQ(SaveToDDSMemory(loaded.GetImages(), loaded.GetImageCount(), m, DDS_FLAGS_NONE, second), Result::Ok);
        EXPECT_EQ(first, second);
    }
}

TEST(Dds, WritesRowsTightlyFromPaddedImagesAndRefusesMismatchedChains)
{
    std::vector<uint8_t> padded(3 * 64, 0xEE);
    for (size_t y = 0; y < 3; ++y)
        for (size_t x = 0; x < 20; ++x)
            padded[y * 64 + x] = uint8_t(y * 20 + x);
    Image image{5, 3, 28, 64, 3 * 64, padded.data()};
    TexMetadata m;
    m.width = 5;
    m.height = 3;
    m.depth = 1;
    m.arraySize = 1;
    m.mipLevels = 1;
    m.format = 28;
    std::vector<uint8_t> blob;
    ASSERT_EQ(SaveToDDSMemory(&image, 1, m, DDS_FLAGS_NONE, blob), Result::Ok);
    ASSERT_EQ(blob.size(), 128u + 60u);
    for (size_t i = 0; i < 60; ++i)
        EXPECT_EQ(blob[128 + i], uint8_t(i));

    // Wrong count, wrong size, wrong format.
    m.mipLevels = 2;
    EXPECT_EQ(SaveToDDSMemory(&image, 1, m, DDS_FLAGS_NONE, blob), Result::InvalidArg);
    m.mipLevels = 1;
    m.width = 6;
    EXPECT_EQ(SaveToDDSMemory(&image, 1, m, DDS_FLAGS_NONE, blob), Result::InvalidArg);
    m.width = 5;
    m.format = 87;
    EXPECT_EQ(SaveToDDSMemory(&image, 1, m, DDS_FLAGS_NONE, blob), Result::InvalidArg);
    EXPECT_TRUE(blob.empty());
}

TEST(Dds, EveryTruncationIsRefusedWithoutReadingPastTheEnd)
{
    DdsSpec bc7 = Extended(98);
    bc7.width = bc7.height = 8;
    bc7.mipCount = 4; // 4 + 1 + 1 + 1 blocks
    DdsSpec legacy = Legacy(kRgb | kAlphaPixels, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000);
    legacy.width = 4;
    legacy.height = 4;
    legacy.mipCount = 3;
    const std::vector<uint8_t> files[] = {BuildDds(bc7, RandomBytes(7 * 16, 1)),
                                          BuildDds(legacy, RandomBytes((16 + 4 + 1) * 4, 2))};
    for (const std::vector<uint8_t>& file : files) {
        ScratchImage image;
        ASSERT_EQ(LoadFromDDSMemory(file.data(), file.size(), DDS_FLAGS_NONE, nullptr, image), Result::Ok);
        for (size_t size = 0; size < file.size(); ++size) {
            // An exactly sized heap copy, so that any read past the end is caught by the sanitizer.
            std::vector<uint8_t> cut(file.begin(), file.begin() + ptrdiff_t(size));
            EXPECT_NE(LoadFromDDSMemory(size ? cut.data() : nullptr, size, DDS_FLAGS_NONE, nullptr, image), Result::Ok)
                << "size " << size;
            EXPECT_EQ(image.GetImageCount(), 0u);
        }
    }
}

TEST(Dds, MalformedHeadersAbsurdSizesAndUnknownFormatsAreRefused)
{
    auto rgba = [] {
        DdsSpec s = Legacy(kRgb | kAlphaPixels, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000);
        s.width = s.height = 4;
        s.mipCount = 1;
        return s;
    };
    auto ext = [](uint32_t format) {
        DdsSpec s = Extended(format);
        s.width = s.height = 4;
        s.mipCount = 1;
        return s;
    };
    struct BadCase {
        const char* name;
        DdsSpec spec;
        size_t payload;
    };
    std::vector<BadCase> cases;
    auto add = [&](const char* name, DdsSpec s, size_t payload = 64) { cases.push_back({name, s, payload}); };
    {
        DdsSpec s = rgba();
        s.headerSize = 100;
        add("header size", s);
    }
    {
        DdsSpec s = rgba();
        s.pixelFormatSize = 0;
        add("pixel format size", s);
    }
    for (uint32_t w : {0u, 16385u, 1u << 20, 0xffffffffu}) {
        DdsSpec s = rgba();
        s.width = w;
        add("width", s);
    }
    for (uint32_t h : {0u, 70000u, 0x80000000u}) {
        DdsSpec s = rgba();
        s.height = h;
        add("height", s);
    }
    {
        DdsSpec s = rgba();
        s.mipCount = 4; // a 4x4 image has 3 levels
        add("mip count past the chain", s);
        s.mipCount = 0xffffffffu;
        add("absurd mip count", s);
    }
    {
        DdsSpec s = rgba();
        s.width = s.height = 16384; // a gigabyte the data does not hold
        add("size past the data", s);
        DdsSpec e = ext(2);
        e.width = e.height = 16384;
        e.arraySize = 2048;
        e.mipCount = 15;
        add("huge array past the data", e);
    }
    for (uint32_t array : {0u, 2049u, 0x40000000u}) {
        DdsSpec s = ext(28);
        s.arraySize = array;
        add("array size", s);
    }
    {
        DdsSpec s = ext(28);
        s.miscFlag = 4;
        s.arraySize = 400; // 2400 faces
        add("cube array too large", s);
    }
    for (uint32_t format : {0u, 66u, 68u, 89u, 100u, 200u, 0xffffffffu}) {
        add("unknown extended format", ext(format));
    }
    {
        DdsSpec s = ext(28);
        s.dimension = 5;
        add("dimension", s);
        s.dimension = 2; // 1D with a height
        add("1D with height 4", s);
        s.dimension = 4; // volume without depth flag
        add("volume without depth", s);
    }
    {
        DdsSpec s = rgba();
        s.caps2 = 0x200 | 0x0400; // one face only
        add("partial cube", s);
    }
    {
        DdsSpec s = rgba();
        s.flags |= 0x800000;
        s.caps2 = 0x200000;
        s.depth = 0;
        add("volume depth 0", s);
        s.depth = 4096;
        add("volume depth too large", s);
    }
    add("24-bit RGB", Legacy(kRgb, 0, 24, 0xff0000, 0xff00, 0xff, 0));
    add("DXT2", Legacy(kFourCC, FourCC("DXT2"), 0, 0, 0, 0, 0));
    add("no pixel format flags", Legacy(0, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000));

    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        DdsSpec spec = c.spec;
        if (spec.width == 0 && std::string(c.name) != "width")
            spec.width = spec.height = 4;
        const std::vector<uint8_t> file = BuildDds(spec, RandomBytes(c.payload, 5));
        ScratchImage image;
        TexMetadata m;
        EXPECT_NE(LoadFromDDSMemory(file.data(), file.size(), DDS_FLAGS_NONE, &m, image), Result::Ok);
        EXPECT_EQ(image.GetImageCount(), 0u);
    }

    std::vector<uint8_t> file = BuildDds(rgba(), RandomBytes(64, 5));
    file[0] = 'X';
    ScratchImage image;
    EXPECT_EQ(LoadFromDDSMemory(file.data(), file.size(), DDS_FLAGS_NONE, nullptr, image), Result::InvalidData);
}

TEST(Dds, SavesToFileAndReportsAnUnwritablePath)
{
    ScratchImage source;
    ASSERT_EQ(source.Initialize2D(71, 8, 8, 1, 0), Result::Ok);
    const std::vector<uint8_t> noise = RandomBytes(source.GetPixelsSize(), 9);
    std::copy(noise.begin(), noise.end(), source.GetPixels());
    const std::string path = TempPath("save.dds");
    ASSERT_EQ(SaveToDDSFile(source.GetImages(), source.GetImageCount(), source.GetMetadata(), DDS_FLAGS_NONE,
                            path.c_str()),
              Result::Ok);
    const std::vector<uint8_t> bytes = ReadFile(path);
    std::remove(path.c_str());
    ScratchImage loaded;
    ASSERT_EQ(LoadFromDDSMemory(bytes.data(), bytes.size(), DDS_FLAGS_NONE, nullptr, loaded), Result::Ok);
    EXPECT_EQ(loaded.GetMetadata().mipLevels, 4u);
    EXPECT_TRUE(std::equal(noise.begin(), noise.end(), loaded.GetPixels()));

    const std::string missingDir = TempPath("no_such_dir") + "/x.dds";
    EXPECT_EQ(SaveToDDSFile(source.GetImages(), source.GetImageCount(), source.GetMetadata(), DDS_FLAGS_NONE,
                            missingDir.c_str()),
              Result::WriteFault);
    EXPECT_EQ(SaveToDDSFile(source.GetImages(), source.GetImageCount(), source.GetMetadata(), DDS_FLAGS_NONE, ""),
              Result::InvalidArg);
}

} // namespace
} // namespace Orvane::TexImg::Test
