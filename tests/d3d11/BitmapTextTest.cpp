// Bitmap text: cells and atlas, queuing (line layout, scale by the device size, the empty
// device), the character records, and drawing (ink inside the queued quads only, one draw
// per frame, the ampersand).
#include "D3D11Fixture.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Vector.h"
#include "d3d11/BitmapText.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Shader.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "platform/gpu/DrawObserver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Orvane::Test {

namespace {

struct Record {
    float uv[2];
    float position[2];
    float colour[4];
    float size[4];
};

class SizedDevice : public D3D11::RenderDevice {
public:
    void SetOutputSize(int32_t width, int32_t height)
    {
        m_settings.width = width;
        m_settings.height = height;
    }
};

// Counts the vertices of every draw while alive.
class DrawCounter {
public:
    DrawCounter() { Gpu::SetDrawObserver(&DrawCounter::Observe, this); }
    ~DrawCounter() { Gpu::SetDrawObserver(nullptr, nullptr); }
    std::vector<uint32_t> draws;

private:
    static void Observe(const Gpu::DrawRecord& record, void* user)
    {
        static_cast<DrawCounter*>(user)->draws.push_back(record.vertexCount);
    }
};

class BitmapTextTest : public D3D11Test {
protected:
    void SetUp() override
    {
        D3D11Test::SetUp();
        delete m_device;
        m_sized = new SizedDevice();
        m_device = m_sized;
        ASSERT_TRUE(m_device->AdoptHostDevice(Dev(), Ctx()));
    }

    void TearDown() override
    {
        if (m_text)
            m_text->Release();
        m_text = nullptr;
        if (m_target)
            m_target->Release();
        m_target = nullptr;
        D3D11Test::TearDown();
    }

    D3D11::BitmapText& Text(int32_t height = 18)
    {
        if (!m_text) {
            m_text = new D3D11::BitmapText();
            EXPECT_TRUE(m_text->Create("Segoe UI", height));
            EXPECT_NE(m_text->GetShader()->GetEffect(), nullptr) << m_text->GetShader()->GetErrorText();
        }
        return *m_text;
    }

    std::vector<Record> Records(uint32_t count)
    {
        const std::vector<uint8_t> bytes = ReadSubresource(m_text->GetCharacterBuffer()->GetBuffer(), 0);
        std::vector<Record> records(count);
        EXPECT_GE(bytes.size(), count * sizeof(Record));
        if (bytes.size() >= count * sizeof(Record))
            std::memcpy(records.data(), bytes.data(), count * sizeof(Record));
        return records;
    }

