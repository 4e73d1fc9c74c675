// Composition and output copy of the deferred renderer: the choice tables, tile-classified
// composition and the debug views read back from a small G-buffer, and the output copy in
// its output modes.
#include "fwd/DeferredRenderer.h"

#include "Core/Math/Half.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredTileLayout.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include "FwdGpuTest.h"
#include "GBufferTestWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace DeferredRendererCompositeTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;

using Colour = std::array<float, 4>;
constexpr float kTolerance = 1.5f / 255.0f;

// ---------------------------------------------------------------------------------------
// choice tables
// ---------------------------------------------------------------------------------------

TEST(CompositeChoices, ViewModesCopyTechniquesOutputSidesAndTileGroups)
{
    struct ViewCase {
        uint32_t mode;
        bool normal, deferred;
        const char* technique; // null: tile-classified composition
    };
    const ViewCase views[] = {
        {0, true, true, nullptr},
        {1, true, true, "ShowNormalsMSAA"},
        {2, true, true, "ShowColoursMSAA"},
        {3, true, false, "ShowColoursMSAA"},
        {5, true, true, "ShowColoursMSAA"},
        {6, true, true, nullptr},
        {7, true, true, "ShowUniqueMSAALitSamples"},
        {7, true, false, nullptr},
        {8, true, true, "ShowColoursMSAA"},
        {9, true, true, "ShowMetallicnessMSAA"},
        {10, true, true, "ShowRoughnessMSAA"},
        {11, true, true, "ShowColoursMSAA"},
        {12, true, true, "ShowDiffuseLightMap"},
        {13, true, true, "ShowColoursMSAA"},
        {14, true, true, "ShowSpecularColoursMSAA"},
        {15, true, true, "ShowMotionVectors"},
        {18, true, true, "ShowColoursMSAA"},
        {19, true, true, nullptr},
        {40, true, true, nullptr},
        {0, false, true, "ShowColoursMSAA"},
        {7, false, false, "ShowColoursMSAA"},
    };
    for (const ViewCase& c : views) {
        SCOPED_TRACE(testing::Message() << "view mode " << c.mode << " normal " << c.normal << " deferred "
                                        << c.deferred);
        const char* technique = Fwd::DeferredRenderer::GetViewModeTechnique(c.mode, c.normal, c.deferred);
        if (c.technique)
            EXPECT_STREQ(technique, c.technique);
        else
            EXPECT_EQ(technique, nullptr);
    }

    EXPECT_STREQ(Fwd::DeferredRenderer::GetCopyTechnique(0, true), "CopyToScreen");
    EXPECT_STREQ(Fwd::DeferredRenderer::GetCopyTechnique(7, false), "CopyToScreen");
    EXPECT_STREQ(Fwd::DeferredRenderer::GetCopyTechnique(2, true), "CopyToScreenBlend");
    EXPECT_STREQ(Fwd::DeferredRenderer::GetCopyTechnique(1, false), "CopyToScreenBlendNoAlphaBlend");

    struct SideCase {
        int32_t mode;
        uint32_t selection;
        bool drawn;
        uint32_t side;
    };
    const SideCase sides[] = {{0, 0, true, 0}, {0, 1, true, 0}, {1, 0, true, 0}, {1, 3, true, 1},
                              {2, 0, true, 0}, {2, 1, false, 0}, {3, 0, false, 0}, {3, 1, true, 0},
                              {3, 2, false, 0}};
    for (const SideCase& c : sides) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " selection " << c.selection);
        uint32_t side = 7;
        EXPECT_EQ(Fwd::DeferredRenderer::GetOutputSide(c.mode, c.selection, side), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(side, c.side);
        }
    }

    // One thread per tile, 8 x 8 tiles a group.
    uint32_t gx = 0;
    uint32_t gy = 0;
    Fwd::DeferredRenderer::GetCompositeTileGroups(1920, 1080, gx, gy);
    EXPECT_EQ(gx, 30u); // 240 tiles
    EXPECT_EQ(gy, 17u); // 135 tiles
    Fwd::DeferredRenderer::GetCompositeTileGroups(64, 65, gx, gy);
    EXPECT_EQ(gx, 1u);
    EXPECT_EQ(gy, 2u);
}

