// Render layers with their own targets: sizes and multi-view grids, the targets each pass
// binds and clears (read back), binding to effects, light inclusion, usage and release,
// and the denoisers.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "Core/Math/Half.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/LightList.h"
#include "fwd/RaytracerDenoiser.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderCache.h"
#include "fwd/VisionProcessingUtils.h"
#include "platform/fx/Effect.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/UVCameraNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace RenderLayerTargetsTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;
namespace OrvTest = Orvane::Test;

class RenderLayerTargetsTest : public OrvTest::FwdGpuTest {
protected:
    void SetUp() override
    {
        OrvTest::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        SetRects(64, 64);
    }
    void TearDown() override
    {
        m_manager->BeginFrame();
        m_manager->Release();
        if (m_shader)
            m_shader->Release();
        if (m_cache)
            m_cache->Release();
        OrvTest::FwdGpuTest::TearDown();
    }

    void SetRects(int32_t width, int32_t height)
    {
        m_context.m_outputRect = Fwd::PixelRect{0, 0, width, height};
        m_context.m_viewportRect = m_context.m_outputRect;
    }

    // Entries of a cache list that are locked now.
    uint32_t Locked(D3D11::RenderTargetCache::Kind kind) const
    {
        uint32_t n = 0;
        for (const auto* entry : Cache()->GetEntries(kind))
            n += entry->IsLocked() ? 1u : 0u;
        return n;
    }

    // Texel (x, y) of a target as floats (RGBA8 and the 16-bit float formats).
    static void Texel(const D3D11::RenderTarget* target, uint32_t x, uint32_t y, float out[4])
    {
        const std::vector<uint8_t> bytes = ReadBack(target->GetTexture()->GetTexture2D());
        const Gpu::Texture2DDesc& desc = target->GetDesc();
        for (int c = 0; c < 4; ++c) {
            out[c] = 0.0f;
            uint16_t half = 0;
            switch (desc.Format) {
            case Gpu::FORMAT_R8G8B8A8_UNORM: out[c] = bytes[(y * desc.Width + x) * 4 + c] / 255.0f; break;
            case Gpu::FORMAT_R16G16B16A16_FLOAT:
                std::memcpy(&half, &bytes[(y * desc.Width + x) * 8 + c * 2], 2);
                out[c] = Core::HalfToFloat(half);
                break;
            case Gpu::FORMAT_R16G16_FLOAT:
                if (c < 2) {
                    std::memcpy(&half, &bytes[(y * desc.Width + x) * 4 + c * 2], 2);
                    out[c] = Core::HalfToFloat(half);
                }
                break;
            default: break;
            }
        }
    }

    Fwd::BaseShader* MakeEffect(const char* source)
    {
        m_cache = new Fwd::ShaderCache();
        m_shader = new Fwd::BaseShader();
        EXPECT_TRUE(Fwd::CreateEffectFromSource("layer.fx", source, std::strlen(source), *m_shader, m_cache))
            << m_shader->GetErrorText();
        return m_shader;
    }

    int32_t IntOf(const char* semantic) const
    {
        int32_t value = -12345;
        D3D11::ShaderParam* p = m_shader->GetParameterBySemantic(semantic);
        EXPECT_NE(p, nullptr) << semantic;
        if (p)
            p->GetVariable()->AsScalar()->GetInt(&value);
        return value;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::BaseShader* m_shader = nullptr;
    Fwd::ShaderCache* m_cache = nullptr;
};

// ---------------------------------------------------------------------------------------
// sizes
// ---------------------------------------------------------------------------------------

TEST_F(RenderLayerTargetsTest, MultiViewSetsLayTheirViewsOutInRowsOfFour)
{
    struct Case {
        int32_t views;
        uint32_t width;
        uint32_t height;
    };
    const Case cases[] = {{6, 2560, 720}, {4, 2560, 360}, {0, 320, 200}};
    SetRects(320, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.views);
        Fwd::RenderLayer layer;
        layer.m_multiViewSet.m_count = c.views;
        layer.m_multiViewSet.m_viewWidth = 640;
        layer.m_multiViewSet.m_viewHeight = 360;
        layer.AllocateGBuffer(m_context);
        for (const D3D11::RenderTarget* target : {layer.m_normalBuffer, layer.m_colourBuffer, layer.m_specularBuffer,
                                                  layer.m_faceNormalBuffer, layer.m_bakedLightingBuffer}) {
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->GetWidth(), c.width);
            EXPECT_EQ(target->GetHeight(), c.height);
        }
        layer.ReleaseTargets();
    }
}