    // A cleared target of the device's output size, bound with its viewport.
    void BindTarget(uint32_t width, uint32_t height)
    {
        m_sized->SetOutputSize(static_cast<int32_t>(width), static_cast<int32_t>(height));
        m_target = new D3D11::RenderTarget();
        ASSERT_TRUE(m_target->Create(width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
        m_target->Clear(0);
        D3D11::RenderTarget* targets[1] = {m_target};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        m_device->SetViewport(0, static_cast<float>(width), static_cast<float>(height));
    }

    std::vector<uint8_t> Pixels() { return ReadSubresource(m_target->GetTexture()->GetTexture2D(), 0); }

    SizedDevice* m_sized = nullptr;
    D3D11::BitmapText* m_text = nullptr;
    D3D11::RenderTarget* m_target = nullptr;
};

TEST_F(BitmapTextTest, CellsAndAtlas)
{
    const struct {
        int32_t height;
        uint32_t cell;
    } cells[] = {{1, 1}, {2, 2}, {18, 32}, {32, 32}, {33, 64}, {64, 64}, {100, 128}, {500, 128}};
    for (const auto& c : cells)
        EXPECT_EQ(D3D11::BitmapText::CellSize(c.height), c.cell) << c.height;

    D3D11::BitmapText& text = Text(18);
    EXPECT_EQ(text.GetFontName(), "Segoe UI");
    EXPECT_EQ(text.GetCharacterHeight(), 18);
    EXPECT_EQ(text.GetCellSize(), 32u);
    ASSERT_NE(text.GetAtlas(), nullptr);
    const Gpu::Texture2DDesc& desc = text.GetAtlas()->GetDesc();
    EXPECT_EQ(desc.Width, 8192u);
    EXPECT_EQ(desc.Height, 32u);
    EXPECT_EQ(desc.Format, uint32_t(Gpu::FORMAT_R8G8B8A8_UNORM));
    EXPECT_EQ(desc.MipLevels, 1u);
    ASSERT_NE(text.GetCharacterBuffer(), nullptr);
    EXPECT_EQ(text.GetCharacterBuffer()->GetElementCount(), 4096u);
    EXPECT_EQ(text.GetCharacterBuffer()->GetStride(), 48u);

    // Rows are kept bottom first: the 18-row glyph line is atlas rows 14..31, and the rows
    // below it stay empty for every character. Coverage fills all four channels.
    const std::vector<uint8_t> atlas = ReadSubresource(text.GetAtlas()->GetTexture2D(), 0);
    ASSERT_EQ(atlas.size(), 8192u * 32u * 4u);
    auto inkRows = [&](uint32_t code, uint32_t& lowest, uint32_t& highest) {
        lowest = 32;
        highest = 0;
        for (uint32_t row = 0; row < 32; ++row)
            for (uint32_t x = code * 32; x < code * 32 + 32; ++x) {
                const uint8_t* p = &atlas[(row * 8192 + x) * 4];
                EXPECT_TRUE(p[0] == p[1] && p[1] == p[2] && p[2] == p[3]);
                if (p[0] > 0) {
                    lowest = std::min(lowest, row);
                    highest = std::max(highest, row);
                }
            }
    };
    for (uint32_t code = 0; code < 256; ++code) {
        uint32_t lowest = 0;
        uint32_t highest = 0;
        inkRows(code, lowest, highest);
        if (lowest <= highest) {
            EXPECT_GE(lowest, 14u) << "code " << code;
        }
        const bool inked = lowest <= highest;
        if (code == 'H' || code == '&' || code == 'g' || code == 0x80) {
            EXPECT_TRUE(inked) << code;
        }
        if (code == ' ' || code == 0 || code == 0x81) {
            EXPECT_FALSE(inked) << code;
        }
    }
    // Capitals stand on the baseline, high in the cell; descenders reach towards row 14.
    uint32_t lowH = 0, highH = 0, lowG = 0, highG = 0;
    inkRows('H', lowH, highH);
    inkRows('g', lowG, highG);
    EXPECT_LT(lowG, lowH);
    EXPECT_LE(highH, 31u);
}

TEST_F(BitmapTextTest, QueuesLinesAndScaledText)
{
    m_sized->SetOutputSize(1920, 1080);
    D3D11::BitmapText& text = Text();
    EXPECT_FALSE(text.AddTextLine(""));
    EXPECT_FALSE(text.AddTextLine(nullptr));
    for (const char* line : {"first", "second", "third"})
        EXPECT_TRUE(text.AddTextLine(line));
    ASSERT_EQ(text.GetQueueCount(), 3u);
    const float ys[3] = {0.975f, 0.95f, 0.925f};
    for (uint32_t i = 0; i < 3; ++i) {
        const D3D11::BitmapText::TextItem& item = text.GetQueuedItem(i);
        EXPECT_FLOAT_EQ(item.x, -0.975f);
        EXPECT_NEAR(item.y, ys[i], 1e-6f);
        EXPECT_FLOAT_EQ(item.size, 0.025f);
        EXPECT_FLOAT_EQ(item.colour[0], 0.8f);
        EXPECT_FLOAT_EQ(item.colour[3], 1.0f);
    }
    EXPECT_EQ(text.GetQueuedItem(1).text, "second");

    EXPECT_TRUE(text.AddText("scaled", Core::Vector2(0.25f, -0.5f), 1.0f, Core::Colour(1, 0, 0, 0.5f)));
    const D3D11::BitmapText::TextItem& item = text.GetQueuedItem(3);
    EXPECT_NEAR(item.size, 0.0444f, 1e-4f);
    EXPECT_FLOAT_EQ(item.size, 48.0f / 1080.0f);
    EXPECT_FLOAT_EQ(item.x, 0.25f);
    EXPECT_FLOAT_EQ(item.y, -0.5f);
    EXPECT_FLOAT_EQ(item.colour[3], 0.5f);
}

// A device without an output size has no scale: nothing is queued, and anything queued
// before the size went to 0 is dropped without drawing.
TEST_F(BitmapTextTest, ZeroDeviceSizeQueuesAndDrawsNothing)
{
    D3D11::BitmapText& text = Text();
    EXPECT_TRUE(text.AddText("kept", Core::Vector2(0, 0), 1.0f, Core::Colour(1, 1, 1, 1)));
    for (auto size : {std::pair(0, 1080), std::pair(1920, 0), std::pair(0, 0)}) {
        m_sized->SetOutputSize(size.first, size.second);
        EXPECT_FALSE(text.AddText("x", Core::Vector2(0, 0), 1.0f, Core::Colour(1, 1, 1, 1)));
        EXPECT_FALSE(text.AddTextLine("x"));
    }
    EXPECT_EQ(text.GetQueueCount(), 1u);
    DrawCounter counter;
    text.Render();
    EXPECT_TRUE(counter.draws.empty());
    EXPECT_EQ(text.GetQueueCount(), 0u);
}

TEST_F(BitmapTextTest, RecordsEveryByteWithAFixedAdvance)
{
    m_sized->SetOutputSize(1920, 1080);
    D3D11::BitmapText& text = Text();
    const Core::Colour colour(0.1f, 0.2f, 0.3f, 0.4f);
    ASSERT_TRUE(text.AddText("a b", Core::Vector2(-0.5f, 0.25f), 1.0f, colour));
    ASSERT_TRUE(text.AddTextLine("\xE9!"));
    DrawCounter counter;
    text.Render();
    ASSERT_EQ(text.GetLastRecordCount(), 5u);
    EXPECT_EQ(counter.draws, std::vector<uint32_t>{30u});
    const std::vector<Record> records = Records(5);
    const float size = 48.0f / 1080.0f;
    const float g = 1080.0f * 1.3f / 1920.0f;
    const uint8_t codes[5] = {'a', ' ', 'b', 0xE9, '!'};
    for (uint32_t k = 0; k < 3; ++k) {
        const Record& r = records[k];
        EXPECT_FLOAT_EQ(r.uv[0], codes[k] / 256.0f);
        EXPECT_FLOAT_EQ(r.uv[1], (codes[k] + 1) / 256.0f);
        EXPECT_FLOAT_EQ(r.position[0], g * size * 0.5f * k - 0.5f) << k;
        EXPECT_FLOAT_EQ(r.position[1], 0.25f);
        EXPECT_FLOAT_EQ(r.colour[2], 0.3f);
        EXPECT_FLOAT_EQ(r.size[0], g * size);
        EXPECT_FLOAT_EQ(r.size[1], size);
        EXPECT_EQ(r.size[2], 0.0f);
    }
    EXPECT_FLOAT_EQ(records[3].uv[0], 0xE9 / 256.0f);
    EXPECT_FLOAT_EQ(records[4].position[0], records[3].position[0] + g * 0.025f * 0.5f);
    EXPECT_EQ(text.GetQueueCount(), 0u);

    // More than 4,096 characters in a frame: the excess is not drawn.
    const std::string many(3000, 'x');
    text.AddText(many.c_str(), Core::Vector2(-1, 0), 0.1f, colour);
    text.AddText(many.c_str(), Core::Vector2(-1, -0.5f), 0.1f, colour);
    counter.draws.clear();
    text.Render();
    EXPECT_EQ(text.GetLastRecordCount(), 4096u);
    EXPECT_EQ(counter.draws, std::vector<uint32_t>{4096u * 6u});
}

// Ink lands inside the queued text's quads only; the queue is per frame, so a second Render
// draws nothing; the ampersand is drawn like any other character.
TEST_F(BitmapTextTest, InkInsideTheQueuedQuadsOnly)
{
    const uint32_t width = 256, height = 64;
    BindTarget(width, height);
    D3D11::BitmapText& text = Text();
    const char* const sample = "H&g";
    ASSERT_TRUE(text.AddText(sample, Core::Vector2(-0.75f, -0.5f), 1.0f, Core::Colour(1, 1, 1, 1)));
    ASSERT_TRUE(text.AddText("&", Core::Vector2(0.5f, -0.5f), 1.0f, Core::Colour(1, 1, 1, 1)));
    text.Render();

    // The quads in pixels: size 48 / 64 clip units high, 1.3 x as wide (in pixels), advancing
    // by half their width.
    const float size = 48.0f / 64.0f;
    const float g = 64.0f * 1.3f / 256.0f;
    auto px = [&](float x) { return (x + 1.0f) * 0.5f * width; };
    auto py = [&](float y) { return (1.0f - y) * 0.5f * height; };
    struct Box {
        float left, top, right, bottom;
    };
    const Box boxes[2] = {
        {px(-0.75f), py(-0.5f + size), px(-0.75f + g * size * 0.5f * 2 + g * size), py(-0.5f)},
        {px(0.5f), py(-0.5f + size), px(0.5f + g * size), py(-0.5f)},
    };
    const std::vector<uint8_t> pixels = Pixels();
    uint32_t inked[2] = {0, 0};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            if (PixelAt(pixels, width, x, y)[0] == 0)
                continue;
            int32_t inside = -1;
            for (int32_t b = 0; b < 2; ++b)
                if (x + 0.5f >= boxes[b].left - 0.5f && x + 0.5f <= boxes[b].right + 0.5f &&
                    y + 0.5f >= boxes[b].top - 0.5f && y + 0.5f <= boxes[b].bottom + 0.5f)
                    inside = b;
            ASSERT_GE(inside, 0) << "ink outside the quads at " << x << "," << y;
            ++inked[inside];
        }
    EXPECT_GT(inked[0], 60u);
    EXPECT_GT(inked[1], 20u) << "the ampersand is drawn";

    m_target->Clear(0);
    DrawCounter counter;
    text.Render();
    EXPECT_TRUE(counter.draws.empty());
    const std::vector<uint8_t> after = Pixels();
    EXPECT_EQ(after, std::vector<uint8_t>(after.size(), 0));
    m_device->PopRenderTargets();
}

} // namespace

} // namespace Orvane::Test
