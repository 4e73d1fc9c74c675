// Ray-hit lighting over sample buffers written by the test: the built-in samples effect
// against the lighting model's C++ reference, the batches and bindings the renderer makes,
// the generated dispatch arguments, the shadow words of the ray-hit shadow buffer and the
// frame's lighting jobs.
#include "fwd/DeferredRenderer.h"

#include "Core/Math/Half.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Format.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredLightingModel.h"
#include "fwd/DualLevelBrickmap.h"
#include "fwd/LightList.h"
#include "fwd/LightNode.h"
#include "fwd/LightingRenderJob.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "tests/LogCapture.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace DeferredRayHitLightingTests {

namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Fwd = Orvane::Fwd;
using Vec = Core::Vector3;

void PackRGBA16(uint32_t out[2], float r, float g, float b, float a)
{
    out[0] = uint32_t(Core::FloatToHalf(r)) | uint32_t(Core::FloatToHalf(b)) << 16;
    out[1] = uint32_t(Core::FloatToHalf(g)) | uint32_t(Core::FloatToHalf(a)) << 16;
}

struct SampleSpec {
    Vec position;
    Vec normal;
    Vec albedo;
    float roughness;
    float metallicness;
    float specularity;
    Vec view;
};

Fwd::DeferredGBufferSample MakeSample(const SampleSpec& s)
{
    Fwd::DeferredGBufferSample g;
    std::memset(&g, 0, sizeof(g));
    Vec n = s.normal;
    n.Normalise();
    Vec v = s.view;
    v.Normalise();
    const float p[3] = {s.position.x, s.position.y, s.position.z};
    std::memcpy(g.m_worldPosition, p, sizeof(p));
    g.m_worldNormal[0] = n.x;
    g.m_worldNormal[1] = n.y;
    g.m_worldNormal[2] = n.z;
    g.m_objectId = 3;
    PackRGBA16(g.m_diffuseColour, s.albedo.x, s.albedo.y, s.albedo.z, 1.0f);
    PackRGBA16(g.m_specularColour, 1.0f, 1.0f, 1.0f, s.specularity);
    g.m_roughness = s.roughness;
    g.m_metallicness = s.metallicness;
    g.m_viewDirection[0] = v.x;
    g.m_viewDirection[1] = v.y;
    g.m_viewDirection[2] = v.z;
    g.m_faceNormal = Fwd::Pack10BitUnorm3(n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f);
    return g;
}

Fwd::DeferredShadingInput Surface(const SampleSpec& s)
{
    Fwd::DeferredShadingInput in;
    in.m_albedo = s.albedo;
    in.m_metallicness = s.metallicness;
    in.m_roughness = s.roughness;
    in.m_specularity = s.specularity;
    in.m_normal = s.normal;
    in.m_normal.Normalise();
    in.m_view = s.view;
    in.m_view.Normalise();
    return in;
}

Fwd::DeferredLightEntry PointLight(Vec position, Vec colour, float reach)
{
    Fwd::DeferredLightEntry e;
    e.m_light.Init();
    e.m_light.m_type = 1;
    e.m_light.m_position = position;
    e.m_light.m_colour[0] = colour.x;
    e.m_light.m_colour[1] = colour.y;
    e.m_light.m_colour[2] = colour.z;
    e.m_light.m_colour[3] = 1.0f;
    e.m_light.m_innerAttenuation = 0.5f;
    e.m_light.m_attenuation = reach;
    e.m_light.m_falloffPower = 1.5f;
    return e;
}

// Records what the renderer tells the effects.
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

class RecordingJob : public Fwd::LightingRenderJob {
public:
    void ApplyRayResultLighting(D3D11::StructuredBuffer* output, Fwd::RenderContext&, Fwd::RenderManager&,
                                D3D11::StructuredBuffer* samples, D3D11::StructuredBuffer* count, Fwd::RenderLayer& layer,
                                uint32_t kind) override
    {
        m_calls.push_back({output, samples, count, &layer, kind});
    }
    struct Call {
        D3D11::StructuredBuffer* output;
        D3D11::StructuredBuffer* samples;
        D3D11::StructuredBuffer* count;
        Fwd::RenderLayer* layer;
        uint32_t kind;
    };
    std::vector<Call> m_calls;
};