TEST_F(RenderLayerTargetsTest, HalfResolutionHalvesAndAnOverrideWins)
{
    SetRects(1921, 31);
    Fwd::RenderLayer layer;
    uint32_t w = 0;
    uint32_t h = 0;
    layer.GetOutputSize(m_context, w, h);
    EXPECT_EQ(w, 1921u);
    layer.m_halfResolution = 1;
    layer.GetOutputSize(m_context, w, h);
    EXPECT_EQ(w, 960u);
    EXPECT_EQ(h, 15u);
    layer.m_sizeOverride[0] = 100;
    layer.GetOutputSize(m_context, w, h);
    EXPECT_EQ(w, 100u);
    EXPECT_EQ(h, 15u);

    // The render size follows the viewport rectangle (the part rendered now).
    m_context.m_viewportRect = Fwd::PixelRect{10, 0, 74, 20};
    layer.m_sizeOverride[0] = 0;
    layer.m_halfResolution = 0;
    layer.GetRenderSize(m_context, w, h);
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(h, 20u);
}

TEST_F(RenderLayerTargetsTest, ZeroViewWidthIsReportedAndLeavesTheSlotEmpty)
{
    Fwd::RenderLayer layer;
    layer.m_multiViewSet.m_count = 2;
    layer.m_multiViewSet.m_viewWidth = 0;
    layer.m_multiViewSet.m_viewHeight = 32;
    OrvTest::LogCapture capture;
    layer.AllocateGBuffer(m_context);
    EXPECT_EQ(layer.m_normalBuffer, nullptr);
    EXPECT_EQ(layer.m_colourBuffer, nullptr);
    bool found = false;
    for (const OrvTest::LogRecord& r : capture.Records())
        if (r.level == 2 && r.file == "RenderLayer" && r.expression == "w > 0 && h > 0" &&
            r.text.find("Error: invalid multi-view target size.") != std::string::npos)
            found = true;
    EXPECT_TRUE(found);
    layer.ReleaseTargets();
}

TEST_F(RenderLayerTargetsTest, EqualRectanglesLockNoOutputSizeCopies)
{
    m_manager->m_motionVectors = 1;
    Fwd::RenderLayer layer;
    layer.m_ownDepth = 1;
    layer.AllocateGBuffer(m_context);
    EXPECT_NE(layer.m_compositionBuffer, nullptr);
    EXPECT_NE(layer.m_depthStencil, nullptr);
    EXPECT_EQ(layer.m_compositeDepthStencil, nullptr);
    EXPECT_EQ(layer.m_compositeMotionBuffer, nullptr);
    EXPECT_EQ(layer.m_compositeAuxBuffer0, nullptr);
    EXPECT_EQ(layer.m_compositeAuxBuffer1, nullptr);
    EXPECT_EQ(layer.GetDepthStencil(m_context), layer.m_depthStencil);
    layer.ReleaseTargets();

    // A tile of the output: the output-size copies appear.
    m_context.m_viewportRect = Fwd::PixelRect{0, 0, 32, 32};
    layer.AllocateGBuffer(m_context);
    EXPECT_EQ(layer.m_colourBuffer->GetWidth(), 32u);
    EXPECT_EQ(layer.m_compositionBuffer->GetWidth(), 64u);
    ASSERT_NE(layer.m_compositeDepthStencil, nullptr);
    EXPECT_NE(layer.m_compositeMotionBuffer, nullptr);
    EXPECT_NE(layer.m_compositeAuxBuffer1, nullptr);
    EXPECT_EQ(layer.GetDepthStencil(m_context), layer.m_compositeDepthStencil);
    layer.ReleaseTargets();
}

