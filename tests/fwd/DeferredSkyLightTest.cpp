// The sky-light step over a 64 x 64 test G-buffer and over ray-hit samples: which path a
// sky light takes (shadow-map atlas, point cache, traced rays), the values it hands the
// effects, the traced passes, and the light of an unoccluded traced sky against the
// tracer placeholder's all-miss and all-hit answers.
#include "fwd/DeferredRenderer.h"

#include "Core/Math/Half.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredTileLayout.h"
#include "fwd/DualLevelBrickmap.h"
#include "fwd/RaytracerDenoiser.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/SkyLightNode.h"
#include "platform/fx/Effect.h"
#include "platform/gpu/Format.h"
#include "tests/LogCapture.h"

#include "FwdGpuTest.h"
#include "GBufferTestWriter.h"
#include "SkyLightTestCDF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace DeferredSkyLightTests {

namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Fwd = Orvane::Fwd;
namespace Gpu = Orvane::Gpu;

class EffectLog : public Fwd::ShaderTestHook {
public:
    EffectLog() { Fwd::BaseShader::SetTestHook(this); }
    ~EffectLog() override { Fwd::BaseShader::SetTestHook(nullptr); }
    EffectLog(const EffectLog&) = delete;
    EffectLog& operator=(const EffectLog&) = delete;

    void OnShaderEvent(const Fwd::ShaderEvent& e) override
    {
        if (e.m_kind == Fwd::ShaderEvent::kSetBySemantic && e.m_found)
            m_sets.push_back({std::string(e.m_key), e.m_values[0]});
        if (e.m_kind == Fwd::ShaderEvent::kSelectTechnique && e.m_found)
            m_selected = std::string(e.m_key);
        if (e.m_kind == Fwd::ShaderEvent::kDispatchIndirect)
            m_dispatched.push_back(m_selected);
    }
    std::vector<uint32_t> Values(const std::string& key) const
    {
        std::vector<uint32_t> out;
        for (const auto& s : m_sets)
            if (s.first == key)
                out.push_back(s.second);
        return out;
    }
    size_t Dispatches(const std::string& technique) const
    {
        size_t n = 0;
        for (const auto& t : m_dispatched)
            n += t == technique;
        return n;
    }
    std::vector<std::pair<std::string, uint32_t>> m_sets;
    std::vector<std::string> m_dispatched;
    std::string m_selected;
};

float GetFloat(Fwd::BaseShader* effect, const char* semantic)
{
    float value = -1.0f;
    D3D11::ShaderParam* p = effect ? effect->GetParameterBySemantic(semantic) : nullptr;
    if (p && p->GetVariable())
        p->GetVariable()->AsScalar()->GetFloat(&value);
    return value;
}

bool Asserted(const Orvane::Test::LogCapture& capture, const std::string& expression)
{
    for (const auto& record : capture.Records())
        if (record.level == 2 && record.expression == expression)
            return true;
    return false;
}

// A sky effect with the point-cache technique but without the imperfect-atlas variable.
const char* const kSkyWithoutAtlasVariable = R"(
[numthreads(1, 1, 1)] void NothingCS() {}
technique11 EvaluateSkyLightPointCache { pass P0 { SetComputeShader(CompileShader(cs_5_0, NothingCS())); } }
)";

