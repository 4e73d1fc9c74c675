// Glyph drawing: face matching and its fallback, sizing to the cell height, the code page,
// placement of the glyph line at the top of the cell, clipping, and glyph-less codes.
#include "platform/font/GlyphRasterizer.h"
#include "tests/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Orvane::Test {

namespace {

using Platform::GlyphRasterizer;

// Rows and columns that hold coverage above a threshold; empty when nothing is inked.
struct Ink {
    int32_t top = -1, bottom = -1, left = -1, right = -1;
    bool Any() const { return top >= 0; }
    int32_t Height() const { return Any() ? bottom - top + 1 : 0; }
};

Ink FindInk(const std::vector<uint8_t>& image, uint32_t width, uint32_t height, uint32_t pitch, uint8_t threshold = 64)
{
    Ink ink;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            if (image[y * pitch + x] <= threshold)
                continue;
            const auto ix = static_cast<int32_t>(x);
            const auto iy = static_cast<int32_t>(y);
            if (!ink.Any()) {
                ink = {iy, iy, ix, ix};
                continue;
            }
            ink.bottom = iy;
            ink.left = std::min(ink.left, ix);
            ink.right = std::max(ink.right, ix);
        }
    return ink;
}

class GlyphRasterizerTest : public ::testing::Test {
protected:
    // Draws one character into a fresh cell x cell image that starts dirty.
    std::vector<uint8_t> Draw(GlyphRasterizer& font, uint8_t code, uint32_t cell, bool* result = nullptr)
    {
        std::vector<uint8_t> image(cell * cell, 0xAB);
        const bool drawn = font.DrawCharacter(code, image.data(), cell, cell, cell);
        if (result)
            *result = drawn;
        return image;
    }
};

TEST_F(GlyphRasterizerTest, MapsWindows1252Codes)
{
    const struct {
        uint8_t code;
        uint32_t unicode;
    } cases[] = {{0, 0},         {'A', 'A'},       {'&', '&'},       {0x7F, 0x7F},     {0x80, 0x20AC},
                 {0x81, 0},      {0x8D, 0},        {0x8F, 0},        {0x90, 0},        {0x9D, 0},
                 {0x85, 0x2026}, {0x92, 0x2019},   {0x99, 0x2122},   {0x9F, 0x0178},   {0xA0, 0xA0},
                 {0xE9, 0xE9},   {0xFF, 0xFF}};
    for (const auto& c : cases)
        EXPECT_EQ(GlyphRasterizer::Windows1252ToUnicode(c.code), c.unicode) << int(c.code);
}

TEST_F(GlyphRasterizerTest, MatchesFacesAndFallsBack)
{
    for (const char* name : {"Segoe UI", "Courier New", "DejaVu Sans", "No Such Face 12345", "a:weight=200", ""}) {
        GlyphRasterizer font;
        ASSERT_TRUE(font.Create(name, 18)) << name;
        EXPECT_TRUE(font.IsCreated());
        EXPECT_EQ(font.GetFaceName(), name);
        EXPECT_FALSE(font.GetFilePath().empty()) << name;
        EXPECT_FALSE(font.GetFamilyName().empty()) << name;
        EXPECT_EQ(font.GetAscent() + font.GetDescent(), 18);
        EXPECT_GT(font.GetAscent(), font.GetDescent());
    }
    GlyphRasterizer font;
    ASSERT_TRUE(font.Create("DejaVu Sans", 18));
    EXPECT_EQ(font.GetFamilyName(), "DejaVu Sans");
}

TEST_F(GlyphRasterizerTest, RefusesHeightsBelowOne)
{
    for (int32_t height : {0, -18}) {
        LogCapture cap;
        GlyphRasterizer font;
        EXPECT_FALSE(font.Create("DejaVu Sans", height));
        EXPECT_FALSE(font.IsCreated());
        EXPECT_TRUE(cap.Contains("refused"));
        // Nothing to draw with: the image is still cleared.
        bool drawn = true;
        const std::vector<uint8_t> image = Draw(font, 'A', 8, &drawn);
        EXPECT_FALSE(drawn);
        EXPECT_EQ(image, std::vector<uint8_t>(64, 0));
    }
}

