#include "BcGoldenBlocks.h"
#include "TexImgTestUtil.h"
#include "platform/teximg/BlockCodec.h"
#include "platform/teximg/PixelFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <span>

namespace Orvane::TexImg::Test {
namespace {

std::vector<uint8_t> FromHex(const char* hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
        unsigned v = 0;
        std::sscanf(hex + i, "%2x", &v);
        bytes.push_back(uint8_t(v));
    }
    return bytes;
}

struct ErrorStats {
    double rms = 0;
    int worst = 0;
};

// Error in 8-bit steps over the given channels of two RGBA8 images.
ErrorStats Measure(const uint8_t* a, const uint8_t* b, size_t texels, int channels)
{
    ErrorStats s;
    double sum = 0;
    for (size_t i = 0; i < texels; ++i)
        for (int c = 0; c < channels; ++c) {
            const int d = int(a[i * 4 + c]) - int(b[i * 4 + c]);
            sum += double(d * d);
            s.worst = std::max(s.worst, std::abs(d));
        }
    s.rms = std::sqrt(sum / double(texels * size_t(channels)));
    return s;
}

// Compress, decompress, and bring back to RGBA8 for comparison.
std::vector<uint8_t> RoundTrip(const Image& source, uint32_t format)
{
    ScratchImage compressed, decoded, rgba;
    EXPECT_EQ(Compress(source, format, TEX_COMPRESS_DEFAULT, TEX_THRESHOLD_DEFAULT, compressed), Result::Ok);
    if (compressed.GetImageCount() == 0)
        return {};
    EXPECT_EQ(compressed.GetMetadata().format, format);
    EXPECT_EQ(Decompress(*compressed.GetImage(0, 0, 0), 0, decoded), Result::Ok);
    EXPECT_EQ(Convert(*decoded.GetImage(0, 0, 0), 28, TEX_FILTER_DEFAULT, TEX_THRESHOLD_DEFAULT, rgba), Result::Ok);
    return std::vector<uint8_t>(rgba.GetPixels(), rgba.GetPixels() + rgba.GetPixelsSize());
}

TEST(Compression, GradientAndNoiseComeBackWithinTheStatedBounds)
{
    struct Case {
        const char* name;
        uint32_t format;
        int channels;        // channels the format keeps (RGB for BC1: alpha is checked apart)
        double gradientRms;  // bounds in 8-bit steps
        int gradientWorst;
        double noiseRms;
    };
    // Bounds: a gradient that changes in two directions at once (a plane, not a line, in
    // each block) must come back close everywhere; random noise is the worst case for every
    // block format and only its overall error is bounded. Channels of their own (BC4, BC5)
    // do best; BC7's single-subset mode fits one line through RGBA per block.
    const Case cases[] = {
        {"BC1", 71, 3, 3.5, 12, 60.0},  {"BC2", 74, 4, 4.0, 12, 55.0},  {"BC3", 77, 4, 3.0, 12, 55.0},
        {"BC4", 80, 1, 1.0, 2, 12.0},   {"BC4 signed", 81, 1, 1.0, 2, 12.0},
        {"BC5", 83, 2, 1.0, 2, 12.0},   {"BC5 signed", 84, 2, 1.0, 2, 12.0},
        {"BC7", 98, 4, 3.0, 10, 60.0},
    };
    Rgba8 gradient = MakeGradient(64, 64);
    Rgba8 noise = MakeNoise(32, 32, 99);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rgba8 gradientSource = gradient;
        Rgba8 noiseSource = noise;
        if (c.format == 71) { // BC1 keeps alpha only as opaque or not
            for (size_t i = 3; i < gradientSource.texels.size(); i += 4)
                gradientSource.texels[i] = 255;
            for (size_t i = 3; i < noiseSource.texels.size(); i += 4)
                noiseSource.texels[i] = 255;
        }
        const std::vector<uint8_t> g = RoundTrip(gradientSource.AsImage(), c.format);
        const std::vector<uint8_t> n = RoundTrip(noiseSource.AsImage(), c.format);
        ASSERT_EQ(g.size(), gradientSource.texels.size());
        ASSERT_EQ(n.size(), noiseSource.texels.size());
        const ErrorStats gs = Measure(g.data(), gradientSource.texels.data(), 64 * 64, c.channels);
        const ErrorStats ns = Measure(n.data(), noiseSource.texels.data(), 32 * 32, c.channels);
        EXPECT_LE(gs.rms, c.gradientRms);
        EXPECT_LE(gs.worst, c.gradientWorst);
        EXPECT_LE(ns.rms, c.noiseRms);
        if (c.format == 71) {
            for (size_t i = 3; i < g.size(); i += 4)
                ASSERT_EQ(g[i], 255);
        }
    }
}

