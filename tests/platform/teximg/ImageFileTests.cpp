#include "TexImgTestUtil.h"
#include "platform/teximg/ImageLimits.h"

#include <gtest/gtest.h>
#include <lodepng.h>
#include <stb_image_write.h>

#include <cmath>

namespace Orvane::TexImg::Test {
namespace {

void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

std::vector<uint8_t> Png(const std::vector<uint8_t>& raw, unsigned w, unsigned h, LodePNGColorType type, unsigned depth)
{
    std::vector<unsigned char> out;
    EXPECT_EQ(lodepng::encode(out, raw, w, h, type, depth), 0u);
    return out;
}

// A GIF of palette indices (4 colours), LZW-coded with a clear code every two literals so the
// code size stays 3 bits.
std::vector<uint8_t> Gif(const std::vector<uint8_t>& indices, unsigned w, unsigned h, const uint8_t palette[12])
{
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
                                0x91, 0, 0};
    out.insert(out.end(), palette, palette + 12);
    out.insert(out.end(), {0x2C, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 0, 2});
    std::vector<uint8_t> codes;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0)
            codes.push_back(4); // clear
        codes.push_back(indices[i]);
    }
    codes.push_back(5); // end of information
    std::vector<uint8_t> packed;
    uint32_t buffer = 0;
    unsigned bits = 0;
    for (uint8_t code : codes) {
        buffer |= uint32_t(code) << bits;
        bits += 3;
        while (bits >= 8) {
            packed.push_back(uint8_t(buffer));
            buffer >>= 8;
            bits -= 8;
        }
    }
    if (bits)
        packed.push_back(uint8_t(buffer));
    for (size_t i = 0; i < packed.size(); i += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), packed.begin() + ptrdiff_t(i), packed.begin() + ptrdiff_t(i + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

struct DecodeCase {
    std::string name;
    std::vector<uint8_t> file;
    uint32_t format;
    std::vector<uint8_t> expected; // decoded bytes, rows packed
    int tolerance;                 // per byte (0: exact)
};

TEST(ImageFiles, DecodesPngJpegBmpTgaAndGifToTheDecoderFamilysFormats)
{
    const unsigned w = 8, h = 4;
    std::vector<DecodeCase> cases;
    std::vector<uint8_t> grey8(w * h), grey16(w * h * 2), greyAlpha8(w * h * 2), greyAlpha16(w * h * 4);
    std::vector<uint8_t> rgb8(w * h * 3), rgba8(w * h * 4), rgba16(w * h * 8);
    for (unsigned i = 0; i < w * h; ++i) {
        grey8[i] = uint8_t(i * 8);
        const uint16_t g16 = uint16_t(i * 2047 + 3);
        grey16[2 * i] = uint8_t(g16 >> 8); // PNG samples are big-endian
        grey16[2 * i + 1] = uint8_t(g16);
        greyAlpha8[2 * i] = uint8_t(i * 8);
        greyAlpha8[2 * i + 1] = uint8_t(255 - i);
        for (int c = 0; c < 2; ++c) {
            const uint16_t v = uint16_t(c == 0 ? g16 : 65535 - i * 100);
            greyAlpha16[4 * i + 2 * c] = uint8_t(v >> 8);
            greyAlpha16[4 * i + 2 * c + 1] = uint8_t(v);
        }
        for (int c = 0; c < 3; ++c)
            rgb8[3 * i + c] = uint8_t(i * 7 + c * 50);
        for (int c = 0; c < 4; ++c) {
            rgba8[4 * i + c] = uint8_t(i * 5 + c * 60);
            const uint16_t v = uint16_t(i * 1000 + c * 9000 + 1);
            rgba16[8 * i + 2 * c] = uint8_t(v >> 8);
            rgba16[8 * i + 2 * c + 1] = uint8_t(v);
        }
    }
    auto littleEndian16 = [](std::vector<uint8_t> bigEndian) {
        for (size_t i = 0; i + 1 < bigEndian.size(); i += 2)
            std::swap(bigEndian[i], bigEndian[i + 1]);
        return bigEndian;
    };
    auto expand = [&](const std::vector<uint8_t>& src, int channels, int bytes, bool alpha) {
        // grey / grey+alpha / RGB to RGBA of the same sample size (little-endian for 16 bits)
        std::vector<uint8_t> out;
        for (unsigned i = 0; i < w * h; ++i) {
            auto sample = [&](int c) {
                std::vector<uint8_t> s(src.begin() + (i * channels + c) * bytes, src.begin() + (i * channels + c + 1) * bytes);
                if (bytes == 2)
                    std::swap(s[0], s[1]);
                return s;
            };
            for (int c = 0; c < 3; ++c) {
                const auto s = sample(channels >= 3 ? c : 0);
                out.insert(out.end(), s.begin(), s.end());
            }
            if (alpha) {
                const auto s = sample(channels - 1);
                out.insert(out.end(), s.begin(), s.end());
            } else {
                out.insert(out.end(), size_t(bytes), 0xff);
            }
        }
        return out;
    };

    cases.push_back({"PNG grey 8", Png(grey8, w, h, LCT_GREY, 8), 61, grey8, 0});
    cases.push_back({"PNG grey 16", Png(grey16, w, h, LCT_GREY, 16), 56, littleEndian16(grey16), 0});
    cases.push_back({"PNG grey+alpha 8", Png(greyAlpha8, w, h, LCT_GREY_ALPHA, 8), 28, expand(greyAlpha8, 2, 1, true), 0});
    cases.push_back({"PNG grey+alpha 16", Png(greyAlpha16, w, h, LCT_GREY_ALPHA, 16), 11, expand(greyAlpha16, 2, 2, true), 0});
    cases.push_back({"PNG RGB 8", Png(rgb8, w, h, LCT_RGB, 8), 28, expand(rgb8, 3, 1, false), 0});
    cases.push_back({"PNG RGBA 8", Png(rgba8, w, h, LCT_RGBA, 8), 28, rgba8, 0});
    cases.push_back({"PNG RGBA 16", Png(rgba16, w, h, LCT_RGBA, 16), 11, littleEndian16(rgba16), 0});
    {
        // Palette with a transparent entry.
        const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {10, 20, 30, 0}};
        lodepng::State state;
        state.info_png.color.colortype = LCT_PALETTE;
        state.info_png.color.bitdepth = 8;
        state.info_raw.colortype = LCT_RGBA;
        state.info_raw.bitdepth = 8;
        state.encoder.auto_convert = 0;
        for (const auto& c : colours)
            lodepng_palette_add(&state.info_png.color, c[0], c[1], c[2], c[3]);
        std::vector<uint8_t> pixels;
        for (unsigned i = 0; i < w * h; ++i)
            pixels.insert(pixels.end(), colours[i % 4], colours[i % 4] + 4);
        std::vector<unsigned char> png;
        ASSERT_EQ(lodepng::encode(png, pixels, w, h, state), 0u);
        cases.push_back({"PNG palette", png, 28, pixels, 0});
    }
    {
        std::vector<uint8_t> bmp, tga;
        ASSERT_TRUE(stbi_write_bmp_to_func(AppendBytes, &bmp, int(w), int(h), 3, rgb8.data()));
        cases.push_back({"BMP", bmp, 28, expand(rgb8, 3, 1, false), 0});
        ASSERT_TRUE(stbi_write_tga_to_func(AppendBytes, &tga, int(w), int(h), 4, rgba8.data()));
        cases.push_back({"TGA", tga, 28, rgba8, 0});
    }
    {
        // JPEG of a smooth image at full quality: close, not exact.
        const unsigned jw = 16, jh = 16;
        std::vector<uint8_t> smooth(jw * jh * 3);
        for (unsigned y = 0; y < jh; ++y)
            for (unsigned x = 0; x < jw; ++x) {
                smooth[(y * jw + x) * 3 + 0] = uint8_t(40 + x * 8);
                smooth[(y * jw + x) * 3 + 1] = uint8_t(60 + y * 8);
                smooth[(y * jw + x) * 3 + 2] = 128;
            }
        std::vector<uint8_t> jpg;
        ASSERT_TRUE(stbi_write_jpg_to_func(AppendBytes, &jpg, int(jw), int(jh), 3, smooth.data(), 100));
        std::vector<uint8_t> expected;
        for (unsigned i = 0; i < jw * jh; ++i) {
            expected.insert(expected.end(), smooth.begin() + i * 3, smooth.begin() + i * 3 + 3);
            expected.push_back(255);
        }
        cases.push_back({"JPEG", jpg, 28, expected, 6});
    }
    {
        const uint8_t palette[12] = {0, 0, 0, 255, 255, 255, 200, 30, 40, 5, 100, 250};
        std::vector<uint8_t> indices(w * h), expected;
        for (unsigned i = 0; i < w * h; ++i) {
            indices[i] = uint8_t((i * 3 + i / w) % 4);
            expected.insert(expected.end(), palette + indices[i] * 3, palette + indices[i] * 3 + 3);
            expected.push_back(255);
        }
        cases.push_back({"GIF", Gif(indices, w, h, palette), 28, expected, 0});
    }

    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TexMetadata m;
        ScratchImage image;
        ASSERT_EQ(LoadFromWICMemory(c.file.data(), c.file.size(), WIC_FLAGS_IGNORE_SRGB, &m, image), Result::Ok);
        EXPECT_EQ(m.format, c.format);
        EXPECT_FALSE(IsSRGB(m.format));
        EXPECT_EQ(m.mipLevels, 1u);
        const Image* top = image.GetImage(0, 0, 0);
        ASSERT_NE(top, nullptr);
        ASSERT_EQ(top->slicePitch, c.expected.size());
        int worst = 0;
        for (size_t i = 0; i < c.expected.size(); ++i)
            worst = std::max(worst, std::abs(int(top->pixels[i]) - int(c.expected[i])));
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(ImageFiles, OtherFormatsAndBrokenDataFail)
{
    std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    tiff.resize(64, 0);
    std::vector<uint8_t> tiffBig = {'M', 'M', 0, 42, 0, 0, 0, 8};
    tiffBig.resize(64, 0);
    std::vector<uint8_t> hdr;
    const float texel[3] = {1.0f, 2.0f, 3.0f};
    ASSERT_TRUE(stbi_write_hdr_to_func(AppendBytes, &hdr, 1, 1, 3, texel));
    std::vector<uint8_t> png = Png(std::vector<uint8_t>(16 * 4, 9), 4, 4, LCT_RGBA, 8);
    std::vector<uint8_t> truncatedPng(png.begin(), png.begin() + ptrdiff_t(png.size() / 2));
    std::vector<uint8_t> garbage = RandomBytes(100, 4);
    garbage[1] = 0x77; // no TGA colour-map type

    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"TIFF little-endian", tiff}, {"TIFF big-endian", tiffBig}, {"Radiance HDR", hdr},
        {"PSD", std::vector<uint8_t>{'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0}},
        {"truncated PNG", truncatedPng}, {"garbage", garbage},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        ScratchImage image;
        EXPECT_NE(LoadFromWICMemory(bytes.data(), bytes.size(), WIC_FLAGS_NONE, nullptr, image), Result::Ok);
        EXPECT_EQ(image.GetImageCount(), 0u);
    }
    ScratchImage image;
    EXPECT_EQ(LoadFromWICMemory(nullptr, 0, WIC_FLAGS_NONE, nullptr, image), Result::InvalidArg);
}

TEST(ImageFiles, FilesMustHoldThePixelsTheyDeclare)
{
    // TGA of 2 x 2 x 24 bits, uncompressed: 18 header bytes and 12 pixel bytes.
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    tga.resize(30, 0x40);
    std::vector<uint8_t> cutTga(tga.begin(), tga.end() - 1);
    std::vector<uint8_t> hugeTga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0x40, 32, 8};
    std::vector<uint8_t> hugeRleTga = hugeTga;
    hugeRleTga[2] = 10;
    hugeRleTga.insert(hugeRleTga.end(), {0xFF, 1, 2, 3, 4});
    // One run-length packet of 4 pixels covers a 2 x 2 image.
    std::vector<uint8_t> rleTga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0, 0x83, 9, 8, 7};
    std::vector<uint8_t> png = Png(std::vector<uint8_t>(16 * 4, 9), 4, 4, LCT_RGBA, 8);
    // A PNG header of 16384 x 16384 whose few compressed bytes cannot make its pixels.
    std::vector<uint8_t> hugePng = png;
    hugePng[16] = hugePng[20] = 0;
    hugePng[17] = hugePng[21] = 0x40;
    hugePng[18] = hugePng[19] = hugePng[22] = hugePng[23] = 0;

    std::vector<uint8_t> cutHeaderTga(hugeTga.begin(), hugeTga.end() - 1);
    // A PNG whose first chunk after the header says it runs past the end of the file.
    std::vector<uint8_t> longChunkPng = png;
    longChunkPng[33] = 0x7F;
    // A GIF of one pixel, and one whose 13904 x 16199 screen the file cannot fill.
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255, 255, 255, 0, 0,
                                      0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
    std::vector<uint8_t> hugeGif = gif;
    hugeGif[6] = 0x50, hugeGif[7] = 0x36, hugeGif[8] = 0x47, hugeGif[9] = 0x3F;
    // A JPEG frame header of 16384 x 16384 followed by a few bytes of scan.
    std::vector<uint8_t> hugeJpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0x40, 0, 0x40, 0, 1, 1, 0x11, 0,
                                     0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0};
    hugeJpeg.resize(hugeJpeg.size() + 64, 0);

    const struct {
        const char* name;
        const std::vector<uint8_t>& bytes;
        bool holds;
    } cases[] = {
        {"TGA", tga, true},          {"TGA cut by a byte", cutTga, false}, {"TGA header of 16384", hugeTga, false},
        {"RLE TGA of 16384", hugeRleTga, false}, {"RLE TGA", rleTga, true},  {"PNG", png, true},
        {"PNG of 16384", hugePng, false},      {"TGA header cut short", cutHeaderTga, false},
        {"PNG chunk past the end", longChunkPng, false}, {"GIF", gif, true}, {"GIF screen of 13904 x 16199", hugeGif, false},
        {"JPEG frame of 16384", hugeJpeg, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(HoldsDeclaredPixels(test.bytes.data(), test.bytes.size()), test.holds);
        ScratchImage image;
        const Result result = LoadFromWICMemory(test.bytes.data(), test.bytes.size(), WIC_FLAGS_NONE, nullptr, image);
        EXPECT_EQ(result == Result::Ok, test.holds);
    }
}