class SkyLightTest : public Orvane::Test::FwdGpuTest {
protected:
    static constexpr uint32_t kSize = 64;

    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_viewportRect = m_context.m_outputRect;
        m_layer = new Fwd::RenderLayer();
        m_layer->m_deferred = 1;
        m_layer->m_useLighting = 1;
        m_manager->m_usedLayers.PushBack(m_layer);
        m_renderer = new Fwd::DeferredRenderer();
        std::vector<Fwd::GBufferTestValue> values(kSize * kSize, Orvane::Test::MakeGBufferValue(0.5f, 0.5f, 0.5f, true));
        for (auto& v : values) {
            v.m_normal[0] = 0.0f;
            v.m_normal[1] = 1.0f;
            v.m_normal[2] = 0.0f;
            v.m_depth = 0.5f;
            v.m_specular[0] = 0.0f; // metallicness
        }
        const float background[4] = {0, 0, 0, 0};
        Orvane::Test::WriteTestGBuffer(*m_device, *m_layer, kSize, 1, values, float(kSize), float(kSize), background);
        m_renderer->GenerateTileLists(m_context);
        ASSERT_NE(m_layer->m_tileInfoBuffer, nullptr);
        for (uint32_t i = 0; i < Fwd::DeferredRenderer::kSharedEffectCount; ++i)
            if (i != Fwd::DeferredRenderer::kCompositing)
                m_renderer->Slot(i).Use();

        m_entry.m_light.Init();
        m_entry.m_light.m_type = 9;
        m_entry.m_light.m_node = m_sky.AsRecordNode();
        m_sky.m_brightness.m_value = 0.75f;

        m_atlas = new D3D11::DepthStencil();
        ASSERT_TRUE(m_atlas->Create(64, 32, Gpu::FORMAT_D24_UNORM_S8_UINT, 1));
        const float direction[4] = {0, 1, 0, 0};
        const float colour[4] = {0.25f, 0.25f, 0.25f, 0};
        // Map uv (5, 5) for every point: outside the map, so nothing shadows. The matrix is
        // stored transposed: its translation row is the last column.
        float transform[16] = {};
        transform[3] = 5.0f;
        transform[7] = 5.0f;
        transform[15] = 1.0f;
        m_sky.m_samplePositionBuffer = Buffer(1, 16, direction);
        m_sky.m_sampleColourBuffer = Buffer(1, 16, colour);
        m_sky.m_sampleTransformBuffer = Buffer(4, 16, transform);
        m_sky.m_numSkyShadowMaps = 1;
        m_sky.m_skyShadowMapSize = 16;
        std::vector<uint32_t> faces(6 * 4 * 4, 0xFFFFFFFFu);
        m_cube = new D3D11::TextureArray();
        ASSERT_TRUE(m_cube->CreateCubeMap(4, 4, Gpu::FORMAT_R8G8B8A8_UNORM, faces.data(), 0));
        // The CDF of the white cube, as the sky node lays it out.
        m_cdf = Orvane::Test::MakeSkyCDFArray(Fwd::SkyLightSampling::BuildPyramid(
            4, false, [](const Fwd::SkyLightSampling::Direction&) { return 1.0f; }));
        ASSERT_NE(m_cdf, nullptr);
    }

    void TearDown() override
    {
        Fwd::DualLevelBrickmap::s_placeholderAllMiss = false;
        m_renderer->m_rayTracer = nullptr;
        // The shared effects outlive the test: nothing of it may stay bound to them.
        for (Fwd::BaseShader* effect : {Sky(), Ray(), m_renderer->m_csBuffersShader.m_active,
                                        m_renderer->m_deferredLightingShader.m_active})
            for (const char* semantic : {"SKYCUBEENVMAP", "CUBEENVMAP", "CUBEENVMAPCDF", "SKYSHADOWMAPATLASTEXTURE",
                                         "SKYIMPERFECTSHADOWMAPATLAS"})
                if (D3D11::ShaderParam* p = effect ? effect->GetParameterBySemantic(semantic) : nullptr)
                    p->SetShaderResourceView(nullptr);
        if (m_results)
            Cache()->UnlockStructuredBuffer(m_results);
        m_manager->m_usedLayers.Clear();
        m_layer->ReleaseTargets();
        m_layer->ReleaseGBuffer();
        delete m_layer;
        for (D3D11::StructuredBuffer* b : m_buffers)
            b->Release();
        m_atlas->Release();
        m_cube->Release();
        if (m_cdf)
            m_cdf->Release();
        delete m_renderer;
        m_manager->BeginFrame();
        m_manager->Release();
        // The ray count buffers keep a counter copy of their own while the cache pools them.
        Cache()->ReleaseUnlocked();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t stride, const void* data, bool uav = false)
    {
        auto* b = new D3D11::StructuredBuffer();
        EXPECT_TRUE(b->Create(count, stride, false, uav, data));
        m_buffers.push_back(b);
        return b;
    }

    void TracedSky()
    {
        m_renderer->m_rayTracer = &m_tracer;
        m_sky.m_rayTraced = 1;
        m_sky.m_ambientOcclusion = 1;
        m_sky.m_aoResultsMode = 1;
        m_sky.m_aoBlendMode = 3;
        m_sky.m_aoRadius.m_value = 0.0f;
        m_sky.m_connectedEnvironmentMap = m_cube;
        m_sky.m_cubeMapCDF = m_cdf;
    }

    // The sky step as the lighting pass runs it: the layer's buffers and its lighting
    // buffer bound on the effects first.
    void RunSky()
    {
        m_layer->m_msaaLightingBuffer->ClearUAV(0);
        for (Fwd::BaseShader* effect : {Sky(), Ray(), m_renderer->m_deferredLightingShader.m_active}) {
            m_layer->BindBuffers(m_context, *effect);
            effect->SetBySemantic("RWLIGHTINGMSAABUFFER", m_layer->m_msaaLightingBuffer->GetUAV());
        }
        m_renderer->RenderSkyLight(m_results, m_context, *m_manager, *m_layer, m_entry, kSize * kSize);
    }

    Fwd::BaseShader* Sky() const { return m_renderer->m_skyLightShader.m_active; }
    Fwd::BaseShader* Ray() const { return m_renderer->m_shadowRayGeneratorsShader.m_active; }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::DeferredRenderer* m_renderer = nullptr;
    Fwd::SkyLightNode m_sky;
    Fwd::DeferredLightEntry m_entry;
    Fwd::DualLevelBrickmap m_tracer;
    D3D11::DepthStencil* m_atlas = nullptr;
    D3D11::TextureArray* m_cube = nullptr;
    D3D11::TextureArray* m_cdf = nullptr;
    D3D11::StructuredBuffer* m_results = nullptr;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
};

