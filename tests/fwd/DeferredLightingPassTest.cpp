// The deferred lighting pass driven over a small G-buffer with stand-in kernels: how the
// light lists are cut into batches and dispatched, the shadowed groups of four, the layer
// skip rules, the lighting jobs, the denoiser history and the volumetric record.
#include "fwd/DeferredRenderer.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/DualLevelBrickmap.h"
#include "fwd/LightNode.h"
#include "fwd/LightList.h"
#include "fwd/LightingRenderJob.h"
#include "fwd/RaytracerDenoiser.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/TiledVolumetricLighting.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "tests/LogCapture.h"

#include "FwdGpuTest.h"
#include "GBufferTestWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace DeferredLightingPassTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;

// Every technique the pass looks up, as kernels that do nothing except the two below: the
// culling kernels append one job, and the batch lighting kernel copies the red colour of
// the four batch records (each 512 bytes: 32 float4, colour at float4 20) out.
const char* const kStandInEffect = R"(
AppendStructuredBuffer<uint4> Jobs : RWLIGHTTILEJOBBUFFER;
float4 DeferredLightBatch[128] : DEFERREDLIGHTBATCH;
RWStructuredBuffer<float> BatchOut;
[numthreads(1, 1, 1)] void NothingCS() {}
[numthreads(1, 1, 1)] void CullCS() { Jobs.Append(uint4(0, 1, 0, 0)); }
[numthreads(1, 1, 1)] void BatchCS()
{
    for (uint k = 0; k < 4; ++k)
        BatchOut[k] = DeferredLightBatch[k * 32 + 20].x;
}
#define T(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, NothingCS())); } }
#define C(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, CullCS())); } }
T(EvaluateSpotLightPBLTiles) T(EvaluatePointLightPBLTiles) T(EvaluateMultiPointLightTiles)
T(EvaluateMeshAreaLightTiles) T(EvaluateAreaLightPBLTiles) T(EvaluateAreaLightLTCTiles)
T(GenerateLighting) T(EvaluateMultiPointLightTilesShadowed) T(EvaluateUnshadowedDirectionalLights)
technique11 EvaluateLightBatchPBL { pass P0 { SetComputeShader(CompileShader(cs_5_0, BatchCS())); } }
C(EvaluateVisibleTilesForLight) C(EvaluateVisibleTilesForMultiPointLight) C(EvaluateVisibleTilesForShadowSpotLight)
C(EvaluateVisibleTilesForMinMaxShadowSpotLight) C(EvaluateVisibleTilesForDirectionalLight)
C(EvaluateVisibleTilesForMeshAreaLight) C(EvaluateVisibleLightBatchTiles) C(EvaluateVisibleLightsPerTile)
T(GenerateLightingAreaLights) C(AnalyseRimLightingTiles) T(GenerateRimLighting)
)";

bool Asserted(const Orvane::Test::LogCapture& capture, const std::string& expression)
{
    for (const auto& record : capture.Records())
        if (record.level == 2 && record.file == "DeferredRenderer" && record.expression == expression)
            return true;
    return false;
}

// What the effects of the pass were told: values set by semantic, techniques dispatched.
class PassLog : public Fwd::ShaderTestHook {
public:
    PassLog() { Fwd::BaseShader::SetTestHook(this); }
    ~PassLog() override { Fwd::BaseShader::SetTestHook(nullptr); }
    PassLog(const PassLog&) = delete;
    PassLog& operator=(const PassLog&) = delete;

    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kSetBySemantic)
            m_sets.push_back({std::string(event.m_key), event.m_shader, event.m_values[0]});
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique && event.m_found)
            m_selected = std::string(event.m_key);
        if (event.m_kind == Fwd::ShaderEvent::kDispatchIndirect || event.m_kind == Fwd::ShaderEvent::kDispatch)
            m_dispatched.push_back(m_selected);
    }
    // The values set under a semantic on one effect, in order.
    std::vector<uint32_t> Values(const std::string& semantic, const Fwd::BaseShader* shader) const
    {
        std::vector<uint32_t> out;
        for (const Set& s : m_sets)
            if (s.key == semantic && s.shader == shader)
                out.push_back(s.value);
        return out;
    }
    size_t Dispatches(const std::string& technique) const
    {
        size_t n = 0;
        for (const std::string& t : m_dispatched)
            n += t == technique ? 1 : 0;
        return n;
    }
    void Clear()
    {
        m_sets.clear();
        m_dispatched.clear();
    }

    struct Set {
        std::string key;
        const Fwd::BaseShader* shader;
        uint32_t value;
    };
    std::vector<Set> m_sets;
    std::vector<std::string> m_dispatched;
    std::string m_selected;
};