TEST(Compression, Bc1TexelsUnderTheAlphaThresholdBecomeTransparentBlack)
{
    Rgba8 img = MakeGradient(32, 32);
    img.width = img.height = 8; // the top-left corner: small steps between texels
    img.texels.resize(8 * 8 * 4);
    for (size_t y = 0; y < 8; ++y)
        for (size_t x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c)
                img.texels[(y * 8 + x) * 4 + c] = uint8_t(60 + x * 6 + y * (c + 1) * 3);
    const uint8_t alphas[4] = {0, 100, 127, 200};
    for (size_t i = 0; i < 64; ++i)
        img.texels[i * 4 + 3] = alphas[(i + i / 8) % 4];
    for (float threshold : {0.5f, 0.3f}) {
        SCOPED_TRACE(threshold);
        ScratchImage compressed, decoded;
        ASSERT_EQ(Compress(img.AsImage(), 71, TEX_COMPRESS_DEFAULT, threshold, compressed), Result::Ok);
        ASSERT_EQ(Decompress(*compressed.GetImage(0, 0, 0), 28, decoded), Result::Ok);
        const uint8_t* out = decoded.GetPixels();
        for (size_t i = 0; i < 64; ++i) {
            const bool transparent = float(img.texels[i * 4 + 3]) < threshold * 255.0f;
            if (transparent) {
                EXPECT_EQ(out[i * 4 + 3], 0) << i;
                EXPECT_EQ(out[i * 4 + 0] | out[i * 4 + 1] | out[i * 4 + 2], 0) << i;
            } else {
                EXPECT_EQ(out[i * 4 + 3], 255) << i;
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(out[i * 4 + c], img.texels[i * 4 + c], 40) << i;
            }
        }
    }
}

