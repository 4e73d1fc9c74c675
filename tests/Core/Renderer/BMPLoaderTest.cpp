// The BMP reader and writer: row orders, padding, palettes, and refusal of files the
// reader cannot represent or the stream cannot hold.
#include "Core/Renderer/BMPLoader.h"
#include "Core/System/MemStream.h"
#include "ImageFileTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace Orvane::Core {
namespace {

using Orvane::Test::Bytes;
using Orvane::Test::MakeBmp;

bool LoadBytes(BMPLoader& loader, Bytes bytes)
{
    MemStream stream;
    stream.Attach(bytes.data(), bytes.size(), 0);
    return loader.Load(stream);
}

Bytes Pixels(const BMPLoader& loader)
{
    const uint8_t* p = loader.GetPixels();
    return p == nullptr ? Bytes() : Bytes(p, p + loader.GetWidth() * loader.GetHeight() * 4);
}

TEST(BMPLoaderTest, RowPaddingOf24BitRows)
{
    const uint32_t expected[] = {0, 1, 2, 3, 0, 1};
    for (uint32_t width = 0; width < 6; ++width)
        EXPECT_EQ(BMPRowPadding(width), expected[width]) << width;
}

TEST(BMPLoaderTest, Width3At24BitsReadsThreePaddingBytesInBothRowOrders)
{
    // Stored rows: B, G, R triples, 9 bytes + 3 padding bytes (0xEE, never pixels).
    const Bytes rowA = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE};
    const Bytes rowB = {11, 12, 13, 14, 15, 16, 17, 18, 19, 0xEE, 0xEE, 0xEE};
    const Bytes topA = {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255};
    const Bytes topB = {13, 12, 11, 255, 16, 15, 14, 255, 19, 18, 17, 255};

    Bytes bottomUpRows = rowB; // bottom-up: the last image row first
    bottomUpRows.insert(bottomUpRows.end(), rowA.begin(), rowA.end());
    Bytes topDownRows = rowA;
    topDownRows.insert(topDownRows.end(), rowB.begin(), rowB.end());
    Bytes expected = topA;
    expected.insert(expected.end(), topB.begin(), topB.end());

    for (const auto& [height, rows] : {std::pair{2, bottomUpRows}, std::pair{-2, topDownRows}}) {
        SCOPED_TRACE(height);
        BMPLoader loader;
        ASSERT_TRUE(LoadBytes(loader, MakeBmp(3, height, 24, rows)));
        EXPECT_EQ(loader.GetWidth(), 3u);
        EXPECT_EQ(loader.GetHeight(), 2u);
        EXPECT_EQ(loader.GetBitsPerPixel(), 32u);
        EXPECT_EQ(Pixels(loader), expected);
    }
}

TEST(BMPLoaderTest, ThirtyTwoBitIgnoresTheFourthByte)
{
    BMPLoader loader;
    ASSERT_TRUE(LoadBytes(loader, MakeBmp(2, -1, 32, {1, 2, 3, 99, 4, 5, 6, 98})));
    EXPECT_EQ(Pixels(loader), (Bytes{3, 2, 1, 255, 6, 5, 4, 255}));
}

TEST(BMPLoaderTest, PaletteIndicesStayInsideThePalette)
{
    // Two colours used; index 1 is blue, index 200 lies past the stored entries and reads black.
    const Bytes palette = {0, 255, 0, 0, 255, 0, 0, 0};
    BMPLoader loader;
    ASSERT_TRUE(LoadBytes(loader, MakeBmp(3, 1, 8, {0, 1, 200, 0xEE}, palette, 2)));
    EXPECT_EQ(Pixels(loader), (Bytes{0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255}));
}

TEST(BMPLoaderTest, RefusesWhatItCannotRead)
{
    const Bytes rows24(12, 0);
    Bytes noSignature = MakeBmp(3, 1, 24, rows24);
    noSignature[0] = 'X';
    Bytes hugeWidth = MakeBmp(0x7FFFFFFF, 0x7FFFFFFF, 24, rows24);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"no signature", noSignature, "Invalid BMP header"},
        {"short header", Bytes{'B', 'M', 0, 0}, "Invalid BMP header"},
        {"16 bits", MakeBmp(3, 1, 16, rows24), "Unsupported BMP bit depth: 16"},
        {"4 bits", MakeBmp(3, 1, 4, rows24), "Unsupported BMP bit depth: 4"},
        {"zero width", MakeBmp(0, 1, 24, rows24), "Invalid BMP size"},
        {"zero height", MakeBmp(3, 0, 24, rows24), "Invalid BMP size"},
        {"rows missing", MakeBmp(3, 2, 24, rows24), "BMP data truncated"},
        {"size beyond the stream", hugeWidth, "BMP data truncated"},
        {"palette too large", MakeBmp(3, 1, 8, Bytes(4, 0), Bytes(4 * 300, 0), 300), "Invalid BMP palette size"},
        {"palette cut", MakeBmp(3, 1, 8, {}, Bytes(8, 0), 0), "BMP data truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orvane::Test::LogCapture capture;
        BMPLoader loader;
        EXPECT_FALSE(LoadBytes(loader, c.bytes));
        EXPECT_EQ(loader.GetPixels(), nullptr);
        ASSERT_EQ(capture.Records().size(), 1u);
        EXPECT_EQ(capture.Records()[0].level, 1);
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Records()[0].text;
    }
}

TEST(BMPLoaderTest, SaveWritesPaddedRowsAndTheTrueFileSize)
{
    const Bytes rgba = {1, 2, 3, 40, 4, 5, 6, 41, 7, 8, 9, 42, 10, 11, 12, 43, 13, 14, 15, 44, 16, 17, 18, 45};
    MemStream out;
    ASSERT_TRUE(BMPLoader::Save(rgba.data(), 3, 2, out));
    ASSERT_EQ(out.GetSize(), 54u + 2 * 12);
    const uint8_t* file = out.GetData();
    EXPECT_EQ(uint32_t(file[2] | file[3] << 8 | file[4] << 16 | file[5] << 24), 78u);
    // Bottom-up: the first stored row is the last image row, as B, G, R, then 3 zero bytes.
    EXPECT_EQ(Bytes(file + 54, file + 66), (Bytes{12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0}));

    BMPLoader loader;
    out.Seek(0, SEEK_ORIGIN_BEGIN);
    ASSERT_TRUE(loader.Load(out));
    Bytes opaque = rgba;
    for (size_t i = 3; i < opaque.size(); i += 4)
        opaque[i] = 255;
    EXPECT_EQ(Pixels(loader), opaque);
}

TEST(BMPLoaderTest, SaveHandlesRowsWiderThan65536Pixels)
{
    const uint32_t width = 70001;
    Bytes rgba(size_t(width) * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t(i % 251);
    MemStream out;
    ASSERT_TRUE(BMPLoader::Save(rgba.data(), width, 1, out));
    EXPECT_EQ(out.GetSize(), 54u + width * 3 + BMPRowPadding(width));
    BMPLoader loader;
    out.Seek(0, SEEK_ORIGIN_BEGIN);
    ASSERT_TRUE(loader.Load(out));
    ASSERT_EQ(loader.GetWidth(), width);
    EXPECT_EQ(loader.GetPixels()[4 * 70000], rgba[4 * 70000]);
    EXPECT_EQ(loader.GetPixels()[4 * 70000 + 2], rgba[4 * 70000 + 2]);
}

} // namespace
} // namespace Orvane::Core