TEST(CompositeChoices, AmbientColourSumsTheLightsThatReachEveryObjectOfTheLayer)
{
    Fwd::RenderManager* manager = new Fwd::RenderManager();
    Fwd::RenderContext context;
    context.m_renderManager = manager;
    Fwd::RenderLayer layer;
    Fwd::RenderLayer other;
    Fwd::DeferredRenderer renderer;

    const auto add = [&](int32_t type, Colour colour, Colour ambient, Fwd::RenderLayer* owner) {
        Fwd::LightListEntry entry;
        entry.m_record.m_type = type;
        std::copy(colour.begin(), colour.end(), entry.m_record.m_colour);
        std::copy(ambient.begin(), ambient.end(), entry.m_record.m_ambientColour);
        entry.m_record.m_node = nullptr;
        entry.m_lightLayer = owner;
        context.m_lights.PushBack(entry);
    };
    add(4, {0.1f, 0.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 5.0f, 5.0f}, nullptr);  // omni-ambient: its colour
    add(0, {5.0f, 5.0f, 5.0f, 5.0f}, {0.0f, 0.2f, 0.0f, 0.0f}, nullptr);  // others: the ambient colour
    add(1, {5.0f, 5.0f, 5.0f, 5.0f}, {0.0f, 0.0f, 0.3f, 0.0f}, &layer);   // bound to this layer
    add(4, {9.0f, 9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f, 9.0f}, &other);   // bound to another layer
    float colour[4] = {-1, -1, -1, -1};
    renderer.GetTotalAmbientColour(context, layer, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.1f);
    EXPECT_FLOAT_EQ(colour[1], 0.2f);
    EXPECT_FLOAT_EQ(colour[2], 0.3f);
    EXPECT_FLOAT_EQ(colour[3], 0.0f);
    context.m_lights.Clear();
    manager->Release();
}

// ---------------------------------------------------------------------------------------
// Records the techniques the renderer's effects select and the draws they make.
// ---------------------------------------------------------------------------------------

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
        if (event.m_kind == Fwd::ShaderEvent::kDraw) {
            ++m_draws;
            Gpu::Viewport viewport;
            uint32_t count = 1;
            D3D11::RenderDevice::CurrentContext()->RSGetViewports(&count, &viewport);
            m_viewportX.push_back(viewport.TopLeftX);
        }
    }
    bool Selected(const std::string& name) const
    {
        return std::find(m_selected.begin(), m_selected.end(), name) != m_selected.end();
    }
    void Clear()
    {
        m_selected.clear();
        m_viewportX.clear();
        m_draws = 0;
    }

    std::vector<std::string> m_selected;
    std::vector<float> m_viewportX; // of each draw
    uint32_t m_draws = 0;
};

// RGBA8 pixel of a one-sample target.
Colour PixelOf(const D3D11::RenderTarget& target, uint32_t x, uint32_t y)
{
    const std::vector<uint8_t> bytes = Orvane::Test::FwdGpuTest::ReadBack(target.GetTexture()->GetTexture2D());
    Colour out = {-1.0f, -1.0f, -1.0f, -1.0f};
    const size_t at = (static_cast<size_t>(y) * target.GetWidth() + x) * 4;
    if (bytes.size() >= at + 4)
        for (int c = 0; c < 4; ++c)
            out[c] = bytes[at + c] / 255.0f;
    return out;
}

void ExpectColour(const Colour& actual, const Colour& expected, int channels = 4)
{
    for (int c = 0; c < channels; ++c)
        EXPECT_NEAR(actual[c], expected[c], kTolerance) << "channel " << c;
}

