// PNG and JPEG decoding: the stream loaders (channel rules, red/blue swap, pitch, size
// mismatch) and the PNGFile / JPEGFile header and pixel decoding.
#include "Core/Renderer/JPEGFile.h"
#include "Core/Renderer/JPEGHandler.h"
#include "Core/Renderer/PNGFile.h"
#include "Core/Renderer/PNGLoader.h"
#include "Core/System/MemStream.h"
#include "ImageFileTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Orvane::Core {
namespace {

using Orvane::Test::Bytes;
using Orvane::Test::MakePng;

// A stream reading the bytes (borrowed).
struct ByteStream {
    explicit ByteStream(Bytes& bytes) { stream.Attach(bytes.data(), bytes.size(), 0); }
    MemStream stream;
};

Bytes Rgb2x1()
{
    return MakePng(2, 1, 8, 2, {{10, 20, 30, 40, 50, 60}});
}

// ---- PNGLoader ----------------------------------------------------------------------

TEST(PNGLoaderTest, ThreeChannelsArriveAsBgraOrRgbaWithOpaqueAlphaAtThePitch)
{
    struct Case {
        bool swap;
        Bytes expected;
    } cases[] = {{true, {30, 20, 10, 255, 60, 50, 40, 255}}, {false, {10, 20, 30, 255, 40, 50, 60, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swap);
        Bytes png = Rgb2x1();
        ByteStream in(png);
        PNGLoader loader;
        loader.m_swapRedBlue = c.swap;
        Bytes destination(2 * 12, 0xEE); // pitch 12: 4 bytes beyond each 8-byte row
        ASSERT_TRUE(loader.Load(in.stream, destination.data(), 12, 0, 0));
        EXPECT_EQ(Bytes(destination.begin(), destination.begin() + 8), c.expected);
        EXPECT_EQ(Bytes(destination.begin() + 8, destination.end()), Bytes(16, 0xEE));
        EXPECT_EQ(loader.GetChannels(), 4u);
        EXPECT_EQ(loader.GetBitsPerPixel(), 32u);
        EXPECT_EQ(loader.GetPixels(), nullptr);
    }
}

TEST(PNGLoaderTest, RgbaIsSwappedGreyIsKept)
{
    Bytes rgba = MakePng(1, 1, 8, 6, {{1, 2, 3, 4}});
    ByteStream in(rgba);
    PNGLoader loader;
    uint8_t pixel[4] = {};
    ASSERT_TRUE(loader.Load(in.stream, pixel, 4, 1, 1));
    EXPECT_EQ(Bytes(pixel, pixel + 4), (Bytes{3, 2, 1, 4}));

    Bytes grey = MakePng(3, 1, 8, 0, {{7, 8, 9}});
    ByteStream greyIn(grey);
    uint8_t row[3] = {};
    ASSERT_TRUE(loader.Load(greyIn.stream, row, 3, 3, 1));
    EXPECT_EQ(Bytes(row, row + 3), (Bytes{7, 8, 9}));
    EXPECT_EQ(loader.GetChannels(), 1u);
    EXPECT_EQ(loader.GetBitsPerPixel(), 8u);
}

TEST(PNGLoaderTest, SixteenBitSamplesAreKeptAndNeverSwapped)
{
    Bytes png = MakePng(1, 1, 16, 6, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}});
    ByteStream in(png);
    PNGLoader loader;
    uint16_t pixel[4] = {};
    ASSERT_TRUE(loader.Load(in.stream, pixel, 8, 0, 0));
    EXPECT_EQ(pixel[0], 0x1234);
    EXPECT_EQ(pixel[1], 0x5678);
    EXPECT_EQ(pixel[2], 0x9ABC);
    EXPECT_EQ(pixel[3], 0xDEF0);
    EXPECT_EQ(loader.GetBitsPerPixel(), 64u);
}