// ---------------------------------------------------------------------------------------
// passes
// ---------------------------------------------------------------------------------------

TEST_F(RenderLayerTargetsTest, GBufferPassBindsFiveOrSixClearedTargets)
{
    D3D11::RenderTargetStack& stack = m_device->GetRenderTargetStack();
    struct Case {
        bool motion;
        bool uvCamera;
        uint32_t targets;
    };
    const Case cases[] = {{false, false, 5}, {true, false, 6}, {false, true, 6}};
    Scenegraph::UVCameraNode uvCamera;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.motion << c.uvCamera);
        m_manager->m_motionVectors = c.motion ? 1 : 0;
        m_manager->m_linearSpaceLighting = 1;
        m_context.m_cameraNode = c.uvCamera ? &uvCamera : nullptr;
        Fwd::RenderLayer layer;
        layer.m_ownDepth = 1;
        layer.m_backgroundColour[0] = 0.5f;
        layer.m_backgroundColour[1] = 0.25f;
        layer.m_backgroundColour[2] = 1.0f;
        layer.m_backgroundColour[3] = 1.0f;
        const uint32_t depth = stack.GetDepth();
        layer.BeginPass(m_context, *m_manager, -5, 3);
        ASSERT_EQ(stack.GetDepth(), depth + 1);
        uint32_t bound = 0;
        while (bound < 8 && stack.GetRenderTarget(bound))
            ++bound;
        EXPECT_EQ(bound, c.targets);
        EXPECT_EQ(stack.GetRenderTarget(0), layer.m_colourBuffer);
        EXPECT_EQ(stack.GetRenderTarget(1), layer.m_normalBuffer);
        EXPECT_EQ(stack.GetRenderTarget(4), layer.m_faceNormalBuffer);
        if (c.uvCamera) {
            EXPECT_EQ(stack.GetRenderTarget(5), layer.m_worldSpacePositionBuffer);
        }
        layer.EndPass(m_context, *m_manager, -5);
        EXPECT_EQ(stack.GetDepth(), depth);

        float texel[4];
        Texel(layer.m_normalBuffer, 3, 5, texel);
        EXPECT_EQ(texel[0], 0.0f);
        EXPECT_EQ(texel[1], 0.0f);
        EXPECT_EQ(texel[2], 1.0f);
        EXPECT_EQ(texel[3], 0.0f);
        Texel(layer.m_colourBuffer, 3, 5, texel);
        EXPECT_NEAR(texel[0], std::pow(0.5f, 2.2f), 1.0f / 255.0f);
        EXPECT_NEAR(texel[1], std::pow(0.25f, 2.2f), 1.0f / 255.0f);
        EXPECT_NEAR(texel[2], 1.0f, 1.0f / 255.0f);
        EXPECT_EQ(texel[3], 0.0f);
        // D24S8: depth in the low 24 bits.
        const std::vector<uint8_t> depthBytes = ReadBack(layer.m_depthStencil->GetTexture()->GetTexture2D());
        ASSERT_GE(depthBytes.size(), 4u);
        uint32_t word = 0;
        std::memcpy(&word, depthBytes.data(), 4);
        EXPECT_EQ(word & 0xFFFFFFu, 0xFFFFFFu);
        layer.ReleaseTargets();
    }
    m_context.m_cameraNode = nullptr;
}

// A lone layer has no depth to share: it takes one of its own rather than drawing without.
TEST_F(RenderLayerTargetsTest, DepthPrePassOfALoneLayerTakesADepthOfItsOwn)
{
    Fwd::RenderLayer layer;
    m_manager->AddUsedRenderLayer(&layer);
    OrvTest::LogCapture capture;
    layer.BeginPass(m_context, *m_manager, -19, 3);
    EXPECT_NE(layer.m_depthStencil, nullptr);
    layer.EndPass(m_context, *m_manager, -19);
    for (const OrvTest::LogRecord& r : capture.Records())
        EXPECT_FALSE(r.file == "RenderLayer" && r.expression == "depthStencil") << r.line;
    layer.ReleaseTargets();
    m_manager->BeginFrame();
}