// ---------------------------------------------------------------------------------------
// Composition over a 64 x 64 G-buffer. The writer covers the pixels left of x = 19.5 and
// above y = 16 (column 19 half covered): lit albedo (0.5, 0.25, 1) except the unlit columns
// 8..15 of albedo (0.2, 0.4, 0.6) with baked light 0.1; the background is cleared to
// (0.3, 0.6, 0.9, 0). The layer's ambient colour is 0.2 and the lighting buffer holds 0
// (as the tile pass leaves it) unless a test fills it.
// ---------------------------------------------------------------------------------------

const Colour kLit = {0.1f, 0.05f, 0.2f, 1.0f};   // albedo x ambient
const Colour kUnlit = {0.3f, 0.5f, 0.7f, 1.0f};  // albedo + baked
const Colour kBackground = {0.3f, 0.6f, 0.9f, 0.0f};
const Colour kAlbedo = {0.5f, 0.25f, 1.0f, 1.0f};
const Colour kMagenta = {1.0f, 0.0f, 1.0f, 1.0f};

class CompositeGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    static constexpr uint32_t kSize = 64;

    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_manager->m_deferredShading = 1;
        m_context.m_renderManager = m_manager;
        SetRects(kSize);
        m_layer = new Fwd::RenderLayer();
        m_layer->m_deferred = 1;
        m_layer->m_useLighting = 1;
        m_layer->m_ambientColour[0] = m_layer->m_ambientColour[1] = m_layer->m_ambientColour[2] = 0.2f;
        m_manager->m_usedLayers.PushBack(m_layer);
        m_renderer = new Fwd::DeferredRenderer();
    }

    void TearDown() override
    {
        m_manager->m_usedLayers.Clear();
        m_layer->m_materialParametersBuffer = nullptr;
        m_layer->ReleaseTargets();
        delete m_layer;
        if (m_materials)
            m_materials->Release();
        D3D11::RenderDevice::CurrentContext()->ClearState();
        delete m_renderer;
        m_manager->BeginFrame();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    void SetRects(uint32_t size)
    {
        const auto s = static_cast<int32_t>(size);
        m_context.m_outputRect = Fwd::PixelRect{0, 0, s, s};
        m_context.m_viewportRect = m_context.m_outputRect;
    }

    // G-buffer, materials, tile lists and a composition target cleared to magenta.
    void PrepareLayer(uint32_t samples)
    {
        m_layer->ReleaseTargets();
        std::vector<Fwd::GBufferTestValue> values(kSize * kSize);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const bool unlit = x >= 8 && x < 16;
                Fwd::GBufferTestValue v = unlit ? Orvane::Test::MakeGBufferValue(0.2f, 0.4f, 0.6f, false)
                                                : Orvane::Test::MakeGBufferValue(0.5f, 0.25f, 1.0f, true);
                if (unlit)
                    v.m_bakedLight[0] = v.m_bakedLight[1] = v.m_bakedLight[2] = 0.1f;
                values[y * kSize + x] = v;
            }
        Orvane::Test::WriteTestGBuffer(*m_device, *m_layer, kSize, samples, values, 19.5f, 16.0f, kBackground.data());
        if (!m_materials) {
            Fwd::MaterialProperties material;
            std::memset(&material, 0, sizeof(material));
            material.m_specularColour[0] = 0.7f;
            material.m_specularColour[1] = 0.2f;
            material.m_specularColour[2] = 0.1f;
            m_materials = new D3D11::StructuredBuffer();
            ASSERT_TRUE(m_materials->Create(1, sizeof(material), false, false, &material));
        }
        m_layer->m_materialParametersBuffer = m_materials;
        m_renderer->GenerateTileLists(m_context);
        ASSERT_NE(m_layer->m_tileInfoBuffer, nullptr);
        NewCompositionTarget(kSize, samples);
    }

    void NewCompositionTarget(uint32_t size, uint32_t samples)
    {
        if (m_layer->m_compositionBuffer)
            Cache()->UnlockRenderTarget(m_layer->m_compositionBuffer);
        const auto s = static_cast<int32_t>(size);
        m_layer->m_compositionBuffer = Cache()->LockRenderTarget(s, s, Gpu::FORMAT_R8G8B8A8_UNORM, samples);
        ASSERT_NE(m_layer->m_compositionBuffer, nullptr);
        ClearComposition();
    }

    void ClearComposition()
    {
        D3D11::RenderDevice::CurrentContext()->ClearRenderTargetView(m_layer->m_compositionBuffer->GetView(),
                                                                     kMagenta.data());
    }

    // A pixel of the composition target, resolved to one sample first when it has several.
    Colour Composed(uint32_t x, uint32_t y)
    {
        if (m_layer->m_compositionBuffer->GetDesc().SampleDesc.Count > 1) {
            m_manager->m_outputGamma = 0;
            m_renderer->ResolveMSAA(m_context, *m_manager);
        }
        return PixelOf(*m_layer->m_compositionBuffer, x, y);
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::DeferredRenderer* m_renderer = nullptr;
    D3D11::StructuredBuffer* m_materials = nullptr;
};

