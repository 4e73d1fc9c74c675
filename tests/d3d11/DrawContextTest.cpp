// The immediate draw context: how its drawing operations use the rings of vertex buffers and
// split their draws, counted at the GPU stand-in; rectangles, scissor, gradients, textured
// regions in each blend mode and masks, read back from a small target; textures made from
// caller pixels; and the per-name fonts of its text operations.
#include "D3D11Fixture.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Vector.h"
#include "d3d11/DrawContext.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/SDFText.h"
#include "d3d11/Shader.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "platform/gpu/DrawObserver.h"
#include "platform/gpu/State.h"
#include "tests/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace Orvane::Test {

namespace {

using D3D11::DrawContext;
using Pixel = std::array<uint8_t, 4>;
constexpr uint32_t kSize = 64;

// One draw as the GPU stand-in saw it, with the ring and index of its vertex buffer.
struct Draw {
    uint32_t vertices;
    uint32_t topology;
    int ring;  // -1: not a buffer of the draw context
    int index;
};

void Record(const Gpu::DrawRecord& record, void* user)
{
    static_cast<std::vector<Gpu::DrawRecord>*>(user)->push_back(record);
}

class DrawContextTest : public D3D11Test {
protected:
    void SetUp() override
    {
        D3D11Test::SetUp();
        m_target = new D3D11::RenderTarget();
        ASSERT_TRUE(m_target->Create(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
        Gpu::RenderTargetView* view = m_target->GetView();
        Ctx()->OMSetRenderTargets(1, &view, nullptr);
        Gpu::Viewport viewport;
        viewport.Width = static_cast<float>(kSize);
        viewport.Height = static_cast<float>(kSize);
        Ctx()->RSSetViewports(1, &viewport);
        m_target->Clear(0u);

        m_context = new DrawContext();
        ASSERT_TRUE(m_context->Create());
        ASSERT_NE(m_context->GetShader()->GetEffect(), nullptr) << m_context->GetShader()->GetErrorText();
        // Points in pixels of the target.
        m_context->SetViewportTransform(0, 0, kSize, kSize);
        m_context->SetScissorRect(0, 0, kSize, kSize);
        Gpu::SetDrawObserver(Record, &m_records);
    }

    void TearDown() override
    {
        Gpu::SetDrawObserver(nullptr, nullptr);
        Ctx()->ClearState();
        if (m_context)
            m_context->Release();
        if (m_target)
            m_target->Release();
        D3D11Test::TearDown();
    }

    // The draws since the last call, with their buffers located in the rings.
    std::vector<Draw> TakeDraws()
    {
        std::vector<Draw> draws;
        for (const Gpu::DrawRecord& r : m_records) {
            Draw d{r.vertexCount, r.topology, -1, -1};
            for (uint32_t ring = 0; ring < DrawContext::kRingCount && d.ring < 0; ++ring)
                for (uint32_t i = 0; i < DrawContext::kRings[ring].buffers; ++i) {
                    D3D11::VertexBuffer* b = m_context->GetRingBuffer(static_cast<DrawContext::Ring>(ring), i);
                    if (b && b->GetBuffer() == r.vertexBuffer) {
                        d.ring = static_cast<int>(ring);
                        d.index = static_cast<int>(i);
                        break;
                    }
                }
            draws.push_back(d);
        }
        m_records.clear();
        return draws;
    }

    std::vector<uint8_t> Read() { return ReadSubresource(m_target->GetTexture()->GetTexture2D(), 0); }

    DrawContext* m_context = nullptr;
    D3D11::RenderTarget* m_target = nullptr;
    std::vector<Gpu::DrawRecord> m_records;
};

// Points of a circle around the centre of the target.
std::vector<Core::Vector2> Circle(uint32_t count, float radius)
{
    std::vector<Core::Vector2> points(count);
    for (uint32_t i = 0; i < count; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / count;
        points[i] = Core::Vector2(static_cast<float>(32.0 + radius * std::cos(a)),
                                  static_cast<float>(32.0 + radius * std::sin(a)));
    }
    return points;
}

void ExpectNear(const Pixel& got, const Pixel& expected, int tolerance, const char* what)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(got[k], expected[k], tolerance) << what << " channel " << k;
}

} // namespace

TEST_F(DrawContextTest, CreateMakesTheRingsAndTheThreeBlendStates)
{
    const uint32_t bytes[] = {384, 640, 512, 24576, 98304};
    for (uint32_t ring = 0; ring < DrawContext::kRingCount; ++ring) {
        const auto r = static_cast<DrawContext::Ring>(ring);
        for (uint32_t i = 0; i < DrawContext::kRings[ring].buffers; ++i) {
            D3D11::VertexBuffer* buffer = m_context->GetRingBuffer(r, i);
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->GetByteSize(), bytes[ring]);
            EXPECT_EQ(buffer->GetDesc().Usage, Gpu::USAGE_DYNAMIC);
        }
        EXPECT_EQ(m_context->GetRingBuffer(r, DrawContext::kRings[ring].buffers), nullptr);
    }
    const uint32_t destColour[] = {Gpu::BLEND_INV_SRC_ALPHA, Gpu::BLEND_ONE, Gpu::BLEND_INV_SRC_ALPHA};
    for (uint32_t mode = 0; mode < 3; ++mode) {
        ASSERT_NE(m_context->GetBlendState(mode), nullptr);
        const Gpu::BlendDesc& desc = m_context->GetBlendState(mode)->Desc();
        EXPECT_TRUE(desc.RenderTarget[0].BlendEnable);
        EXPECT_EQ(desc.RenderTarget[0].SrcBlend, Gpu::BLEND_SRC_ALPHA);
        EXPECT_EQ(desc.RenderTarget[0].DestBlend, destColour[mode]);
        EXPECT_EQ(desc.RenderTarget[0].SrcBlendAlpha, Gpu::BLEND_SRC_ALPHA);
        EXPECT_EQ(desc.RenderTarget[0].DestBlendAlpha, Gpu::BLEND_ONE);
        EXPECT_FALSE(desc.RenderTarget[1].BlendEnable);
    }
    D3D11::Shader* shader = m_context->GetShader();
    for (const char* technique : {"RenderUntexturedTriangles", "RenderUntexturedColouredTriangles",
                                  "RenderTexturedTriangles", "RenderTexturedTrianglesAlpha", "RenderLines",
                                  "RenderTexturedTrianglesOpaque"})
        EXPECT_NE(shader->GetTechniqueByName(technique), nullptr) << technique;
    for (const char* semantic : {"WORLDVIEWPROJECTION", "DRAWCOLOUR", "ALPHAONLYTEXTURE", "DRAWTEXTURE",
                                 "ALPHADRAWTEXTURE"})
        EXPECT_NE(shader->GetParameterBySemantic(semantic), nullptr) << semantic;
    EXPECT_NE(shader->GetParameterByName("BlendMode"), nullptr);
}

