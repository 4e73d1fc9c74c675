// The UV camera's gutter fill: one "SpreadGutterPixels" pass on texels set by hand, the
// pass count (0, capped at 64, negative taken as large), and the layer's composite target
// replaced after the layer resolve.
#include "FwdGpuTest.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/UVCameraNode.h"
#include "fwd/VisionProcessingUtils.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace UVCameraNodeGpuTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;

constexpr uint32_t kSize = 8;
using Rgba = std::array<float, 4>;

class UVCameraGutterTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_layer = new Fwd::RenderLayer();
        m_manager->m_usedLayers.PushBack(m_layer);
        m_layer->m_compositionBuffer = Cache()->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        ASSERT_NE(m_layer->m_compositionBuffer, nullptr);
        m_texels.assign(kSize * kSize * 4, 0.0f);
    }
    void TearDown() override
    {
        m_manager->m_usedLayers.Clear();
        m_layer->ReleaseTargets();
        delete m_layer;
        m_camera.reset(); // its shared effect goes before the device
        D3D11::RenderDevice::CurrentContext()->ClearState();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }
    void Set(uint32_t x, uint32_t y, const Rgba& value)
    {
        for (int c = 0; c < 4; ++c)
            m_texels[(y * kSize + x) * 4 + c] = value[c];
    }
    // Writes the texels set so far into the layer's composite target.
    void Upload()
    {
        D3D11::RenderDevice::CurrentContext()->UpdateSubresource(
            m_layer->m_compositionBuffer->GetTexture()->GetTexture2D(), 0, nullptr, m_texels.data(), kSize * 16, 0);
    }
    Rgba Texel(const std::vector<float>& floats, uint32_t x, uint32_t y) const
    {
        const size_t at = (static_cast<size_t>(y) * kSize + x) * 4;
        return {floats[at], floats[at + 1], floats[at + 2], floats[at + 3]};
    }
    std::vector<float> Composite() { return ReadFloats(m_layer->m_compositionBuffer->GetTexture()->GetTexture2D()); }
    static void ExpectNear(const Rgba& actual, const Rgba& expected, const char* what)
    {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual[c], expected[c], 1e-5f) << what << " channel " << c;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::RenderContext m_context;
    std::unique_ptr<Fwd::UVCameraNode> m_camera = std::make_unique<Fwd::UVCameraNode>();
    std::vector<float> m_texels;
};

TEST_F(UVCameraGutterTest, OnePassFillsEmptyTexelsFromCoveredNeighboursOnly)
{
    const Rgba red = {1.0f, 0.0f, 0.0f, 0.5f};
    const Rgba faint = {0.0f, 1.0f, 0.0f, 0.001f};
    Set(1, 1, red);
    Set(6, 6, faint);
    // Two covered neighbours of different weights around (4, 1).
    Set(3, 1, {0.0f, 0.0f, 1.0f, 1.0f});
    Set(5, 1, {1.0f, 1.0f, 0.0f, 0.25f});
    Upload();
    m_camera->m_uvBorder = 1;
    D3D11::RenderTarget* before = m_layer->m_compositionBuffer;
    m_camera->ComposeViews(m_context, m_manager);
    ASSERT_NE(m_layer->m_compositionBuffer, before);
    const std::vector<float> out = Composite();
    ExpectNear(Texel(out, 1, 1), red, "covered texel");
    ExpectNear(Texel(out, 0, 0), red, "empty texel beside it");
    ExpectNear(Texel(out, 0, 2), red, "diagonal neighbour");
    ExpectNear(Texel(out, 6, 6), faint, "alpha 0.001 stays");
    // The faint texel weighs 0.001: its neighbour takes its colour at its alpha.
    ExpectNear(Texel(out, 7, 7), faint, "beside the faint texel");
    ExpectNear(Texel(out, 4, 4), {0, 0, 0, 0}, "isolated empty texel");
    // (4, 1) between blue (weight 1) and yellow (weight 0.25): the alpha-weighted mean.
    ExpectNear(Texel(out, 4, 1), {0.25f / 1.25f, 0.25f / 1.25f, 1.0f / 1.25f, 1.0625f / 1.25f}, "two neighbours");
}

TEST_F(UVCameraGutterTest, BorderGivesThePassCountCappedAt64)
{
    struct Case {
        int32_t border;
        uint32_t reach; // how far the single covered texel has spread
    };
    const uint64_t lockedBefore = Cache()->GetLockedMemorySizeKB();
    // 0 leaves the target; 3 grows the island by three texels; 100 and -1 run 64 passes
    // (the whole 8 x 8 target is filled long before).
    for (const Case& c : {Case{0, 0}, Case{3, 3}, Case{100, kSize}, Case{-1, kSize}}) {
        SCOPED_TRACE(c.border);
        m_texels.assign(kSize * kSize * 4, 0.0f);
        Set(0, 0, {0.0f, 1.0f, 0.0f, 1.0f});
        Upload();
        m_camera->m_uvBorder = c.border;
        D3D11::RenderTarget* before = m_layer->m_compositionBuffer;
        m_camera->ComposeViews(m_context, m_manager);
        EXPECT_EQ(m_layer->m_compositionBuffer == before, c.border == 0);
        const std::vector<float> out = Composite();
        for (uint32_t d = 1; d < kSize; ++d)
            EXPECT_EQ(Texel(out, d, d)[3] > 0.5f, d <= c.reach) << "diagonal " << d;
    }
    // Every intermediate went back: only the layer's target stays locked.
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), lockedBefore);
}

TEST_F(UVCameraGutterTest, SpreadGutterPixelsAnswersNullForNoPassesOrNoSource)
{
    Fwd::VisionProcessingUtils utils;
    EXPECT_EQ(utils.SpreadGutterPixels(m_layer->m_compositionBuffer->GetTexture(), 0, m_context), nullptr);
    EXPECT_EQ(utils.SpreadGutterPixels(nullptr, 3, m_context), nullptr);
    // Without any layer nothing happens.
    m_manager->m_usedLayers.Clear();
    m_camera->m_uvBorder = 2;
    D3D11::RenderTarget* before = m_layer->m_compositionBuffer;
    m_camera->ComposeViews(m_context, m_manager);
    EXPECT_EQ(m_layer->m_compositionBuffer, before);
    m_manager->m_usedLayers.PushBack(m_layer);
}

} // namespace UVCameraNodeGpuTests