// A renderer whose ray-hit shadow buffer and traced lights are seen by the test.
class HookedRenderer : public Fwd::DeferredRenderer {
public:
    void RaytraceLightsourceCSBuffer(D3D11::StructuredBuffer*, Fwd::RenderContext&, Fwd::RenderManager&,
                                     D3D11::StructuredBuffer*, D3D11::StructuredBuffer*, Fwd::RenderLayer&, uint32_t,
                                     Fwd::DeferredLightEntry& entry, bool) override
    {
        m_traced.push_back(entry.m_light.m_type);
    }
    std::vector<int32_t> m_traced;
};

class RayHitLightingTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_renderer = new HookedRenderer();
        ASSERT_NE(m_renderer->m_csBuffersShader.Use(), nullptr);
    }

    void TearDown() override
    {
        for (D3D11::StructuredBuffer* b : m_buffers)
            b->Release();
        delete m_renderer;
        m_manager->BeginFrame();
        for (RecordingJob* job : m_jobs)
            job->Release();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t stride, const void* data, bool uav = false)
    {
        auto* b = new D3D11::StructuredBuffer();
        EXPECT_TRUE(b->Create(count, stride, false, uav, data));
        m_buffers.push_back(b);
        return b;
    }

    // Lights `samples` (the first n counted) and answers the RGBA of every output element.
    std::vector<std::array<float, 4>> Light(const std::vector<Fwd::DeferredGBufferSample>& samples, uint32_t n,
                                            uint32_t capacity = 0)
    {
        D3D11::StructuredBuffer* buffer = Buffer(uint32_t(samples.size()), sizeof(Fwd::DeferredGBufferSample), samples.data());
        const uint32_t count[4] = {n, 0, 0, 0};
        D3D11::StructuredBuffer* countBuffer = Buffer(4, 4, count);
        std::vector<uint32_t> sentinel(2 * (capacity ? capacity : samples.size()), 0x3C003C00u); // 1.0 halves
        D3D11::StructuredBuffer* output = Buffer(uint32_t(sentinel.size() / 2), 8, sentinel.data(), true);
        m_renderer->LightRayResults(output, m_context, *m_manager, buffer, countBuffer, m_layer, 0);
        return Read(*output);
    }

    std::vector<std::array<float, 4>> Read(const D3D11::StructuredBuffer& output)
    {
        const std::vector<uint8_t> bytes = ReadBuffer(output);
        std::vector<std::array<float, 4>> out(bytes.size() / 8);
        for (size_t i = 0; i < out.size(); ++i) {
            uint32_t w[2];
            std::memcpy(w, bytes.data() + i * 8, 8);
            out[i] = {Core::HalfToFloat(uint16_t(w[0] & 0xFFFF)), Core::HalfToFloat(uint16_t(w[1] & 0xFFFF)),
                      Core::HalfToFloat(uint16_t(w[0] >> 16)), Core::HalfToFloat(uint16_t(w[1] >> 16))};
        }
        return out;
    }

    static std::vector<uint32_t> ReadWords(Orvane::Gpu::Buffer* buffer, uint32_t bytes, uint32_t count)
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

    static void ExpectNear(const std::array<float, 4>& got, const Vec& want, const char* what)
    {
        const float g[3] = {got[0], got[1], got[2]};
        const float w[3] = {want.x, want.y, want.z};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(g[c], w[c], 0.02f * std::fabs(w[c]) + 2e-3f) << what << " channel " << c;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer m_layer;
    HookedRenderer* m_renderer = nullptr;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
    std::vector<RecordingJob*> m_jobs;
};

const SampleSpec kSamples[] = {
    {{0, 0, 0}, {0, 1, 0}, {0.8f, 0.5f, 0.3f}, 0.4f, 0.0f, 0.5f, {0.3f, 1, 0.2f}},
    {{1, 0, 0.5f}, {0.2f, 1, 0.1f}, {0.2f, 0.7f, 0.9f}, 0.8f, 0.3f, 1.0f, {-0.5f, 1, 0}},
    {{-0.5f, 0.2f, 1}, {0, 0.5f, 1}, {1, 1, 1}, 0.2f, 1.0f, 0.5f, {0, 0.3f, 1}},
    {{2, 0, 0}, {0, -1, 0}, {1, 1, 1}, 0.5f, 0.0f, 0.5f, {0, 1, 0}}, // faces away: dark
};