TEST(Compression, SizesThatAreNotMultiplesOfFourKeepTheirSizeAndEdges)
{
    for (auto [w, h] : {std::pair<size_t, size_t>{5, 3}, {1, 1}, {13, 6}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Rgba8 flat{w, h, std::vector<uint8_t>(w * h * 4, 0)};
        for (size_t i = 0; i < w * h; ++i) {
            flat.texels[i * 4 + 0] = 200;
            flat.texels[i * 4 + 1] = 40;
            flat.texels[i * 4 + 2] = 90;
            flat.texels[i * 4 + 3] = 255;
        }
        for (uint32_t format : {71u, 77u, 98u}) {
            ScratchImage compressed, decoded;
            ASSERT_EQ(Compress(flat.AsImage(), format, TEX_COMPRESS_DEFAULT, 0.5f, compressed), Result::Ok);
            const Image* c = compressed.GetImage(0, 0, 0);
            EXPECT_EQ(c->width, w);
            EXPECT_EQ(c->height, h);
            EXPECT_EQ(c->slicePitch, ((w + 3) / 4) * ((h + 3) / 4) * (format == 71 ? 8u : 16u));
            ASSERT_EQ(Decompress(*c, 0, decoded), Result::Ok);
            const ErrorStats s = Measure(decoded.GetPixels(), flat.texels.data(), w * h, 4);
            EXPECT_LE(s.worst, 4) << format;
        }
    }
}

TEST(Compression, SrgbTargetsEncodeLinearSourcesAndKeepSrgbSources)
{
    Rgba8 img = MakeGradient(16, 16);
    auto blocks = [](const ScratchImage& s) { return std::vector<uint8_t>(s.GetPixels(), s.GetPixels() + s.GetPixelsSize()); };
    for (uint32_t srgbFormat : {72u, 78u, 99u}) {
        SCOPED_TRACE(srgbFormat);
        // sRGB to sRGB: the bytes go to the encoder as they are, as for the plain format.
        ScratchImage plain, srgb;
        ASSERT_EQ(Compress(img.AsImage(28), srgbFormat - 1, TEX_COMPRESS_DEFAULT, 0.5f, plain), Result::Ok);
        ASSERT_EQ(Compress(img.AsImage(29), srgbFormat, TEX_COMPRESS_DEFAULT, 0.5f, srgb), Result::Ok);
        EXPECT_EQ(blocks(plain), blocks(srgb));
        // Linear to sRGB: encoded with the curve, as an sRGB conversion first would.
        ScratchImage converted, fromConverted, fromLinear;
        ASSERT_EQ(Convert(img.AsImage(28), 29, TEX_FILTER_DEFAULT, 0.5f, converted), Result::Ok);
        ASSERT_EQ(Compress(*converted.GetImage(0, 0, 0), srgbFormat, TEX_COMPRESS_DEFAULT, 0.5f, fromConverted), Result::Ok);
        ASSERT_EQ(Compress(img.AsImage(28), srgbFormat, TEX_COMPRESS_DEFAULT, 0.5f, fromLinear), Result::Ok);
        EXPECT_EQ(blocks(fromConverted), blocks(fromLinear));
        EXPECT_NE(blocks(fromLinear), blocks(srgb));
        // Decoding an sRGB format keeps it sRGB by default.
        ScratchImage decoded;
        ASSERT_EQ(Decompress(*srgb.GetImage(0, 0, 0), 0, decoded), Result::Ok);
        EXPECT_EQ(decoded.GetMetadata().format, 29u);
    }
}

TEST(Compression, RefusesWhatItCannotEncodeOrDecode)
{
    Rgba8 img = MakeNoise(8, 8, 3);
    ScratchImage result;
    EXPECT_EQ(Compress(img.AsImage(), 95, 0, 0.5f, result), Result::NotSupported); // BC6H
    EXPECT_EQ(Compress(img.AsImage(), 28, 0, 0.5f, result), Result::NotSupported);
    ScratchImage bc;
    ASSERT_EQ(bc.Initialize2D(71, 8, 8, 1, 1), Result::Ok);
    EXPECT_EQ(Compress(*bc.GetImage(0, 0, 0), 98, 0, 0.5f, result), Result::NotSupported);
    EXPECT_EQ(Decompress(img.AsImage(), 0, result), Result::InvalidArg);
    EXPECT_EQ(Decompress(*bc.GetImage(0, 0, 0), 71, result), Result::NotSupported);
}

TEST(Compression, CompressesAndDecompressesWholeChains)
{
    ScratchImage chain;
    ASSERT_EQ(chain.Initialize2D(28, 16, 8, 2, 0), Result::Ok);
    for (size_t i = 0; i < chain.GetImageCount(); ++i) {
        const Image& img = chain.GetImages()[i];
        std::fill(img.pixels, img.pixels + img.slicePitch, uint8_t(i * 20));
    }
    ScratchImage compressed, decoded;
    ASSERT_EQ(Compress(chain.GetImages(), chain.GetImageCount(), chain.GetMetadata(), 98, 0, 0.5f, compressed),
              Result::Ok);
    ASSERT_EQ(compressed.GetImageCount(), chain.GetImageCount());
    ASSERT_EQ(Decompress(compressed.GetImages(), compressed.GetImageCount(), compressed.GetMetadata(), 0, decoded),
              Result::Ok);
    for (size_t i = 0; i < decoded.GetImageCount(); ++i) {
        const Image& img = decoded.GetImages()[i];
        EXPECT_TRUE(std::all_of(img.pixels, img.pixels + img.slicePitch, [&](uint8_t v) { return std::abs(int(v) - int(i * 20)) <= 1; }))
            << "image " << i;
    }
}

TEST(BlockDecoding, Bc1FourAndThreeColourModes)
{
    // colour0 red, colour1 blue; indices 0, 1, 2, 3 in the first row.
    const uint8_t four[8] = {0x00, 0xf8, 0x1f, 0x00, 0xe4, 0, 0, 0};
    float rgba[64];
    ASSERT_TRUE(Detail::DecodeBlock(71, four, rgba));
    const float expectedFour[4][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}};
    for (int t = 0; t < 4; ++t)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(rgba[t * 4 + c] * 255.0f, expectedFour[t][c], 1e-3) << t << "/" << c;
    // colour0 <= colour1: midpoint and transparent black.
    const uint8_t three[8] = {0x1f, 0x00, 0x00, 0xf8, 0xe4, 0, 0, 0};
    ASSERT_TRUE(Detail::DecodeBlock(71, three, rgba));
    const float expectedThree[4][4] = {{0, 0, 255, 255}, {255, 0, 0, 255}, {127.5f, 0, 127.5f, 255}, {0, 0, 0, 0}};
    for (int t = 0; t < 4; ++t)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(rgba[t * 4 + c] * 255.0f, expectedThree[t][c], 1e-3) << t << "/" << c;
    // BC3's colour block always has four colours.
    uint8_t bc3[16] = {255, 255, 0, 0, 0, 0, 0, 0};
    std::copy(three, three + 8, bc3 + 8);
    ASSERT_TRUE(Detail::DecodeBlock(77, bc3, rgba));
    EXPECT_NEAR(rgba[3 * 4 + 0] * 255.0f, 170.0f, 1e-3);
    EXPECT_EQ(rgba[3 * 4 + 3], 1.0f);
}