TEST(PNGLoaderTest, SizeMismatchZeroFillsTheExpectedRectangleAndSucceeds)
{
    Bytes png = Rgb2x1();
    ByteStream in(png);
    PNGLoader loader;
    Bytes destination(3 * 16, 0xEE); // expected 3 x 3 at pitch 16
    ASSERT_TRUE(loader.Load(in.stream, destination.data(), 16, 3, 3));
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(Bytes(destination.begin() + y * 16, destination.begin() + y * 16 + 12), Bytes(12, 0));
        EXPECT_EQ(Bytes(destination.begin() + y * 16 + 12, destination.begin() + y * 16 + 16), Bytes(4, 0xEE));
    }
    EXPECT_EQ(loader.GetWidth(), 2u); // the image's own size is kept
    EXPECT_EQ(loader.GetHeight(), 1u);
}

TEST(PNGLoaderTest, WithoutDestinationKeepsThePixels)
{
    Bytes png = Rgb2x1();
    ByteStream in(png);
    PNGLoader loader;
    ASSERT_TRUE(loader.Load(in.stream, nullptr, 0, 0, 0));
    ASSERT_NE(loader.GetPixels(), nullptr);
    EXPECT_EQ(Bytes(loader.GetPixels(), loader.GetPixels() + 8), (Bytes{10, 20, 30, 255, 40, 50, 60, 255}));
}

TEST(PNGLoaderTest, DataThatIsNoImageFails)
{
    Bytes junk(100, 0x42);
    ByteStream in(junk);
    PNGLoader loader;
    uint8_t destination[16] = {};
    EXPECT_FALSE(loader.Load(in.stream, destination, 4, 0, 0));
    Bytes truncated = Rgb2x1();
    truncated.erase(truncated.end() - 30, truncated.end());
    ByteStream cut(truncated);
    EXPECT_FALSE(loader.Load(cut.stream, destination, 8, 0, 0));
}

// ---- PNGFile ------------------------------------------------------------------------