TEST_F(RayHitLightingTest, PointLitSamplesMatchTheLightingModel)
{
    Fwd::DeferredLightEntry light = PointLight({0.5f, 2.0f, 0.5f}, {2.0f, 1.5f, 1.0f}, 6.0f);
    m_renderer->m_unshadowedLights.PushBack(light);
    std::vector<Fwd::DeferredGBufferSample> samples;
    for (const SampleSpec& s : kSamples)
        samples.push_back(MakeSample(s));
    // One more sample past the count: its element keeps what it held.
    samples.push_back(MakeSample(kSamples[0]));
    const auto out = Light(samples, 4);
    Fwd::DeferredLight record;
    m_renderer->PackLight(record, light, m_context);
    for (size_t i = 0; i < 4; ++i) {
        const Vec want = Fwd::DeferredEvaluatePunctualLight(record, Surface(kSamples[i]), kSamples[i].position, 1.0f);
        ExpectNear(out[i], want, "sample");
        EXPECT_EQ(out[i][3], 1.0f);
    }
    EXPECT_GT(out[0][0], 0.05f);
    EXPECT_EQ(out[3][0], 0.0f);
    EXPECT_EQ(out[4][0], 1.0f) << "the element past the count was written";
}

TEST_F(RayHitLightingTest, DispatchesFoldAndCoverEverySample)
{
    // 600 samples: 3 groups of 256; with at most 2 groups per dimension the arguments fold
    // to (2, 2, 1) and the fourth group returns.
    Fwd::DeferredLightEntry light = PointLight({0, 3, 0}, {1, 1, 1}, 10.0f);
    m_renderer->m_unshadowedLights.PushBack(light);
    std::vector<Fwd::DeferredGBufferSample> samples(600, MakeSample(kSamples[0]));
    for (uint32_t limit : {0u, 2u}) {
        SCOPED_TRACE(limit);
        D3D11::GenerateDrawCall::SetMaxGroupsPerDimension(limit);
        const auto out = Light(samples, 600);
        const std::vector<uint32_t> groups = ReadWords(m_renderer->m_rayHitDispatchArgs->GetBuffer(), 16, 3);
        EXPECT_EQ(groups[0], limit ? 2u : 3u);
        EXPECT_EQ(groups[1], limit ? 2u : 1u);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i][0], out[0][0], 1e-3f) << i;
        EXPECT_GT(out[0][0], 0.0f);
    }
    D3D11::GenerateDrawCall::SetMaxGroupsPerDimension(0);
}

TEST_F(RayHitLightingTest, UnshadowedLightsGoInBatchesOf32)
{
    for (uint32_t i = 0; i < 33; ++i)
        m_renderer->m_unshadowedLights.PushBack(PointLight({0, 2, 0}, {0.01f, 0.01f, 0.01f}, 5.0f));
    EffectLog log;
    std::vector<Fwd::DeferredGBufferSample> samples(1, MakeSample(kSamples[0]));
    Light(samples, 1);
    EXPECT_EQ(log.Values("NUMDEFERREDLIGHTS"), (std::vector<uint32_t>{32, 1}));
    EXPECT_EQ(log.Values("AFFECTINGTILEDLIGHTMASK"), (std::vector<uint32_t>{0xFFFFFFFFu, 1u}));
    EXPECT_EQ(log.Dispatches("GenerateLighting"), 2u);
    EXPECT_EQ(log.Dispatches("EvaluateUnshadowedAmbientLights"), 1u);
    EXPECT_EQ(log.Dispatches("FinaliseLightingBuffer"), 1u);
    EXPECT_EQ(log.Values("USEPBGIBUFFER"), (std::vector<uint32_t>{0}));
}

