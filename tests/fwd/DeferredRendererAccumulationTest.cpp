// Temporal sub-sample accumulation and picking of the deferred renderer: the average of
// accumulated colours composed onto a target in both alpha modes, the pixel a screen
// position picks, and the picking record read back from targets of known values.
#include "fwd/DeferredRenderer.h"

#include "Core/Math/Vector.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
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
#include <cstring>
#include <string>
#include <vector>

namespace DeferredRendererAccumulationTests {

namespace Core = Orvane::Core;
namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;

constexpr uint32_t kSize = 64;

TEST(PickingChoices, ScreenPositionsMapToPixelsAndAlphaModesToTechniques)
{
    struct Case {
        uint32_t w, h;
        float x, y;
        float px, py;
    };
    const Case cases[] = {
        {1920, 1080, 0.0f, 0.0f, 960.0f, 540.0f},
        {1920, 1080, -1.0f, 1.0f, 0.0f, 0.0f},
        {1920, 1080, 1.0f, -1.0f, 1920.0f, 1080.0f},
        {64, 64, 0.5f, 0.5f, 48.0f, 16.0f},
    };
    for (const Case& c : cases) {
        float out[2] = {-1.0f, -1.0f};
        Fwd::DeferredRenderer::GetPickingPosition(c.w, c.h, c.x, c.y, out);
        EXPECT_FLOAT_EQ(out[0], c.px) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(out[1], c.py) << c.x << ", " << c.y;
    }
    EXPECT_STREQ(Fwd::DeferredRenderer::GetAccumulationTechnique(0), "CompositeAccumulationBuffer");
    EXPECT_STREQ(Fwd::DeferredRenderer::GetAccumulationTechnique(7), "CompositeAccumulationBuffer");
    EXPECT_STREQ(Fwd::DeferredRenderer::GetAccumulationTechnique(2), "CompositeBlendAccumulationBuffer");
    EXPECT_STREQ(Fwd::DeferredRenderer::GetAccumulationTechnique(1), "CompositeBlendAccumulationBuffer");
}

// Records the techniques the effects select.
class TechniqueLog : public Fwd::ShaderTestHook {
public:
    TechniqueLog() { Fwd::BaseShader::SetTestHook(this); }
    ~TechniqueLog() override { Fwd::BaseShader::SetTestHook(nullptr); }
    TechniqueLog(const TechniqueLog&) = delete;
    TechniqueLog& operator=(const TechniqueLog&) = delete;
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique && event.m_found)
            m_selected.emplace_back(event.m_key);
    }
    bool Selected(const std::string& name) const
    {
        return std::find(m_selected.begin(), m_selected.end(), name) != m_selected.end();
    }
    std::vector<std::string> m_selected;
};

class AccumulationGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_layer = new Fwd::RenderLayer();
        m_manager->m_usedLayers.PushBack(m_layer);
        m_renderer = new Fwd::DeferredRenderer();
    }

    void TearDown() override
    {
        m_manager->m_usedLayers.Clear();
        m_layer->ReleaseTargets();
        delete m_layer;
        D3D11::RenderDevice::CurrentContext()->ClearState();
        delete m_renderer;
        m_manager->BeginFrame();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    D3D11::RenderTarget* Target(uint32_t format, const float colour[4])
    {
        D3D11::RenderTarget* target = Cache()->LockRenderTarget(kSize, kSize, format, 1);
        if (target)
            D3D11::RenderDevice::CurrentContext()->ClearRenderTargetView(target->GetView(), colour);
        return target;
    }

    std::vector<float> Texel(const D3D11::RenderTarget& target, uint32_t x, uint32_t y)
    {
        const std::vector<float> floats = ReadFloats(target.GetTexture()->GetTexture2D());
        const size_t at = (static_cast<size_t>(y) * kSize + x) * 4;
        if (floats.size() < at + 4)
            return {};
        return {floats.begin() + at, floats.begin() + at + 4};
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::DeferredRenderer* m_renderer = nullptr;
};

TEST_F(AccumulationGpuTest, EightPassesComposeTheirAverageInBothAlphaModes)
{
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float stale[4] = {5.0f, 5.0f, 5.0f, 5.0f};
    D3D11::RenderTarget* accumulation = Target(Gpu::FORMAT_R32G32B32A32_FLOAT, stale);
    ASSERT_NE(accumulation, nullptr);
    // Eight flat colours; the first pass clears what the target held before.
    float sum[4] = {};
    for (uint32_t k = 0; k < 8; ++k) {
        const float colour[4] = {0.05f * k, 0.1f, 1.0f - 0.1f * k, 1.0f};
        for (int c = 0; c < 4; ++c)
            sum[c] += colour[c];
        D3D11::RenderTarget* source = Target(Gpu::FORMAT_R32G32B32A32_FLOAT, colour);
        ASSERT_NE(source, nullptr);
        m_renderer->AccumulateRenderPass(m_context, accumulation, source, k == 0);
        Cache()->UnlockRenderTarget(source);
    }
    const std::vector<float> accumulated = Texel(*accumulation, 10, 20);
    ASSERT_EQ(accumulated.size(), 4u);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(accumulated[c], sum[c], 1e-5f) << "channel " << c;

    struct Case {
        int32_t alphaMode;
        const char* technique;
        const char* other;
    };
    const Case cases[] = {{7, "CompositeAccumulationBuffer", "CompositeBlendAccumulationBuffer"},
                          {2, "CompositeBlendAccumulationBuffer", "CompositeAccumulationBuffer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha mode " << c.alphaMode);
        m_layer->m_alphaMode = c.alphaMode;
        D3D11::RenderTarget* output = Target(Gpu::FORMAT_R32G32B32A32_FLOAT, zero);
        ASSERT_NE(output, nullptr);
        D3D11::RenderDevice::GetD3D11Instance()->PushRenderTargets(&output, 1, nullptr, false);
        TechniqueLog log;
        m_renderer->CompositeAccumulationBuffer(m_context, *m_manager, accumulation, 8);
        D3D11::RenderDevice::GetD3D11Instance()->PopRenderTargets();
        EXPECT_TRUE(log.Selected(c.technique));
        EXPECT_FALSE(log.Selected(c.other));
        const std::vector<float> texel = Texel(*output, 40, 5);
        ASSERT_EQ(texel.size(), 4u);
        // The average, 1 / 8 of the sum (alpha 1, so the blend over black leaves it alike).
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(texel[ch], sum[ch] * 0.125f, 1e-5f) << "channel " << ch;
        Cache()->UnlockRenderTarget(output);
    }
    Cache()->UnlockRenderTarget(accumulation);

    // Without a used layer nothing is drawn.
    m_manager->m_usedLayers.Clear();
    TechniqueLog log;
    m_renderer->CompositeAccumulationBuffer(m_context, *m_manager, accumulation, 8);
    EXPECT_TRUE(log.m_selected.empty());
    m_manager->m_usedLayers.PushBack(m_layer);
}

TEST_F(AccumulationGpuTest, PickingReadsTheValuePositionAndDepthUnderThePixel)
{
    // The picking target's two channels carry bits (x | 0x10000, y | 0x20000) per pixel:
    // both small positive floats, so the float format keeps them bit for bit.
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    D3D11::RenderTarget* picking = Target(Gpu::FORMAT_R32G32_FLOAT, zero);
    ASSERT_NE(picking, nullptr);
    std::vector<uint32_t> words(kSize * kSize * 2);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            words[(y * kSize + x) * 2] = x | 0x10000u;
            words[(y * kSize + x) * 2 + 1] = y | 0x20000u;
        }
    D3D11::RenderDevice::CurrentContext()->UpdateSubresource(picking->GetTexture()->GetTexture2D(), 0, nullptr,
                                                             words.data(), kSize * 8, 0);
    D3D11::DepthStencil* depth = Cache()->LockDepthStencil(kSize, kSize, Gpu::FORMAT_D32_FLOAT, 1);
    ASSERT_NE(depth, nullptr);
    D3D11::RenderDevice::CurrentContext()->ClearDepthStencilView(depth->GetView(), Gpu::CLEAR_DEPTH, 0.25f, 0);
    m_context.m_inverseViewProjection = Core::Matrix4();

    EXPECT_EQ(m_renderer->m_pickingStagingBuffer, nullptr);
    struct Case {
        float x, y;
        uint32_t px, py;
    };
    const Case cases[] = {{0.0f, 0.0f, 32, 32}, {-1.0f, 1.0f, 0, 0}, {0.5f, -0.5f, 48, 48}};
    D3D11::StructuredBuffer* staging = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.x << ", " << c.y);
        Core::Vector3 position(-9.0f, -9.0f, -9.0f);
        float pickedDepth = -1.0f;
        const uint64_t value =
            m_renderer->EvaluatePicking(position, pickedDepth, m_context, Core::Vector2(c.x, c.y), picking, depth);
        EXPECT_EQ(value, (static_cast<uint64_t>(c.py | 0x20000u) << 32) | (c.px | 0x10000u));
        EXPECT_FLOAT_EQ(pickedDepth, 0.25f);
        // With an identity view-projection the world position is the pixel centre's
        // normalised device position at the depth.
        EXPECT_NEAR(position.x, (c.px + 0.5f) / kSize * 2.0f - 1.0f, 1e-5f);
        EXPECT_NEAR(position.y, 1.0f - (c.py + 0.5f) / kSize * 2.0f, 1e-5f);
        EXPECT_NEAR(position.z, 0.25f, 1e-6f);
        // The staging buffer is made by the first pick and kept.
        ASSERT_NE(m_renderer->m_pickingStagingBuffer, nullptr);
        if (!staging)
            staging = m_renderer->m_pickingStagingBuffer;
        EXPECT_EQ(m_renderer->m_pickingStagingBuffer, staging);
    }

    // Without a depth target the depth reads as the far plane.
    Core::Vector3 position;
    float pickedDepth = -1.0f;
    EXPECT_NE(m_renderer->EvaluatePicking(position, pickedDepth, m_context, Core::Vector2(0.0f, 0.0f), picking,
                                          nullptr),
              0u);
    EXPECT_FLOAT_EQ(pickedDepth, 1.0f);

    // Without a picking target, or without the technique, the answer is null.
    pickedDepth = -1.0f;
    EXPECT_EQ(m_renderer->EvaluatePicking(position, pickedDepth, m_context, Core::Vector2(0.0f, 0.0f), nullptr,
                                          depth),
              0u);
    EXPECT_FLOAT_EQ(pickedDepth, -1.0f);
    Fwd::BaseShader* shared = m_renderer->m_compositingShader.m_active;
    Fwd::BaseShader empty;
    m_renderer->m_compositingShader.m_active = &empty;
    EXPECT_EQ(m_renderer->EvaluatePicking(position, pickedDepth, m_context, Core::Vector2(0.0f, 0.0f), picking,
                                          depth),
              0u);
    m_renderer->m_compositingShader.m_active = shared;

    Cache()->UnlockDepthStencil(depth);
    Cache()->UnlockRenderTarget(picking);
}

} // namespace DeferredRendererAccumulationTests
