// Radiance RGBE pictures: header forms, scanline orders, value conversion, the choice of
// half or full floats, cube crosses, both run-length forms and truncated files.
#include "D3D11Fixture.h"

#include "Core/System/MemStream.h"
#include "d3d11/RadianceHDR.h"
#include "d3d11/Texture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Orvane::Test {

namespace {

using Pixel = std::array<uint8_t, 4>; // R, G, B, E

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string Header(const std::string& resolution)
{
    return "#?RADIANCE\n# written by the test\nEXPOSURE=1.0\nFORMAT=32-bit_rle_rgbe\n\n" + resolution + "\n";
}

void AppendFlat(std::vector<uint8_t>& file, const std::vector<Pixel>& pixels)
{
    for (const Pixel& p : pixels)
        file.insert(file.end(), p.begin(), p.end());
}

// One scanline in the run-length form: runs of two or more equal values, literals between.
void AppendRunLength(std::vector<uint8_t>& file, const std::vector<Pixel>& pixels)
{
    const size_t width = pixels.size();
    file.insert(file.end(), {2, 2, static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width & 0xFF)});
    for (int c = 0; c < 4; ++c) {
        size_t i = 0;
        while (i < width) {
            size_t run = 1;
            while (i + run < width && run < 127 && pixels[i + run][c] == pixels[i][c])
                ++run;
            if (run >= 2) {
                file.push_back(static_cast<uint8_t>(128 + run));
                file.push_back(pixels[i][c]);
                i += run;
                continue;
            }
            size_t count = 0;
            while (i + count < width && count < 128 &&
                   !(i + count + 1 < width && pixels[i + count + 1][c] == pixels[i + count][c]))
                ++count;
            if (count == 0)
                count = 1;
            file.push_back(static_cast<uint8_t>(count));
            for (size_t k = 0; k < count; ++k)
                file.push_back(pixels[i + k][c]);
            i += count;
        }
    }
}

float HalfToFloat(uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    float value = exponent == 0 ? std::ldexp(static_cast<float>(mantissa), -24)
                                : std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
    return (half & 0x8000) ? -value : value;
}

class RadianceHDRTest : public D3D11Test {
protected:
    void TearDown() override
    {
        for (D3D11::Texture* texture : m_textures)
            texture->Release();
        m_textures.clear();
        D3D11Test::TearDown();
    }

    D3D11::Texture* NewTexture()
    {
        m_textures.push_back(new D3D11::Texture());
        return m_textures.back();
    }

    // Reads the file as the texture loader does: the first two bytes go into the line buffer.
    bool Read(const std::vector<uint8_t>& file, D3D11::Texture* texture)
    {
        Core::MemStream stream;
        stream.Attach(const_cast<uint8_t*>(file.data()), file.size(), 0);
        char line[D3D11::kRadianceLineBufferSize] = {};
        if (stream.Read(line, 2) != 2)
            return false;
        return D3D11::ReadRadianceHDR(texture, stream, line);
    }

    // Texel (x, y) of a half- or full-float RGBA texture as four floats.
    std::array<float, 4> Texel(D3D11::Texture* texture, uint32_t x, uint32_t y)
    {
        const std::vector<uint8_t> bytes = ReadSubresource(texture->GetTexture2D(), 0);
        const uint32_t width = texture->GetDesc().Width;
        std::array<float, 4> texel{};
        if (texture->GetDesc().Format == Gpu::FORMAT_R16G16B16A16_FLOAT) {
            for (int c = 0; c < 4; ++c) {
                uint16_t half = 0;
                std::memcpy(&half, &bytes[((static_cast<size_t>(y) * width + x) * 4 + c) * 2], 2);
                texel[c] = HalfToFloat(half);
            }
        } else {
            std::memcpy(texel.data(), &bytes[(static_cast<size_t>(y) * width + x) * 16], 16);
        }
        return texel;
    }

    std::vector<D3D11::Texture*> m_textures;
};

} // namespace