TEST_F(RayHitLightingTest, PointCloudSamplesAreBoundAsPointsAndLitDiffusely)
{
    // A point at the grid centre facing up, an identity grid, a light straight above.
    Fwd::PBGIPoint point;
    point.m_position[0] = Fwd::PackPBGICoordinate(0.0f) | Fwd::PackPBGICoordinate(0.0f) << 16;
    point.m_position[1] = Fwd::PackPBGICoordinate(0.0f) | 5u << 16 | 200u << 24;
    point.m_colour = Fwd::Pack10BitUnorm3(0.5f, 1.0f, 0.25f);
    point.m_normal = Fwd::Pack10BitUnorm3(0.5f, 1.0f, 0.5f);
    Fwd::DeferredLightEntry light = PointLight({0, 2, 0}, {1, 1, 1}, 6.0f);
    m_renderer->m_unshadowedLights.PushBack(light);
    Fwd::BaseShader* effect = m_renderer->m_csBuffersShader.m_active;
    effect->SetBySemantic("GRIDTOWORLD", Core::Matrix4());
    D3D11::StructuredBuffer* points = Buffer(1, sizeof(Fwd::PBGIPoint), &point);
    const uint32_t count[4] = {1, 0, 0, 0};
    D3D11::StructuredBuffer* countBuffer = Buffer(4, 4, count);
    D3D11::StructuredBuffer* output = Buffer(1, 8, nullptr, true);
    EffectLog log;
    m_renderer->LightRayResults(output, m_context, *m_manager, points, countBuffer, m_layer, 1);
    EXPECT_EQ(log.Values("USEPBGIBUFFER"), (std::vector<uint32_t>{1}));
    Fwd::DeferredLight record;
    m_renderer->PackLight(record, light, m_context);
    Fwd::DeferredShadingInput in;
    in.m_albedo = Vec(511.0f / 1023.0f, 1.0f, 255.0f / 1023.0f);
    in.m_normal = Vec(0, 1, 0);
    in.m_view = in.m_normal;
    const Vec want = Fwd::DeferredEvaluatePunctualLight(record, in, Vec(0, 0, 0), 0.0f);
    ExpectNear(Read(*output)[0], want, "point");
}

TEST_F(RayHitLightingTest, AmbientIgnoresTheLayerListsWhileUnshadowedLightsHonourThem)
{
    Fwd::LightNode excluded;
    Fwd::LightListEntry ambient;
    ambient.m_record.Init();
    ambient.m_record.m_type = 4;
    ambient.m_record.m_colour[0] = 0.25f;
    ambient.m_record.m_colour[1] = 0.5f;
    ambient.m_record.m_colour[2] = 0.75f;
    ambient.m_record.m_node = &excluded;
    m_context.m_lights.PushBack(ambient);
    Fwd::DeferredLightEntry point = PointLight({0, 2, 0}, {5, 5, 5}, 6.0f);
    point.m_light.m_node = &excluded;
    m_renderer->m_unshadowedLights.PushBack(point);
    m_layer.m_excludedLights.PushBack(&excluded);
    m_layer.m_ambientColour[0] = 0.5f;
    SampleSpec spec = kSamples[0];
    spec.albedo = Vec(0.5f, 0.5f, 0.5f);
    const auto out = Light({MakeSample(spec)}, 1);
    ExpectNear(out[0], Vec(0.5f * (0.25f + 0.5f), 0.5f * 0.5f, 0.5f * 0.75f), "ambient only");
}

TEST_F(RayHitLightingTest, ShadowedDirectionalLightIsTracedWithATracerElseLitFromTheDirectionalBuffer)
{
    Fwd::LightNode node;
    Fwd::DualLevelBrickmap tracer;
    for (bool withTracer : {true, false}) {
        SCOPED_TRACE(withTracer);
        m_context.m_lights.Clear();
        Fwd::LightListEntry entry;
        entry.m_record.Init();
        entry.m_record.m_type = 0;
        entry.m_record.m_castsShadows = 1;
        entry.m_record.m_direction = Vec(0, -1, 0);
        entry.m_record.m_colour[0] = entry.m_record.m_colour[1] = entry.m_record.m_colour[2] = 1.0f;
        entry.m_record.m_node = &node;
        m_context.m_lights.PushBack(entry);
        m_context.m_brickMap = withTracer ? &tracer : nullptr;
        m_renderer->m_traced.clear();
        m_renderer->CollectLights(m_context);
        EffectLog log;
        SampleSpec spec = kSamples[0];
        spec.metallicness = 0.0f;
        const auto out = Light({MakeSample(spec)}, 1);
        EXPECT_EQ(m_renderer->m_traced, withTracer ? std::vector<int32_t>{0} : std::vector<int32_t>{});
        EXPECT_EQ(log.Dispatches("EvaluateUnshadowedDirectionalLights"), withTracer ? 0u : 1u);
        if (!withTracer) {
            EXPECT_GT(out[0][0], 0.3f);
        }
    }
    m_context.m_brickMap = nullptr;
}