TEST_F(RenderLayerTargetsTest, AlphaOITWithoutACompositionTargetNeitherPushesNorPops)
{
    D3D11::RenderTargetStack& stack = m_device->GetRenderTargetStack();
    D3D11::RenderTarget* outer = Cache()->LockRenderTarget(16, 16, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    ASSERT_TRUE(m_device->PushRenderTargets(&outer, 1, nullptr, false));
    const uint32_t depth = stack.GetDepth();
    Fwd::RenderLayer layer;
    layer.BeginPass(m_context, *m_manager, -23, 0);
    EXPECT_EQ(stack.GetDepth(), depth);
    layer.EndPass(m_context, *m_manager, -23);
    EXPECT_EQ(stack.GetDepth(), depth);
    EXPECT_EQ(stack.GetRenderTarget(0), outer);
    EXPECT_EQ(layer.m_oitColourTarget, nullptr);
    m_device->PopRenderTargets();
    Cache()->UnlockRenderTarget(outer);
}

TEST_F(RenderLayerTargetsTest, AlphaPassInvertsTheCompositionAlphaUntilItEnds)
{
    m_manager->m_deferredShading = 1;
    Fwd::RenderLayer layer;
    layer.m_ownDepth = 1;
    layer.AllocateGBuffer(m_context);
    ASSERT_NE(layer.m_compositionBuffer, nullptr);
    const float colour[4] = {0.2f, 0.4f, 0.6f, 0.25f};
    m_device->GetDeviceContext()->ClearRenderTargetView(layer.m_compositionBuffer->GetView(), colour);
    EXPECT_EQ(layer.m_alphaMode, 2);
    float texel[4];
    layer.BeginPass(m_context, *m_manager, 1, 0);
    EXPECT_EQ(m_device->GetRenderTargetStack().GetRenderTarget(0), layer.m_compositionBuffer);
    Texel(layer.m_compositionBuffer, 7, 9, texel);
    EXPECT_NEAR(texel[3], 0.75f, 1.5f / 255.0f);
    EXPECT_NEAR(texel[0], 0.2f, 1.0f / 255.0f);
    layer.EndPass(m_context, *m_manager, 1);
    Texel(layer.m_compositionBuffer, 7, 9, texel);
    EXPECT_NEAR(texel[3], 0.25f, 1.5f / 255.0f);
    EXPECT_NEAR(texel[2], 0.6f, 1.0f / 255.0f);

    // Alpha mode 0 leaves it.
    layer.m_alphaMode = 0;
    layer.BeginPass(m_context, *m_manager, 1, 0);
    Texel(layer.m_compositionBuffer, 7, 9, texel);
    EXPECT_NEAR(texel[3], 0.25f, 1.5f / 255.0f);
    layer.EndPass(m_context, *m_manager, 1);
    layer.ReleaseTargets();
}

// ---------------------------------------------------------------------------------------
// binding
// ---------------------------------------------------------------------------------------

const char* const kBindEffect = R"(
uint NumSamples : RENDERLAYERNUMMULTISAMPLES;
int SampleOffset : RENDERLAYERSAMPLEPOSITIONOFFSET;
uint TilesX : NUMTILESX;
uint TilesY : NUMTILESY;
int ViewportX0 : VIEWPORTX0;
int ViewportY0 : VIEWPORTY0;
uint LayerWidth : RENDERLAYERWIDTH;
uint MultiViewWidth : RENDERLAYERMULTIVIEWWIDTH;
StructuredBuffer<float2> SamplePositions : RENDERLAYERMSAASAMPLEPOSITIONS;
RWStructuredBuffer<uint> Output;

[numthreads(1, 1, 1)]
void SumCS()
{
    Output[0] = NumSamples + (uint)SampleOffset + TilesX + TilesY + (uint)ViewportX0 + (uint)ViewportY0 +
                LayerWidth + MultiViewWidth + (uint)SamplePositions[0].x;
}
technique11 Sum { pass P0 { SetComputeShader(CompileShader(cs_5_0, SumCS())); } }
)";