TEST_F(SkyLightTest, RayTracingWithoutATracerTakesTheAtlasPath)
{
    m_sky.m_rayTraced = 1;
    m_sky.m_shadowMapAtlas = m_atlas;
    EffectLog log;
    RunSky();
    EXPECT_EQ(log.Dispatches("EvaluateSkyLight"), 1u);
    EXPECT_EQ(log.Values("NUMSKYSHADOWMAPSX"), (std::vector<uint32_t>{4}));
    // One map's share of the atlas, 4 x 2 maps of 16: the pair reaches the float2.
    float tile[4] = {};
    Sky()->GetParameterBySemantic("INVSKYSHADOWMAPSAMPLESIZE")->GetVariable()->AsVector()->GetFloatVector(tile);
    EXPECT_FLOAT_EQ(tile[0], 0.25f);
    EXPECT_FLOAT_EQ(tile[1], 0.5f);
    EXPECT_FLOAT_EQ(GetFloat(Sky(), "SKYBRIGHTNESS"), 1.5f);
    EXPECT_EQ(m_results, nullptr);
    // The uniform sky through one unshadowed map lights the grey floor with its colour x 4
    // x brightness: 0.5 x 0.25 x 4 x 1.5.
    const std::vector<uint8_t> bytes = ReadBuffer(*m_layer->m_msaaLightingBuffer);
    for (uint32_t pixel : {0u, 1000u, 4095u}) {
        uint32_t w[2];
        std::memcpy(w, bytes.data() + pixel * 8, 8);
        EXPECT_NEAR(Core::HalfToFloat(uint16_t(w[0] & 0xFFFF)), 0.75f, 0.015f) << pixel;
    }

    // Without an atlas: no maps per row, and no dispatch.
    m_sky.m_shadowMapAtlas = nullptr;
    log.m_sets.clear();
    log.m_dispatched.clear();
    RunSky();
    EXPECT_EQ(log.Values("NUMSKYSHADOWMAPSX"), (std::vector<uint32_t>{0}));
    EXPECT_EQ(log.Dispatches("EvaluateSkyLight"), 0u);
}

