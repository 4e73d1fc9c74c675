// Saving images by extension, read back through the readers; and the EXR reader on
// hand-made files (placement, pitch, size mismatch, mixed pixel types).
#include "Core/Renderer/BMPLoader.h"
#include "Core/Renderer/EXRLoader.h"
#include "Core/Renderer/JPEGFile.h"
#include "Core/Renderer/PNGLoader.h"
#include "Core/Renderer/SaveImageFile.h"
#include "Core/System/FileStream.h"
#include "Core/System/MemStream.h"
#include "Core/System/FileTestSupport.h"
#include "ImageFileTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace Orvane::Core {
namespace {

using Orvane::Test::Bytes;

Bytes ReadNative(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& nativePath)
{
    return std::ifstream(nativePath).good();
}

Bytes TestPixels(uint32_t width, uint32_t height)
{
    Bytes rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t(37 * i + 11);
    return rgba;
}

Bytes Opaque(Bytes rgba)
{
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return rgba;
}

// Decodes a saved file back to RGBA with the reader of its format.
bool DecodeSaved(const std::string& extension, Bytes file, uint32_t width, uint32_t height, Bytes& rgba)
{
    rgba.assign(size_t(width) * height * 4, 0);
    MemStream stream;
    stream.Attach(file.data(), file.size(), 0);
    if (extension == ".png" || extension == ".tga" || extension == ".jpg") {
        PNGLoader loader; // stb reads all three
        loader.m_swapRedBlue = false;
        return loader.Load(stream, rgba.data(), width * 4, width, height) && loader.GetWidth() == width;
    }
    if (extension == ".bmp") {
        BMPLoader loader;
        if (!loader.Load(stream) || loader.GetWidth() != width || loader.GetHeight() != height)
            return false;
        std::memcpy(rgba.data(), loader.GetPixels(), rgba.size());
        return true;
    }
    // EXR: half floats of byte / 255 back to bytes.
    EXRLoader loader;
    std::vector<uint16_t> halves(size_t(width) * height * 4);
    if (!loader.LoadInto(stream, halves.data(), width * 8, 0, 0) || loader.GetWidth() != width)
        return false;
    for (size_t i = 0; i < halves.size(); ++i)
        rgba[i] = uint8_t(Orvane::Test::HalfToFloat(halves[i]) * 255.0f + 0.5f);
    return true;
}

TEST(SaveImageFileTest, EveryFormatDecodesBack)
{
    Orvane::Test::TempFolder folder;
    const char* extensions[] = {".png", ".jpg", ".tga", ".bmp", ".exr"};
    // 20 x 17 makes the EXR writer compress.
    const std::pair<uint32_t, uint32_t> sizes[] = {{5, 3}, {1, 1}, {20, 17}};
    for (const char* extension : extensions) {
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(std::string(extension) + " " + std::to_string(width) + "x" + std::to_string(height));
            const std::string name = "out" + std::to_string(width) + extension;
            Bytes pixels = TestPixels(width, height);
            if (std::string(extension) == ".jpg")
                pixels.assign(pixels.size(), 128); // flat colour survives compression closely
            Bytes scratch(16, 0xEE);
            ASSERT_TRUE(SaveImageFile(folder.Path(name), extension, pixels.data(), width, height, scratch.data(),
                                      scratch.size(), false));
            EXPECT_EQ(scratch, Bytes(16, 0xEE)); // too small for any of them, never written
            const Bytes file = ReadNative(folder.Native(name));
            if (std::string(extension) == ".tga") {
                EXPECT_EQ(file.at(2), 10); // run-length-encoded true colour
            }
            Bytes decoded;
            ASSERT_TRUE(DecodeSaved(extension, file, width, height, decoded));
            const Bytes expected = Opaque(pixels);
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR(decoded[i], expected[i], std::string(extension) == ".jpg" ? 2 : 0) << i;
        }
    }
}

TEST(SaveImageFileTest, ExtensionIsComparedWithoutCaseAndUnknownOnesWriteNothing)
{
    Orvane::Test::TempFolder folder;
    Bytes pixels = TestPixels(2, 2);
    ASSERT_TRUE(SaveImageFile(folder.Path("upper.png"), ".PNG", pixels.data(), 2, 2, nullptr, 0, false));
    const Bytes file = ReadNative(folder.Native("upper.png"));
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0x89, 'P', 'N', 'G'}));

    EXPECT_FALSE(SaveImageFile(folder.Path("x.gif"), ".gif", pixels.data(), 2, 2, nullptr, 0, false));
    EXPECT_FALSE(Exists(folder.Native("x.gif")));
    EXPECT_FALSE(SaveImageFile(folder.Path("missing\\x.png"), ".png", pixels.data(), 2, 2, nullptr, 0, false));
}

TEST(SaveImageFileTest, AlphaBecomesOpaqueInTheCallersPixelsUnlessKept)
{
    Orvane::Test::TempFolder folder;
    const Bytes original = TestPixels(3, 1);
    Bytes pixels = original;
    ASSERT_TRUE(SaveImageFile(folder.Path("a.png"), ".png", pixels.data(), 3, 1, nullptr, 0, false));
    EXPECT_EQ(pixels, Opaque(original));

    pixels = original;
    ASSERT_TRUE(SaveImageFile(folder.Path("b.png"), ".png", pixels.data(), 3, 1, nullptr, 0, true));
    EXPECT_EQ(pixels, original);
    Bytes decoded;
    ASSERT_TRUE(DecodeSaved(".png", ReadNative(folder.Native("b.png")), 3, 1, decoded));
    EXPECT_EQ(decoded, original);
}

// ---- EXR reader -------------------------------------------------------------------

