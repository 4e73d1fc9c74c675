// Distance-field text: cells, atlas and ink extents, the distance field, measuring, the
// character records (spaces, narrow glyphs, lines, the 4,096 cap, empty text), and drawn
// coverage on and away from the glyph strokes, upright and turned by 180 degrees.
#include "D3D11Fixture.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/SDFText.h"
#include "d3d11/Shader.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "platform/font/GlyphRasterizer.h"
#include "platform/gpu/DrawObserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Orvane::Test {

namespace {

struct SDFRecord {
    float uv[2];
    float position[2];
    float colour[4];
    float size[4];
};

class SDFDrawCounter {
public:
    SDFDrawCounter() { Gpu::SetDrawObserver(&SDFDrawCounter::Observe, this); }
    ~SDFDrawCounter() { Gpu::SetDrawObserver(nullptr, nullptr); }
    std::vector<uint32_t> draws;

private:
    static void Observe(const Gpu::DrawRecord& record, void* user)
    {
        static_cast<SDFDrawCounter*>(user)->draws.push_back(record.vertexCount);
    }
};

// Normal and subnormal half floats (the field holds no others).
float HalfValue(uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const float mantissa = static_cast<float>(half & 0x3FF);
    const float magnitude =
        exponent == 0 ? std::ldexp(mantissa, -24) : std::ldexp(1024.0f + mantissa, exponent - 25);
    return (half & 0x8000) ? -magnitude : magnitude;
}

float Advance(const D3D11::SDFText& text, uint8_t code)
{
    const D3D11::SDFText::InkExtent& e = text.GetInkExtent(code);
    return std::max(e.last - e.first, 0.05f) + 0.1f;
}

class SDFTextTest : public D3D11Test {
protected:
    void TearDown() override
    {
        for (D3D11::SDFText* text : m_texts)
            text->Release();
        m_texts.clear();
        if (m_target)
            m_target->Release();
        m_target = nullptr;
        D3D11Test::TearDown();
    }

    D3D11::SDFText& Make(const char* name = "Segoe UI", int32_t height = 64)
    {
        auto* text = new D3D11::SDFText();
        m_texts.push_back(text);
        EXPECT_TRUE(text->Create(name, height));
        EXPECT_NE(text->GetShader()->GetEffect(), nullptr) << text->GetShader()->GetErrorText();
        return *text;
    }

    std::vector<SDFRecord> Records(D3D11::SDFText& text, uint32_t count)
    {
        const std::vector<uint8_t> bytes = ReadSubresource(text.GetCharacterBuffer()->GetBuffer(), 0);
        std::vector<SDFRecord> records(count);
        EXPECT_GE(bytes.size(), count * sizeof(SDFRecord));
        if (bytes.size() >= count * sizeof(SDFRecord))
            std::memcpy(records.data(), bytes.data(), count * sizeof(SDFRecord));
        return records;
    }

    bool Draw(D3D11::SDFText& text, const char* string, const Core::Vector2& origin = Core::Vector2(0, 0),
              float size = 1.0f)
    {
        return text.RenderTextTransformed(string, origin, size, Core::Colour(1, 1, 1, 1), Core::Matrix4());
    }