TEST(ImageFiles, PngWrittenByTheToolkitDecodesToTheSamePixels)
{
    struct Case {
        const char* name;
        uint32_t format;
        size_t texelBytes;
        uint32_t decodedFormat;
    };
    const Case cases[] = {
        {"R8G8B8A8", 28, 4, 28}, {"B8G8R8A8", 87, 4, 28}, {"B8G8R8X8", 88, 4, 28},
        {"R8", 61, 1, 61},       {"R16", 56, 2, 56},      {"R16G16B16A16", 11, 8, 11},
        {"R8G8 converted", 49, 2, 28},
    };
    const size_t w = 13, h = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> texels = RandomBytes(w * h * c.texelBytes, c.format);
        // Rows are padded to show that the row pitch is honoured.
        const size_t pitch = w * c.texelBytes + 5;
        std::vector<uint8_t> padded(pitch * h, 0xCD);
        for (size_t y = 0; y < h; ++y)
            std::copy(texels.begin() + ptrdiff_t(y * w * c.texelBytes), texels.begin() + ptrdiff_t((y + 1) * w * c.texelBytes),
                      padded.begin() + ptrdiff_t(y * pitch));
        Image source{w, h, c.format, pitch, pitch * h, padded.data()};

        const std::string path = TempPath(std::string("png_") + std::to_string(c.format) + ".png");
        ASSERT_EQ(SaveToPNGFile(source, path.c_str()), Result::Ok);
        const std::vector<uint8_t> file = ReadFile(path);
        std::remove(path.c_str());
        ScratchImage decoded;
        ASSERT_EQ(LoadFromWICMemory(file.data(), file.size(), WIC_FLAGS_NONE, nullptr, decoded), Result::Ok);
        const Image* top = decoded.GetImage(0, 0, 0);
        ASSERT_EQ(top->format, c.decodedFormat);
        for (size_t i = 0; i < w * h; ++i) {
            const uint8_t* got = top->pixels + i * (top->rowPitch / w);
            const uint8_t* want = texels.data() + i * c.texelBytes;
            switch (c.format) {
            case 87:
                EXPECT_EQ(got[0], want[2]);
                EXPECT_EQ(got[1], want[1]);
                EXPECT_EQ(got[2], want[0]);
                EXPECT_EQ(got[3], want[3]);
                break;
            case 88:
                EXPECT_EQ(got[0], want[2]);
                EXPECT_EQ(got[2], want[0]);
                EXPECT_EQ(got[3], 255);
                break;
            case 49:
                EXPECT_EQ(got[0], want[0]);
                EXPECT_EQ(got[1], want[1]);
                EXPECT_EQ(got[2], 0);
                EXPECT_EQ(got[3], 255);
                break;
            default:
                EXPECT_TRUE(std::equal(want, want + c.texelBytes, got)) << "texel " << i;
            }
        }
    }
}

} // namespace
} // namespace Orvane::TexImg::Test