TEST_F(SkyLightTest, APointCacheTakesItsPathAndAMissingAtlasVariableIsReported)
{
    Fwd::SkyLightNode pointCache;
    m_sky.m_pointCacheNode = &pointCache;
    m_sky.m_shadowMapAtlas = m_atlas;
    // Two maps, both towards the sky, each seeing every point at texel (8, 8) and depth 0.5
    // (transforms stored as their four columns). Slice 0 holds nothing nearer; slice 1 a
    // surface at depth 0.2 in front of every point.
    const float directions[8] = {0, 1, 0, 0, 0, 1, 0, 0};
    const float colours[8] = {0.25f, 0.25f, 0.25f, 0, 0.25f, 0.25f, 0.25f, 0};
    float transforms[32] = {};
    for (int map = 0; map < 2; ++map) {
        for (int column = 0; column < 3; ++column)
            transforms[map * 16 + column * 4 + 3] = 0.5f;
        transforms[map * 16 + 15] = 1.0f;
    }
    m_sky.m_samplePositionBuffer = Buffer(2, 16, directions);
    m_sky.m_sampleColourBuffer = Buffer(2, 16, colours);
    m_sky.m_sampleTransformBuffer = Buffer(8, 16, transforms);
    m_sky.m_numSkyShadowMaps = 2;
    const std::vector<float> far(16 * 16, 1.0f), near(16 * 16, 0.2f);
    const void* slices[2] = {far.data(), near.data()};
    Gpu::Texture2DDesc desc;
    desc.Width = 16;
    desc.Height = 16;
    desc.MipLevels = 1;
    desc.ArraySize = 2;
    desc.Format = Gpu::FORMAT_R32_FLOAT;
    desc.SampleDesc = {1, 0};
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    auto* imperfect = new D3D11::TextureArray();
    ASSERT_TRUE(imperfect->CreateFromDescPerSlice(desc, slices, 16 * 4, Gpu::FORMAT_R32_FLOAT));
    m_sky.m_imperfectShadowMapAtlas = imperfect;
    {
        Orvane::Test::LogCapture capture;
        EffectLog log;
        RunSky();
        EXPECT_EQ(log.Dispatches("EvaluateSkyLightPointCache"), 1u);
        EXPECT_EQ(log.Dispatches("EvaluateSkyLight"), 0u);
        EXPECT_FALSE(Asserted(capture, "imperfectShadowMapAtlasParam->GetVariable() != 0"));
        // Map 0 lights, map 1 is hidden: half of 0.5 x 0.25 x 4 x 1.5.
        const std::vector<uint8_t> bytes = ReadBuffer(*m_layer->m_msaaLightingBuffer);
        for (uint32_t pixel : {0u, 1000u, 4095u}) {
            uint32_t w[2];
            std::memcpy(w, bytes.data() + pixel * 8, 8);
            EXPECT_NEAR(Core::HalfToFloat(uint16_t(w[0] & 0xFFFF)), 0.375f, 0.01f) << pixel;
        }
    }
    auto* standIn = new Fwd::BaseShader();
    ASSERT_TRUE(standIn->CreateFromSource("sky.fx", kSkyWithoutAtlasVariable, std::strlen(kSkyWithoutAtlasVariable),
                                          nullptr, nullptr, 0));
    Fwd::BaseShader* builtIn = m_renderer->m_skyLightShader.m_active;
    m_renderer->m_skyLightShader.m_active = standIn;
    {
        Orvane::Test::LogCapture capture;
        EffectLog log;
        RunSky();
        EXPECT_TRUE(Asserted(capture, "imperfectShadowMapAtlasParam->GetVariable() != 0"));
        EXPECT_EQ(log.Dispatches("EvaluateSkyLightPointCache"), 1u);
    }
    m_renderer->m_skyLightShader.m_active = builtIn;
    standIn->Release();
    if (D3D11::ShaderParam* p = Sky()->GetParameterBySemantic("SKYIMPERFECTSHADOWMAPATLAS"))
        p->SetShaderResourceView(nullptr);
    m_sky.m_imperfectShadowMapAtlas = nullptr;
    imperfect->Release();
}