TEST_F(CompositeGpuTest, LitUnlitAndBackgroundPixelsComposeByTheirTiles)
{
    for (uint32_t samples : {1u, 4u}) {
        SCOPED_TRACE(testing::Message() << samples << " samples");
        PrepareLayer(samples);
        TechniqueLog log;
        m_renderer->CompositeLayers(m_context, false);
        EXPECT_TRUE(log.Selected("AnalyseCompositeTiles"));
        EXPECT_FALSE(log.Selected("CopyMotionAndDepth"));
        {
            SCOPED_TRACE("lit");
            ExpectColour(Composed(3, 3), kLit);
        }
        {
            SCOPED_TRACE("lit, far edge of the covered area");
            ExpectColour(Composed(17, 15), kLit);
        }
        {
            SCOPED_TRACE("unlit");
            ExpectColour(Composed(10, 3), kUnlit);
        }
        {
            SCOPED_TRACE("background");
            ExpectColour(Composed(40, 40), kBackground);
            ExpectColour(Composed(3, 20), kBackground);
        }
        if (samples > 1) {
            // The half-covered column mixes lit and background samples.
            const Colour edge = Composed(19, 3);
            EXPECT_GT(edge[3], 0.1f);
            EXPECT_LT(edge[3], 0.9f);
            EXPECT_GT(edge[0], kLit[0] + 0.02f);
            EXPECT_LT(edge[0], kBackground[0] - 0.02f);
        }

        // Light in the lighting buffer adds to the lit pixels only: red and green 0.25,
        // blue and alpha 0.5 in every element (the two words are equal).
        uint32_t element[2] = {};
        Fwd::PackLightingElement(0.25f, 0.25f, 0.5f, 0.5f, element);
        ASSERT_EQ(element[0], element[1]);
        ASSERT_NE(m_layer->m_msaaLightingBuffer, nullptr);
        m_layer->m_msaaLightingBuffer->ClearUAV(element[0]);
        NewCompositionTarget(kSize, samples);
        m_renderer->CompositeLayers(m_context, false);
        ExpectColour(Composed(3, 3), {0.35f, 0.3f, 0.7f, 1.0f});
        ExpectColour(Composed(10, 3), kUnlit);
    }
}