TEST_F(DrawContextTest, RectsCycleThroughTheSmallRing)
{
    for (int i = 0; i < 65; ++i)
        m_context->RenderRect(Core::Vector2(1, 1), Core::Vector2(2, 2), Core::Colour(1, 1, 1, 1));
    const std::vector<Draw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 65u);
    for (int i = 0; i < 65; ++i) {
        EXPECT_EQ(draws[i].vertices, 6u);
        EXPECT_EQ(draws[i].topology, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        EXPECT_EQ(draws[i].ring, DrawContext::kSmallPositionRing);
        EXPECT_EQ(draws[i].index, i % 64) << "draw " << i;
    }
}

TEST_F(DrawContextTest, LinesDrawInChunksFromTheRingThatFits)
{
    struct Case {
        uint32_t segments;
        std::vector<uint32_t> vertices;
        int ring;
    } cases[] = {
        {2500, {2048, 2048, 904}, DrawContext::kMediumPositionRing},
        {16, {32}, DrawContext::kSmallPositionRing},
        {17, {34}, DrawContext::kMediumPositionRing},
        {0, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        std::vector<Core::Vector2> points(c.segments * 2, Core::Vector2(3, 3));
        std::vector<Core::Vector3> points3D(c.segments * 2, Core::Vector3(3, 3, 0.5f));
        m_context->RenderLines(points.data(), c.segments, Core::Colour(1, 1, 1, 1));
        m_context->RenderLines3D(points3D.data(), c.segments, Core::Colour(1, 1, 1, 1));
        const std::vector<Draw> draws = TakeDraws();
        ASSERT_EQ(draws.size(), c.vertices.size() * 2);
        for (size_t i = 0; i < draws.size(); ++i) {
            EXPECT_EQ(draws[i].vertices, c.vertices[i % c.vertices.size()]);
            EXPECT_EQ(draws[i].topology, Gpu::PRIMITIVE_TOPOLOGY_LINELIST);
            EXPECT_EQ(draws[i].ring, c.ring);
        }
    }

    // A horizontal segment through the middle of row 10.
    m_target->Clear(0u);
    const Core::Vector2 segment[2] = {{4.0f, 10.5f}, {60.0f, 10.5f}};
    m_context->RenderLines(segment, 1, Core::Colour(1, 1, 0, 1));
    const std::vector<uint8_t> image = Read();
    EXPECT_EQ(PixelAt(image, kSize, 30, 10), (Pixel{255, 255, 0, 255}));
    EXPECT_EQ(PixelAt(image, kSize, 30, 12), (Pixel{0, 0, 0, 0}));
}

TEST_F(DrawContextTest, ThickPolylineDrawsVerticalThenHorizontalStrips)
{
    std::vector<Core::Vector2> points(5000);
    for (uint32_t i = 0; i < points.size(); ++i)
        points[i] = Core::Vector2(8.0f + 48.0f * i / 4999.0f, 30.0f);
    m_context->RenderThickPolyline(points.data(), 5000, Core::Colour(0, 1, 0, 1), 2.0f);
    const std::vector<Draw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 4u);
    const uint32_t vertices[] = {8192, 1808, 8192, 1808};
    const int rings[] = {DrawContext::kLargePositionRing, DrawContext::kMediumPositionRing,
                         DrawContext::kLargePositionRing, DrawContext::kMediumPositionRing};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(draws[i].vertices, vertices[i]);
        EXPECT_EQ(draws[i].topology, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        EXPECT_EQ(draws[i].ring, rings[i]);
    }
    // A horizontal line: the vertical-offset strip gives it its width.
    const std::vector<uint8_t> image = Read();
    EXPECT_EQ(PixelAt(image, kSize, 20, 29), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(image, kSize, 20, 30), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(image, kSize, 20, 34), (Pixel{0, 0, 0, 0}));

    m_context->RenderThickPolyline(points.data(), 0, Core::Colour(0, 1, 0, 1), 2.0f);
    EXPECT_TRUE(TakeDraws().empty());
}