// The line's top is the cell's top: an 18-pixel line in a 32-pixel cell leaves the rows
// below 18 empty, capitals sit on the baseline and descenders reach below it.
TEST_F(GlyphRasterizerTest, DrawsTheLineAtTheTopLeftOfTheCell)
{
    GlyphRasterizer font;
    ASSERT_TRUE(font.Create("Segoe UI", 18));
    const int32_t baseline = font.GetAscent();
    for (int code = 1; code < 256; ++code) {
        const std::vector<uint8_t> image = Draw(font, static_cast<uint8_t>(code), 32);
        const Ink ink = FindInk(image, 32, 32, 32, 0);
        if (ink.Any()) {
            EXPECT_LT(ink.bottom, 18) << "code " << code;
        }
    }
    const Ink h = FindInk(Draw(font, 'H', 32), 32, 32, 32);
    ASSERT_TRUE(h.Any());
    EXPECT_NEAR(h.bottom, baseline - 1, 1);
    EXPECT_GT(h.top, 0);
    EXPECT_LE(h.left, 3);
    const Ink g = FindInk(Draw(font, 'g', 32), 32, 32, 32);
    ASSERT_TRUE(g.Any());
    EXPECT_GT(g.bottom, baseline);
}

TEST_F(GlyphRasterizerTest, InkAndEmptyCells)
{
    GlyphRasterizer font;
    ASSERT_TRUE(font.Create("Segoe UI", 32));
    const struct {
        uint8_t code;
        bool drawn;
        bool inked;
    } cases[] = {{'&', true, true},  {'A', true, true},   {'.', true, true},  {0x80, true, true},
                 {0xE9, true, true}, {' ', true, false},  {0xA0, true, false}, {0, false, false},
                 {0x81, false, false}, {0x9D, false, false}, {'\n', false, false}, {'\t', false, false}};
    for (const auto& c : cases) {
        bool drawn = false;
        const std::vector<uint8_t> image = Draw(font, c.code, 32, &drawn);
        EXPECT_EQ(FindInk(image, 32, 32, 32, 0).Any(), c.inked) << int(c.code);
        EXPECT_EQ(drawn, c.drawn) << int(c.code);
        if (!c.inked) {
            EXPECT_EQ(image, std::vector<uint8_t>(32 * 32, 0)) << int(c.code);
        }
    }
}

TEST_F(GlyphRasterizerTest, GlyphsScaleWithTheCellHeight)
{
    GlyphRasterizer small;
    GlyphRasterizer large;
    ASSERT_TRUE(small.Create("DejaVu Sans", 32));
    ASSERT_TRUE(large.Create("DejaVu Sans", 64));
    const Ink a = FindInk(Draw(small, 'H', 64), 64, 64, 64, 127);
    const Ink b = FindInk(Draw(large, 'H', 64), 64, 64, 64, 127);
    ASSERT_TRUE(a.Any() && b.Any());
    EXPECT_NEAR(b.Height(), 2 * a.Height(), 2);
    // DejaVu's capitals are 1,493 of its 2,384-unit cell.
    EXPECT_NEAR(b.Height(), 64.0 * 1493 / 2384, 1.5);
}

// Glyphs larger than the image are clipped: nothing is written outside width x height.
TEST_F(GlyphRasterizerTest, ClipsToTheImage)
{
    GlyphRasterizer font;
    ASSERT_TRUE(font.Create("DejaVu Sans", 40));
    const uint32_t width = 5, height = 6, pitch = 9;
    for (uint8_t code : {'W', 'j', 'g', '@'}) {
        std::vector<uint8_t> image(pitch * (height + 2), 0xCD);
        EXPECT_TRUE(font.DrawCharacter(code, image.data(), width, height, pitch));
        for (uint32_t y = 0; y < height + 2; ++y)
            for (uint32_t x = 0; x < pitch; ++x)
                if (y >= height || x >= width) {
                    ASSERT_EQ(image[y * pitch + x], 0xCD) << int(code) << " at " << x << "," << y;
                }
    }
}

} // namespace

} // namespace Orvane::Test