// Records the layers a lighting job is asked to light.
class RecordingJob : public Fwd::LightingRenderJob {
public:
    void ApplyLayerLighting(Fwd::RenderContext&, Fwd::RenderManager&, Fwd::RenderLayer& layer) override
    {
        m_layers.push_back(&layer);
    }
    std::vector<Fwd::RenderLayer*> m_layers;
};

// A renderer whose shadow-buffer step hands out prepared tile shadow textures and counts
// its calls.
class HookedRenderer : public Fwd::DeferredRenderer {
public:
    D3D11::Texture* GenerateShadowBuffersLayer(D3D11::Texture** depth, Fwd::RenderContext&, Fwd::RenderManager&,
                                               Fwd::RenderLayer& layer, DeferredLightList&, uint32_t first) override
    {
        m_shadowCalls.push_back(first);
        D3D11::RenderTargetCache* cache = D3D11::RenderDevice::GetD3D11Instance()->GetRenderTargetCache();
        const uint32_t w = layer.m_colourBuffer->GetWidth();
        const uint32_t h = layer.m_colourBuffer->GetHeight();
        *depth = cache->LockTexture(w, h, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, 1, true, Gpu::FORMAT_R32_FLOAT);
        return cache->LockTexture(w, h, Gpu::FORMAT_R8G8B8A8_TYPELESS, Gpu::FORMAT_R8G8B8A8_UNORM, 1, true,
                                  Gpu::FORMAT_R32_UINT);
    }
    std::vector<uint32_t> m_shadowCalls;
};

class LightingPassTest : public Orvane::Test::FwdGpuTest {
protected:
    static constexpr uint32_t kSize = 64;

    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_viewportRect = m_context.m_outputRect;
        m_renderer = new HookedRenderer();
        for (Fwd::RenderLayer*& layer : m_layers) {
            layer = new Fwd::RenderLayer();
            layer->m_deferred = 1;
        }
        m_manager->m_usedLayers.PushBack(m_layers[0]);
        WriteGBuffer(*m_layers[0]);
        m_renderer->GenerateTileLists(m_context);
        ASSERT_NE(m_layers[0]->GetTileDispatchArgs(), nullptr);