TEST_F(DrawContextTest, PolygonsAreFansAroundTheFirstPoint)
{
    struct Case {
        uint32_t points;
        std::vector<uint32_t> vertices;
        std::vector<int> rings;
    } cases[] = {
        {2, {}, {}},
        {3, {3}, {DrawContext::kSmallPositionRing}},
        {12, {30}, {DrawContext::kSmallPositionRing}},
        {683, {2043}, {DrawContext::kMediumPositionRing}},
        {2732, {8190}, {DrawContext::kLargePositionRing}},
        // Beyond one buffer: a second fan around the same point, every triangle drawn.
        {3000, {8190, 804}, {DrawContext::kLargePositionRing, DrawContext::kMediumPositionRing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        const std::vector<Core::Vector2> points = Circle(c.points, 28.0f);
        m_context->RenderPolygon(points.data(), c.points, Core::Colour(1, 1, 1, 1));
        const std::vector<Draw> draws = TakeDraws();
        ASSERT_EQ(draws.size(), c.vertices.size());
        for (size_t i = 0; i < draws.size(); ++i) {
            EXPECT_EQ(draws[i].vertices, c.vertices[i]);
            EXPECT_EQ(draws[i].topology, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
            EXPECT_EQ(draws[i].ring, c.rings[i]);
        }
    }

    // The 3,000-point disc is filled all round, also in the sector of the second fan
    // (the last 268 triangles, from about 329 degrees on).
    m_target->Clear(0u);
    const std::vector<Core::Vector2> disc = Circle(3000, 28.0f);
    m_context->RenderPolygon(disc.data(), 3000, Core::Colour(1, 0, 0, 1));
    const std::vector<uint8_t> image = Read();
    for (int degrees = 0; degrees < 360; degrees += 5) {
        const double a = degrees * 3.14159265358979323846 / 180.0;
        const auto x = static_cast<uint32_t>(32.0 + 24.0 * std::cos(a));
        const auto y = static_cast<uint32_t>(32.0 + 24.0 * std::sin(a));
        EXPECT_EQ(PixelAt(image, kSize, x, y), (Pixel{255, 0, 0, 255})) << degrees << " degrees";
    }
    EXPECT_EQ(PixelAt(image, kSize, 1, 1), (Pixel{0, 0, 0, 0}));
}

TEST_F(DrawContextTest, RectFillsItsInsideAndTheScissorClipsIt)
{
    m_context->RenderRect(Core::Vector2(8, 8), Core::Vector2(24, 20), Core::Colour(1, 0, 0, 1));
    std::vector<uint8_t> image = Read();
    EXPECT_EQ(PixelAt(image, kSize, 8, 8), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(image, kSize, 23, 19), (Pixel{255, 0, 0, 255}));
    for (auto [x, y] : {std::pair{7, 8}, {24, 8}, {8, 7}, {8, 20}})
        EXPECT_EQ(PixelAt(image, kSize, x, y), (Pixel{0, 0, 0, 0})) << x << "," << y;

    // Only the left half of a rectangle across the scissor edge is drawn.
    m_context->SetScissorRect(0, 0, 32, kSize);
    m_context->RenderRect(Core::Vector2(16, 40), Core::Vector2(48, 56), Core::Colour(0, 1, 0, 1));
    image = Read();
    EXPECT_EQ(PixelAt(image, kSize, 31, 48), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(image, kSize, 32, 48), (Pixel{0, 0, 0, 0}));

    // At depth: same coverage (depth is neither tested nor written).
    m_context->SetScissorRect(0, 0, kSize, kSize);
    m_context->RenderRectAtDepth(Core::Vector3(40, 8, 0.75f), Core::Vector2(48, 16), Core::Colour(0, 0, 1, 1));
    EXPECT_EQ(PixelAt(Read(), kSize, 44, 12), (Pixel{0, 0, 255, 255}));
}

TEST_F(DrawContextTest, GradientRunsFromTopColourToBottomColour)
{
    m_context->RenderGradientRect(Core::Vector2(0, 0), Core::Vector2(kSize, kSize), Core::Colour(1, 0, 0, 1),
                                  Core::Colour(0, 0, 1, 1));
    EXPECT_EQ(TakeDraws()[0].ring, DrawContext::kColouredRing);
    const std::vector<uint8_t> image = Read();
    ExpectNear(PixelAt(image, kSize, 10, 0), {255, 0, 0, 255}, 3, "top row");
    ExpectNear(PixelAt(image, kSize, 10, kSize - 1), {0, 0, 255, 255}, 3, "bottom row");
    ExpectNear(PixelAt(image, kSize, 10, kSize / 2), {128, 0, 128, 255}, 3, "middle row");
}

// A uniform texture (255, 128, 0, 128) over opaque blue in each blend mode.
TEST_F(DrawContextTest, TextureRegionInEachBlendMode)
{
    std::vector<uint8_t> texels(4 * 4 * 4);
    for (size_t i = 0; i < texels.size(); i += 4) {
        texels[i] = 255;
        texels[i + 1] = 128;
        texels[i + 2] = 0;
        texels[i + 3] = 128;
    }
    Core::BaseTexture* texture = m_context->CreateTexture(1, "orange", texels.data(), 4, 4, 32);
    ASSERT_NE(texture, nullptr);
    const double a = 128.0 / 255.0;
    struct Case {
        int32_t blendMode;
        Core::Colour colour;
        Pixel expected;
    } cases[] = {
        {0, {1, 1, 1, 1}, {static_cast<uint8_t>(255 * a + 0.5), static_cast<uint8_t>(128 * a + 0.5),
                           static_cast<uint8_t>(255 * (1 - a) + 0.5), 255}},
        {1, {1, 1, 1, 1}, {static_cast<uint8_t>(255 * a + 0.5), static_cast<uint8_t>(128 * a + 0.5), 255, 255}},
        // Alpha only: the texel's colour is ignored, alpha times the draw colour is drawn.
        {2, {0, 1, 0, 1}, {0, static_cast<uint8_t>(255 * a + 0.5), static_cast<uint8_t>(255 * (1 - a) + 0.5), 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blendMode);
        m_target->Clear(0xFF0000FFu);
        m_context->RenderTextureRegion(texture, Core::Vector2(0, 0), Core::Vector2(kSize, kSize),
                                       Core::Vector2(0, 0), Core::Vector2(4, 4), c.colour, c.blendMode);
        const std::vector<Draw> draws = TakeDraws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].ring, DrawContext::kTexturedRing);
        ExpectNear(PixelAt(Read(), kSize, 20, 40), c.expected, 2, "blended");
    }

    // Modes outside 0..2 draw nothing; so does a null texture.
    for (int32_t mode : {-1, 3, 100})
        m_context->RenderTextureRegion(texture, Core::Vector2(0, 0), Core::Vector2(kSize, kSize),
                                       Core::Vector2(0, 0), Core::Vector2(4, 4), Core::Colour(1, 1, 1, 1), mode);
    m_context->RenderTextureRegion(nullptr, Core::Vector2(0, 0), Core::Vector2(kSize, kSize), Core::Vector2(0, 0),
                                   Core::Vector2(4, 4), Core::Colour(1, 1, 1, 1), 0);
    m_context->RenderTexturedRect(Core::Vector2(0, 0), Core::Vector2(kSize, kSize),
                                  static_cast<D3D11::Texture*>(texture), 4);
    EXPECT_TRUE(TakeDraws().empty());

    // The opaque mode after an alpha-only draw shows the texture's own colour and alpha.
    m_context->RenderTexturedRect(Core::Vector2(0, 0), Core::Vector2(kSize, kSize),
                                  static_cast<D3D11::Texture*>(texture), 3);
    m_context->RenderTexturedRect(Core::Vector2(0, 0), Core::Vector2(kSize, kSize),
                                  static_cast<D3D11::Texture*>(texture), 0);
    EXPECT_EQ(PixelAt(Read(), kSize, 5, 5), (Pixel{255, 128, 0, 128}));
}

TEST_F(DrawContextTest, MaskedRegionWithoutMaskDrawsExactlyTheUnmaskedOne)
{
    // A left-to-right ramp of colour and alpha, drawn from texel (2, 0) to (14, 8).
    std::vector<uint8_t> texels(16 * 8 * 4);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            uint8_t* t = &texels[(y * 16 + x) * 4];
            t[0] = static_cast<uint8_t>(x * 16);
            t[1] = static_cast<uint8_t>(y * 30);
            t[2] = 200;
            t[3] = static_cast<uint8_t>(60 + x * 12);
        }
    Core::BaseTexture* texture = m_context->CreateTexture(2, "ramp", texels.data(), 16, 8, 32);
    ASSERT_NE(texture, nullptr);
    const Core::Vector2 min(4, 6), max(60, 50), texelMin(2, 0), texelMax(14, 8);
    const Core::Colour colour(0.9f, 0.8f, 1.0f, 0.7f);

    m_target->Clear(0xFF204060u);
    m_context->RenderTextureRegion(texture, min, max, texelMin, texelMax, colour, 0);
    const std::vector<uint8_t> plain = Read();
    m_target->Clear(0xFF204060u);
    m_context->RenderTextureRegionMasked(texture, nullptr, min, max, texelMin, texelMax, colour, 0);
    EXPECT_EQ(Read(), plain);

    // With a mask whose left half is clear, the left half shows the background only.
    std::vector<uint8_t> maskTexels(16 * 8 * 4, 255);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            maskTexels[(y * 16 + x) * 4 + 3] = 0;
    Core::BaseTexture* mask = m_context->CreateTexture(3, "mask", maskTexels.data(), 16, 8, 32);
    ASSERT_NE(mask, nullptr);
    m_target->Clear(0xFF204060u);
    m_context->RenderTextureRegionMasked(texture, mask, min, max, texelMin, texelMax, colour, 0);
    const std::vector<uint8_t> masked = Read();
    EXPECT_EQ(PixelAt(masked, kSize, 8, 20), (Pixel{0x20, 0x40, 0x60, 255}));
    EXPECT_EQ(PixelAt(masked, kSize, 56, 20), PixelAt(plain, kSize, 56, 20));
}

TEST_F(DrawContextTest, CreatedTexturesAreKeptAndFound)
{
    // 24-bit pixels gain an opaque fourth byte.
    const uint8_t rgb[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Core::BaseTexture* texture = m_context->CreateTexture(7, "rgb", rgb, 2, 2, 24);
    ASSERT_NE(texture, nullptr);
    const std::vector<uint8_t> texels =
        ReadSubresource(static_cast<D3D11::Texture*>(texture)->GetTexture2D(), 0);
    EXPECT_EQ(texels, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));
    EXPECT_EQ(texture->GetIdentifier(), 7);
    EXPECT_EQ(texture->GetName(), "rgb");

    const uint8_t rgba[4] = {9, 9, 9, 9};
    Core::BaseTexture* second = m_context->CreateTexture(8, "rgb", rgba, 1, 1, 32);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_context->FindTexture("rgb"), texture) << "the first of equal names";
    EXPECT_EQ(m_context->FindTextureById(8), second);
    EXPECT_EQ(m_context->FindTexture("RGB"), nullptr);
    EXPECT_EQ(m_context->FindTextureById(9), nullptr);

    for (uint32_t bits : {0u, 8u, 16u, 48u})
        EXPECT_EQ(m_context->CreateTexture(10, "bad", rgba, 1, 1, bits), nullptr) << bits;
    EXPECT_EQ(m_context->GetTextures().GetCount(), 2u);
}