TEST_F(CompositeGpuTest, ViewModesDrawTheirDebugViews)
{
    struct Case {
        uint32_t samples;
        uint32_t viewMode;
        uint8_t deferred;
        uint32_t x, y;
        Colour expected;
    };
    const Case cases[] = {
        {1, 1, 1, 3, 3, {0.5f, 0.5f, 1.0f, 1.0f}},     // normals x 0.5 + 0.5
        {4, 1, 1, 3, 3, {0.5f, 0.5f, 1.0f, 1.0f}},
        {1, 3, 1, 3, 3, kAlbedo},                      // the colour buffer
        {4, 3, 1, 10, 3, {0.2f, 0.4f, 0.6f, 1.0f}},
        {1, 3, 1, 40, 40, {0.3f, 0.6f, 0.9f, 1.0f}},
        {4, 7, 1, 3, 3, kAlbedo},                      // no unique samples inside
        {4, 7, 0, 3, 3, kLit},                         // deferred off: the lit image
        {1, 9, 1, 3, 3, {0.25f, 0.25f, 0.25f, 1.0f}},  // metallicness
        {1, 10, 1, 3, 3, {0.75f, 0.75f, 0.75f, 1.0f}}, // roughness
        {1, 12, 1, 10, 3, {0.1f, 0.1f, 0.1f, 1.0f}},   // baked light
        {1, 14, 1, 3, 3, {0.7f, 0.2f, 0.1f, 1.0f}},    // material specular colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view mode " << c.viewMode << ", deferred " << int(c.deferred) << ", "
                                        << c.samples << " samples, pixel " << c.x << ", " << c.y);
        PrepareLayer(c.samples);
        m_manager->m_viewMode = c.viewMode;
        m_manager->m_deferredShading = c.deferred;
        m_renderer->CompositeLayers(m_context, false);
        ExpectColour(Composed(c.x, c.y), c.expected);
    }

    // Edge samples are marked red with the deferred switch on, and lit without it.
    for (uint8_t deferred : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(testing::Message() << "edge, deferred " << int(deferred));
        PrepareLayer(4);
        m_manager->m_viewMode = 7;
        m_manager->m_deferredShading = deferred;
        m_renderer->CompositeLayers(m_context, false);
        const Colour edge = Composed(19, 3);
        if (deferred) {
            EXPECT_GT(edge[0], 0.45f);
            EXPECT_LT(edge[1], 0.5f);
        } else {
            EXPECT_LT(edge[0], kBackground[0]);
        }
    }

    // The special render modes show the colour buffer whatever the view mode.
    PrepareLayer(1);
    m_manager->m_viewMode = 0;
    m_manager->m_deferredShading = 1;
    m_manager->m_normalRenderMode = 0;
    m_renderer->CompositeLayers(m_context, false);
    ExpectColour(Composed(3, 3), kAlbedo);
}

TEST_F(CompositeGpuTest, EarlyAndLateJobsComposeTheLayersOfTheirFlag)
{
    PrepareLayer(1);
    for (uint8_t early : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(testing::Message() << "composite early " << int(early));
        m_layer->m_compositeEarly = early;
        ClearComposition();
        Fwd::RenderJob* other = early ? static_cast<Fwd::RenderJob*>(m_renderer->m_compositeJob)
                                      : static_cast<Fwd::RenderJob*>(m_renderer->m_earlyCompositeJob);
        Fwd::RenderJob* own = early ? static_cast<Fwd::RenderJob*>(m_renderer->m_earlyCompositeJob)
                                    : static_cast<Fwd::RenderJob*>(m_renderer->m_compositeJob);
        other->Execute(m_context, *m_manager);
        ExpectColour(Composed(3, 3), kMagenta);
        own->Execute(m_context, *m_manager);
        ExpectColour(Composed(3, 3), kLit);
    }

    // Disabled layers and layers without tile data are left alone.
    m_layer->m_compositeEarly = 0;
    ClearComposition();
    m_layer->m_enabled = 0;
    m_renderer->CompositeLayers(m_context, false);
    ExpectColour(Composed(3, 3), kMagenta);
}

