// Textured-quad drawing: copies, flips, alpha as grey, scaling, rectangle copies, the
// untextured and transformed variants and the alpha-clearing quad, read back from a small
// target; and the one draw of six vertices each operation issues.
#include "D3D11Fixture.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "d3d11/DrawTexturedQuad.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Shader.h"
#include "d3d11/Texture.h"
#include "platform/gpu/DrawObserver.h"
#include "tests/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace Orvane::Test {

namespace {

constexpr uint32_t kQuadSize = 16;
using Pixel = std::array<uint8_t, 4>;

// Every texel different: red from x, green from y, alpha from both.
Pixel SourceTexel(uint32_t x, uint32_t y)
{
    return {static_cast<uint8_t>(x * 16 + 3), static_cast<uint8_t>(y * 16 + 5), 100,
            static_cast<uint8_t>(40 + (x + y) * 6)};
}

void CountDraw(const Gpu::DrawRecord& record, void* user)
{
    static_cast<std::vector<Gpu::DrawRecord>*>(user)->push_back(record);
}

class TexturedQuadTest : public D3D11Test {
protected:
    void SetUp() override
    {
        D3D11Test::SetUp();
        m_target = new D3D11::RenderTarget();
        ASSERT_TRUE(m_target->Create(kQuadSize, kQuadSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
        Gpu::RenderTargetView* view = m_target->GetView();
        Ctx()->OMSetRenderTargets(1, &view, nullptr);
        Gpu::Viewport viewport;
        viewport.Width = static_cast<float>(kQuadSize);
        viewport.Height = static_cast<float>(kQuadSize);
        viewport.MaxDepth = 1.0f;
        Ctx()->RSSetViewports(1, &viewport);

        std::vector<uint8_t> texels(kQuadSize * kQuadSize * 4);
        for (uint32_t y = 0; y < kQuadSize; ++y)
            for (uint32_t x = 0; x < kQuadSize; ++x) {
                const Pixel p = SourceTexel(x, y);
                std::copy(p.begin(), p.end(), texels.begin() + (y * kQuadSize + x) * 4);
            }
        m_texture = new D3D11::Texture();
        ASSERT_TRUE(m_texture->Create(kQuadSize, kQuadSize, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(), kQuadSize * 4,
                                      0, false, 0));
        m_quad = new D3D11::DrawTexturedQuad();
        ASSERT_TRUE(m_quad->Create());
        ASSERT_NE(m_quad->GetShader()->GetEffect(), nullptr) << m_quad->GetShader()->GetErrorText();
        Gpu::SetDrawObserver(CountDraw, &m_draws);
    }

    void TearDown() override
    {
        Gpu::SetDrawObserver(nullptr, nullptr);
        Ctx()->ClearState();
        if (m_quad)
            m_quad->Release();
        if (m_texture)
            m_texture->Release();
        if (m_target)
            m_target->Release();
        D3D11Test::TearDown();
    }

    // Fills the target with a marker colour that no drawn texel has.
    void ClearTarget(uint32_t argb = 0x20C0C0C0u) { m_target->Clear(argb); }
    std::vector<uint8_t> Read() { return ReadSubresource(m_target->GetTexture()->GetTexture2D(), 0); }

    void RenderQuad(bool linear, bool alphaAsRGB, bool flipX, bool flipY, Core::Vector2 scale = {1.0f, 1.0f})
    {
        m_quad->RenderQuad(m_texture, scale, Core::Vector2(0.0f, 0.0f), linear, Core::Colour(1, 0, 1, 1),
                           alphaAsRGB, flipX, flipY);
    }

    D3D11::RenderTarget* m_target = nullptr;
    D3D11::Texture* m_texture = nullptr;
    D3D11::DrawTexturedQuad* m_quad = nullptr;
    std::vector<Gpu::DrawRecord> m_draws;
};

const Pixel kMarker = {0xC0, 0xC0, 0xC0, 0x20};

} // namespace

TEST_F(TexturedQuadTest, CopiesOneToOneFlippedOrAlphaAsGrey)
{
    struct Case {
        bool linear, alphaAsRGB, flipX, flipY;
    } cases[] = {
        {false, false, false, false}, {true, false, false, false}, {true, false, false, true},
        {false, false, true, false},  {true, false, true, true},   {false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "linear " << c.linear << " alpha " << c.alphaAsRGB << " flip "
                                        << c.flipX << c.flipY);
        ClearTarget();
        m_draws.clear();
        RenderQuad(c.linear, c.alphaAsRGB, c.flipX, c.flipY);
        ASSERT_EQ(m_draws.size(), 1u);
        EXPECT_EQ(m_draws[0].vertexCount, 6u);
        EXPECT_EQ(m_draws[0].topology, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        const std::vector<uint8_t> image = Read();
        int mismatches = 0;
        for (uint32_t y = 0; y < kQuadSize; ++y)
            for (uint32_t x = 0; x < kQuadSize; ++x) {
                Pixel expected = SourceTexel(c.flipX ? kQuadSize - 1 - x : x, c.flipY ? kQuadSize - 1 - y : y);
                if (c.alphaAsRGB)
                    expected = {expected[3], expected[3], expected[3], 255};
                const Pixel got = PixelAt(image, kQuadSize, x, y);
                for (int k = 0; k < 4; ++k)
                    if (std::abs(got[k] - expected[k]) > 1 && mismatches++ < 4)
                        ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": " << int(got[k])
                                      << " expected " << int(expected[k]);
            }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(TexturedQuadTest, HalfWidthScaleCoversTheMiddleHalf)
{
    ClearTarget();
    RenderQuad(false, false, false, false, Core::Vector2(0.5f, 1.0f));
    const std::vector<uint8_t> image = Read();
    for (uint32_t y = 0; y < kQuadSize; y += 5)
        for (uint32_t x = 0; x < kQuadSize; ++x) {
            const bool inside = x >= kQuadSize / 4 && x < kQuadSize * 3 / 4;
            EXPECT_EQ(PixelAt(image, kQuadSize, x, y) != kMarker, inside) << x << "," << y;
        }
    // The left edge of the half shows the texture's left columns, the right edge its right ones.
    EXPECT_LE(PixelAt(image, kQuadSize, kQuadSize / 4, 0)[0], SourceTexel(1, 0)[0]);
    EXPECT_GE(PixelAt(image, kQuadSize, kQuadSize * 3 / 4 - 1, 0)[0], SourceTexel(kQuadSize - 2, 0)[0]);
}

TEST_F(TexturedQuadTest, RectCopiesTheBottomLeftQuarterUprightIntoTheTopRight)
{
    ClearTarget();
    m_quad->RenderRect(m_texture, Core::Vector4(0.0f, 0.0f, 0.5f, 0.5f), Core::Vector4(0.5f, 0.5f, 1.0f, 1.0f));
    ASSERT_EQ(m_draws.size(), 1u);
    const std::vector<uint8_t> image = Read();
    const uint32_t half = kQuadSize / 2;
    for (uint32_t y = 0; y < kQuadSize; ++y)
        for (uint32_t x = 0; x < kQuadSize; ++x) {
            const Pixel got = PixelAt(image, kQuadSize, x, y);
            if (x >= half && y < half)
                EXPECT_EQ(got, SourceTexel(x - half, y + half)) << x << "," << y;
            else
                EXPECT_EQ(got, kMarker) << x << "," << y;
        }
}

TEST_F(TexturedQuadTest, ClearAlphaQuadKeepsColourAndSetsAlpha)
{
    ClearTarget(0x000A141Eu); // (10, 20, 30) with alpha 0
    m_quad->RenderClearAlphaQuad(Core::Vector2(1.0f, 0.5f), Core::Vector2(0.0f, 0.0f), Core::Colour(1, 0, 0, 0));
    const std::vector<uint8_t> image = Read();
    EXPECT_EQ(PixelAt(image, kQuadSize, 7, 8), (Pixel{10, 20, 30, 255}));
    EXPECT_EQ(PixelAt(image, kQuadSize, 7, 1), (Pixel{10, 20, 30, 0})) << "outside the half-height quad";
}

TEST_F(TexturedQuadTest, UntexturedAndTransformedVariantsBlend)
{
    ClearTarget(0xFF0000FFu); // opaque blue
    m_quad->RenderUntexturedQuadBlend(Core::Vector2(1.0f, 1.0f), Core::Vector2(0.0f, 0.0f),
                                      Core::Colour(1.0f, 0.0f, 0.0f, 0.5f));
    Pixel p = PixelAt(Read(), kQuadSize, 3, 3);
    EXPECT_NEAR(p[0], 128, 2);
    EXPECT_NEAR(p[2], 128, 2);
    EXPECT_EQ(p[3], 255) << "alpha accumulates ONE / ONE";

    ClearTarget(0xFF0000FFu);
    m_quad->RenderRectUntextured(Core::Vector4(0.0f, 0.0f, 0.5f, 1.0f), Core::Colour(0.0f, 1.0f, 0.0f, 1.0f));
    std::vector<uint8_t> image = Read();
    EXPECT_EQ(PixelAt(image, kQuadSize, 2, 9), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(image, kQuadSize, 12, 9), (Pixel{0, 0, 255, 255}));

    // Identity transform: the texture over the whole target, times the quad colour, blended
    // by its own alpha over black.
    ClearTarget(0xFF000000u);
    m_quad->RenderQuadTransformed(m_texture, Core::Matrix4(), Core::Colour(1.0f, 1.0f, 1.0f, 1.0f),
                                  Core::Colour(0, 0, 0, 0));
    image = Read();
    const Pixel source = SourceTexel(5, 2);
    const Pixel got = PixelAt(image, kQuadSize, 5, 2);
    EXPECT_NEAR(got[0], source[0] * source[3] / 255.0, 2);
    EXPECT_NEAR(got[1], source[1] * source[3] / 255.0, 2);
}

TEST_F(TexturedQuadTest, SecondCreateIsRefusedAndUncreatedDrawsNothing)
{
    LogCapture cap;
    EXPECT_FALSE(m_quad->Create());
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].text, "DrawTexturedQuad already created.");
    EXPECT_EQ(cap.Records()[0].level, 1);

    auto* empty = new D3D11::DrawTexturedQuad();
    m_draws.clear();
    empty->RenderQuad(m_texture, Core::Vector2(1, 1), Core::Vector2(0, 0), true, Core::Colour(), false, false,
                      false);
    empty->RenderClearAlphaQuad(Core::Vector2(1, 1), Core::Vector2(0, 0), Core::Colour());
    EXPECT_TRUE(m_draws.empty());
    empty->Release();
}

} // namespace Orvane::Test