TEST_F(DrawContextTest, FontsAreBuiltOncePerName)
{
    EXPECT_EQ(m_context->GetTextWidth("DejaVu Sans", 0.0f, "width"), 0);
    EXPECT_EQ(m_context->GetTextWidth("DejaVu Sans", 0.5f, "width"), 0);
    EXPECT_EQ(m_context->GetFonts().GetCount(), 0u) << "no font is built for a size below 1";
    m_context->RenderText("DejaVu Sans", 0.0f, "none", Core::Vector2(10, 10), 1.0f, Core::Colour(1, 1, 1, 1), 0);
    EXPECT_EQ(m_context->GetFonts().GetCount(), 0u);
    EXPECT_TRUE(TakeDraws().empty());

    m_context->RenderText("DejaVu Sans", 16.0f, "AB", Core::Vector2(10, 30), 1.0f, Core::Colour(1, 1, 1, 1), 0);
    m_context->RenderText("DejaVu Sans", 16.0f, "CD", Core::Vector2(10, 50), 1.0f, Core::Colour(1, 1, 1, 1), 45);
    ASSERT_EQ(m_context->GetFonts().GetCount(), 1u);
    D3D11::SDFText* font = *m_context->GetFonts().At(0);
    EXPECT_EQ(font->GetFontName(), "DejaVu Sans");
    EXPECT_EQ(font->GetCharacterHeight(), 64);
    const std::vector<Draw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 2u) << "one draw per text";
    EXPECT_EQ(draws[0].vertices, 12u);

    // Width: the measured width in character units times the size, truncated.
    EXPECT_EQ(m_context->GetTextWidth("DejaVu Sans", 20.0f, "AB"),
              static_cast<int32_t>(font->MeasureText("AB") * 20.0f));
    EXPECT_GT(m_context->GetTextWidth("DejaVu Sans", 20.0f, "AB"), 0);
    EXPECT_EQ(m_context->GetFonts().GetCount(), 1u);

    m_context->GetTextWidth("DejaVu Serif", 20.0f, "AB");
    EXPECT_EQ(m_context->GetFonts().GetCount(), 2u);
}

TEST_F(DrawContextTest, WithoutCreateNothingIsDrawn)
{
    auto* empty = new DrawContext();
    empty->RenderRect(Core::Vector2(0, 0), Core::Vector2(8, 8), Core::Colour(1, 1, 1, 1));
    const Core::Vector2 points[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    empty->RenderPolygon(points, 4, Core::Colour(1, 1, 1, 1));
    empty->RenderLines(points, 2, Core::Colour(1, 1, 1, 1));
    empty->RenderGradientRect(Core::Vector2(0, 0), Core::Vector2(8, 8), Core::Colour(), Core::Colour());
    empty->RenderText("DejaVu Sans", 12.0f, "x", Core::Vector2(0, 0), 1.0f, Core::Colour(1, 1, 1, 1), 0.0f);
    EXPECT_TRUE(TakeDraws().empty());
    EXPECT_EQ(empty->GetFonts().GetCount(), 0u);
    empty->Release();
}

} // namespace Orvane::Test