TEST_F(CompositeGpuTest, MotionAndDepthAreCopiedOnlyWhenTheOutputSizeDiffers)
{
    PrepareLayer(1);
    TechniqueLog log;
    m_renderer->CompositeLayers(m_context, false);
    EXPECT_FALSE(log.Selected("CopyMotionAndDepth"));

    // An output of twice the render size: the composition is scaled up and the output-size
    // targets are written.
    constexpr uint32_t kOutput = 2 * kSize;
    SetRects(kOutput);
    NewCompositionTarget(kOutput, 1);
    D3D11::RenderTargetCache* cache = Cache();
    m_layer->m_compositeAuxBuffer0 = cache->LockRenderTarget(kOutput, kOutput, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    m_layer->m_compositeAuxBuffer1 = cache->LockRenderTarget(kOutput, kOutput, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    m_layer->m_compositeMotionBuffer = cache->LockRenderTarget(kOutput, kOutput, Gpu::FORMAT_R16G16_FLOAT, 1);
    m_layer->m_compositeDepthStencil = cache->LockDepthStencil(kOutput, kOutput, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
    log.Clear();
    m_renderer->CompositeLayers(m_context, false);
    EXPECT_TRUE(log.Selected("CopyMotionAndDepth"));
    ExpectColour(Composed(7, 7), kLit);
    ExpectColour(Composed(21, 7), kUnlit);
    ExpectColour(Composed(100, 100), kBackground);
    // The normal target's values at output size: (0, 0, 1) and material 0 + 1.
    const std::vector<uint8_t> aux = ReadBack(m_layer->m_compositeAuxBuffer0->GetTexture()->GetTexture2D());
    ASSERT_EQ(aux.size(), size_t(kOutput) * kOutput * 8);
    uint16_t texel[4] = {};
    std::memcpy(texel, aux.data() + (7 * kOutput + 7) * 8, sizeof(texel));
    EXPECT_NEAR(Orvane::Core::HalfToFloat(texel[2]), 1.0f, 1e-3f);
    EXPECT_NEAR(Orvane::Core::HalfToFloat(texel[3]), 1.0f, 1e-3f);
}

TEST_F(CompositeGpuTest, LightingOutputForBakeNodesAddsTheAmbientColour)
{
    PrepareLayer(1);
    m_layer->m_msaaLightingBuffer->ClearUAV(0x38003400u);
    D3D11::RenderTarget* target = Cache()->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    ASSERT_NE(target, nullptr);
    // Only while the compositing slot has an active effect.
    m_renderer->m_compositingShader.m_active = nullptr;
    TechniqueLog log;
    m_renderer->OutputLightingBuffer(target, m_context, *m_manager, *m_layer);
    EXPECT_EQ(log.m_draws, 0u);
    m_renderer->m_compositingShader.Use();
    m_renderer->OutputLightingBuffer(target, m_context, *m_manager, *m_layer);
    EXPECT_EQ(m_context.m_currentRenderLayer, m_layer);
    ExpectColour(PixelOf(*target, 3, 3), {0.45f, 0.45f, 0.7f, 1.0f});
    ExpectColour(PixelOf(*target, 10, 3), {0.0f, 0.0f, 0.0f, 0.0f}); // unlit
    Cache()->UnlockRenderTarget(target);
}

// ---------------------------------------------------------------------------------------
// Output copy: layers whose composition targets are cleared to flat colours, drawn onto a
// target pushed on the device's stack.
// ---------------------------------------------------------------------------------------

const Colour kRed = {1.0f, 0.0f, 0.0f, 1.0f};
const Colour kGreen = {0.0f, 1.0f, 0.0f, 1.0f};
const Colour kClear = {0.0f, 0.0f, 0.0f, 0.0f};

class OutputCopyGpuTest : public Orvane::Test::FwdGpuTest {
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
        if (m_output) {
            m_device->PopRenderTargets();
            Cache()->UnlockRenderTarget(m_output);
        }
        m_manager->m_usedLayers.Clear();
        for (Fwd::RenderLayer* layer : m_layers) {
            layer->ReleaseTargets();
            delete layer;
        }
        D3D11::RenderDevice::CurrentContext()->ClearState();
        delete m_renderer;
        m_manager->BeginFrame();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    // An output target of width x 64 cleared to transparent black, pushed as the current one.
    void PushOutput(uint32_t width)
    {
        m_output = Cache()->LockRenderTarget(static_cast<int32_t>(width), 64, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        ASSERT_NE(m_output, nullptr);
        D3D11::RenderDevice::CurrentContext()->ClearRenderTargetView(m_output->GetView(), kClear.data());
        m_device->PushRenderTargets(&m_output, 1, nullptr, false);
    }

    // A used layer with a composition target of width x 64 of one colour.
    Fwd::RenderLayer* AddLayer(const Colour& colour, uint32_t selection = 0, float alpha = 1.0f, uint32_t width = 64)
    {
        auto* layer = new Fwd::RenderLayer();
        m_layers.push_back(layer);
        m_manager->m_usedLayers.PushBack(layer);
        layer->m_outputSelection = selection;
        layer->m_alpha = alpha;
        layer->m_compositeOrder = static_cast<float>(m_layers.size());
        layer->m_compositionBuffer =
            Cache()->LockRenderTarget(static_cast<int32_t>(width), 64, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        EXPECT_NE(layer->m_compositionBuffer, nullptr);
        if (layer->m_compositionBuffer)
            D3D11::RenderDevice::CurrentContext()->ClearRenderTargetView(layer->m_compositionBuffer->GetView(),
                                                                         colour.data());
        return layer;
    }

    Colour Output(uint32_t x, uint32_t y) const { return PixelOf(*m_output, x, y); }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::DeferredRenderer* m_renderer = nullptr;
    std::vector<Fwd::RenderLayer*> m_layers;
    D3D11::RenderTarget* m_output = nullptr;
};

TEST_F(OutputCopyGpuTest, ASecondLayerWithoutAlphaLeavesTheFirstDrawnStraight)
{
    PushOutput(64);
    AddLayer(kRed);
    AddLayer(kGreen, 0, 0.0f);
    TechniqueLog log;
    m_renderer->CopyToOutput(m_context);
    EXPECT_EQ(log.m_selected, std::vector<std::string>{"CopyToScreenBlend"});
    EXPECT_EQ(log.m_draws, 1u);
    ExpectColour(Output(10, 10), kRed);
}

TEST_F(OutputCopyGpuTest, ModesTwoAndThreeDrawTheLayersOfTheirOutputSelection)
{
    PushOutput(64);
    AddLayer(kRed, 0);
    AddLayer(kGreen, 1);
    for (int32_t mode : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "output mode " << mode);
        D3D11::RenderDevice::CurrentContext()->ClearRenderTargetView(m_output->GetView(), kClear.data());
        m_manager->m_sideBySideMode = mode;
        TechniqueLog log;
        m_renderer->CopyToOutput(m_context);
        // One layer bounced into the intermediate target, then the final copy.
        EXPECT_EQ(log.m_selected, (std::vector<std::string>{"CopyToScreenBlendBounce", "CopyToScreenBlend"}));
        ExpectColour(Output(10, 10), mode == 2 ? kRed : kGreen);
    }
}

TEST_F(OutputCopyGpuTest, ModeOneDrawsTheTwoSelectionsSideBySide)
{
    PushOutput(128);
    // Composite order puts the green layer of side 1 first; the sides still follow the
    // output selection.
    Fwd::RenderLayer* red = AddLayer(kRed, 0);
    Fwd::RenderLayer* green = AddLayer(kGreen, 1);
    green->m_compositeOrder = -5.0f;
    (void)red;
    m_manager->m_sideBySideMode = 1;
    TechniqueLog log;
    m_renderer->CopyToOutput(m_context);
    EXPECT_EQ(m_manager->m_sortedUsedLayers.GetCount(), 2u);
    EXPECT_EQ(*m_manager->m_sortedUsedLayers.At(0), green);
    // Two layer draws into the intermediates, then A at x = 0 and B at A's width.
    EXPECT_EQ(log.m_viewportX, (std::vector<float>{0.0f, 0.0f, 0.0f, 64.0f}));
    ExpectColour(Output(10, 10), kRed);
    ExpectColour(Output(63, 63), kRed);
    ExpectColour(Output(64, 0), kGreen);
    ExpectColour(Output(120, 40), kGreen);
    // The viewport is restored after the split.
    EXPECT_EQ(m_device->GetRenderTargetStack().GetViewport().Width, 128.0f);
}

TEST_F(OutputCopyGpuTest, ModeOneWithOneVisibleLayerDrawsItStraight)
{
    PushOutput(64);
    AddLayer(kRed, 1);
    AddLayer(kGreen, 0, 0.0f);
    m_manager->m_sideBySideMode = 1;
    TechniqueLog log;
    m_renderer->CopyToOutput(m_context);
    EXPECT_EQ(log.m_selected, std::vector<std::string>{"CopyToScreenBlend"});
    ExpectColour(Output(10, 10), kRed);
    ExpectColour(Output(60, 60), kRed);
}

TEST_F(OutputCopyGpuTest, AFirstLayerWithoutAlphaDrawsNothingAndKeepsTheLightResources)
{
    PushOutput(64);
    Fwd::RenderLayer* first = AddLayer(kRed, 0, 0.0f);
    AddLayer(kGreen);
    Fwd::DeferredLightEntry light;
    light.SetResource(Fwd::DeferredLightEntry::kShadowNormalMapSlot,
                      Cache()->LockRenderTarget(16, 16, Gpu::FORMAT_R16G16_FLOAT, 1));
    m_renderer->m_shadowMappedLights.PushBack(light);
    void* held = m_renderer->m_shadowMappedLights.At(0)->GetResource(Fwd::DeferredLightEntry::kShadowNormalMapSlot);
    ASSERT_NE(held, nullptr);

    TechniqueLog log;
    m_renderer->CopyToOutput(m_context);
    EXPECT_EQ(log.m_draws, 0u);
    ExpectColour(Output(10, 10), kClear);
    EXPECT_EQ(m_renderer->m_shadowMappedLights.At(0)->GetResource(Fwd::DeferredLightEntry::kShadowNormalMapSlot),
              held);

    // Once it shows, the frame ends by giving the lights' resources back.
    first->m_alpha = 1.0f;
    m_renderer->CopyToOutput(m_context);
    EXPECT_EQ(m_renderer->m_shadowMappedLights.At(0)->GetResource(Fwd::DeferredLightEntry::kShadowNormalMapSlot),
              nullptr);
    ExpectColour(Output(10, 10), kGreen); // the later layer on top
}

TEST_F(OutputCopyGpuTest, LinearColourIsConvertedOnTheWayOut)
{
    PushOutput(64);
    Fwd::RenderLayer* layer = AddLayer({0.25f, 0.25f, 0.25f, 1.0f});
    layer->m_alphaMode = 0;
    m_manager->m_linearSpaceLighting = 1;
    m_manager->m_outputGamma = 1;
    m_renderer->CopyToOutput(m_context);
    const float gamma = std::pow(0.25f, 1.0f / 2.2f);
    ExpectColour(Output(10, 10), {gamma, gamma, gamma, 1.0f});
}

TEST_F(OutputCopyGpuTest, ASuitableSingleLayerIsAdoptedByTheDeviceWithoutADraw)
{
    m_device->EnsureOutputTargets(64, 64);
    D3D11::RenderTarget* output = m_device->GetOutputTarget();
    ASSERT_NE(output, nullptr);
    m_device->PushRenderTargets(&output, 1, m_device->GetOutputDepth(), false);
    Fwd::RenderLayer* layer = AddLayer(kRed);
    layer->m_alphaMode = 0;
    D3D11::RenderTarget* composition = layer->m_compositionBuffer;

    // The device answers that it cannot take it: the layer is copied.
    EXPECT_FALSE(m_device->IsDirectOutputPossible());
    TechniqueLog log;
    m_renderer->CopyToOutput(m_context);
    EXPECT_EQ(log.m_draws, 1u);
    EXPECT_EQ(layer->m_compositionBuffer, composition);
    EXPECT_EQ(m_device->GetOutputTarget(), output);

    // Through the test hook it can: the device owns the layer's target now.
    m_device->SetDirectOutputPossible(true);
    log.Clear();
    m_renderer->CopyToOutput(m_context);
    EXPECT_EQ(log.m_draws, 0u);
    EXPECT_EQ(layer->m_compositionBuffer, nullptr);
    EXPECT_EQ(m_device->GetOutputTarget(), composition);
    EXPECT_EQ(m_device->GetRenderTargetStack().GetRenderTarget(0), composition);
    m_device->PopRenderTargets();
}

} // namespace DeferredRendererCompositeTests
