// Lookup tables read from ".cube" and ".3dl" files.

#include "resource/CubeLUTFile.h"

#include "Core/System/FileTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace Orvane::OrvaneResource {
namespace {

using ::Orvane::Test::LogCapture;
using ::Orvane::Test::TempFolder;

struct Loaded {
    bool ok = false;
    std::vector<::Orvane::Test::LogRecord> log;
};

Loaded LoadText(CubeLUTFile& lut, const std::string& name, const std::string& text)
{
    TempFolder folder;
    ::Orvane::Test::WriteBytes(folder.Native(name), text);
    LogCapture log;
    Loaded loaded;
    loaded.ok = lut.Load(folder.Path(name));
    loaded.log = log.Records();
    return loaded;
}

void ExpectEntry(const CubeLUTFile& lut, uint32_t index, float r, float g, float b, float a)
{
    SCOPED_TRACE(index);
    ASSERT_LT(index, lut.GetEntryCount());
    const CubeLUTFile::Entry& e = lut.GetEntries()[index];
    EXPECT_EQ(e.r, r);
    EXPECT_EQ(e.g, g);
    EXPECT_EQ(e.b, b);
    EXPECT_EQ(e.a, a);
}

TEST(CubeLUTFileTest, LowerCaseSizeLineAndEightEntries)
{
    std::string text = "# made by hand\r\nTITLE \"Warm look\"\r\nDOMAIN_MIN 0 0 0\r\nlut_3d_size 2\r\nDOMAIN_MAX 1 1 1\r\n";
    for (int i = 0; i < 8; ++i)
        text += std::to_string(i) + " 0.5 " + std::to_string(i * 0.25) + "\r\n";
    CubeLUTFile lut;
    const Loaded loaded = LoadText(lut, "warm.cube", text);
    EXPECT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.log.empty());
    EXPECT_EQ(lut.GetDimension(), 3u);
    EXPECT_EQ(lut.GetSize(), 2u);
    EXPECT_EQ(lut.GetEntryCount(), 8u);
    EXPECT_EQ(lut.GetTitle(), "\"Warm look\"");
    for (uint32_t i = 0; i < 8; ++i)
        ExpectEntry(lut, i, static_cast<float>(i), 0.5f, static_cast<float>(i * 0.25), 1.0f);
}

TEST(CubeLUTFileTest, DataLinesFillByTokenCount)
{
    // Two numbers fill blue 0, one number fills nothing, a fourth value is ignored, and
    // a keyword after the size is data: "TITLE x" converts to (0, 0).
    CubeLUTFile lut;
    const Loaded loaded = LoadText(lut, "d.cube",
                                   "LUT_1D_SIZE 5\n0.5\t0.25\n7\n1 2 3 4\n  +1e-1   -2.5e1junk \nTITLE \"late\"\n#\n");
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(lut.GetDimension(), 1u);
    EXPECT_EQ(lut.GetTitle(), "");
    ExpectEntry(lut, 0, 0.5f, 0.25f, 0.0f, 1.0f);
    ExpectEntry(lut, 1, 1.0f, 2.0f, 3.0f, 1.0f);
    ExpectEntry(lut, 2, 0.1f, -25.0f, 0.0f, 1.0f);
    ExpectEntry(lut, 3, 0.0f, 0.0f, 0.0f, 1.0f);
    // "#" alone is a data line of one token: the last entry stays empty.
    ExpectEntry(lut, 4, 0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_EQ(loaded.log.size(), 1u);
    EXPECT_EQ(loaded.log[0].level, 1);
    EXPECT_EQ(loaded.log[0].file, "CubeLUTFile");
    EXPECT_EQ(loaded.log[0].line, 168);
    EXPECT_EQ(loaded.log[0].text, "CUBE Lut: Point count mismatch");
}

TEST(CubeLUTFileTest, SizeLines)
{
    const struct {
        const char* text;
        bool ok;
        uint32_t dimension;
        uint32_t size;
        bool warns;
    } cases[] = {
        {"LUT_1D_SIZE 0\n0 0 0\n", false, 0, 0, false},
        {"LUT_1D_SIZE\n", false, 0, 0, false},
        {"LUT_1D_SIZE many\n", false, 0, 0, false},
        {"LUT_1D_SIZE -5\n", true, 1, 16777216, true},
        {"LUT_1D_SIZE 99999999999\n", true, 1, 16777216, true},
        {"TITLE \"no size\"\n0 0 0\n1 1 1\n", true, 0, 0, false},
        {"LUT_3D_SIZE 1626\n", false, 0, 0, true},
        // More entries than the file has bytes: refused before any table is made.
        {"LUT_3D_SIZE 660\n0 0 0\n", false, 0, 0, true},
        {"LUT_3D_SIZE -1\n", false, 0, 0, true},
        {"LUT_3D_SIZE 1\n1 1 1\nLUT_3D_SIZE 3\n", true, 3, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CubeLUTFile lut;
        const Loaded loaded = LoadText(lut, "s.cube", c.text);
        EXPECT_EQ(loaded.ok, c.ok);
        EXPECT_EQ(lut.GetDimension(), c.dimension);
        EXPECT_EQ(lut.GetSize(), c.size);
        EXPECT_EQ(lut.GetEntryCount(), c.size);
        EXPECT_EQ(lut.GetEntries() != nullptr, c.size != 0);
        EXPECT_EQ(!loaded.log.empty(), c.warns);
    }
}

TEST(CubeLUTFileTest, ExportedFilesReadBack)
{
    // The layout the LUT export writes.
    std::string text = "TITLE \"Export\"\r\n# comment\r\nDOMAIN_MIN 0.0 0.0 0.0\r\nLUT_3D_SIZE 3\r\n"
                       "DOMAIN_MAX 1.0 1.0 1.0\r\n";
    for (int b = 0; b < 3; ++b)
        for (int g = 0; g < 3; ++g)
            for (int r = 0; r < 3; ++r)
                text += std::to_string(r * 0.5) + " " + std::to_string(g * 0.5) + " " + std::to_string(b * 0.5) + "\r\n";
    CubeLUTFile lut;
    const Loaded loaded = LoadText(lut, "export.CUBE", text);
    EXPECT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.log.empty());
    ASSERT_EQ(lut.GetEntryCount(), 27u);
    // Entry x + 3 (y + 3 z) belongs to grid point (x, y, z).
    ExpectEntry(lut, 1 + 3 * (2 + 3 * 1), 0.5f, 1.0f, 0.5f, 1.0f);
}

TEST(CubeLUTFileTest, ThreeDLTables)
{
    // A capital extension reads as ".3dl"; 12-bit values scale by 1/4096.
    CubeLUTFile lut;
    std::string text = "# 3DL\n3DMESH\nMesh 1 12\ngamma 1.0\n0 1023\n";
    for (int i = 0; i < 8; ++i)
        text += i == 5 ? "4095 2048 1\n" : (i == 6 ? "   \n" : "0 0 0\n");
    const Loaded loaded = LoadText(lut, "grade.3DL", text);
    EXPECT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.log.empty());
    EXPECT_EQ(lut.GetDimension(), 3u);
    EXPECT_EQ(lut.GetSize(), 2u);
    ExpectEntry(lut, 5, 0.999755859375f, 0.5f, 1.0f / 4096.0f, 1.0f);
    ExpectEntry(lut, 6, 0.0f, 0.0f, 0.0f, 1.0f);
}