Bytes Halves(std::initializer_list<uint16_t> values)
{
    Bytes out;
    for (uint16_t v : values)
        Orvane::Test::PutU16LE(out, v);
    return out;
}

Bytes Floats(std::initializer_list<float> values)
{
    Bytes out;
    for (float v : values)
        Orvane::Test::PutBytes(out, &v, 4);
    return out;
}

TEST(EXRLoaderTest, ChannelsArePlacedByNameAtThePitch)
{
    // 2 x 1, half channels B, G, R (sorted): no alpha, so component 3 stays untouched.
    Bytes exr = Orvane::Test::MakeExr(2, 1,
                              {{"B", 1, Halves({0x3C00, 0x4000})},
                               {"G", 1, Halves({0x3800, 0x3400})},
                               {"R", 1, Halves({0x4200, 0x4400})}});
    MemStream stream;
    stream.Attach(exr.data(), exr.size(), 0);
    EXRLoader loader;
    std::vector<uint16_t> destination(12, 0xEEEE); // pitch 24 bytes: 4 halves beyond the row
    ASSERT_TRUE(loader.LoadInto(stream, destination.data(), 24, 2, 1));
    EXPECT_EQ(destination, (std::vector<uint16_t>{0x4200, 0x3800, 0x3C00, 0xEEEE, 0x4400, 0x3400, 0x4000, 0xEEEE,
                                                  0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE}));
    EXPECT_EQ(loader.GetWidth(), 2u);
    EXPECT_EQ(loader.GetNumChannels(), 3u);
    EXPECT_STREQ(loader.GetChannelName(2), "R");
    EXPECT_EQ(loader.GetChannelPixelType(0), EXRLoader::PIXEL_TYPE_HALF);
}

TEST(EXRLoaderTest, FloatChannelsAndOtherNamesTakeTheirPosition)
{
    Bytes exr = Orvane::Test::MakeExr(1, 1, {{"A", 2, Floats({0.5f})}, {"Y", 2, Floats({0.25f})}});
    MemStream stream;
    stream.Attach(exr.data(), exr.size(), 0);
    EXRLoader loader;
    float pixel[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(loader.LoadInto(stream, pixel, 16, 0, 0));
    EXPECT_EQ(pixel[0], -1.0f);
    EXPECT_EQ(pixel[1], 0.25f); // "Y", the second channel
    EXPECT_EQ(pixel[2], -1.0f);
    EXPECT_EQ(pixel[3], 0.5f);
}

TEST(EXRLoaderTest, SizeMismatchZeroFillsMixedTypesAreRefused)
{
    Bytes exr = Orvane::Test::MakeExr(2, 1, {{"G", 1, Halves({1, 2})}, {"R", 1, Halves({3, 4})}});
    MemStream stream;
    stream.Attach(exr.data(), exr.size(), 0);
    EXRLoader loader;
    Bytes destination(2 * 16, 0xEE); // expected 3 x 2 at pitch 16: rows of 2 x 2 x 3 bytes
    ASSERT_TRUE(loader.LoadInto(stream, destination.data(), 16, 3, 2));
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(Bytes(destination.begin() + y * 16, destination.begin() + y * 16 + 12), Bytes(12, 0));
        EXPECT_EQ(Bytes(destination.begin() + y * 16 + 12, destination.begin() + y * 16 + 16), Bytes(4, 0xEE));
    }

    Bytes mixed = Orvane::Test::MakeExr(1, 1, {{"G", 2, Floats({1.0f})}, {"R", 1, Halves({0x3C00})}});
    MemStream mixedStream;
    mixedStream.Attach(mixed.data(), mixed.size(), 0);
    EXRLoader mixedLoader;
    Bytes untouched(16, 0xEE);
    EXPECT_FALSE(mixedLoader.LoadInto(mixedStream, untouched.data(), 16, 0, 0));
    EXPECT_EQ(untouched, Bytes(16, 0xEE));
}

TEST(EXRLoaderTest, ParseFailuresAndRepeatedParsesAreReported)
{
    Bytes exr = Orvane::Test::MakeExr(1, 1, {{"R", 1, Halves({0x3C00})}});
    MemStream stream;
    stream.Attach(exr.data(), exr.size(), 0);
    EXRLoader loader;
    ASSERT_TRUE(loader.Load(stream));
    EXPECT_EQ(loader.GetHeight(), 1u);
    {
        Orvane::Test::LogCapture capture;
        EXPECT_FALSE(loader.ParseHeader(stream));
        ASSERT_EQ(capture.Records().size(), 1u);
        EXPECT_EQ(capture.Records()[0].text, "Already inited");
        EXPECT_EQ(capture.Records()[0].level, 1);
    }

    Bytes junk(64, 0x11);
    MemStream junkStream;
    junkStream.Attach(junk.data(), junk.size(), 0);
    EXRLoader junkLoader;
    Orvane::Test::LogCapture capture;
    uint16_t pixel[4];
    EXPECT_FALSE(junkLoader.LoadInto(junkStream, pixel, 8, 0, 0));
    EXPECT_FALSE(junkLoader.HasHeader());
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].text.rfind("Parse EXR err: ", 0), 0u) << capture.Records()[0].text;

    // A header whose pixel data is cut off fails to decode.
    exr.erase(exr.end() - 2, exr.end());
    MemStream cut;
    cut.Attach(exr.data(), exr.size(), 0);
    EXRLoader cutLoader;
    capture.Clear();
    EXPECT_FALSE(cutLoader.LoadInto(cut, pixel, 8, 0, 0));
    EXPECT_TRUE(capture.Contains("EXR err: ")) << (capture.Records().empty() ? "" : capture.Records()[0].text);
}

} // namespace
} // namespace Orvane::Core
