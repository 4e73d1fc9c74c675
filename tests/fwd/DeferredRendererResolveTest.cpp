// MSAA resolve of the deferred renderer: composition targets become one-sample targets,
// converted to gamma once while the frame lights in linear space; the camera hook follows.
#include "fwd/DeferredRenderer.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/BaseCameraNode.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace DeferredRendererResolveTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

// A camera that counts the resolved layers it is shown.
class ProbeCamera : public Scenegraph::BaseCameraNode {
public:
    void ComposeViews(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager*) override
    {
        m_layers.push_back(static_cast<Fwd::RenderContext&>(context).m_currentRenderLayer);
    }
    std::vector<Fwd::RenderLayer*> m_layers;
};

class ResolveGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    static constexpr uint32_t kSize = 64;

    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_viewportRect = m_context.m_outputRect;
        m_context.m_cameraNode = &m_camera;
        m_renderer = new Fwd::DeferredRenderer();
    }

    void TearDown() override
    {
        m_manager->m_usedLayers.Clear();
        for (Fwd::RenderLayer* layer : m_layers) {
            layer->ReleaseTargets();
            delete layer;
        }
        // The quad's buffers are still bound from the last draw.
        D3D11::RenderDevice::CurrentContext()->ClearState();
        delete m_renderer;
        m_manager->BeginFrame();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    // A used layer whose composition target (RGBA8, `samples`) is cleared to `colour`.
    Fwd::RenderLayer* AddLayer(uint32_t samples, const float colour[4])
    {
        auto* layer = new Fwd::RenderLayer();
        m_layers.push_back(layer);
        m_manager->m_usedLayers.PushBack(layer);
        if (samples) {
            layer->m_compositionBuffer = Cache()->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, samples);
            EXPECT_NE(layer->m_compositionBuffer, nullptr);
            if (layer->m_compositionBuffer)
                D3D11::RenderDevice::CurrentContext()->ClearRenderTargetView(layer->m_compositionBuffer->GetView(),
                                                                             colour);
        }
        return layer;
    }

    // Pixel (5, 5) of the layer's composition target.
    static std::vector<float> Pixel(const Fwd::RenderLayer& layer)
    {
        const std::vector<uint8_t> bytes = ReadBack(layer.m_compositionBuffer->GetTexture()->GetTexture2D());
        std::vector<float> out(4, -1.0f);
        const size_t at = (5 * kSize + 5) * 4;
        if (bytes.size() >= at + 4)
            for (int c = 0; c < 4; ++c)
                out[c] = bytes[at + c] / 255.0f;
        return out;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::DeferredRenderer* m_renderer = nullptr;
    ProbeCamera m_camera;
    std::vector<Fwd::RenderLayer*> m_layers;
};

const float kGrey[4] = {0.25f, 0.25f, 0.25f, 1.0f};
const float kGammaGrey = std::pow(0.25f, 1.0f / 2.2f); // once converted
constexpr float kTolerance = 1.5f / 255.0f;

TEST_F(ResolveGpuTest, SamplesAndLinearColourAreConvertedOnceEachLayer)
{
    struct Case {
        uint32_t samples;
        int32_t linearLighting;
        uint8_t outputGamma;
        float expected;
    };
    // 4 samples linear: the resolve converts and no gamma pass follows (twice would give
    // 0.25^(1/2.2)^(1/2.2)); one linear sample: the gamma pass alone; 4 samples whose output
    // needs no conversion: resolved only.
    const Case cases[] = {{4, 1, 1, kGammaGrey}, {1, 1, 1, kGammaGrey}, {4, 0, 0, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samples << " samples, linear " << c.linearLighting);
        Fwd::RenderLayer* first = AddLayer(c.samples, kGrey);
        Fwd::RenderLayer* second = AddLayer(c.samples, kGrey);
        m_manager->m_linearSpaceLighting = c.linearLighting;
        m_manager->m_outputGamma = c.outputGamma;
        m_camera.m_layers.clear();
        m_renderer->ResolveMSAA(m_context, *m_manager);
        EXPECT_EQ(m_manager->m_outputGamma, 0u);
        for (Fwd::RenderLayer* layer : {first, second}) {
            ASSERT_NE(layer->m_compositionBuffer, nullptr);
            EXPECT_EQ(layer->m_compositionBuffer->GetDesc().SampleDesc.Count, 1u);
            const std::vector<float> p = Pixel(*layer);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(p[ch], c.expected, kTolerance);
            EXPECT_NEAR(p[3], 1.0f, kTolerance);
        }
        EXPECT_EQ(m_camera.m_layers, (std::vector<Fwd::RenderLayer*>{first, second}));
        m_manager->m_usedLayers.Clear();
        for (Fwd::RenderLayer* layer : m_layers) {
            layer->ReleaseTargets();
            delete layer;
        }
        m_layers.clear();
    }
}

TEST_F(ResolveGpuTest, AlphaAwareResolveWeightsColourByAlpha)
{
    const float halfRed[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    Fwd::RenderLayer* layer = AddLayer(4, halfRed);
    layer->m_alphaMode = 2;
    layer->m_alphaAwareResolve = 1;
    m_renderer->ResolveMSAA(m_context, *m_manager);
    ASSERT_NE(layer->m_compositionBuffer, nullptr);
    EXPECT_EQ(layer->m_compositionBuffer->GetDesc().SampleDesc.Count, 1u);
    const std::vector<float> p = Pixel(*layer);
    EXPECT_NEAR(p[0], 1.0f, kTolerance);
    EXPECT_NEAR(p[3], 0.5f, kTolerance);
}

TEST_F(ResolveGpuTest, LayersWithoutTargetsAndFramesWithoutTheEffectAreLeftAlone)
{
    Fwd::RenderLayer* empty = AddLayer(0, kGrey);
    Fwd::RenderLayer* lit = AddLayer(4, kGrey);
    m_manager->m_linearSpaceLighting = 1;

    // Without the compositing effect nothing runs and the flag stays.
    Fwd::BaseShader* shared = m_renderer->m_compositingShader.m_shared;
    m_renderer->m_compositingShader.m_shared = nullptr;
    m_manager->m_outputGamma = 1;
    m_renderer->ResolveMSAA(m_context, *m_manager);
    EXPECT_EQ(m_manager->m_outputGamma, 1u);
    EXPECT_EQ(lit->m_compositionBuffer->GetDesc().SampleDesc.Count, 4u);
    EXPECT_TRUE(m_camera.m_layers.empty());
    m_renderer->m_compositingShader.m_shared = shared;

    // The layer without a composition target gets no hook call.
    m_renderer->ResolveMSAA(m_context, *m_manager);
    EXPECT_EQ(m_camera.m_layers, std::vector<Fwd::RenderLayer*>{lit});
    EXPECT_EQ(empty->m_compositionBuffer, nullptr);
    EXPECT_EQ(lit->m_compositionBuffer->GetDesc().SampleDesc.Count, 1u);

    // One layer's resolve: the gamma step leaves the flag set; the current layer returns.
    const float grey[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    Fwd::RenderLayer* single = AddLayer(1, grey);
    m_context.m_currentRenderLayer = empty;
    m_manager->m_outputGamma = 1;
    m_renderer->ResolveMSAALayer(m_context, *m_manager, *single);
    EXPECT_EQ(m_manager->m_outputGamma, 1u);
    EXPECT_EQ(m_context.m_currentRenderLayer, empty);
    EXPECT_NEAR(Pixel(*single)[0], kGammaGrey, kTolerance);
}

} // namespace DeferredRendererResolveTests