TEST_F(RenderLayerTargetsTest, BindBuffersSetsSamplesTilesAndViewportOrigin)
{
    MakeEffect(kBindEffect);
    ASSERT_NE(m_shader->GetEffect(), nullptr);

    // Four samples: the pattern starts at offset 3.
    m_manager->m_multisampling = 1;
    Fwd::RenderLayer layer;
    layer.m_msaa = 1;
    layer.AllocateGBuffer(m_context);
    ASSERT_NE(layer.m_normalBuffer, nullptr);
    ASSERT_EQ(layer.m_normalBuffer->GetDesc().SampleDesc.Count, 4u);
    layer.BindBuffers(m_context, *m_shader);
    EXPECT_EQ(IntOf("RENDERLAYERNUMMULTISAMPLES"), 4);
    EXPECT_EQ(IntOf("RENDERLAYERSAMPLEPOSITIONOFFSET"), 3);
    layer.ReleaseTargets();

    // 1,000 x 10 pixels: 125 x 2 tiles; the viewport origin is the render rectangle's.
    m_manager->m_multisampling = 0;
    m_context.m_outputRect = Fwd::PixelRect{0, 0, 1010, 14};
    m_context.m_viewportRect = Fwd::PixelRect{10, 4, 1010, 14};
    Fwd::RenderLayer wide;
    wide.AllocateGBuffer(m_context);
    wide.BindBuffers(m_context, *m_shader);
    EXPECT_EQ(IntOf("NUMTILESX"), 125);
    EXPECT_EQ(IntOf("NUMTILESY"), 2);
    EXPECT_EQ(IntOf("RENDERLAYERNUMMULTISAMPLES"), 1);
    EXPECT_EQ(IntOf("RENDERLAYERSAMPLEPOSITIONOFFSET"), 0);
    EXPECT_EQ(IntOf("VIEWPORTX0"), 10);
    EXPECT_EQ(IntOf("VIEWPORTY0"), 4);
    EXPECT_EQ(IntOf("RENDERLAYERWIDTH"), 1010); // the composition target's width

    // With views the origin is 0 and the view size is the multi-view size.
    wide.m_multiViewSet.m_count = 2;
    wide.m_multiViewSet.m_viewWidth = 505;
    wide.m_multiViewSet.m_viewHeight = 14;
    wide.BindBuffers(m_context, *m_shader);
    EXPECT_EQ(IntOf("VIEWPORTX0"), 0);
    EXPECT_EQ(IntOf("RENDERLAYERMULTIVIEWWIDTH"), 505);
    wide.ReleaseTargets();
}

TEST_F(RenderLayerTargetsTest, CameraOverrideSetsTheContextsMatricesAndClips)
{
    MakeEffect(kBindEffect);
    Scenegraph::CameraNode camera;
    camera.m_view.SetTranslation(1.0f, 2.0f, 3.0f);
    camera.m_projection = Core::Matrix4::PerspectiveFov(1.0f, 1.0f, 0.5f, 50.0f);
    Fwd::RenderLayer layer;
    layer.m_cameraOverride = &camera;
    layer.BindBuffers(m_context, *m_shader);
    EXPECT_EQ(m_context.m_cameraNode, &camera);
    EXPECT_EQ(std::memcmp(&m_context.m_view, &camera.m_view, sizeof(Core::Matrix4)), 0);
    EXPECT_EQ(std::memcmp(&m_context.m_projection, &camera.m_projection, sizeof(Core::Matrix4)), 0);
    EXPECT_EQ(m_context.m_cameraNear, camera.GetNearClip());
    EXPECT_EQ(m_context.m_cameraFar, camera.GetFarClip());
    const Core::Matrix4 expected = camera.m_view * camera.m_projection;
    EXPECT_EQ(std::memcmp(&m_context.m_viewProjection, &expected, sizeof(Core::Matrix4)), 0);
    m_context.m_cameraNode = nullptr;
}

// ---------------------------------------------------------------------------------------
// lights
// ---------------------------------------------------------------------------------------