TEST(PNGFileTest, ParseHeaderReportsTheDecodedLayout)
{
    struct Case {
        const char* name;
        Bytes png;
        uint32_t channels, bitDepth, colourType;
    } cases[] = {
        {"palette", MakePng(2, 1, 8, 3, {{0, 1}}, {255, 0, 0, 0, 0, 255}), 4, 8, 6},
        {"16-bit RGB", MakePng(1, 1, 16, 2, {{1, 2, 3, 4, 5, 6}}), 4, 16, 6},
        {"1-bit grey", MakePng(8, 1, 1, 0, {{0xA5}}), 1, 8, 0},
        {"grey with alpha", MakePng(1, 1, 8, 4, {{9, 200}}), 4, 8, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PNGFile file;
        ASSERT_TRUE(file.ParseHeader(c.png.data(), c.png.size()));
        EXPECT_EQ(file.GetChannels(), c.channels);
        EXPECT_EQ(file.GetBitDepth(), c.bitDepth);
        EXPECT_EQ(file.GetColourType(), c.colourType);
    }
}

TEST(PNGFileTest, DecodedSamplesFollowTheLayout)
{
    PNGFile palette;
    const Bytes palettePng = MakePng(2, 1, 8, 3, {{0, 1}}, {255, 0, 0, 0, 0, 255});
    ASSERT_TRUE(palette.Decode(palettePng.data(), palettePng.size()));
    EXPECT_EQ(Bytes(palette.GetPixels(), palette.GetPixels() + 8), (Bytes{255, 0, 0, 255, 0, 0, 255, 255}));

    PNGFile wide;
    const Bytes widePng = MakePng(1, 1, 16, 2, {{1, 2, 3, 4, 5, 6}});
    ASSERT_TRUE(wide.Decode(widePng.data(), widePng.size()));
    EXPECT_EQ(Bytes(wide.GetPixels(), wide.GetPixels() + 8), (Bytes{1, 2, 3, 4, 5, 6, 0xFF, 0xFF}));

    PNGFile bits;
    const Bytes bitsPng = MakePng(8, 1, 1, 0, {{0xA5}});
    ASSERT_TRUE(bits.Decode(bitsPng.data(), bitsPng.size()));
    EXPECT_EQ(Bytes(bits.GetPixels(), bits.GetPixels() + 8), (Bytes{255, 0, 255, 0, 0, 255, 0, 255}));
}

TEST(PNGFileTest, DecodeOwnsItsBufferDecodeIntoFillsTheCallersOnlyWhenLargeEnough)
{
    const Bytes png = MakePng(3, 2, 8, 0, {{1, 2, 3}, {4, 5, 6}});
    PNGFile owned;
    ASSERT_TRUE(owned.Decode(png.data(), png.size()));
    EXPECT_TRUE(owned.OwnsPixels());
    EXPECT_EQ(Bytes(owned.GetPixels(), owned.GetPixels() + 6), (Bytes{1, 2, 3, 4, 5, 6}));

    PNGFile into;
    Bytes buffer(6, 0);
    ASSERT_TRUE(into.DecodeInto(png.data(), png.size(), buffer.data(), buffer.size()));
    EXPECT_FALSE(into.OwnsPixels());
    EXPECT_EQ(into.GetPixels(), buffer.data());
    EXPECT_EQ(buffer, (Bytes{1, 2, 3, 4, 5, 6}));

    // A buffer one byte short is refused and left as it was.
    PNGFile small;
    Bytes shortBuffer(5, 0xEE);
    EXPECT_FALSE(small.DecodeInto(png.data(), png.size(), shortBuffer.data(), shortBuffer.size()));
    EXPECT_EQ(shortBuffer, Bytes(5, 0xEE));
}

TEST(PNGFileTest, SizesBeyondThirtyTwoBitsAreNeitherWrappedNorAllocatedForForgedHeaders)
{
    // 65536 x 65536 grey: 4 GiB, which wraps to 0 in 32 bits. The header parses, but
    // no buffer is trusted or made for it.
    const Bytes forged = MakePng(65536, 65536, 8, 0, {});
    PNGFile file;
    ASSERT_TRUE(file.ParseHeader(forged.data(), forged.size()));
    Bytes buffer(16, 0xEE);
    EXPECT_FALSE(file.DecodeInto(forged.data(), forged.size(), buffer.data(), buffer.size()));
    EXPECT_EQ(buffer, Bytes(16, 0xEE));
    EXPECT_FALSE(file.Decode(forged.data(), forged.size()));
}

TEST(PNGFileTest, NonPngDataChangesNoField)
{
    const Bytes png = MakePng(3, 2, 8, 0, {{1, 2, 3}, {4, 5, 6}});
    PNGFile file;
    ASSERT_TRUE(file.ParseHeader(png.data(), png.size()));
    const Bytes junk(64, 0x33);
    EXPECT_FALSE(file.ParseHeader(junk.data(), junk.size()));
    EXPECT_FALSE(file.Decode(junk.data(), junk.size()));
    EXPECT_EQ(file.GetWidth(), 3u);
    EXPECT_EQ(file.GetHeight(), 2u);
    EXPECT_EQ(file.GetChannels(), 1u);
}

TEST(PNGFileTest, EncodeRoundTripsAndRefusesATooSmallOutput)
{
    Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    PNGFile encoder;
    encoder.SetPixels(pixels.data(), 2, 2, 8, 4);
    Bytes out(1024);
    uint64_t size = out.size();
    ASSERT_TRUE(encoder.Encode(out.data(), size));
    PNGFile decoder;
    ASSERT_TRUE(decoder.Decode(out.data(), size));
    EXPECT_EQ(Bytes(decoder.GetPixels(), decoder.GetPixels() + 16), pixels);

    Bytes tiny(8, 0xEE);
    uint64_t tinySize = tiny.size();
    EXPECT_FALSE(encoder.Encode(tiny.data(), tinySize));
    EXPECT_EQ(tiny, Bytes(8, 0xEE));
}

// ---- JPEG ---------------------------------------------------------------------------

Bytes EncodeJpeg(Bytes pixels, uint32_t width, uint32_t height, uint32_t channels)
{
    JPEGFile encoder;
    encoder.SetPixels(pixels.data(), width, height, 8, channels);
    Bytes out(64 * 1024);
    uint64_t size = out.size();
    EXPECT_TRUE(encoder.Encode(out.data(), size, 100, JPEGFile::SUBSAMPLING_CHOOSE, true));
    out.resize(size);
    return out;
}

Bytes GreyGradient()
{
    Bytes grey(16 * 8);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(i * 2);
    return grey;
}

TEST(JPEGFileTest, GreyJpegHasOneChannelAndDecodesToOneBytePerPixel)
{
    const Bytes grey = GreyGradient();
    const Bytes jpeg = EncodeJpeg(grey, 16, 8, 1);
    JPEGFile file;
    ASSERT_TRUE(file.ParseHeader(jpeg.data(), jpeg.size()));
    EXPECT_EQ(file.GetChannels(), 1u);
    EXPECT_EQ(file.GetWidth(), 16u);
    EXPECT_EQ(file.GetHeight(), 8u);
    ASSERT_TRUE(file.Decode(jpeg.data(), jpeg.size()));
    EXPECT_TRUE(file.OwnsPixels());
    for (size_t i = 0; i < grey.size(); ++i)
        EXPECT_NEAR(file.GetPixels()[i], grey[i], 3) << i;

    // The stb path over a stream agrees on the layout.
    Bytes copy = jpeg;
    MemStream stream;
    stream.Attach(copy.data(), copy.size(), 0);
    JPEGHandler::ImageRecord record;
    Bytes destination(16 * 8);
    ASSERT_TRUE(JPEGHandler::Decode(record, stream, destination.data(), 16, 0, 0));
    EXPECT_EQ(record.channels, 1u);
    EXPECT_NEAR(destination[100], grey[100], 3);
}

TEST(JPEGFileTest, ColourJpegDecodesAsRgbAndRefusesASmallBuffer)
{
    Bytes rgba(8 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 200;
        rgba[i + 1] = 100;
        rgba[i + 2] = 50;
        rgba[i + 3] = 7; // ignored
    }
    const Bytes jpeg = EncodeJpeg(rgba, 8, 8, 4);
    JPEGFile file;
    Bytes buffer(8 * 8 * 3);
    ASSERT_TRUE(file.DecodeInto(jpeg.data(), jpeg.size(), buffer.data(), buffer.size()));
    EXPECT_EQ(file.GetChannels(), 3u);
    EXPECT_FALSE(file.OwnsPixels());
    EXPECT_NEAR(buffer[0], 200, 3);
    EXPECT_NEAR(buffer[1], 100, 3);
    EXPECT_NEAR(buffer[2], 50, 3);

    Bytes shortBuffer(8 * 8 * 3 - 1, 0xEE);
    EXPECT_FALSE(file.DecodeInto(jpeg.data(), jpeg.size(), shortBuffer.data(), shortBuffer.size()));
    EXPECT_EQ(shortBuffer, Bytes(8 * 8 * 3 - 1, 0xEE));

    // JPEGHandler delivers three components as four.
    Bytes copy = jpeg;
    JPEGHandler::MemoryImageRecord record;
    Bytes destination(8 * 8 * 4);
    ASSERT_TRUE(JPEGHandler::DecodeMemory(record, destination.data(), copy.data(), copy.size(), 32));
    EXPECT_TRUE(record.colour);
    EXPECT_EQ(record.width, 8u);
    EXPECT_EQ(destination[3], 255);
}

TEST(JPEGFileTest, NonJpegDataAndBadEncoderArgumentsFail)
{
    const Bytes jpeg = EncodeJpeg(GreyGradient(), 16, 8, 1);
    JPEGFile file;
    ASSERT_TRUE(file.ParseHeader(jpeg.data(), jpeg.size()));
    const Bytes junk(64, 0x33);
    Orvane::Test::LogCapture capture;
    EXPECT_FALSE(file.ParseHeader(junk.data(), junk.size()));
    EXPECT_FALSE(file.Decode(junk.data(), junk.size()));
    EXPECT_EQ(file.GetWidth(), 16u);
    EXPECT_EQ(file.GetChannels(), 1u);
    EXPECT_TRUE(capture.Records().empty());

    Bytes pixels(4 * 4 * 2);
    JPEGFile twoChannels;
    twoChannels.SetPixels(pixels.data(), 4, 4, 8, 2);
    Bytes out(4096);
    uint64_t size = out.size();
    EXPECT_FALSE(twoChannels.Encode(out.data(), size, 100, 0, false));
    JPEGFile grey;
    grey.SetPixels(pixels.data(), 4, 4, 8, 1);
    EXPECT_FALSE(grey.Encode(out.data(), size, 0, 0, false));
    EXPECT_FALSE(grey.Encode(out.data(), size, 90, 4, false));
    uint64_t tiny = 10;
    EXPECT_FALSE(grey.Encode(out.data(), tiny, 90, 0, false));
}

} // namespace
} // namespace Orvane::Core
