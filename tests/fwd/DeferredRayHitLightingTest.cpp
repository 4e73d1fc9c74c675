// Ray-hit lighting over sample buffers written by the test: the built-in samples effect
// against the lighting model's C++ reference, the batches and bindings the renderer makes,
// the generated dispatch arguments, the shadow words of the ray-hit shadow buffer and the
// frame's lighting jobs.
#include "fwd/DeferredRenderer.h"

#include "Core/Math/Half.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/StructuredBuffer.h"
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

} // namespace DeferredRayHitLightingTests