        m_effect = new Fwd::BaseShader();
        ASSERT_TRUE(m_effect->CreateFromSource("standin.fx", kStandInEffect, std::strlen(kStandInEffect), nullptr,
                                               nullptr, 0))
            << m_effect->GetErrorText();
        // Separate effects per slot so the log can tell them apart.
        m_tile = new Fwd::BaseShader();
        ASSERT_TRUE(m_tile->CreateFromSource("tile.fx", kStandInEffect, std::strlen(kStandInEffect), nullptr, nullptr, 0));
        m_area = new Fwd::BaseShader();
        ASSERT_TRUE(m_area->CreateFromSource("area.fx", kStandInEffect, std::strlen(kStandInEffect), nullptr, nullptr, 0));
        m_renderer->m_deferredLightingShader.m_active = m_effect;
        m_renderer->m_tileCullingShader.m_active = m_tile;
        m_renderer->m_areaLightShader.m_active = m_area;
        m_renderer->m_rimLightingShader.m_active = m_effect;
        m_batchOut = new D3D11::StructuredBuffer();
        ASSERT_TRUE(m_batchOut->Create(4, 4, false, true, nullptr));
        m_effect->GetParameterByName("BatchOut")->SetUnorderedAccessView(m_batchOut->GetUAV());
    }

    void TearDown() override
    {
        for (Fwd::DeferredRenderer::EffectSlot* slot :
             {&m_renderer->m_deferredLightingShader, &m_renderer->m_tileCullingShader,
              &m_renderer->m_areaLightShader, &m_renderer->m_rimLightingShader})
            slot->m_active = nullptr;
        m_manager->m_usedLayers.Clear();
        for (Fwd::RenderLayer* layer : m_layers) {
            layer->ReleaseGBuffer();
            delete layer;
        }
        delete m_renderer;
        for (D3D11::Shader* shader : {static_cast<D3D11::Shader*>(m_effect), static_cast<D3D11::Shader*>(m_tile),
                                      static_cast<D3D11::Shader*>(m_area)})
            if (shader)
                shader->Release();
        if (m_batchOut)
            m_batchOut->Release();
        m_manager->BeginFrame(); // drops the frame's lighting jobs
        for (RecordingJob* job : m_jobs)
            job->Release();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    void WriteGBuffer(Fwd::RenderLayer& layer)
    {
        std::vector<Fwd::GBufferTestValue> values(kSize * kSize, Orvane::Test::MakeGBufferValue(1, 1, 1, true));
        const float background[4] = {0, 0, 0, 0};
        Orvane::Test::WriteTestGBuffer(*m_device, layer, kSize, 1, values, float(kSize), float(kSize), background);
    }

    static Fwd::DeferredLightEntry Light(int32_t type, float red = 1.0f)
    {
        Fwd::DeferredLightEntry entry;
        entry.m_light.m_type = type;
        entry.m_light.m_colour[0] = red;
        return entry;
    }

    void Add(Fwd::DeferredRenderer::DeferredLightList& list, uint32_t count, int32_t type)
    {
        for (uint32_t i = 0; i < count; ++i)
            list.PushBack(Light(type, float(i + 1)));
    }

    RecordingJob* Job(std::vector<Fwd::RenderLayer*> layers)
    {
        auto* job = new RecordingJob();
        for (Fwd::RenderLayer* layer : layers)
            job->AddRenderLayer(layer);
        m_manager->AddLightingJob(job);
        m_jobs.push_back(job);
        return job;
    }

    static std::vector<uint32_t> ReadWords(Gpu::Buffer* buffer, uint32_t bytes, uint32_t count)
    {
        std::vector<uint32_t> words(count, 0xDEADBEEFu);
        auto* staging = new D3D11::StructuredBuffer();
        if (count * 4 <= bytes && staging->CreateStaging(bytes / 4, 4)) {
            D3D11::RenderDevice::CurrentContext()->CopyResource(staging->GetBuffer(), buffer);
            if (const void* data = staging->LockRead(true)) {
                std::memcpy(words.data(), data, count * 4);
                staging->Unlock();
            }
        }
        staging->Release();
        return words;
    }

    std::vector<float> BatchOut()
    {
        const std::vector<uint8_t> bytes = ReadBuffer(*m_batchOut);
        std::vector<float> out(4);
        std::memcpy(out.data(), bytes.data(), 16);
        return out;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer* m_layers[2] = {nullptr, nullptr};
    HookedRenderer* m_renderer = nullptr;
    Fwd::BaseShader* m_effect = nullptr;
    Fwd::BaseShader* m_tile = nullptr;
    Fwd::BaseShader* m_area = nullptr;
    D3D11::StructuredBuffer* m_batchOut = nullptr;
    std::vector<RecordingJob*> m_jobs;
};

TEST_F(LightingPassTest, UnshadowedLightsGoInBatchesOfSixteenAndAreaLightsOfThirtyTwo)
{
    PassLog log;
    Add(m_renderer->m_unshadowedLights, 17, 1);
    Add(m_renderer->m_unshadowedAreaLights, 33, 3);
    m_renderer->RenderLighting(m_context, *m_manager, *m_layers[0]);
    EXPECT_EQ(log.Values("NUMDEFERREDLIGHTS", m_tile), (std::vector<uint32_t>{16, 1, 32, 1}));
    EXPECT_EQ(log.Values("AFFECTINGTILEDLIGHTMASK", m_tile), (std::vector<uint32_t>{0xFFFFu, 1u, ~0u, 1u}));
    EXPECT_EQ(log.Dispatches("GenerateLighting"), 2u);
    EXPECT_EQ(log.Dispatches("GenerateLightingAreaLights"), 2u);
    EXPECT_EQ(log.Dispatches("EvaluateVisibleLightsPerTile"), 4u);
}

TEST_F(LightingPassTest, BatchWithoutIncludedLightsBindsButDispatchesNothing)
{
    PassLog log;
    Add(m_renderer->m_unshadowedLights, 16, 1);
    // Lights bound to another layer are not this layer's.
    for (uint32_t i = 0; i < 16; ++i)
        m_renderer->m_unshadowedLights.At(i)->m_lightLayer = m_layers[1];
    m_renderer->RenderLighting(m_context, *m_manager, *m_layers[0]);
    EXPECT_EQ(log.Values("NUMDEFERREDLIGHTS", m_tile), (std::vector<uint32_t>{16}));
    EXPECT_EQ(log.Values("NUMDEFERREDLIGHTS", m_effect), (std::vector<uint32_t>{16}));
    EXPECT_TRUE(log.Values("AFFECTINGTILEDLIGHTMASK", m_tile).empty());
    EXPECT_EQ(log.Dispatches("EvaluateVisibleLightsPerTile"), 0u);
    EXPECT_EQ(log.Dispatches("GenerateLighting"), 0u);

    // One included light of the batch gives its bit only.
    log.Clear();
    m_renderer->m_unshadowedLights.At(5)->m_lightLayer = m_layers[0];
    m_renderer->RenderLighting(m_context, *m_manager, *m_layers[0]);
    EXPECT_EQ(log.Values("AFFECTINGTILEDLIGHTMASK", m_tile), (std::vector<uint32_t>{1u << 5}));
    EXPECT_EQ(log.Dispatches("GenerateLighting"), 1u);
}

TEST_F(LightingPassTest, ShadowedLightsGoInGroupsOfFourWithUnusedRecordsZeroed)
{
    PassLog log;
    Fwd::LightNode node;
    Add(m_renderer->m_shadowMappedLights, 5, 1);
    for (uint32_t i = 0; i < 5; ++i)
        m_renderer->m_shadowMappedLights.At(i)->m_light.m_node = &node;
    m_renderer->RenderLighting(m_context, *m_manager, *m_layers[0]);
    EXPECT_EQ(m_renderer->m_batchedShadowLights.GetCount(), 5u);
    EXPECT_EQ(m_renderer->m_shadowCalls, (std::vector<uint32_t>{0, 4}));
    EXPECT_EQ(log.Values("NUMLIGHTSINBATCH", m_tile), (std::vector<uint32_t>{4, 1}));
    EXPECT_EQ(log.Values("DEFERREDLIGHTBATCHSIZE", m_effect), (std::vector<uint32_t>{4, 4}));
    EXPECT_EQ(log.Dispatches("EvaluateVisibleLightBatchTiles"), 2u);
    EXPECT_EQ(log.Dispatches("EvaluateLightBatchPBL"), 2u);
    // The last group holds light 5 alone: the other three records are zero, not the
    // previous group's lights.
    ASSERT_NE(m_effect->GetParameterBySemantic("DEFERREDLIGHTBATCH"), nullptr);
    const std::vector<float> out = BatchOut();
    EXPECT_GT(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_EQ(out[3], 0.0f);
}

TEST_F(LightingPassTest, IESSpotGoesAloneAndMultiPointNeedsItsLightList)
{
    PassLog log;
    Fwd::LightNode node;
    D3D11::Texture* ies = Cache()->LockTexture(4, 4, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R8G8B8A8_UNORM, 1,
                                               false, 0);
    ASSERT_NE(ies, nullptr);
    Fwd::DeferredLightEntry spot = Light(2);
    spot.m_light.m_iesTexture = ies;
    spot.m_light.m_node = &node;
    Fwd::DeferredLightEntry plain = Light(2);
    plain.m_light.m_node = &node;
    Fwd::DeferredLightEntry multi = Light(7);
    multi.m_light.m_node = &node;
    m_renderer->m_shadowMappedLights.PushBack(spot);
    m_renderer->m_shadowMappedLights.PushBack(plain);
    m_renderer->m_shadowMappedLights.PushBack(multi);
    m_renderer->RenderLighting(m_context, *m_manager, *m_layers[0]);
    EXPECT_EQ(m_renderer->m_singleShadowLights.GetCount(), 1u);
    EXPECT_EQ(m_renderer->m_batchedShadowLights.GetCount(), 1u);
    EXPECT_EQ(log.Dispatches("EvaluateSpotLightPBLTiles"), 1u);
    EXPECT_EQ(log.Dispatches("EvaluateVisibleTilesForShadowSpotLight"), 1u);
    EXPECT_EQ(log.Dispatches("EvaluateLightBatchPBL"), 1u);
    EXPECT_EQ(log.Dispatches("EvaluateMultiPointLightTiles"), 0u);
    EXPECT_EQ(log.Dispatches("EvaluateVisibleTilesForMultiPointLight"), 0u);
    Cache()->UnlockTexture(ies);
}

TEST_F(LightingPassTest, LayerRulesLightingJobsAndDenoiserHistory)
{
    Fwd::RenderLayer& lit = *m_layers[0];
    Fwd::RenderLayer& other = *m_layers[1];
    m_manager->m_usedLayers.PushBack(&other);
    WriteGBuffer(other);
    RecordingJob* everyLayer = Job({});
    RecordingJob* onlyOther = Job({&other});

    struct Case {
        const char* what;
        uint8_t filled, deferred;
        int32_t lighting;
        bool dropNormal;
        bool lit;
    };
    const Case cases[] = {
        {"lit", 1, 1, 1, false, true},
        {"G-buffer not filled", 0, 1, 1, false, false},
        {"not deferred", 1, 0, 1, false, false},
        {"lighting off", 1, 1, 0, false, false},
        {"no normal target", 1, 1, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        everyLayer->m_layers.clear();
        onlyOther->m_layers.clear();
        other.m_gBufferFilled = c.filled;
        other.m_deferred = c.deferred;
        other.m_useLighting = c.lighting;
        D3D11::RenderTarget* normal = other.m_normalBuffer;
        if (c.dropNormal)
            other.m_normalBuffer = nullptr;
        m_renderer->LightLayers(m_context);
        other.m_normalBuffer = normal;
        // The first layer is always lit, by the job for every layer only.
        EXPECT_EQ(everyLayer->m_layers.front(), &lit);
        const bool otherLit = everyLayer->m_layers.size() == 2;
        EXPECT_EQ(otherLit, c.lit);
        EXPECT_EQ(onlyOther->m_layers.size(), c.lit ? 1u : 0u);
        if (c.lit) {
            EXPECT_EQ(onlyOther->m_layers[0], &other);
        }
    }

    // Without ray-traced lights or sky the denoiser history goes back.
    Fwd::RaytracerDenoiser* denoiser = lit.GetLightingDenoiser(true);
    ASSERT_NE(denoiser, nullptr);
    denoiser->m_history[0].m_count = 3;
    m_renderer->RenderLighting(m_context, *m_manager, lit);
    EXPECT_EQ(denoiser->m_history[0].m_count, 0u);

    // A ray-traced light hands the denoiser the quality's pixels per ray (100 / 25), or one
    // when the frame accumulates over passes or the denoiser over samples.
    Fwd::LightNode node;
    Fwd::DeferredLightEntry traced = Light(1);
    traced.m_light.m_node = &node;
    m_renderer->m_raytracedLights.PushBack(traced);
    const uint32_t quality = Fwd::DualLevelBrickmap::s_quality;
    Fwd::DualLevelBrickmap::s_quality = 25;
    struct PixelsCase {
        const char* what;
        uint32_t samplesPerStep, accumulated, pixelsPerRay;
    };
    const PixelsCase pixelCases[] = {{"one pass", 1, 0, 4}, {"four passes", 4, 0, 1}, {"accumulated", 1, 2, 1}};
    for (const PixelsCase& c : pixelCases) {
        SCOPED_TRACE(c.what);
        m_context.SubSampling() = 1;
        m_context.SamplesPerStep() = c.samplesPerStep;
        m_context.TimeSteps() = 1;
        denoiser->m_accumulationCounters[0] = c.accumulated;
        denoiser->m_pixelsPerRay = 0;
        m_renderer->RenderLighting(m_context, *m_manager, lit);
        EXPECT_EQ(denoiser->m_pixelsPerRay, c.pixelsPerRay);
    }
    Fwd::DualLevelBrickmap::s_quality = quality;
    m_context.SubSampling() = 0;
    m_renderer->m_raytracedLights.Clear();
}

TEST_F(LightingPassTest, VolumetricRecordSeesTheScatteringLights)
{
    Fwd::TiledVolumetricLighting record;
    m_layers[0]->m_volumetricLighting = &record;
    Add(m_renderer->m_unshadowedLights, 3, 1);
    Add(m_renderer->m_unshadowedAreaLights, 2, 3);
    m_renderer->m_unshadowedLights.At(0)->m_light.m_scatteringIntensity = 1.0f;
    m_renderer->m_unshadowedLights.At(2)->m_light.m_scatteringIntensity = 0.5f;
    m_renderer->m_unshadowedAreaLights.At(1)->m_light.m_scatteringIntensity = 2.0f;
    Fwd::LightNode node;
    Fwd::DeferredLightEntry spot = Light(2);
    spot.m_light.m_node = &node;
    spot.m_light.m_scatteringIntensity = 1.0f;
    m_renderer->m_shadowMappedLights.PushBack(spot);
    m_renderer->RenderLighting(m_context, *m_manager, *m_layers[0]);
    EXPECT_EQ(record.m_acceptedLights, 4u);
    EXPECT_EQ(record.m_layer, nullptr); // closed again
    m_layers[0]->m_volumetricLighting = nullptr;
}

TEST_F(LightingPassTest, MissingTechniquesAreReportedAndThePassGoesOn)
{
    Orvane::Test::LogCapture capture;
    RecordingJob* job = Job({});
    Fwd::BaseShader* empty = new Fwd::BaseShader();
    const char* source = "[numthreads(1,1,1)] void CS() {}\ntechnique11 Other { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }\n";
    ASSERT_TRUE(empty->CreateFromSource("empty.fx", source, std::strlen(source), nullptr, nullptr, 0));
    m_renderer->m_deferredLightingShader.m_active = empty;
    m_renderer->m_skyLightShader.m_active = empty;
    Add(m_renderer->m_unshadowedLights, 2, 1);
    m_renderer->RenderLighting(m_context, *m_manager, *m_layers[0]);
    for (const char* text : {"evaluateSpotLightPBLTech != 0", "generateLightingTech != 0",
                             "evaluateMultiPointLightTilesShadowedTech != 0", "evaluateSkyLightTech != 0",
                             "evaluateSkyLightPointCacheTech != 0"})
        EXPECT_TRUE(Asserted(capture, text)) << text;
    EXPECT_FALSE(Asserted(capture, "evaluateVisibleTiledLightsTech != 0"));
    EXPECT_EQ(job->m_layers.size(), 1u);
    m_renderer->m_deferredLightingShader.m_active = m_effect;
    m_renderer->m_skyLightShader.m_active = nullptr;
    empty->Release();
}

// With the per-dimension group limit lowered to 8, the 64 x 64 layer's lighting and
// per-tile dispatches fold into rows of 8 groups and light the same pixels.
TEST_F(LightingPassTest, FoldedDispatchesLightTheSamePixels)
{
    for (Fwd::DeferredRenderer::EffectSlot* slot :
         {&m_renderer->m_deferredLightingShader, &m_renderer->m_tileCullingShader, &m_renderer->m_areaLightShader,
          &m_renderer->m_rimLightingShader}) {
        slot->m_active = nullptr;
        ASSERT_NE(slot->Use(), nullptr);
    }
    Fwd::MaterialProperties material;
    std::memset(&material, 0, sizeof(material));
    material.m_roughness = 0.5f;
    material.m_specularity = 0.5f;
    auto* materials = new D3D11::StructuredBuffer();
    ASSERT_TRUE(materials->Create(1, sizeof(material), false, false, &material));
    m_layers[0]->m_materialParametersBuffer = materials;
    m_layers[0]->m_specularScale = 0.0f; // no rim pass: the directional dispatch comes last

    Fwd::LightListEntry directional;
    directional.m_record.m_type = 0;
    directional.m_record.m_direction = Orvane::Core::Vector3(0.0f, 0.0f, -1.0f);
    directional.m_record.m_applySpecular = 0;
    Fwd::LightListEntry point;
    point.m_record.m_type = 1;
    point.m_record.m_position = Orvane::Core::Vector3(0.2f, 0.1f, 2.0f);
    point.m_record.m_lightMatrix.SetTranslation(0.2f, 0.1f, 2.0f);
    point.m_record.m_attenuation = 100.0f;
    point.m_record.m_falloffMode = 1;
    for (Fwd::LightListEntry* light : {&directional, &point})
        for (int c = 0; c < 4; ++c)
            light->m_record.m_colour[c] = 0.5f;
    m_context.m_lights.PushBack(directional);
    m_context.m_lights.PushBack(point);
    m_renderer->CollectLights(m_context);
    ASSERT_EQ(m_renderer->m_unshadowedLights.GetCount(), 1u);
    ASSERT_EQ(m_renderer->m_numDirectionalLights, 1u);

    PassLog log;
    std::vector<uint8_t> lit[2];
    for (uint32_t limit : {0u, 8u}) {
        D3D11::GenerateDrawCall::SetMaxGroupsPerDimension(limit);
        m_renderer->GenerateTileLists(m_context);
        m_renderer->RenderLighting(m_context, *m_manager, *m_layers[0]);
        ASSERT_NE(m_layers[0]->m_msaaLightingBuffer, nullptr);
        lit[limit ? 1 : 0] = ReadBuffer(*m_layers[0]->m_msaaLightingBuffer);
        const std::vector<uint32_t> args = ReadWords(m_renderer->m_dispatchArgs->GetBuffer(), 16, 3);
        // The last dispatch is the directional lights': one group for each of the 64 tiles.
        EXPECT_EQ(args, limit ? (std::vector<uint32_t>{8, 8, 1}) : (std::vector<uint32_t>{64, 1, 1}));
    }
    D3D11::GenerateDrawCall::SetMaxGroupsPerDimension(0);
    const std::vector<uint32_t> widths = log.Values("DISPATCHFOLDWIDTH", m_renderer->m_deferredLightingShader.m_active);
    EXPECT_EQ(widths, (std::vector<uint32_t>{65535u, 8u}));
    ASSERT_EQ(lit[0].size(), lit[1].size());
    EXPECT_TRUE(lit[0] == lit[1]);
    size_t nonZero = 0;
    for (uint8_t b : lit[0])
        nonZero += b != 0 ? 1 : 0;
    EXPECT_GT(nonZero, lit[0].size() / 4);
    m_layers[0]->m_materialParametersBuffer = nullptr;
    materials->Release();
}

} // namespace DeferredLightingPassTests