TEST(BlockDecoding, Bc7AndBc6hMatchAnIndependentDecoderInEveryMode)
{
    for (const GoldenBlock& g : kBc7Golden) {
        SCOPED_TRACE(g.block);
        const std::vector<uint8_t> block = FromHex(g.block);
        const std::vector<uint8_t> expected = FromHex(g.texels);
        uint8_t texels[64];
        Detail::DecodeBC7(block.data(), texels);
        EXPECT_EQ(std::vector<uint8_t>(texels, texels + 64), expected);
    }
    for (bool isSigned : {false, true}) {
        for (const GoldenBlock& g : isSigned ? std::span<const GoldenBlock>(kBc6hSignedGolden)
                                             : std::span<const GoldenBlock>(kBc6hUnsignedGolden)) {
            SCOPED_TRACE(std::string(isSigned ? "signed " : "unsigned ") + g.block);
            const std::vector<uint8_t> block = FromHex(g.block);
            const std::vector<uint8_t> expected = FromHex(g.texels);
            float rgba[64];
            Detail::DecodeBC6H(block.data(), rgba, isSigned);
            for (int t = 0; t < 16; ++t)
                for (int c = 0; c < 3; ++c) {
                    const uint16_t want = uint16_t((expected[(t * 3 + c) * 2] << 8) | expected[(t * 3 + c) * 2 + 1]);
                    EXPECT_EQ(Detail::FloatToHalf(rgba[t * 4 + c]), want) << "texel " << t << " channel " << c;
                }
        }
    }
}

TEST(BlockDecoding, ReservedModesDecodeToBlack)
{
    uint8_t block[16] = {};
    uint8_t texels[64];
    Detail::DecodeBC7(block, texels);
    EXPECT_TRUE(std::all_of(texels, texels + 64, [](uint8_t v) { return v == 0; }));
    block[0] = 0x13; // reserved BC6H mode
    float rgba[64];
    Detail::DecodeBC6H(block, rgba, false);
    for (int t = 0; t < 16; ++t)
        EXPECT_EQ(rgba[t * 4], 0.0f);
}

} // namespace
} // namespace Orvane::TexImg::Test