TEST_F(RadianceHDRTest, HeaderForms)
{
    const std::vector<Pixel> two = {Pixel{10, 20, 30, 128}, Pixel{40, 50, 60, 128}};
    const std::string longLine(1023, 'c');
    struct Case {
        const char* name;
        std::string header;
        bool accepted;
    };
    const Case cases[] = {
        {"radiance", Header("-Y 1 +X 2"), true},
        {"rgbe", "#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n", true},
        {"crlf lines", "#?RADIANCE\r\nFORMAT=32-bit_rle_rgbe\r\n\r\n-Y 1 +X 2\r\n", true},
        {"blanks in the resolution", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y \t1  +X\t 2\n", true},
        {"longest line", "#?RADIANCE\n" + longLine + "\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n", true},
        {"line too long", "#?RADIANCE\n" + longLine + "c\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n", false},
        {"no magic", "##RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n", false},
        {"other program", "#?RAYSHADE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n", false},
        {"xyze", "#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 2\n", false},
        {"no format line", "#?RADIANCE\nEXPOSURE=1.0\n", false},
        {"x first only", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n+X 2 -Y 1\n", false},
        {"no X", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +x 2\n", false},
        {"zero height", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 0 +X 2\n", false},
        {"negative width", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X -2\n", false},
        {"too large", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 32768 +X 4096\n", false},
        {"huge number", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 99999999999999999999999\n", false},
        {"two huge numbers", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 99999999999 +X 99999999999\n", false},
        {"2^27 pixels", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 134217728\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = Bytes(c.header);
        AppendFlat(file, two);
        D3D11::Texture* texture = NewTexture();
        EXPECT_EQ(Read(file, texture), c.accepted);
        EXPECT_EQ(texture->GetTexture2D() != nullptr, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(texture->GetDesc().Width, 2u);
            EXPECT_EQ(texture->GetDesc().Height, 1u);
        }
    }
}

TEST_F(RadianceHDRTest, ScanlineOrders)
{
    // File pixel i (scanline order) carries red mantissa 10 x (i + 1).
    std::vector<Pixel> pixels;
    for (uint8_t i = 0; i < 6; ++i)
        pixels.push_back(Pixel{static_cast<uint8_t>(10 * (i + 1)), 0, 0, 136});
    struct Case {
        const char* resolution;
        // File pixel index expected at (x, y) for y = 0, 1 and x = 0, 1, 2.
        int at[2][3];
    };
    const Case cases[] = {
        {"-Y 2 +X 3", {{0, 1, 2}, {3, 4, 5}}},
        {"+Y 2 +X 3", {{3, 4, 5}, {0, 1, 2}}},
        {"-Y 2 -X 3", {{2, 1, 0}, {5, 4, 3}}},
        {"+Y 2 -X 3", {{5, 4, 3}, {2, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        std::vector<uint8_t> file = Bytes(Header(c.resolution));
        AppendFlat(file, pixels);
        D3D11::Texture* texture = NewTexture();
        ASSERT_TRUE(Read(file, texture));
        EXPECT_EQ(texture->GetDesc().Width, 3u);
        EXPECT_EQ(texture->GetDesc().Height, 2u);
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 3; ++x)
                EXPECT_FLOAT_EQ(Texel(texture, x, y)[0], 10.0f * (c.at[y][x] + 1) + 0.5f) << x << "," << y;
    }
}

TEST_F(RadianceHDRTest, ValuesAndStorageFormat)
{
    // A brightest component of 40,064 needs full floats.
    std::vector<uint8_t> bright = Bytes(Header("-Y 1 +X 3"));
    AppendFlat(bright, {Pixel{128, 64, 32, 128}, Pixel{255, 255, 255, 0}, Pixel{156, 0, 0, 144}});
    D3D11::Texture* full = NewTexture();
    ASSERT_TRUE(Read(bright, full));
    EXPECT_EQ(full->GetDesc().Format, uint32_t(Gpu::FORMAT_R32G32B32A32_FLOAT));
    const std::array<float, 4> value = Texel(full, 0, 0);
    EXPECT_FLOAT_EQ(value[0], 0.50195312f);
    EXPECT_FLOAT_EQ(value[1], 0.25195312f);
    EXPECT_FLOAT_EQ(value[2], 0.12695312f);
    EXPECT_FLOAT_EQ(value[3], 1.0f);
    EXPECT_EQ(Texel(full, 1, 0), (std::array<float, 4>{0, 0, 0, 1})); // exponent 0 is black
    EXPECT_FLOAT_EQ(Texel(full, 2, 0)[0], 40064.0f);

    // Everything below 32,767 fits half floats.
    std::vector<uint8_t> dim = Bytes(Header("-Y 1 +X 2"));
    AppendFlat(dim, {Pixel{128, 64, 32, 128}, Pixel{255, 0, 0, 142}});
    D3D11::Texture* half = NewTexture();
    ASSERT_TRUE(Read(dim, half));
    EXPECT_EQ(half->GetDesc().Format, uint32_t(Gpu::FORMAT_R16G16B16A16_FLOAT));
    EXPECT_NEAR(Texel(half, 0, 0)[0], 0.50195f, 1e-3);
    EXPECT_NEAR(Texel(half, 0, 0)[2], 0.12695f, 1e-3);
    EXPECT_EQ(Texel(half, 0, 0)[3], 1.0f);
    EXPECT_NEAR(Texel(half, 1, 0)[0], 255.5f * 64, 16.0);
}

TEST_F(RadianceHDRTest, CubeCrossesMakeNoTexture)
{
    struct Case {
        uint32_t width, height;
        bool texture;
    };
    const Case cases[] = {{768, 1024, false}, {1024, 768, false}, {12, 16, false}, {1024, 512, true}, {12, 12, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<uint8_t> file =
            Bytes(Header("-Y " + std::to_string(c.height) + " +X " + std::to_string(c.width)));
        const std::vector<Pixel> row(c.width, Pixel{100, 100, 100, 128});
        for (uint32_t y = 0; y < c.height; ++y)
            AppendRunLength(file, row);
        D3D11::Texture* texture = NewTexture();
        EXPECT_TRUE(Read(file, texture));
        EXPECT_EQ(texture->GetTexture2D() != nullptr, c.texture);
    }
}

TEST_F(RadianceHDRTest, RunLengthForms)
{
    std::vector<Pixel> row;
    for (uint8_t i = 0; i < 12; ++i)
        row.push_back(i < 5 ? Pixel{7, 8, 9, 130} : Pixel{static_cast<uint8_t>(20 + i), 3, 200, 129});
    std::vector<uint8_t> flat = Bytes(Header("-Y 1 +X 12"));
    AppendFlat(flat, row);
    std::vector<uint8_t> runs = Bytes(Header("-Y 1 +X 12"));
    AppendRunLength(runs, row);
    // Old form: a pixel, then (1, 1, 1, n) repeating it n times.
    std::vector<uint8_t> repeats = Bytes(Header("-Y 1 +X 12"));
    AppendFlat(repeats, {row[0], Pixel{1, 1, 1, 4}});
    AppendFlat(repeats, std::vector<Pixel>(row.begin() + 5, row.end()));

    D3D11::Texture* expected = NewTexture();
    ASSERT_TRUE(Read(flat, expected));
    const std::vector<uint8_t> reference = ReadSubresource(expected->GetTexture2D(), 0);
    for (const auto* file : {&runs, &repeats}) {
        D3D11::Texture* texture = NewTexture();
        ASSERT_TRUE(Read(*file, texture));
        EXPECT_EQ(ReadSubresource(texture->GetTexture2D(), 0), reference);
    }

    // Runs and literals that pass the end of the scanline fail, as do repeat markers
    // without a pixel before them or past the width.
    std::vector<uint8_t> longRun = Bytes(Header("-Y 1 +X 4"));
    longRun.insert(longRun.end(), {2, 2, 0, 4, 128 + 5, 1, 128 + 4, 1, 128 + 4, 1, 128 + 4, 1});
    std::vector<uint8_t> longLiteral = Bytes(Header("-Y 1 +X 4"));
    longLiteral.insert(longLiteral.end(), {2, 2, 0, 4, 3, 1, 2, 3, 2, 4, 5});
    std::vector<uint8_t> leadingMarker = Bytes(Header("-Y 1 +X 4"));
    AppendFlat(leadingMarker, {Pixel{1, 1, 1, 1}, Pixel{5, 5, 5, 128}, Pixel{5, 5, 5, 128}, Pixel{5, 5, 5, 128}});
    std::vector<uint8_t> longMarker = Bytes(Header("-Y 1 +X 4"));
    AppendFlat(longMarker, {Pixel{5, 5, 5, 128}, Pixel{1, 1, 1, 4}});
    for (const auto* file : {&longRun, &longLiteral, &leadingMarker, &longMarker}) {
        D3D11::Texture* texture = NewTexture();
        EXPECT_FALSE(Read(*file, texture));
        EXPECT_EQ(texture->GetTexture2D(), nullptr);
    }
}

TEST_F(RadianceHDRTest, EveryTruncationFailsCleanly)
{
    std::vector<uint8_t> file = Bytes(Header("+Y 3 -X 9"));
    std::vector<Pixel> row;
    for (uint8_t i = 0; i < 9; ++i)
        row.push_back(Pixel{static_cast<uint8_t>(i * 20), static_cast<uint8_t>(i < 4 ? 9 : i), 77, 130});
    AppendRunLength(file, row);
    AppendFlat(file, {row[0], Pixel{1, 1, 1, 3}});
    AppendFlat(file, std::vector<Pixel>(row.begin() + 4, row.end()));
    AppendRunLength(file, row);

    D3D11::Texture* whole = NewTexture();
    ASSERT_TRUE(Read(file, whole));
    for (size_t length = 0; length < file.size(); ++length) {
        const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        auto* texture = new D3D11::Texture();
        EXPECT_FALSE(Read(cut, texture)) << "cut at " << length;
        EXPECT_EQ(texture->GetTexture2D(), nullptr);
        texture->Release();
    }
}

} // namespace Orvane::Test
