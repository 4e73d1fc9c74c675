#include "TexImgTestUtil.h"
#include "platform/gpu/Format.h"
#include "platform/teximg/PixelFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Orvane::TexImg::Test {
namespace {

using Detail::FloatToHalf;
using Detail::HalfToFloat;

TEST(Convert, HalfFloatToB8G8R8A8RoundsHalfUpSwapsChannelsAndClamps)
{
    const float texels[3][4] = {{1.0f, 0.5f, 0.0f, 0.25f}, {2.0f, -1.0f, 0.5f, 1.0f}, {0.2f, 0.8f, 1.0f, 0.0f}};
    std::vector<uint16_t> halves;
    for (const auto& t : texels)
        for (float v : t)
            halves.push_back(FloatToHalf(v));
    Image source{3, 1, 10, 24, 24, reinterpret_cast<uint8_t*>(halves.data())};
    ScratchImage result;
    ASSERT_EQ(Convert(source, 87, TEX_FILTER_LINEAR, TEX_THRESHOLD_DEFAULT, result), Result::Ok);
    const Image* out = result.GetImage(0, 0, 0);
    ASSERT_EQ(out->format, 87u);
    const uint8_t expected[12] = {0, 128, 255, 64, 128, 0, 255, 255, 255, 204, 51, 0};
    EXPECT_TRUE(std::equal(expected, expected + 12, out->pixels));
}

TEST(Convert, RoundTripsThroughWiderAndReorderedFormatsLosslessly)
{
    Rgba8 noise = MakeNoise(9, 5, 21);
    const Image source = noise.AsImage(28);
    const uint32_t wide[] = {87, 11, 2, 10, 6 /* RGB float: alpha back as 1 */};
    for (uint32_t format : wide) {
        SCOPED_TRACE(format);
        ScratchImage there, back;
        ASSERT_EQ(Convert(source, format, TEX_FILTER_DEFAULT, TEX_THRESHOLD_DEFAULT, there), Result::Ok);
        ASSERT_EQ(Convert(*there.GetImage(0, 0, 0), 28, TEX_FILTER_DEFAULT, TEX_THRESHOLD_DEFAULT, back), Result::Ok);
        const Image* out = back.GetImage(0, 0, 0);
        for (size_t i = 0; i < noise.texels.size(); ++i) {
            const uint8_t want = (format == 6 && i % 4 == 3) ? 255 : noise.texels[i];
            ASSERT_EQ(out->pixels[i], want) << "byte " << i;
        }
    }
    // Both sides sRGB: bytes pass unchanged (only reordered).
    ScratchImage bgra;
    ASSERT_EQ(Convert(noise.AsImage(29), 91, TEX_FILTER_DEFAULT, TEX_THRESHOLD_DEFAULT, bgra), Result::Ok);
    const uint8_t* p = bgra.GetPixels();
    for (size_t i = 0; i < noise.texels.size(); i += 4) {
        EXPECT_EQ(p[i + 0], noise.texels[i + 2]);
        EXPECT_EQ(p[i + 2], noise.texels[i + 0]);
    }
}

TEST(Convert, OneBitAlphaFollowsTheThreshold)
{
    const float alphas[] = {0.0f, 0.24f, 0.25f, 0.49f, 0.5f, 0.51f, 1.0f};
    std::vector<float> texels;
    for (float a : alphas)
        texels.insert(texels.end(), {0.5f, 0.5f, 0.5f, a});
    Image source{std::size(alphas), 1, 2, std::size(alphas) * 16, std::size(alphas) * 16,
                 reinterpret_cast<uint8_t*>(texels.data())};
    const std::pair<float, std::vector<int>> cases[] = {{0.5f, {0, 0, 0, 0, 1, 1, 1}},
                                                        {0.25f, {0, 0, 1, 1, 1, 1, 1}}};
    for (const auto& [threshold, bits] : cases) {
        SCOPED_TRACE(threshold);
        ScratchImage result;
        ASSERT_EQ(Convert(source, 86, TEX_FILTER_DEFAULT, threshold, result), Result::Ok);
        const uint16_t* out = reinterpret_cast<const uint16_t*>(result.GetPixels());
        for (size_t i = 0; i < bits.size(); ++i) {
            EXPECT_EQ(out[i] >> 15, bits[i]) << "alpha " << alphas[i];
            EXPECT_EQ(out[i] & 0x1f, 16); // 0.5 * 31 = 15.5 rounds to 16
        }
    }
}

TEST(Convert, SrgbSourcesAreLinearisedExceptAlpha)
{
    std::vector<uint8_t> texel = {188, 0, 255, 128};
    Image source{1, 1, 29, 4, 4, texel.data()};
    ScratchImage result;
    ASSERT_EQ(Convert(source, 2, TEX_FILTER_DEFAULT, TEX_THRESHOLD_DEFAULT, result), Result::Ok);
    const float* f = reinterpret_cast<const float*>(result.GetPixels());
    EXPECT_NEAR(f[0], 0.5029f, 0.0005f);
    EXPECT_EQ(f[1], 0.0f);
    EXPECT_NEAR(f[2], 1.0f, 1e-6f);
    EXPECT_NEAR(f[3], 128.0f / 255.0f, 1e-6f);
}

TEST(Convert, PacksSpecialLayoutsBitExactly)
{
    struct Case {
        const char* name;
        uint32_t format;
        float rgba[4];
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"half one, max, overflow, smallest", 10, {1.0f, 65504.0f, 65520.0f, 5.9604645e-8f}, {0x00, 0x3c, 0xff, 0x7b, 0x00, 0x7c, 0x01, 0x00}},
        {"half negative and rounding", 10, {-2.0f, 0.1f, 1e-9f, 0.0f}, {0x00, 0xc0, 0x66, 0x2e, 0x00, 0x00, 0x00, 0x00}},
        {"snorm ends", 31, {-1.0f, 1.0f, 0.0f, -0.5f}, {0x81, 0x7f, 0x00, 0xc0}},
        {"R10G10B10A2", 24, {1.0f, 0.0f, 0.5f, 1.0f}, {0xff, 0x03, 0x00, 0xe0}},
        {"R11G11B10 one, half, negative", 26, {1.0f, 0.5f, -3.0f, 0.0f}, {0xc0, 0x03, 0x1c, 0x00}},
        {"R9G9B9E5", 67, {1.0f, 0.5f, 0.25f, 0.0f}, {0x00, 0x01, 0x01, 0x81}},
        {"D24S8", 45, {1.0f, 255.0f, 0.0f, 0.0f}, {0xff, 0xff, 0xff, 0xff}},
        {"B5G6R5", 85, {1.0f, 0.0f, 1.0f, 1.0f}, {0x1f, 0xf8}},
        {"B4G4R4A4", 115, {1.0f, 0.0f, 0.0f, 0.5f}, {0x00, 0x8f}},
        {"A8", 65, {1.0f, 1.0f, 1.0f, 0.5f}, {0x80}},
        {"R32 uint clamps", 42, {-5.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}},
        {"R8 sint rounds", 64, {-3.5f, 0.0f, 0.0f, 0.0f}, {0xfc}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> packed(c.bytes.size(), 0xAA);
        ASSERT_TRUE(Detail::PackRow(c.format, c.rgba, 1, packed.data(), 0.5f, true));
        EXPECT_EQ(packed, c.bytes);
    }
    // Unpacking: the special values come back.
    EXPECT_TRUE(std::isinf(HalfToFloat(0x7c00)));
    EXPECT_TRUE(std::isnan(HalfToFloat(FloatToHalf(std::numeric_limits<float>::quiet_NaN()))));
    EXPECT_EQ(HalfToFloat(0x0001), 5.9604645e-8f);
    float rgba[4];
    const uint8_t minusOneTwentyEight[4] = {0x80, 0x80, 0x80, 0x80};
    ASSERT_TRUE(Detail::UnpackRow(31, minusOneTwentyEight, 1, rgba, false));
    EXPECT_EQ(rgba[0], -1.0f);
    const uint8_t sharedExponent[4] = {0x00, 0x01, 0x01, 0x81};
    ASSERT_TRUE(Detail::UnpackRow(67, sharedExponent, 1, rgba, false));
    EXPECT_EQ(rgba[0], 1.0f);
    EXPECT_EQ(rgba[1], 0.5f);
    EXPECT_EQ(rgba[2], 0.25f);
    EXPECT_EQ(rgba[3], 1.0f);
}

// The channel layouts are the toolkit's own; sizes come from the device's format table. Every
// uncompressed format the device holds must convert, and every layout fit its texel.
TEST(Convert, EveryUncompressedDeviceFormatHasAFittingLayout)
{
    int formats = 0;
    for (uint32_t code = 1; code < 256; ++code) {
        const Gpu::FormatInfo* info = Gpu::GetFormatInfo(code);
        const Detail::FormatLayout* layout = Detail::FindFormatLayout(code);
        if (!info || info->IsCompressed()) {
            EXPECT_FALSE(Detail::HasCodec(code)) << code;
            continue;
        }
        ++formats;
        ASSERT_NE(layout, nullptr) << Gpu::GetFormatName(code);
        for (unsigned c = 0; c < layout->channelCount; ++c)
            EXPECT_LE(layout->channels[c].offset + layout->channels[c].bits, info->blockBytes * 8u)
                << Gpu::GetFormatName(code);
    }
    EXPECT_GT(formats, 60);
}

TEST(Convert, RefusesCompressedAndUnknownFormats)
{
    ScratchImage bc;
    ASSERT_EQ(bc.Initialize2D(71, 8, 8, 1, 1), Result::Ok);
    ScratchImage result;
    EXPECT_EQ(Convert(*bc.GetImage(0, 0, 0), 28, 0, 0.5f, result), Result::NotSupported);
    Rgba8 img = MakeNoise(4, 4, 1);
    EXPECT_EQ(Convert(img.AsImage(), 71, 0, 0.5f, result), Result::NotSupported);
    EXPECT_EQ(Convert(img.AsImage(), 68, 0, 0.5f, result), Result::NotSupported);
    EXPECT_EQ(Convert(img.AsImage(), 0, 0, 0.5f, result), Result::NotSupported);
    EXPECT_EQ(result.GetImageCount(), 0u);
}

TEST(Resize, KeepsAFlatImageFlatInEveryFormat)
{
    struct Case {
        uint32_t format;
        std::vector<uint8_t> texel;
    };
    const uint16_t h = FloatToHalf(0.3f);
    const Case cases[] = {
        {28, {12, 200, 77, 255}},
        {87, {1, 2, 3, 4}},
        {61, {99}},
        {10, {uint8_t(h), uint8_t(h >> 8), uint8_t(h), uint8_t(h >> 8), 0, 0x3c, 0, 0x38}},
        {29, {100, 150, 200, 50}},
    };
    const std::pair<size_t, size_t> sizes[] = {{64, 64}, {5, 3}, {1, 1}, {100, 7}};
    for (const Case& c : cases) {
        std::vector<uint8_t> texels;
        for (size_t i = 0; i < 37 * 23; ++i)
            texels.insert(texels.end(), c.texel.begin(), c.texel.end());
        Image source{37, 23, c.format, 37 * c.texel.size(), 37 * 23 * c.texel.size(), texels.data()};
        for (const auto& [w, hgt] : sizes) {
            SCOPED_TRACE(std::to_string(c.format) + " to " + std::to_string(w) + "x" + std::to_string(hgt));
            ScratchImage result;
            ASSERT_EQ(Resize(source, w, hgt, TEX_FILTER_LINEAR, result), Result::Ok);
            const Image* out = result.GetImage(0, 0, 0);
            ASSERT_EQ(out->width, w);
            ASSERT_EQ(out->height, hgt);
            ASSERT_EQ(out->format, c.format);
            for (size_t i = 0; i < w * hgt; ++i)
                ASSERT_TRUE(std::equal(c.texel.begin(), c.texel.end(), out->pixels + i * c.texel.size())) << "texel " << i;
        }
    }
}

TEST(Resize, HalvesACheckerToItsMeanAndInterpolatesBetweenCentres)
{
    std::vector<uint8_t> checker = {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
    Image source{2, 2, 28, 8, 16, checker.data()};
    ScratchImage half;
    ASSERT_EQ(Resize(source, 1, 1, TEX_FILTER_LINEAR, half), Result::Ok);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(half.GetPixels()[c], 128, 1);
    EXPECT_EQ(half.GetPixels()[3], 255);

    // Two texels 0 and 255 stretched to four: centres at -0.25, 0.25, 0.75, 1.25 of the source.
    std::vector<uint8_t> ramp = {0, 0, 0, 0, 255, 255, 255, 255};
    Image line{2, 1, 28, 8, 8, ramp.data()};
    ScratchImage wide;
    ASSERT_EQ(Resize(line, 4, 1, TEX_FILTER_LINEAR, wide), Result::Ok);
    const uint8_t expected[4] = {0, 64, 191, 255};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(wide.GetPixels()[x * 4], expected[x]) << x;
}

TEST(Resize, ResizesEveryArrayItemAndRefusesWhatItCannot)
{
    ScratchImage array;
    ASSERT_EQ(array.Initialize2D(61, 8, 8, 3, 0), Result::Ok);
    for (size_t item = 0; item < 3; ++item) {
        const Image* top = array.GetImage(0, item, 0);
        std::fill(top->pixels, top->pixels + top->slicePitch, uint8_t(10 + item * 50));
    }
    ScratchImage result;
    ASSERT_EQ(Resize(array.GetImages(), array.GetImageCount(), array.GetMetadata(), 3, 5, TEX_FILTER_LINEAR, result),
              Result::Ok);
    EXPECT_EQ(result.GetMetadata().mipLevels, 1u);
    EXPECT_EQ(result.GetMetadata().arraySize, 3u);
    for (size_t item = 0; item < 3; ++item) {
        const Image* out = result.GetImage(0, item, 0);
        EXPECT_TRUE(std::all_of(out->pixels, out->pixels + out->slicePitch, [&](uint8_t v) { return v == 10 + item * 50; }));
    }

    ScratchImage bc;
    ASSERT_EQ(bc.Initialize2D(71, 8, 8, 1, 1), Result::Ok);
    EXPECT_EQ(Resize(*bc.GetImage(0, 0, 0), 4, 4, TEX_FILTER_LINEAR, result), Result::NotSupported);
    Rgba8 img = MakeNoise(4, 4, 2);
    EXPECT_EQ(Resize(img.AsImage(), 0, 4, TEX_FILTER_LINEAR, result), Result::InvalidArg);
    EXPECT_EQ(Resize(img.AsImage(), 4, 20000, TEX_FILTER_LINEAR, result), Result::InvalidArg);
    TexMetadata volume;
    volume.width = volume.height = volume.depth = 4;
    volume.arraySize = 1;
    volume.mipLevels = 1;
    volume.format = 28;
    volume.dimension = TEX_DIMENSION_TEXTURE3D;
    ScratchImage vol;
    ASSERT_EQ(vol.Initialize(volume), Result::Ok);
    EXPECT_EQ(Resize(vol.GetImages(), vol.GetImageCount(), vol.GetMetadata(), 2, 2, TEX_FILTER_LINEAR, result),
              Result::NotSupported);
}

} // namespace
} // namespace Orvane::TexImg::Test