TEST_F(SkyLightTest, ATracedSkyWithoutWhatItNeedsOnlySetsParameters)
{
    const struct {
        const char* name;
        bool cube, cdf, diffuse, specular;
    } cases[] = {
        {"no cube", false, true, true, true},
        {"no CDF", true, false, true, true},
        {"neither diffuse nor specular", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TracedSky();
        m_sky.m_shadowMapAtlas = m_atlas;
        m_sky.m_connectedEnvironmentMap = c.cube ? m_cube : nullptr;
        m_sky.m_cubeMap = nullptr;
        m_sky.m_cubeMapCDF = c.cdf ? m_cdf : nullptr;
        m_entry.m_light.m_applyDiffuse = c.diffuse;
        m_entry.m_light.m_applySpecular = c.specular;
        EffectLog log;
        RunSky();
        EXPECT_EQ(log.m_dispatched, std::vector<std::string>{});
        EXPECT_EQ(log.Values("NUMSKYSHADOWMAPS"), (std::vector<uint32_t>{1}));
        EXPECT_FLOAT_EQ(GetFloat(Sky(), "SKYBRIGHTNESS"), 1.5f);
    }
}

TEST_F(SkyLightTest, FourPixelsPerRayTraceOneSamplePerPass)
{
    TracedSky();
    m_sky.m_samplesPerPixel = 6;
    for (uint32_t p : {1u, 4u}) {
        SCOPED_TRACE(p);
        m_renderer->m_pixelsPerRay = p;
        EffectLog log;
        RunSky();
        const size_t passes = p == 1 ? 6u : 1u;
        EXPECT_EQ(log.Dispatches("GenerateAORays"), passes);
        EXPECT_EQ(log.Dispatches("EvaluateAmbientOcclusionRayResults"), passes);
        EXPECT_EQ(log.Values("SAMPLECOUNT"), (std::vector<uint32_t>{uint32_t(passes)}));
        EXPECT_EQ(log.Values("NUMPIXELSPERRAY"), (std::vector<uint32_t>{p}));
        EXPECT_EQ(m_renderer->m_skyAmbientOcclusionBlendMode, 3);
    }
}

TEST_F(SkyLightTest, AnUnoccludedAmbientOcclusionSkyMatchesTheReferenceAndAnOccludedOneStaysDark)
{
    TracedSky();
    m_sky.m_samplesPerPixel = 4;
    m_renderer->m_pixelsPerRay = 1;
    for (bool miss : {true, false}) {
        SCOPED_TRACE(miss);
        Fwd::DualLevelBrickmap::s_placeholderAllMiss = miss;
        if (m_results)
            m_results->ClearUAV(0);
        RunSky();
        ASSERT_NE(m_results, nullptr);
        const std::vector<uint8_t> bytes = ReadBuffer(*m_results);
        // The unoccluded sky brings 2 x brightness to every lit pixel (the material is
        // applied after denoising).
        const float want = miss ? 2.0f * 0.75f : 0.0f;
        uint32_t wrong = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const uint32_t element = Fwd::GetTilePixelIndex(x, y, kSize / 8);
                uint32_t w[2];
                std::memcpy(w, bytes.data() + element * 8, 8);
                const float r = Core::HalfToFloat(uint16_t(w[0] & 0xFFFF));
                if (std::fabs(r - want) > 0.02f * want + 1e-3f)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(SkyLightTest, TheLightingPassHandsTheBlendModeToTheDenoiser)
{
    TracedSky();
    Fwd::DualLevelBrickmap::s_placeholderAllMiss = true;
    m_renderer->m_skyLights.PushBack(m_entry);
    m_renderer->RenderLighting(m_context, *m_manager, *m_layer);
    Fwd::RaytracerDenoiser* denoiser = m_layer->GetLightingDenoiser(false);
    ASSERT_NE(denoiser, nullptr);
    EXPECT_EQ(denoiser->m_ambientOcclusionBlendMode, 3);
    m_renderer->m_skyLights.Clear();
}

TEST_F(SkyLightTest, TheRayHitVariantKeepsItsPassCountAndDividesTheBrightness)
{
    TracedSky();
    m_sky.m_samplesPerPixel = 4;
    m_context.SubSampling() = 1;
    m_context.SamplesPerStep() = 3;
    Fwd::DualLevelBrickmap::s_placeholderAllMiss = true;
    m_renderer->m_skyLights.PushBack(m_entry);
    Fwd::DeferredGBufferSample sample;
    std::memset(&sample, 0, sizeof(sample));
    sample.m_worldNormal[1] = 1.0f;
    sample.m_viewDirection[1] = 1.0f;
    sample.m_faceNormal = Fwd::Pack10BitUnorm3(0.5f, 1.0f, 0.5f);
    sample.m_objectId = 200;
    sample.m_diffuseColour[0] = uint32_t(Core::FloatToHalf(0.5f)) | uint32_t(Core::FloatToHalf(0.5f)) << 16;
    sample.m_diffuseColour[1] = uint32_t(Core::FloatToHalf(0.5f)) | uint32_t(Core::FloatToHalf(1.0f)) << 16;
    std::vector<Fwd::DeferredGBufferSample> samples(300, sample);
    const uint32_t count[4] = {300, 0, 0, 0};
    D3D11::StructuredBuffer* sampleBuffer = Buffer(300, sizeof(sample), samples.data());
    D3D11::StructuredBuffer* countBuffer = Buffer(4, 4, count);
    D3D11::StructuredBuffer* output = Buffer(300, 8, nullptr, true);
    EffectLog log;
    m_renderer->LightRayResults(output, m_context, *m_manager, sampleBuffer, countBuffer, *m_layer, 0);
    EXPECT_EQ(log.Dispatches("GenerateAORaysCSBuffers"), 4u);
    EXPECT_EQ(log.Values("SAMPLECOUNT"), (std::vector<uint32_t>{4}));
    EXPECT_FLOAT_EQ(GetFloat(Ray(), "BRIGHTNESS"), 2.0f * 0.75f / 4.0f);
    EXPECT_FLOAT_EQ(GetFloat(Ray(), "SPECULARBRIGHTNESS"), 0.75f / 4.0f);
    const std::vector<uint32_t> channel = log.Values("COMPOSITEAMBIENTOCCLUSIONCHANNEL");
    ASSERT_FALSE(channel.empty());
    EXPECT_EQ(channel.back(), 1u);
    // Every sample sees the whole unoccluded sky: albedo x 2 x brightness.
    const std::vector<uint8_t> bytes = ReadBuffer(*output);
    for (uint32_t i = 0; i < 300; i += 37) {
        uint32_t w[2];
        std::memcpy(w, bytes.data() + i * 8, 8);
        EXPECT_NEAR(Core::HalfToFloat(uint16_t(w[0] & 0xFFFF)), 0.5f * 1.5f, 0.015f) << i;
    }
    m_renderer->m_skyLights.Clear();
}

} // namespace DeferredSkyLightTests
