// Light scattering of the deferred renderer: batches of up to 32 packed lights per layer,
// the lights a layer leaves out (excluded, or taken by its volumetric lighting node), the
// layers that get none, and the light added along view rays that pass near a point light.
#include "fwd/DeferredRenderer.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/LightNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/TiledVolumetricLighting.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"
#include "platform/gpu/Resource.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace DeferredRendererScatteringTests {

namespace Core = Orvane::Core;
namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;

constexpr uint32_t kSize = 64;

// The light count packed at each scattering draw.
class DrawLog : public Fwd::ShaderTestHook {
public:
    explicit DrawLog(const Fwd::DeferredRenderer& renderer) : m_renderer(renderer) { Fwd::BaseShader::SetTestHook(this); }
    ~DrawLog() override { Fwd::BaseShader::SetTestHook(nullptr); }
    DrawLog(const DrawLog&) = delete;
    DrawLog& operator=(const DrawLog&) = delete;
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kDraw)
            m_counts.push_back(m_renderer.m_numScatteringLights);
    }
    const Fwd::DeferredRenderer& m_renderer;
    std::vector<uint32_t> m_counts;
};

class ScatteringGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.UpdateViewProjectionMatrices();
        m_layer = new Fwd::RenderLayer();
        m_manager->m_usedLayers.PushBack(m_layer);
        m_renderer = new Fwd::DeferredRenderer();
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        m_layer->m_compositionBuffer = Cache()->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        m_layer->m_depthStencil = Cache()->LockDepthStencil(kSize, kSize, Gpu::FORMAT_D32_FLOAT, 1);
        ASSERT_TRUE(m_layer->m_compositionBuffer && m_layer->m_depthStencil);
        Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext();
        gpu->ClearRenderTargetView(m_layer->m_compositionBuffer->GetView(), black);
        gpu->ClearDepthStencilView(m_layer->m_depthStencil->GetView(), Gpu::CLEAR_DEPTH, 1.0f, 0);
    }

    void TearDown() override
    {
        m_renderer->m_scatteringLights.Clear();
        m_manager->m_usedLayers.Clear();
        m_layer->m_volumetricLighting = nullptr;
        m_layer->ReleaseTargets();
        delete m_layer;
        D3D11::RenderDevice::CurrentContext()->ClearState();
        delete m_renderer;
        m_manager->BeginFrame();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    // A white point light of reach `reach` at the position.
    Fwd::DeferredLightEntry PointLight(float x, float y, float z, float reach)
    {
        Fwd::DeferredLightEntry entry;
        entry.m_light.Init();
        entry.m_light.m_type = 1;
        entry.m_light.m_node = nullptr;
        entry.m_light.m_position = Core::Vector3(x, y, z);
        for (float& c : entry.m_light.m_colour)
            c = 1.0f;
        entry.m_light.m_intensity = 1.0f;
        entry.m_light.m_attenuation = reach;
        entry.m_light.m_innerAttenuation = 0.0f;
        entry.m_light.m_falloffMode = 0;
        entry.m_light.m_scatteringIntensity = 1.0f;
        return entry;
    }

    std::array<float, 4> Texel(uint32_t x, uint32_t y)
    {
        const std::vector<float> floats = ReadFloats(m_layer->m_compositionBuffer->GetTexture()->GetTexture2D());
        const size_t at = (static_cast<size_t>(y) * kSize + x) * 4;
        std::array<float, 4> out = {-1, -1, -1, -1};
        if (floats.size() >= at + 4)
            for (int c = 0; c < 4; ++c)
                out[c] = floats[at + c];
        return out;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::DeferredRenderer* m_renderer = nullptr;
};

TEST_F(ScatteringGpuTest, LightsArePackedInBatchesOf32WithoutTheOnesTheLayerLeavesOut)
{
    Fwd::RenderLayer other;
    Fwd::LightNode taken;
    Fwd::TiledVolumetricLighting volumetric;
    volumetric.m_affectedLights.PushBack(&taken);
    for (uint32_t i = 0; i < 40; ++i)
        m_renderer->m_scatteringLights.PushBack(PointLight(0.0f, 0.0f, 0.5f, 0.3f));
    {
        DrawLog log(*m_renderer);
        m_renderer->GenerateLightScattering(m_context);
        EXPECT_EQ(log.m_counts, (std::vector<uint32_t>{32, 8}));
    }
    // Three lights of the first batch bound to another layer, and one taken by the layer's
    // volumetric lighting node: the rest are packed without gaps.
    for (uint32_t i : {1u, 5u, 31u})
        m_renderer->m_scatteringLights.At(i)->m_lightLayer = &other;
    m_renderer->m_scatteringLights.At(36)->m_light.m_node = &taken;
    m_layer->m_volumetricLighting = &volumetric;
    {
        DrawLog log(*m_renderer);
        m_renderer->GenerateLightScattering(m_context);
        EXPECT_EQ(log.m_counts, (std::vector<uint32_t>{29, 7}));
    }
    EXPECT_FALSE(Fwd::DeferredRenderer::IsScatteringLightPacked(*m_layer, *m_renderer->m_scatteringLights.At(36),
                                                                m_context));
    EXPECT_TRUE(Fwd::DeferredRenderer::IsScatteringLightPacked(*m_layer, *m_renderer->m_scatteringLights.At(0),
                                                               m_context));
    m_layer->m_volumetricLighting = nullptr;

    // A layer that renders world positions (a UV camera) gets nothing.
    D3D11::RenderTarget* positions = Cache()->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
    m_layer->m_worldSpacePositionBuffer = positions;
    {
        DrawLog log(*m_renderer);
        m_renderer->GenerateLightScattering(m_context);
        EXPECT_TRUE(log.m_counts.empty());
    }
    m_layer->m_worldSpacePositionBuffer = nullptr;
    Cache()->UnlockRenderTarget(positions);

    // Without scattering lights no layer is touched.
    m_renderer->m_scatteringLights.Clear();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    D3D11::RenderDevice::CurrentContext()->ClearRenderTargetView(m_layer->m_compositionBuffer->GetView(), black);
    {
        DrawLog log(*m_renderer);
        m_renderer->GenerateLightScattering(m_context);
        EXPECT_TRUE(log.m_counts.empty());
    }
    EXPECT_EQ(Texel(32, 32), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
}

TEST_F(ScatteringGpuTest, APointLightBrightensThePixelsWhoseViewRaysPassNearIt)
{
    // Identity camera: the eye at the origin, the surface of each pixel at its device
    // position at depth 1; the light sits on the central ray, half-way.
    m_renderer->m_scatteringLights.PushBack(PointLight(0.0f, 0.0f, 0.5f, 0.3f));
    m_renderer->GenerateLightScattering(m_context);
    const std::array<float, 4> centre = Texel(32, 32);
    const std::array<float, 4> corner = Texel(1, 1);
    EXPECT_GT(centre[0], 0.05f);
    EXPECT_NEAR(centre[0], centre[2], 1e-5f);
    EXPECT_FLOAT_EQ(centre[3], 1.0f); // alpha is left alone
    EXPECT_FLOAT_EQ(corner[0], 0.0f);
    // Nearer the central ray, more light.
    EXPECT_GT(centre[0], Texel(32, 40)[0]);
    EXPECT_GT(Texel(32, 40)[0], 0.0f);
}

} // namespace DeferredRendererScatteringTests