TEST_F(RayHitLightingTest, LightingJobsGetTheCallWithoutALayerTest)
{
    Fwd::RenderLayer other;
    auto* job = new RecordingJob();
    job->AddRenderLayer(&other);
    m_manager->AddLightingJob(job);
    m_jobs.push_back(job);
    Light({MakeSample(kSamples[0])}, 1);
    ASSERT_EQ(job->m_calls.size(), 1u);
    EXPECT_EQ(job->m_calls[0].layer, &m_layer);
    EXPECT_EQ(job->m_calls[0].kind, 0u);
    EXPECT_NE(job->m_calls[0].output, nullptr);
    EXPECT_NE(job->m_calls[0].samples, nullptr);
}

TEST_F(RayHitLightingTest, ShadowBytesDarkenExactlyTheOccludedSamples)
{
    // A spot light's depth map: texels of the left half at the near plane (occluding), of
    // the right half at the far plane. The shadow transform puts sample x at u = x / 5.
    constexpr uint32_t kMap = 16;
    std::vector<float> depth(kMap * kMap);
    for (uint32_t y = 0; y < kMap; ++y)
        for (uint32_t x = 0; x < kMap; ++x)
            depth[y * kMap + x] = x < kMap / 2 ? 0.0f : 1.0f;
    auto* map = new D3D11::Texture();
    ASSERT_TRUE(map->Create(kMap, kMap, 1, Orvane::Gpu::FORMAT_R32_FLOAT, false, depth.data(), kMap * 4, 0, false, 0));
    Fwd::LightNode node;
    Fwd::DeferredLightEntry spot = PointLight({2.5f, 3.0f, 0.0f}, {3, 3, 3}, 20.0f);
    spot.m_light.m_type = 2;
    spot.m_light.m_direction = Vec(0, -1, 0);
    spot.m_light.m_innerConeAngle = 3.0f;
    spot.m_light.m_outerConeAngle = 3.1f;
    spot.m_light.m_castsShadows = 1;
    spot.m_light.m_shadowFar = 10.0f;
    spot.m_light.m_node = &node;
    Core::Matrix4 transform;
    std::memset(transform.m, 0, sizeof(transform.m));
    transform.m[0][0] = 1.0f;
    transform.m[3][1] = 2.5f;
    transform.m[3][3] = 5.0f;
    spot.m_light.m_auxMatrix = transform;
    spot.SetResource(Fwd::DeferredLightEntry::kShadowDepthMapSlot, map);
    // Two lights fill the batch's first two records; the second run has one, and the
    // record left from the first must not light anything.
    m_renderer->m_shadowMappedLights.PushBack(spot);
    m_renderer->m_shadowMappedLights.PushBack(spot);
    const float xs[] = {0.5f, 1.0f, 4.0f, 4.5f};
    std::vector<Fwd::DeferredGBufferSample> samples;
    for (float x : xs) {
        SampleSpec s = kSamples[0];
        s.position = Vec(x, 0, 0);
        samples.push_back(MakeSample(s));
    }
    const auto two = Light(samples, 4);
    m_renderer->m_shadowMappedLights.Clear();
    m_renderer->m_shadowMappedLights.PushBack(spot);
    const auto one = Light(samples, 4);
    Fwd::DeferredLight record;
    m_renderer->PackLight(record, spot, m_context);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        SampleSpec s = kSamples[0];
        s.position = Vec(xs[i], 0, 0);
        const Vec lit = Fwd::DeferredEvaluatePunctualLight(record, Surface(s), s.position, 1.0f);
        const Vec want = xs[i] < 2.5f ? Vec(0, 0, 0) : lit;
        ExpectNear(one[i], want, "one light");
        ExpectNear(two[i], want * 2.0f, "two lights");
    }
    m_renderer->m_shadowMappedLights.Clear();
    map->Release();
}

} // namespace DeferredRayHitLightingTests