TEST_F(RenderLayerTargetsTest, LightInclusion)
{
    Scenegraph::LightNode listed, excluded, elsewhere, plain;
    Fwd::RenderLayer layer, other;
    layer.m_includedLights.PushBack(&listed);
    layer.m_excludedLights.PushBack(&excluded);
    other.m_includedLights.PushBack(&elsewhere);
    other.m_includedLights.PushBack(&listed);
    m_manager->AddUsedRenderLayer(&layer);
    m_manager->AddUsedRenderLayer(&other);

    struct Case {
        Scenegraph::LightNode* light;
        Fwd::RenderLayer* boundTo;
        bool lights;
    };
    const Case cases[] = {
        {&listed, nullptr, true},     // in the included list
        {&excluded, nullptr, false},  // in the excluded list
        {&elsewhere, nullptr, false}, // another used layer includes it
        {&plain, nullptr, true},      // nobody lists it
        {&listed, &other, false},     // bound to another layer, though listed here
        {&excluded, &layer, true},    // bound to this layer
    };
    for (const Case& c : cases) {
        Fwd::LightListEntry entry;
        entry.m_record.m_node = c.light;
        entry.m_lightLayer = c.boundTo;
        EXPECT_EQ(layer.IsLightIncluded(entry, m_context), c.lights)
            << (c.light == &listed ? "listed" : c.light == &excluded ? "excluded" : "other") << " " << (c.boundTo != nullptr);
    }
    Fwd::RenderContext alone;
    Fwd::LightListEntry entry;
    entry.m_record.m_node = &elsewhere;
    EXPECT_TRUE(layer.IsLightIncluded(entry, alone)); // no render manager
    m_manager->BeginFrame();
}

// ---------------------------------------------------------------------------------------
// usage and release
// ---------------------------------------------------------------------------------------

TEST_F(RenderLayerTargetsTest, ALayerUnusedForAFrameGivesEveryTargetBack)
{
    using Kind = D3D11::RenderTargetCache::Kind;
    const uint32_t targets = Locked(Kind::kRenderTargets);
    const uint32_t depths = Locked(Kind::kDepthStencils);
    const uint32_t textures = Locked(Kind::kTextures);
    const uint32_t buffers = Locked(Kind::kStructuredBuffers);
    m_manager->m_motionVectors = 1;
    m_manager->m_picking = 1;
    Fwd::RenderLayer layer;
    layer.m_ownDepth = 1;
    m_manager->AddUsedRenderLayer(&layer);
    m_context.m_viewportRect = Fwd::PixelRect{0, 0, 32, 64};
    for (int32_t pass : {-19, -5, -8, -9, -23, -25, 1}) {
        layer.BeginPass(m_context, *m_manager, pass, 3);
        layer.EndPass(m_context, *m_manager, pass);
    }
    EXPECT_GT(Locked(Kind::kRenderTargets), targets + 10);
    EXPECT_GT(Locked(Kind::kDepthStencils), depths);
    EXPECT_GT(Locked(Kind::kTextures), textures);
    EXPECT_GT(Locked(Kind::kStructuredBuffers), buffers);

    m_manager->BeginFrame(); // the layer was used; still in use until the next frame
    EXPECT_EQ(layer.m_usageRefCount, 0);
    EXPECT_EQ(Locked(Kind::kRenderTargets), targets);
    EXPECT_EQ(Locked(Kind::kDepthStencils), depths);
    EXPECT_EQ(Locked(Kind::kTextures), textures);
    EXPECT_EQ(Locked(Kind::kStructuredBuffers), buffers);
    EXPECT_EQ(layer.m_compositionBuffer, nullptr);
    EXPECT_EQ(layer.m_pickingBuffers[0], nullptr);
}