TEST(CubeLUTFileTest, ThreeDLPointCountMismatchKeepsZeroEntries)
{
    std::string text;
    for (int i = 0; i < 17; ++i)
        text += std::to_string(i * 64) + (i < 16 ? " " : "\n");
    for (int i = 0; i < 4000; ++i)
        text += "100 200 300\n";
    CubeLUTFile lut;
    const Loaded loaded = LoadText(lut, "big.3dl", text);
    EXPECT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.log.size(), 1u);
    EXPECT_EQ(loaded.log[0].text, "CUBE Lut: Point count mismatch");
    EXPECT_EQ(loaded.log[0].line, 290);
    ASSERT_EQ(lut.GetEntryCount(), 4913u);
    uint32_t zero = 0;
    for (uint32_t i = 0; i < lut.GetEntryCount(); ++i) {
        const CubeLUTFile::Entry& e = lut.GetEntries()[i];
        if (e.r == 0 && e.g == 0 && e.b == 0 && e.a == 0)
            ++zero;
    }
    EXPECT_EQ(zero, 913u);
}

TEST(CubeLUTFileTest, ThreeDLShaperLineTooLongFails)
{
    std::string text;
    for (int i = 0; i < 1700; ++i)
        text += "1 ";
    text += "\n0 0 0\n";
    CubeLUTFile lut;
    const Loaded loaded = LoadText(lut, "huge.3dl", text);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(lut.GetEntryCount(), 0u);
    ASSERT_EQ(loaded.log.size(), 1u);
    EXPECT_EQ(loaded.log[0].level, 1);
}

TEST(CubeLUTFileTest, ThreeDLShaperLineBeyondTheFileFails)
{
    // 520 values: 520^3 entries from a file of a few kilobytes.
    std::string text;
    for (int i = 0; i < 520; ++i)
        text += "1 ";
    text += "\n0 0 0\n";
    CubeLUTFile lut;
    const Loaded loaded = LoadText(lut, "short.3dl", text);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(lut.GetEntryCount(), 0u);
    ASSERT_EQ(loaded.log.size(), 1u);
    EXPECT_EQ(loaded.log[0].level, 1);
}

TEST(CubeLUTFileTest, MissingFileFailsSilently)
{
    LogCapture log;
    CubeLUTFile lut;
    EXPECT_FALSE(lut.Load("\\no\\such\\table.cube"));
    EXPECT_TRUE(log.Records().empty());
}

} // namespace
} // namespace Orvane::OrvaneResource
