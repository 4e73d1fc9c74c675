// Order-independent transparency of the deferred renderer: group and depth-bound sizes, the
// offsets made from the transparent counts (and the leftovers of a frame that did not give
// them back), and the alpha fragments of the AlphaOIT contract resolved over the
// composition target.
#include "fwd/DeferredRenderer.h"

#include "LogCapture.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"
#include "platform/gpu/Resource.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace DeferredRendererTransparencyTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;

constexpr uint32_t kSize = 64;

TEST(TransparencySizes, OffsetGroupsAndDepthBoundsFollowTheLayerSize)
{
    uint32_t gx = 0;
    uint32_t gy = 0;
    uint32_t sizes[3][2];
    Fwd::DeferredRenderer::GetOITGroups(1920, 1080, gx, gy);
    EXPECT_EQ(gx, 240u);
    EXPECT_EQ(gy, 135u);
    Fwd::DeferredRenderer::GetOITDepthBoundSizes(1920, 1080, sizes);
    EXPECT_EQ(sizes[2][0], 240u);
    EXPECT_EQ(sizes[2][1], 135u);
    Fwd::DeferredRenderer::GetOITGroups(1000, 1000, gx, gy);
    EXPECT_EQ(gx, 125u);
    EXPECT_EQ(gy, 125u);
    Fwd::DeferredRenderer::GetOITDepthBoundSizes(1000, 1000, sizes);
    const uint32_t expected[3] = {500, 250, 125};
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(sizes[k][0], expected[k]);
        EXPECT_EQ(sizes[k][1], expected[k]);
    }
    Fwd::DeferredRenderer::GetOITGroups(65, 7, gx, gy);
    EXPECT_EQ(gx, 9u);
    EXPECT_EQ(gy, 1u);
}

class TransparencyGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_renderer = new Fwd::DeferredRenderer();
    }

    void TearDown() override
    {
        m_manager->m_usedLayers.Clear();
        for (Fwd::RenderLayer* layer : m_layers) {
            layer->ReleaseTargets();
            delete layer;
        }
        if (m_writer)
            m_writer->Release();
        D3D11::RenderDevice::CurrentContext()->ClearState();
        delete m_renderer;
        m_manager->BeginFrame();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    Fwd::RenderLayer* NewLayer()
    {
        auto* layer = new Fwd::RenderLayer();
        m_layers.push_back(layer);
        m_manager->m_usedLayers.PushBack(layer);
        return layer;
    }

    D3D11::RenderTarget* Target(uint32_t format, const float colour[4])
    {
        D3D11::RenderTarget* target = Cache()->LockRenderTarget(kSize, kSize, format, 1);
        if (target)
            D3D11::RenderDevice::CurrentContext()->ClearRenderTargetView(target->GetView(), colour);
        return target;
    }

    D3D11::DepthStencil* Depth(float value)
    {
        D3D11::DepthStencil* depth = Cache()->LockDepthStencil(kSize, kSize, Gpu::FORMAT_D32_FLOAT, 1);
        if (depth)
            D3D11::RenderDevice::CurrentContext()->ClearDepthStencilView(depth->GetView(), Gpu::CLEAR_DEPTH, value, 0);
        return depth;
    }

    std::vector<uint32_t> Words(Gpu::Resource* resource)
    {
        const std::vector<uint8_t> bytes = ReadBack(resource);
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }

    // Stores one alpha fragment of the colour at the depth into every pixel of the rectangle
    // through the test effect, against the layer's depth.
    void WriteFragments(Fwd::RenderLayer& layer, const D3D11::DepthStencil* opaque, const std::array<float, 4>& colour,
                        float depth, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
    {
        if (!m_writer) {
            m_writer = new Fwd::BaseShader();
            ASSERT_TRUE(Fwd::CreateBuiltInEffect("AlphaOITTestWriter", *m_writer)) << m_writer->GetErrorText();
        }
        Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext();
        m_writer->GetParameterBySemantic("RWOITACCUMULATIONCOUNTTEXTURE")
            ->SetUnorderedAccessView(layer.m_oitListHeadTexture->GetUAV());
        m_writer->GetParameterBySemantic("RWOITSAMPLEBUFFER")->SetUnorderedAccessView(layer.m_oitListNodeBuffer->GetUAV());
        m_writer->GetParameterBySemantic("CURRENTLAYERDEPTHBUFFER")
            ->SetShaderResourceView(opaque->GetTexture()->GetShaderView());
        m_writer->GetParameterBySemantic("ALPHAOITTESTCOLOUR")->SetFloat4(colour[0], colour[1], colour[2], colour[3]);
        m_writer->GetParameterBySemantic("ALPHAOITTESTDEPTH")->SetFloat(depth);
        const int32_t rect[4] = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                                 static_cast<int32_t>(y1)};
        m_writer->GetParameterBySemantic("ALPHAOITTESTRECT")->SetInt4(rect);
        D3D11::RenderTarget* colourTarget = layer.m_oitColourTarget;
        ASSERT_TRUE(D3D11::RenderDevice::GetD3D11Instance()->SetRenderTargets(&colourTarget, 1, nullptr, false));
        Gpu::Viewport viewport;
        viewport.Width = static_cast<float>(kSize);
        viewport.Height = static_cast<float>(kSize);
        gpu->RSSetViewports(1, &viewport);
        ASSERT_TRUE(m_writer->SelectTechnique(m_writer->GetTechniqueByName("WriteAlphaOIT")));
        ASSERT_TRUE(m_writer->ApplyPass(0));
        gpu->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        gpu->Draw(3, 0);
        m_writer->EndPass();
        D3D11::RenderDevice::GetD3D11Instance()->SetRenderTargets(nullptr, 0, nullptr, false);
        // The pass leaves its unordered-access views bound to the pixel stage, and a resource
        // bound for output cannot be read: the frame's next pass rebinds the stage, here
        // the state is cleared.
        gpu->ClearState();
    }

    std::array<float, 4> Pixel(const D3D11::RenderTarget& target, uint32_t x, uint32_t y)
    {
        const std::vector<uint8_t> bytes = ReadBack(target.GetTexture()->GetTexture2D());
        std::array<float, 4> out = {-1, -1, -1, -1};
        const size_t at = (static_cast<size_t>(y) * kSize + x) * 4;
        if (bytes.size() >= at + 4)
            for (int c = 0; c < 4; ++c)
                out[c] = bytes[at + c] / 255.0f;
        return out;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::DeferredRenderer* m_renderer = nullptr;
    std::vector<Fwd::RenderLayer*> m_layers;
    Fwd::BaseShader* m_writer = nullptr;
};

TEST_F(TransparencyGpuTest, OffsetsAreMadeForLayersWithCountsAndLeftoversAreReportedAndGivenBack)
{
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float two[4] = {2.0f, 0.0f, 0.0f, 0.0f};
    Fwd::RenderLayer* without = NewLayer();
    without->m_colourBuffer = Target(Gpu::FORMAT_R8G8B8A8_UNORM, zero);
    Fwd::RenderLayer* with = NewLayer();
    with->m_colourBuffer = Target(Gpu::FORMAT_R8G8B8A8_UNORM, zero);
    with->m_oitCountBuffer = Target(Gpu::FORMAT_R16_FLOAT, two);
    ASSERT_TRUE(with->m_colourBuffer && with->m_oitCountBuffer);

    Orvane::Test::LogCapture log;
    m_renderer->GenerateOITOffsetCounts(m_context, *m_manager);
    EXPECT_EQ(without->m_oitOffsetCountTexture, nullptr);
    EXPECT_EQ(without->m_oitTileOffsetCountTexture, nullptr);
    EXPECT_EQ(without->m_oitSampleBuffer, nullptr);
    ASSERT_NE(with->m_oitOffsetCountTexture, nullptr);
    ASSERT_NE(with->m_oitTileOffsetCountTexture, nullptr);
    ASSERT_NE(with->m_oitListHeadTexture, nullptr);
    ASSERT_NE(with->m_oitSampleBuffer, nullptr);
    EXPECT_EQ(with->m_oitTileOffsetCountTexture->GetDesc().Width, kSize / 8);
    EXPECT_EQ(with->m_oitSampleBuffer->GetElementCount(), kSize * kSize * 4);
    EXPECT_EQ(with->m_oitSampleBuffer->GetStride(), 12u);
    EXPECT_TRUE(log.Records().empty());

    // Two samples a pixel: each tile holds 128 in one run; its pixels take theirs in row order.
    const std::vector<uint32_t> pixels = Words(with->m_oitOffsetCountTexture->GetTexture2D());
    const std::vector<uint32_t> tiles = Words(with->m_oitTileOffsetCountTexture->GetTexture2D());
    ASSERT_EQ(pixels.size(), kSize * kSize * 2);
    ASSERT_EQ(tiles.size(), (kSize / 8) * (kSize / 8) * 2);
    std::vector<uint32_t> tileOffsets;
    for (uint32_t t = 0; t < tiles.size() / 2; ++t) {
        EXPECT_EQ(tiles[t * 2 + 1], 128u);
        tileOffsets.push_back(tiles[t * 2]);
    }
    std::sort(tileOffsets.begin(), tileOffsets.end());
    for (uint32_t t = 0; t < tileOffsets.size(); ++t)
        EXPECT_EQ(tileOffsets[t], t * 128u);
    for (uint32_t y : {0u, 9u, 63u})
        for (uint32_t x : {0u, 13u, 62u}) {
            const uint32_t tile = (y / 8) * (kSize / 8) + x / 8;
            const uint32_t at = (y * kSize + x) * 2;
            EXPECT_EQ(pixels[at + 1], 2u) << x << ", " << y;
            EXPECT_EQ(pixels[at], tiles[tile * 2] + 2 * ((y % 8) * 8 + x % 8)) << x << ", " << y;
        }

    // A second run in the same frame finds the textures still held: one assertion each, and
    // the old ones go back to the cache (a later lock may hand them out again).
    D3D11::StructuredBuffer* samples = with->m_oitSampleBuffer;
    m_renderer->GenerateOITOffsetCounts(m_context, *m_manager);
    uint32_t asserts = 0;
    for (const Orvane::Test::LogRecord& r : log.Records())
        if (r.level == 2 && r.expression == "0" && r.file.find("DeferredRenderer") != std::string::npos)
            ++asserts;
    EXPECT_EQ(asserts, 2u);
    EXPECT_EQ(with->m_oitSampleBuffer, samples); // kept
    D3D11::Texture* before = with->m_oitOffsetCountTexture;
    with->m_oitOffsetCountTexture = nullptr;
    Cache()->UnlockTexture(before);
    D3D11::Texture* again = Cache()->LockTexture(kSize, kSize, Gpu::FORMAT_R32G32_UINT, Gpu::FORMAT_R32G32_UINT, 1,
                                                 true, Gpu::FORMAT_R32G32_UINT);
    EXPECT_NE(again, nullptr);
    Cache()->UnlockTexture(again);
}

// Back-to-front "over" blending of RGBA8 fragments, as the resolve does.
std::array<float, 4> BlendBackToFront(std::vector<std::pair<float, std::array<float, 4>>> fragments)
{
    std::sort(fragments.begin(), fragments.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::array<float, 4> r = {0, 0, 0, 0};
    for (const auto& f : fragments) {
        std::array<float, 4> c;
        for (int k = 0; k < 4; ++k)
            c[k] = std::floor(std::clamp(f.second[k], 0.0f, 1.0f) * 255.0f) / 255.0f;
        for (int k = 0; k < 3; ++k)
            r[k] = c[k] * c[3] + r[k] * (1.0f - c[3]);
        r[3] = c[3] + r[3] * (1.0f - c[3]);
    }
    return r;
}

TEST_F(TransparencyGpuTest, AlphaFragmentsAreCountedStoredAndResolvedBackToFront)
{
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Fwd::RenderLayer* layer = NewLayer();
    layer->m_compositionBuffer = Target(Gpu::FORMAT_R8G8B8A8_UNORM, black);
    layer->m_depthStencil = Depth(0.6f);
    ASSERT_TRUE(layer->m_compositionBuffer && layer->m_depthStencil);
    layer->AllocateOITListBuffers(m_context);
    ASSERT_TRUE(layer->m_oitListHeadTexture && layer->m_oitListNodeBuffer && layer->m_oitColourTarget);

    // Ten passing fragments in pixel (5, 5), nearer with each draw.
    std::vector<std::pair<float, std::array<float, 4>>> stored;
    for (uint32_t k = 0; k < 10; ++k) {
        const std::array<float, 4> colour = {0.1f * k, 1.0f - 0.1f * k, 0.5f, 0.3f};
        const float depth = 0.5f - 0.02f * k;
        WriteFragments(*layer, layer->m_depthStencil, colour, depth, 5, 5, 6, 6);
        if (k < 8)
            stored.emplace_back(depth, colour);
    }
    // Too faint, and behind the opaque depth: neither counted nor stored.
    WriteFragments(*layer, layer->m_depthStencil, {1.0f, 1.0f, 1.0f, 1e-4f}, 0.1f, 20, 20, 21, 21);
    WriteFragments(*layer, layer->m_depthStencil, {1.0f, 1.0f, 1.0f, 1.0f}, 0.7f, 30, 30, 31, 31);

    const std::vector<uint32_t> counts = Words(layer->m_oitListHeadTexture->GetTexture2D());
    ASSERT_EQ(counts.size(), kSize * kSize);
    EXPECT_EQ(counts[5 * kSize + 5], 10u);
    EXPECT_EQ(counts[20 * kSize + 20], 0u);
    EXPECT_EQ(counts[30 * kSize + 30], 0u);
    EXPECT_EQ(counts[6 * kSize + 5], 0u);
    const std::vector<uint8_t> nodes = ReadBuffer(*layer->m_oitListNodeBuffer);
    for (uint32_t k = 0; k < 8; ++k) {
        uint32_t words[2];
        std::memcpy(words, &nodes[((5 * kSize + 5) * 8 + k) * 8], sizeof words);
        float depth = 0.0f;
        std::memcpy(&depth, &words[1], sizeof depth);
        EXPECT_FLOAT_EQ(depth, 0.5f - 0.02f * k) << "slot " << k;
        EXPECT_EQ(words[0] >> 24, 76u) << "slot " << k; // alpha 0.3 x 255, truncated
    }
    const uint32_t empty = ((20 * kSize + 20) * 8) * 8;
    EXPECT_EQ(nodes[empty + 7], 0u);

    m_renderer->ResolveAlphaOIT(m_context, *m_manager);
    const std::array<float, 4> blended = BlendBackToFront(stored);
    const std::array<float, 4> resolved = Pixel(*layer->m_compositionBuffer, 5, 5);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(resolved[c], blended[c], 3.0f / 255.0f) << "channel " << c; // over black
    EXPECT_NEAR(resolved[3], 1.0f, 1.0f / 255.0f);
    const std::array<float, 4> untouched = Pixel(*layer->m_compositionBuffer, 30, 30);
    EXPECT_EQ(untouched, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
}

TEST_F(TransparencyGpuTest, ALayerWithoutItsOwnDepthResolvesAgainstTheFirstLayersDepth)
{
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Fwd::RenderLayer* first = NewLayer();
    Fwd::RenderLayer* second = NewLayer();
    second->m_compositionBuffer = Target(Gpu::FORMAT_R8G8B8A8_UNORM, black);
    second->AllocateOITListBuffers(m_context);
    D3D11::DepthStencil* far = Depth(1.0f);
    ASSERT_TRUE(far && second->m_oitListNodeBuffer);
    WriteFragments(*second, far, {1.0f, 0.0f, 0.0f, 1.0f}, 0.5f, 0, 0, kSize, kSize);
    Cache()->UnlockDepthStencil(far);

    // The first layer's opaque depth 0.3 hides the fragments at 0.5; at 1.0 it shows them.
    for (float opaque : {0.3f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << "first layer depth " << opaque);
        D3D11::RenderDevice::CurrentContext()->ClearRenderTargetView(second->m_compositionBuffer->GetView(), black);
        if (first->m_depthStencil)
            Cache()->UnlockDepthStencil(first->m_depthStencil);
        first->m_depthStencil = Depth(opaque);
        m_renderer->ResolveAlphaOIT(m_context, *m_manager);
        const std::array<float, 4> pixel = Pixel(*second->m_compositionBuffer, 10, 10);
        EXPECT_NEAR(pixel[0], opaque < 0.5f ? 0.0f : 1.0f, 1.0f / 255.0f);
    }
}

} // namespace DeferredRendererTransparencyTests