// Releasing a layer that is not in use is reported, and the count stays at 0 so that the
// next use still gives the targets back.
TEST_F(RenderLayerTargetsTest, ReleaseUsageOfAnUnusedLayerStaysAtZero)
{
    Fwd::RenderLayer layer;
    {
        OrvTest::LogCapture capture;
        layer.ReleaseUsage();
        const std::vector<OrvTest::LogRecord> records = capture.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].file, "RenderLayer");
        EXPECT_EQ(records[0].expression, "m_usageRefCount > 0");
        EXPECT_EQ(records[0].level, 2);
    }
    EXPECT_EQ(layer.m_usageRefCount, 0);

    const uint32_t before = Locked(D3D11::RenderTargetCache::kRenderTargets);
    m_manager->AddUsedRenderLayer(&layer);
    EXPECT_EQ(layer.m_usageRefCount, 1);
    layer.AllocateGBuffer(m_context);
    EXPECT_GT(Locked(D3D11::RenderTargetCache::kRenderTargets), before);
    OrvTest::LogCapture quiet;
    m_manager->BeginFrame();
    EXPECT_TRUE(quiet.Records().empty());
    EXPECT_EQ(layer.m_usageRefCount, 0);
    EXPECT_EQ(Locked(D3D11::RenderTargetCache::kRenderTargets), before);
}

TEST_F(RenderLayerTargetsTest, ColourTargetCheckReportsAMissingGBuffer)
{
    Fwd::RenderLayer layer;
    OrvTest::LogCapture capture;
    layer.GetColourTarget(m_context);
    const std::vector<OrvTest::LogRecord> records = capture.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].expression, "GetColourTarget()");
    EXPECT_NE(records[0].text.find("Error: colour target not allocated."), std::string::npos);
    EXPECT_NE(layer.m_compositionBuffer, nullptr);
    layer.ReleaseTargets();
}

// ---------------------------------------------------------------------------------------
// sample positions and denoisers
// ---------------------------------------------------------------------------------------

TEST_F(RenderLayerTargetsTest, SamplePositionsMatchTheDevicesPatterns)
{
    EXPECT_EQ(Fwd::RenderLayer::kSamplePositions[0][0], 0.5f);
    EXPECT_EQ(Fwd::RenderLayer::kSamplePositionOffsets[2], 3u);
    EXPECT_EQ(Fwd::RenderLayer::kSamplePositionOffsets[3], 7u);
    // One sample sits at the pixel's centre. The device's 2-sample (when it has them; llvmpipe
    // makes 4) and 4-sample positions, y from the top, are the table's.
    EXPECT_EQ(Fwd::RenderLayer::kSamplePositions[0][1], 0.5f);
    const uint32_t counts[3] = {1, 2, 4};
    Gpu::Device* gpu = D3D11::RenderDevice::CurrentDevice();
    ASSERT_NE(gpu, nullptr);
    for (uint32_t k = 1; k < 3; ++k) {
        float positions[8] = {};
        if (!gpu->GetSamplePositions(counts[k], positions)) {
            EXPECT_NE(counts[k], 4u) << "4 samples are always there";
            continue;
        }
        for (uint32_t i = 0; i < counts[k]; ++i) {
            SCOPED_TRACE(testing::Message() << counts[k] << " samples, " << i);
            const float* expected = Fwd::RenderLayer::kSamplePositions[Fwd::RenderLayer::kSamplePositionOffsets[k] + i];
            EXPECT_NEAR(positions[i * 2], expected[0], 1e-6f);
            EXPECT_NEAR(positions[i * 2 + 1], expected[1], 1e-6f);
        }
    }
}