    std::vector<D3D11::SDFText*> m_texts;
    D3D11::RenderTarget* m_target = nullptr;
};

TEST_F(SDFTextTest, CellsAtlasAndInkExtents)
{
    const struct {
        int32_t height;
        uint32_t cell;
    } cells[] = {{1, 1}, {3, 4}, {16, 16}, {17, 32}, {64, 64}, {65, 64}, {200, 64}};
    for (const auto& c : cells)
        EXPECT_EQ(D3D11::SDFText::CellSize(c.height), c.cell) << c.height;

    D3D11::SDFText& text = Make();
    EXPECT_EQ(text.GetCellSize(), 64u);
    EXPECT_EQ(text.GetCharacterHeight(), 64);
    EXPECT_EQ(text.GetFontName(), "Segoe UI");
    ASSERT_NE(text.GetAtlas(), nullptr);
    const Gpu::Texture2DDesc& desc = text.GetAtlas()->GetDesc();
    EXPECT_EQ(desc.Width, 16384u);
    EXPECT_EQ(desc.Height, 64u);
    EXPECT_EQ(desc.Format, uint32_t(Gpu::FORMAT_R16_FLOAT));
    EXPECT_EQ(desc.MipLevels, 1u);
    EXPECT_EQ(text.GetCharacterBuffer()->GetElementCount(), 4096u);
    EXPECT_EQ(text.GetCharacterBuffer()->GetStride(), 48u);

    for (uint8_t code : {uint8_t(' '), uint8_t('\n'), uint8_t(0), uint8_t(0x81), uint8_t(0xA0)}) {
        EXPECT_FALSE(text.HasInk(code)) << int(code);
        EXPECT_EQ(text.GetInkExtent(code).first, 1.0f);
        EXPECT_EQ(text.GetInkExtent(code).last, 0.0f);
    }
    for (uint8_t code : {uint8_t('a'), uint8_t('W'), uint8_t('&'), uint8_t(0x80)}) {
        ASSERT_TRUE(text.HasInk(code)) << int(code);
        const D3D11::SDFText::InkExtent& e = text.GetInkExtent(code);
        EXPECT_GE(e.first, 0.0f);
        EXPECT_LE(e.last, 63.0f / 64.0f);
        EXPECT_EQ(std::fmod(e.first * 64.0f, 1.0f), 0.0f);
    }
    EXPECT_GT(text.GetInkExtent('W').last - text.GetInkExtent('W').first,
              text.GetInkExtent('i').last - text.GetInkExtent('i').first);
}

// The field holds 0 on ink, 1/64 next to it, grows away from the glyph, and keeps 1000
// where nothing reaches (all of a cell without ink).
TEST_F(SDFTextTest, DistanceField)
{
    D3D11::SDFText& text = Make("DejaVu Sans", 64);
    const std::vector<uint8_t> bytes = ReadSubresource(text.GetAtlas()->GetTexture2D(), 0);
    ASSERT_EQ(bytes.size(), 16384u * 64u * 2u);
    auto value = [&](uint32_t code, uint32_t x, uint32_t row) {
        uint16_t half = 0;
        std::memcpy(&half, &bytes[(row * 16384 + code * 64 + x) * 2], 2);
        return HalfValue(half);
    };
    for (uint32_t row = 0; row < 64; ++row)
        for (uint32_t x = 0; x < 64; ++x)
            ASSERT_EQ(value(' ', x, row), 1000.0f);

    // 'l' is one vertical stem: on a row through it the field is 0 on the stem and rises
    // by about 1/64 per pixel on either side.
    const D3D11::SDFText::InkExtent& l = text.GetInkExtent('l');
    const auto first = static_cast<uint32_t>(l.first * 64.0f);
    const auto last = static_cast<uint32_t>(l.last * 64.0f);
    const uint32_t row = 40; // in the stem's height (rows are kept bottom first)
    for (uint32_t x = first; x <= last; ++x)
        EXPECT_EQ(value('l', x, row), 0.0f) << x;
    EXPECT_NEAR(value('l', last + 1, row), 1.0f / 64.0f, 1e-4f);
    EXPECT_NEAR(value('l', last + 5, row), 5.0f / 64.0f, 1e-3f);
    EXPECT_NEAR(value('l', first - 1, row), 1.0f / 64.0f, 1e-4f);
    EXPECT_NEAR(value('l', first - 3, row), 3.0f / 64.0f, 1e-3f);
    for (uint32_t x = 0; x < 64; ++x) {
        const float v = value('l', x, row);
        EXPECT_TRUE(v >= 0.0f && (v <= 1.0f || v == 1000.0f)) << x;
    }
}

// The shaders sample only the top characterHeight rows of a cell (the last ones of the
// bottom-first atlas): with height 24 in a 32-pixel cell, every glyph's ink lies in atlas
// rows 8..31, descenders included.
TEST_F(SDFTextTest, InkLiesInTheRowsTheShaderSamples)
{
    D3D11::SDFText& text = Make("DejaVu Sans", 24);
    ASSERT_EQ(text.GetCellSize(), 32u);
    const std::vector<uint8_t> bytes = ReadSubresource(text.GetAtlas()->GetTexture2D(), 0);
    ASSERT_EQ(bytes.size(), 8192u * 32u * 2u);
    uint32_t lowestInkRow[256];
    for (uint32_t code = 0; code < 256; ++code) {
        lowestInkRow[code] = 32;
        for (uint32_t row = 0; row < 32 && lowestInkRow[code] == 32; ++row)
            for (uint32_t x = 0; x < 32; ++x) {
                uint16_t half = 0;
                std::memcpy(&half, &bytes[(row * 8192 + code * 32 + x) * 2], 2);
                if (half == 0) {
                    lowestInkRow[code] = row;
                    break;
                }
            }
        if (text.HasInk(static_cast<uint8_t>(code))) {
            EXPECT_GE(lowestInkRow[code], 8u) << "code " << code;
        }
    }
    // Descenders reach lower in the atlas than capitals, and still inside the sampled rows.
    EXPECT_LT(lowestInkRow['g'], lowestInkRow['H']);
    EXPECT_LT(lowestInkRow['H'], 32u);
}

TEST_F(SDFTextTest, MeasuresTheWidestLine)
{
    D3D11::SDFText& text = Make();
    EXPECT_EQ(text.MeasureText(""), 0.0f);
    EXPECT_EQ(text.MeasureText(nullptr), 0.0f);
    EXPECT_FLOAT_EQ(text.MeasureText(" "), 0.5f);
    EXPECT_FLOAT_EQ(text.MeasureText("a b"), Advance(text, 'a') + 0.5f + Advance(text, 'b'));
    const float first = Advance(text, 'a') + Advance(text, 'b');
    const float second = Advance(text, 'W') + Advance(text, 'W') + Advance(text, 'W');
    EXPECT_FLOAT_EQ(text.MeasureText("ab\nWWW"), std::max(first, second));
    EXPECT_FLOAT_EQ(text.MeasureText("WWW\nab"), std::max(first, second));
    EXPECT_FLOAT_EQ(text.MeasureText("ab\n"), first);
}

// A glyph whose ink spans less than 0.05 of the cell still advances by 0.05 + 0.1.
TEST_F(SDFTextTest, NarrowGlyphsAdvanceByTheMinimum)
{
    D3D11::SDFText& text = Make("DejaVu Sans", 24);
    ASSERT_EQ(text.GetCellSize(), 32u);
    int narrow = -1;
    for (uint8_t code : {'l', 'i', '|', '\'', '.', '!', ':', 'I'}) {
        const D3D11::SDFText::InkExtent& e = text.GetInkExtent(code);
        if (e.first < e.last && e.last - e.first < 0.05f) {
            narrow = code;
            break;
        }
    }
    ASSERT_GE(narrow, 0) << "no glyph narrower than 0.05 of the cell";
    const char string[3] = {static_cast<char>(narrow), static_cast<char>(narrow), 0};
    EXPECT_FLOAT_EQ(text.MeasureText(string + 1), 0.05f + 0.1f);
    EXPECT_FLOAT_EQ(text.MeasureText(string), 2 * (0.05f + 0.1f));
    ASSERT_TRUE(Draw(text, string, Core::Vector2(0, 0), 10.0f));
    const std::vector<SDFRecord> records = Records(text, 2);
    EXPECT_FLOAT_EQ(records[1].position[0] - records[0].position[0], 10.0f * 0.15f);
}

TEST_F(SDFTextTest, RecordsInkedCharactersOnly)
{
    D3D11::SDFText& text = Make();
    const Core::Vector2 origin(3.0f, 5.0f);
    const float size = 20.0f;
    SDFDrawCounter counter;
    ASSERT_TRUE(text.RenderTextTransformed("a b\ncd", origin, size, Core::Colour(0.25f, 0.5f, 0.75f, 1.0f),
                                           Core::Matrix4()));
    ASSERT_EQ(text.GetLastRecordCount(), 4u);
    EXPECT_EQ(counter.draws, std::vector<uint32_t>{24u});
    const std::vector<SDFRecord> r = Records(text, 4);
    const D3D11::SDFText::InkExtent& a = text.GetInkExtent('a');
    const D3D11::SDFText::InkExtent& b = text.GetInkExtent('b');
    const D3D11::SDFText::InkExtent& c = text.GetInkExtent('c');
    const D3D11::SDFText::InkExtent& d = text.GetInkExtent('d');
    EXPECT_FLOAT_EQ(r[0].position[0], origin.x - size * a.first);
    EXPECT_FLOAT_EQ(r[0].position[1], origin.y);
    // The space adds 0.5 to the pen after a's advance.
    EXPECT_FLOAT_EQ(r[1].position[0], size * (Advance(text, 'a') + 0.5f - b.first) + origin.x);
    EXPECT_FLOAT_EQ(r[1].position[1], origin.y);
    // The second line starts over at the origin, one size lower.
    EXPECT_FLOAT_EQ(r[2].position[0], origin.x - size * c.first);
    EXPECT_FLOAT_EQ(r[2].position[1], origin.y + size);
    EXPECT_FLOAT_EQ(r[3].position[0], size * (Advance(text, 'c') - d.first) + origin.x);
    EXPECT_FLOAT_EQ(r[0].uv[0], 'a' / 256.0f);
    EXPECT_FLOAT_EQ(r[0].uv[1], ('a' + 1) / 256.0f);
    EXPECT_FLOAT_EQ(r[3].uv[0], 'd' / 256.0f);
    for (const SDFRecord& record : r) {
        EXPECT_FLOAT_EQ(record.colour[1], 0.5f);
        EXPECT_FLOAT_EQ(record.size[0], size);
        EXPECT_FLOAT_EQ(record.size[1], size);
        EXPECT_EQ(record.size[2], 0.0f);
        EXPECT_EQ(record.size[3], 0.0f);
    }

    // An empty text answers false and touches neither the buffer nor the device.
    counter.draws.clear();
    EXPECT_FALSE(Draw(text, ""));
    EXPECT_FALSE(Draw(text, nullptr));
    EXPECT_TRUE(counter.draws.empty());
    EXPECT_EQ(text.GetLastRecordCount(), 4u);
    EXPECT_FLOAT_EQ(Records(text, 1)[0].position[0], origin.x - size * a.first);

    // 5,000 inked characters draw 4,096 quads.
    const std::string many(5000, 'x');
    ASSERT_TRUE(Draw(text, many.c_str()));
    EXPECT_EQ(text.GetLastRecordCount(), 4096u);
    EXPECT_EQ(counter.draws, std::vector<uint32_t>{24576u});
}

// Drawn coverage compared with the ink of the same font drawn on the CPU: above 0.5 inside
// the strokes, 0 well away from them, upright and turned by 180 degrees (where u decreases
// along the screen's x axis).
TEST_F(SDFTextTest, CoverageOnAndAwayFromStrokes)
{
    const uint32_t width = 160, height = 96;
    m_target = new D3D11::RenderTarget();
    ASSERT_TRUE(m_target->Create(width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    D3D11::RenderTarget* targets[1] = {m_target};
    ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
    m_device->SetViewport(0, static_cast<float>(width), static_cast<float>(height));
    Gpu::Rect scissor;
    scissor.right = static_cast<int32_t>(width);
    scissor.bottom = static_cast<int32_t>(height);

    D3D11::SDFText& text = Make("DejaVu Sans", 64);
    Platform::GlyphRasterizer font;
    ASSERT_TRUE(font.Create("DejaVu Sans", 64));
    const char* const sample = "Hk";
    // Pixels to clip space, y down.
    const Core::Matrix4 toClip(2.0f / width, 0, 0, 0, 0, -2.0f / height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1);

    // The expected ink on the screen at size 64 (one pixel per cell texel), in pixel space.
    const float originX = 8.0f, originY = 16.0f;
    std::vector<uint8_t> ink(width * height, 0);
    {
        float pen = 0.0f;
        std::vector<uint8_t> cell(64 * 64);
        for (const char* p = sample; *p; ++p) {
            const auto code = static_cast<uint8_t>(*p);
            const D3D11::SDFText::InkExtent& e = text.GetInkExtent(code);
            const int32_t left = static_cast<int32_t>(std::lround(64.0f * (pen - e.first) + originX));
            font.DrawCharacter(code, cell.data(), 64, 64, 64);
            for (int32_t y = 0; y < 64; ++y)
                for (int32_t x = 0; x < 64; ++x)
                    if (cell[y * 64 + x] > 64)
                        ink[(static_cast<int32_t>(originY) + y) * width + left + x] = 1;
            pen += std::max(e.last - e.first, 0.05f) + 0.1f;
        }
    }
    auto nearInk = [&](int32_t cx, int32_t cy, int32_t radius, bool all) {
        for (int32_t y = cy - radius; y <= cy + radius; ++y)
            for (int32_t x = cx - radius; x <= cx + radius; ++x) {
                const bool inside = x >= 0 && y >= 0 && x < int32_t(width) && y < int32_t(height);
                const bool inked = inside && ink[y * width + x];
                if (all && !inked)
                    return false;
                if (!all && inked)
                    return true;
            }
        return all;
    };

    // turn: 0 upright; 1 turned by 180 degrees about the target's centre, which maps pixel
    // (x, y) to (width - 1 - x, height - 1 - y).
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn ? "turned by 180 degrees" : "upright");
        m_target->Clear(0);
        Ctx()->RSSetScissorRects(1, &scissor);
        Core::Matrix4 transform = toClip;
        if (turn) {
            const Core::Matrix4 rotate(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, float(width), float(height), 0, 1);
            transform = rotate * toClip;
        }
        ASSERT_TRUE(text.RenderTextTransformed(sample, Core::Vector2(originX, originY), 64.0f,
                                               Core::Colour(1, 1, 1, 1), transform));
        const std::vector<uint8_t> pixels = ReadSubresource(m_target->GetTexture()->GetTexture2D(), 0);
        uint32_t strokes = 0, away = 0;
        for (int32_t y = 0; y < int32_t(height); ++y)
            for (int32_t x = 0; x < int32_t(width); ++x) {
                const int32_t sx = turn ? int32_t(width) - 1 - x : x;
                const int32_t sy = turn ? int32_t(height) - 1 - y : y;
                const uint8_t coverage = PixelAt(pixels, width, uint32_t(x), uint32_t(y))[0];
                if (nearInk(sx, sy, 2, true)) {
                    ++strokes;
                    EXPECT_GT(coverage, 128) << "stroke at " << sx << "," << sy;
                } else if (!nearInk(sx, sy, 8, false)) {
                    ++away;
                    EXPECT_EQ(coverage, 0) << "away at " << sx << "," << sy;
                }
            }
        EXPECT_GT(strokes, 100u);
        EXPECT_GT(away, 1000u);
    }
    m_device->PopRenderTargets();
}

} // namespace

} // namespace Orvane::Test