TEST_F(RenderLayerTargetsTest, DenoisersResetByTheirHistoryMode)
{
    Fwd::RenderLayer layer;
    EXPECT_EQ(layer.GetLightingDenoiser(false), nullptr);
    Fwd::RaytracerDenoiser* lighting = layer.GetLightingDenoiser(true);
    Fwd::RaytracerDenoiser* general = layer.GetDenoiser();
    ASSERT_NE(lighting, nullptr);
    EXPECT_EQ(layer.GetDenoiser(), general);
    lighting->m_historyMode = 1;
    for (Fwd::RaytracerDenoiser* d : {lighting, general}) {
        d->m_history[0].m_target = Cache()->LockRenderTarget(8, 8, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        d->m_history[0].m_count = 5;
        d->m_workTargets[1] = Cache()->LockRenderTarget(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        d->m_accumulationCounters[0] = 7;
        d->m_accumulationCounters[1] = 9;
    }
    layer.ResetDenoisers();
    EXPECT_EQ(lighting->m_history[0].m_target, nullptr);
    EXPECT_EQ(lighting->m_history[0].m_count, 0u);
    EXPECT_EQ(lighting->m_workTargets[1], nullptr);
    EXPECT_EQ(lighting->GetAccumulatedSampleCount(), 7u); // history mode 1 keeps counting
    EXPECT_NE(general->m_history[0].m_target, nullptr);
    EXPECT_EQ(general->GetAccumulatedSampleCount(), 0u);
    EXPECT_EQ(general->m_accumulationCounters[1], 0u);

    layer.ReleaseDenoiserTargets();
    EXPECT_EQ(general->m_history[0].m_target, nullptr);
    EXPECT_EQ(general->m_workTargets[1], nullptr);
    EXPECT_EQ(Locked(D3D11::RenderTargetCache::kRenderTargets), 0u);
}

// ---------------------------------------------------------------------------------------
// vision helpers
// ---------------------------------------------------------------------------------------

TEST_F(RenderLayerTargetsTest, VisionHelpersCopyFlipAndInvertAlpha)
{
    // A 2 x 2 source: red, green / blue, white, alphas 1, 0.5 / 0.25, 0.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 64, 255, 255, 255, 0};
    Gpu::Texture2DDesc desc;
    desc.Width = 2;
    desc.Height = 2;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    auto* source = new D3D11::Texture();
    ASSERT_TRUE(source->CreateFromDesc(desc, texels, 8, 0));
    D3D11::RenderTarget* target = Cache()->LockRenderTarget(2, 2, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    ASSERT_NE(target, nullptr);
    Fwd::VisionProcessingUtils utils;

    // Texel i of the copy comes from texel map[i] of the source.
    struct Case {
        bool flipX;
        bool flipY;
        int map[4];
    };
    const Case cases[] = {{false, false, {0, 1, 2, 3}}, {true, false, {1, 0, 3, 2}}, {false, true, {2, 3, 0, 1}},
                          {true, true, {3, 2, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flipX << c.flipY);
        ASSERT_TRUE(utils.CopyTarget(target, source, m_context, c.flipX, c.flipY));
        const std::vector<uint8_t> bytes = ReadBack(target->GetTexture()->GetTexture2D());
        ASSERT_EQ(bytes.size(), 16u);
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(bytes[i * 4 + k], texels[c.map[i] * 4 + k]) << i << "," << k;
    }

    // The alpha inverted in place, the colour kept; twice gives the original.
    ASSERT_TRUE(utils.CopyTarget(target, source, m_context, false, false));
    ASSERT_TRUE(utils.InvertAlphaInPlace(target, m_context));
    std::vector<uint8_t> bytes = ReadBack(target->GetTexture()->GetTexture2D());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bytes[i * 4], texels[i * 4]);
        EXPECT_NEAR(bytes[i * 4 + 3], 255 - texels[i * 4 + 3], 1);
    }
    ASSERT_TRUE(utils.InvertAlphaInPlace(target, m_context));
    bytes = ReadBack(target->GetTexture()->GetTexture2D());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(bytes[i * 4 + 3], texels[i * 4 + 3], 1);

    // CopyToScreen draws over what is bound.
    const float black[4] = {0, 0, 0, 0};
    m_device->GetDeviceContext()->ClearRenderTargetView(target->GetView(), black);
    ASSERT_TRUE(m_device->PushRenderTargets(&target, 1, nullptr, false));
    utils.CopyToScreen(source, m_context);
    m_device->PopRenderTargets();
    bytes = ReadBack(target->GetTexture()->GetTexture2D());
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(bytes[k], texels[k]) << k;
    EXPECT_NE(utils.GetEffect(), nullptr);

    Cache()->UnlockRenderTarget(target);
    source->Release();
}

} // namespace RenderLayerTargetsTests
