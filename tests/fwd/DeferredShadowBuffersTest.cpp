// Tile shadow buffers and ray-traced light sources: the batching arithmetic as pure
// functions; the channel layout, post-filter mask and technique choice with a stand-in
// evaluation kernel; and real shadow maps of a box between a light and a floor evaluated,
// blurred and lit through the lighting pass.
#include "fwd/DeferredRenderer.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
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
#include "fwd/GpuWorkTargets.h"
#include "fwd/LightNode.h"
#include "fwd/RadicalInverse.h"
#include "fwd/RaytracerDenoiser.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/fx/Effect.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "tests/LogCapture.h"

#include "FwdGpuTest.h"
#include "GBufferTestWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace DeferredShadowBuffersTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Core = Orvane::Core;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

using Plan = Fwd::DeferredRenderer::RayBatchPlan;

TEST(DeferredShadowBuffersTest, RayBatchesFollowTheBudgetAndFitTheLargestBuffer)
{
    const uint32_t tiles = 240 * 135; // 1,920 x 1,080
    const uint32_t budget = 8 * 262144;
    // No device limit: one batch of the whole layer; with 4x MSAA four batches.
    Plan plan = Fwd::DeferredRenderer::PlanRayBatches(tiles, 1, false, budget, 0);
    EXPECT_EQ(plan.m_raysPerTile, 64u);
    EXPECT_EQ(plan.m_tilesPerBatch, 32768u);
    EXPECT_EQ(plan.m_batchCount, 1u);
    EXPECT_EQ(plan.m_capacity, 2073600u);
    plan = Fwd::DeferredRenderer::PlanRayBatches(tiles, 4, true, budget, 0);
    EXPECT_EQ(plan.m_raysPerTile, 256u);
    EXPECT_EQ(plan.m_tilesPerBatch, 8192u);
    EXPECT_EQ(plan.m_batchCount, 4u);
    EXPECT_EQ(plan.m_capacity, 2097152u);
    // Samples count only with the MSAA switch on.
    EXPECT_EQ(Fwd::DeferredRenderer::PlanRayBatches(tiles, 4, false, budget, 0).m_raysPerTile, 64u);

    // A 128 MiB buffer holds 1,677,721 rays: 26,214 tiles of 64 rays, two batches.
    plan = Fwd::DeferredRenderer::PlanRayBatches(tiles, 1, false, budget, 128ull << 20);
    EXPECT_EQ(plan.m_tilesPerBatch, 26214u);
    EXPECT_EQ(plan.m_batchCount, 2u);
    EXPECT_LE(uint64_t(plan.m_capacity) * 80u, 128ull << 20);
    // Below one tile's rays nothing is traced.
    plan = Fwd::DeferredRenderer::PlanRayBatches(tiles, 1, false, budget, 64 * 80 - 1);
    EXPECT_EQ(plan.m_batchCount, 0u);
    EXPECT_EQ(plan.m_capacity, 0u);

    // The ray-hit variant doubles with both techniques, within the limit.
    EXPECT_EQ(Fwd::DeferredRenderer::GetCSBufferRayCapacity(1000, true, 0), 2000u);
    EXPECT_EQ(Fwd::DeferredRenderer::GetCSBufferRayCapacity(1000, false, 0), 1000u);
    EXPECT_EQ(Fwd::DeferredRenderer::GetCSBufferRayCapacity(2073600, true, 128ull << 20), (128u << 20) / 80u);
}

TEST(DeferredShadowBuffersTest, SamplePassesSpread255OverThePasses)
{
    const std::map<uint32_t, std::vector<uint32_t>> expected = {
        {1, {255}}, {2, {128, 127}}, {4, {43, 85, 85, 42}}};
    for (const auto& [passes, values] : expected) {
        std::vector<uint32_t> out(passes);
        ASSERT_EQ(Fwd::DeferredRenderer::GetSamplePassContributions(passes, out.data(), passes), passes);
        EXPECT_EQ(out, values) << passes;
    }
    for (uint32_t p = 1; p <= 254; ++p) {
        std::vector<uint32_t> out(p);
        ASSERT_EQ(Fwd::DeferredRenderer::GetSamplePassContributions(p, out.data(), p), p) << p;
        EXPECT_EQ(std::accumulate(out.begin(), out.end(), 0u), 255u) << p;
        for (uint32_t v : out)
            EXPECT_GT(v, 0u) << p;
    }

    EXPECT_FLOAT_EQ(Fwd::RadicalInverse(0, 2), 0.0f);
    EXPECT_FLOAT_EQ(Fwd::RadicalInverse(1, 2), 0.5f);
    EXPECT_FLOAT_EQ(Fwd::RadicalInverse(6, 2), 0.375f);
    EXPECT_FLOAT_EQ(Fwd::RadicalInverse(5, 3), 7.0f / 9.0f);
}

// ---------------------------------------------------------------------------------------
// The floor: a 64 x 64 layer seen by an orthographic camera 10 units above y = 0, looking
// down, x and z of -4..4 across the image (pixel column to x, row 0 at z = 4).
// ---------------------------------------------------------------------------------------
constexpr uint32_t kSize = 64;
constexpr float kHalfWidth = 4.0f;
constexpr float kCameraHeight = 10.0f;
constexpr float kNear = 1.0f;
constexpr float kFar = 21.0f;

// World x (or -z) of a pixel column (row).
float PixelToWorld(uint32_t i)
{
    return kHalfWidth * (2.0f * (static_cast<float>(i) + 0.5f) / kSize - 1.0f);
}

// The shadow casters: a floor at height 0 (-10..10) and a box top at height 1 (-0.5..0.5),
// drawn with the context's matrices; point casters through the six face matrices.
const char* const kCasterEffect = R"(
cbuffer Values
{
    float4x4 ViewProjection;
    float4 Rect;
    float Height;
};
float4 Corner(uint id)
{
    const uint corner[12] = {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};
    uint c = corner[id];
    return float4((c & 1) ? Rect.z : Rect.x, Height, (c & 2) ? Rect.w : Rect.y, 1);
}
float4 QuadVS(uint id : SV_VertexID) : SV_Position { return mul(Corner(id), ViewProjection); }
float4 WhitePS() : SV_Target { return float4(1, 1, 1, 1); }
technique11 Shadow { pass P0 { SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, WhitePS())); } }
float4x4 FaceMatrices[6];
struct WorldVertex { float4 m_position : SV_Position; float4 m_world : TEXCOORD0; };
struct FaceVertex { float4 m_position : SV_Position; uint m_face : SV_RenderTargetArrayIndex; };
WorldVertex WorldVS(uint id : SV_VertexID)
{
    WorldVertex o;
    o.m_world = Corner(id);
    o.m_position = mul(o.m_world, ViewProjection);
    return o;
}
[maxvertexcount(18)]
void FacesGS(triangle WorldVertex input[3], inout TriangleStream<FaceVertex> stream)
{
    for (uint face = 0; face < 6; ++face) {
        for (int i = 0; i < 3; ++i) {
            FaceVertex o;
            o.m_position = mul(input[i].m_world, FaceMatrices[face]);
            o.m_face = face;
            stream.Append(o);
        }
        stream.RestartStrip();
    }
}
technique11 PointShadow { pass P0 { SetVertexShader(CompileShader(vs_5_0, WorldVS())); SetGeometryShader(CompileShader(gs_5_0, FacesGS()));
                                   SetPixelShader(CompileShader(ps_5_0, WhitePS())); } }
)";

class Casters : public Fwd::RenderManagerTestHook {
public:
    uint32_t OnBuildBufferedDrawcallList(Fwd::RenderContext&, Fwd::RenderManager&, int32_t passId) override
    {
        return passId == -6 || passId == -17 || passId == -28 || passId == -29 ? 1u : 0u;
    }
    void OnRenderBufferedDrawcalls(Fwd::RenderContext& context, Fwd::RenderManager&, int32_t passId) override
    {
        if (!m_effect)
            return;
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
        Gpu::Context* gpu = device->GetDeviceContext();
        device->SetViewport(0, static_cast<float>(m_size), static_cast<float>(m_size));
        gpu->IASetInputLayout(nullptr);
        gpu->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        m_effect->GetParameterByName("ViewProjection")->SetMatrix(context.m_viewProjection);
        const bool point = passId == -17 || passId == -29;
        if (point && context.m_pointShadowTransforms)
            m_effect->GetParameterByName("FaceMatrices")->SetMatrixArray(context.m_pointShadowTransforms, 6);
        if (passId == -28)
            CaptureBoxTriangles(context, gpu);
        const float quads[2][5] = {{-10, -10, 10, 10, 0}, {-0.5f, -0.5f, 0.5f, 0.5f, 1}};
        for (const auto& q : quads) {
            m_effect->GetParameterByName("Rect")->SetFloat4(q[0], q[1], q[2], q[3]);
            m_effect->GetParameterByName("Height")->SetFloat(q[4]);
            m_effect->SelectTechnique(m_effect->GetTechniqueByName(point ? "PointShadow" : "Shadow"));
            m_effect->ApplyPass(0);
            gpu->Draw(12, 0);
        }
    }
    uint32_t OnRenderDrawcallsForRenderPass(Fwd::RenderContext&, Fwd::RenderManager&, int32_t) override { return 0; }

    // The sharp-shadow capture, written directly: the box top's two triangles as one list
    // that every texel heads (words 2, then 1, then the end).
    static void CaptureBoxTriangles(Fwd::RenderContext& context, Gpu::Context* gpu)
    {
        D3D11::StructuredBuffer* triangles = context.m_rayShadowTriangleBuffer;
        const Fwd::RayShadowBuffer* texels = context.m_rayShadowBuffer;
        if (!triangles || !texels || !texels->m_view)
            return;
        auto half2 = [](float a, float b) {
            return uint32_t(Core::FloatToHalf(a)) | uint32_t(Core::FloatToHalf(b)) << 16;
        };
        Fwd::SharpShadowTriangle t[2] = {};
        // (-0.5, 1, -0.5) + edges (1, 0, 0), (0, 0, 1); (0.5, 1, 0.5) + edges (-1, 0, 0), (0, 0, -1).
        const float corners[2][3] = {{-0.5f, 1, -0.5f}, {0.5f, 1, 0.5f}};
        for (int i = 0; i < 2; ++i) {
            const float sgn = i == 0 ? 1.0f : -1.0f;
            t[i].m_position0X = corners[i][0];
            t[i].m_position0Y = corners[i][1];
            t[i].m_position0Z = corners[i][2];
            t[i].m_edge1XY = half2(sgn, 0);
            t[i].m_edge1ZEdge2X = half2(0, 0);
            t[i].m_edge2YZ = half2(0, sgn);
        }
        t[1].m_next = 1;
        Gpu::Box box{0, 0, 0, sizeof(t), 1, 1};
        gpu->UpdateSubresource(triangles->GetBuffer(), 0, &box, t, 0, 0);
        const uint32_t head[4] = {2, 2, 2, 2};
        gpu->ClearUnorderedAccessViewUint(texels->m_view, head);
    }

    D3D11::Shader* m_effect = nullptr;
    uint32_t m_size = 128;
};

// A stand-in evaluation: every technique the step looks up; the evaluation kernels write
// 255 into odd columns and 0 into even ones, at one distance, over the whole layer.
const char* const kStandInShadowing = R"(
RWTexture2D<uint> Shadow : RWTILESHADOWBUFFER;
RWTexture2D<float> Depth : RWTILESHADOWDEPTHBUFFER;
AppendStructuredBuffer<uint4> Jobs : RWLIGHTTILEJOBBUFFER;
uint Shift : SHADOWINTSHIFT;
cbuffer PoissonSamplesBuffer { float4 PoissonSamples[4]; };
[numthreads(1, 1, 1)] void NothingCS() {}
[numthreads(1, 1, 1)] void CullCS() { Jobs.Append(uint4(0, 1, 0, 0)); }
[numthreads(8, 8, 1)] void StripesCS(uint3 id : SV_DispatchThreadID)
{
    for (uint y = id.y; y < 64; y += 8)
        for (uint x = id.x; x < 64; x += 8) {
            InterlockedOr(Shadow[uint2(x, y)], ((x & 1) ? 255u : 0u) << Shift);
            Depth[uint2(x, y)] = 5.0 + PoissonSamples[0].w * 0.0;
        }
}
#define T(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, NothingCS())); } }
#define C(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, CullCS())); } }
#define E(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, StripesCS())); } }
E(EvaluateSpotLightShadowTiles) E(EvaluateSpotLightVarianceShadowTiles) E(EvaluateSpotLightRaytracedShadowTiles)
E(EvaluatePointLightShadowTiles) E(EvaluatePointLightVarianceShadowTiles) E(EvaluatePointLightRaytracedShadowTiles)
T(EvaluateAreaLightShadowTiles) T(EvaluateAreaLightDeepVolumeShadowTiles) T(EvaluateAreaLightShadowTiles2)
T(EvaluateShadowRayResults)
C(EvaluateVisibleTilesForLight) C(EvaluateVisibleTilesForShadowSpotLight) C(EvaluateVisibleTilesForMinMaxShadowSpotLight)
T(EvaluateVisibleLightsPerTile)
)";

// What the effects were told: values set by semantic, techniques dispatched.
class PassLog : public Fwd::ShaderTestHook {
public:
    PassLog() { Fwd::BaseShader::SetTestHook(this); }
    ~PassLog() override { Fwd::BaseShader::SetTestHook(nullptr); }
    PassLog(const PassLog&) = delete;
    PassLog& operator=(const PassLog&) = delete;
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kSetBySemantic && event.m_found)
            m_sets.push_back({std::string(event.m_key), event.m_values[0]});
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique && event.m_found)
            m_selected = std::string(event.m_key);
        if (event.m_kind == Fwd::ShaderEvent::kDispatchIndirect || event.m_kind == Fwd::ShaderEvent::kDispatch)
            m_dispatched.push_back(m_selected);
    }
    std::vector<uint32_t> Values(const std::string& semantic) const
    {
        std::vector<uint32_t> out;
        for (const auto& s : m_sets)
            if (s.first == semantic)
                out.push_back(s.second);
        return out;
    }
    std::vector<std::pair<std::string, uint32_t>> m_sets;
    std::vector<std::string> m_dispatched;
    std::string m_selected;
};

class ShadowBuffersGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_manager->m_deferredShading = 1;
        m_context.m_renderManager = m_manager;
        // As the framework light sets it by default: shadow results are filtered.
        m_lightNode.m_postFilter = true;
        m_context.m_outputRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_viewportRect = m_context.m_outputRect;
        Core::Matrix4 view;
        const float rows[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, kCameraHeight, 1}};
        std::memcpy(view.m, rows, sizeof(rows));
        Core::Matrix4 projection;
        const float p[4][4] = {{1.0f / kHalfWidth, 0, 0, 0},
                               {0, 1.0f / kHalfWidth, 0, 0},
                               {0, 0, 1.0f / (kFar - kNear), 0},
                               {0, 0, -kNear / (kFar - kNear), 1}};
        std::memcpy(projection.m, p, sizeof(p));
        m_context.m_view = view;
        m_context.m_projection = projection;
        m_context.m_eyePosition = Core::Vector3(0, kCameraHeight, 0);
        m_context.UpdateViewProjectionMatrices();
        m_layer = new Fwd::RenderLayer();
        m_layer->m_deferred = 1;
        m_layer->m_useLighting = 1;
        m_manager->m_usedLayers.PushBack(m_layer);
        m_renderer = new Fwd::DeferredRenderer();
        Fwd::RenderManager::SetTestHook(&m_casters);

        std::vector<Fwd::GBufferTestValue> values(kSize * kSize);
        for (auto& v : values) {
            v = Orvane::Test::MakeGBufferValue(1, 1, 1, true);
            v.m_normal[0] = 0;
            v.m_normal[1] = 1;
            v.m_normal[2] = 0;
            v.m_specular[0] = 0;
            v.m_specular[1] = 1;
            v.m_specular[2] = 0;
            v.m_depth = (kCameraHeight - kNear) / (kFar - kNear);
        }
        const float background[4] = {0, 0, 0, 0};
        Orvane::Test::WriteTestGBuffer(*m_device, *m_layer, kSize, 1, values, float(kSize), float(kSize), background);
        m_materials = new D3D11::StructuredBuffer();
        Fwd::MaterialProperties material{};
        ASSERT_TRUE(m_materials->Create(1, sizeof(Fwd::MaterialProperties), false, false, &material));
        m_layer->m_materialParametersBuffer = m_materials;
        m_device->SetViewportRect(0, 0, 4 * kSize, 3 * kSize);
        m_renderer->GenerateTileLists(m_context);
        ASSERT_NE(m_layer->GetTileDispatchArgs(), nullptr);
    }

    void TearDown() override
    {
        Fwd::RenderManager::SetTestHook(nullptr);
        m_renderer->m_deferredShadowingShader.m_active = nullptr;
        m_renderer->m_tileCullingShader.m_active = nullptr;
        m_renderer->m_areaLightShader.m_active = nullptr;
        // The batched and single lists borrow the maps of the shadow-mapped entries.
        for (uint32_t i = 0; i < m_renderer->m_shadowMappedLights.GetCount(); ++i)
            m_renderer->m_shadowMappedLights.At(i)->ReleaseResources(Cache());
        m_renderer->m_shadowMappedLights.Clear();
        m_renderer->m_batchedShadowLights.Clear();
        m_renderer->m_singleShadowLights.Clear();
        m_manager->m_usedLayers.Clear();
        m_layer->m_materialParametersBuffer = nullptr;
        m_layer->ReleaseTargets();
        m_layer->ReleaseGBuffer();
        delete m_layer;
        m_materials->Release();
        if (m_standIn)
            m_standIn->Release();
        if (m_casters.m_effect)
            m_casters.m_effect->Release();
        D3D11::RenderDevice::CurrentContext()->ClearState();
        delete m_renderer;
        m_manager->BeginFrame();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    void UseStandIn()
    {
        m_standIn = new Fwd::BaseShader();
        ASSERT_TRUE(m_standIn->CreateFromSource("standin.fx", kStandInShadowing, std::strlen(kStandInShadowing), nullptr,
                                                nullptr, 0))
            << m_standIn->GetErrorText();
        m_renderer->m_deferredShadowingShader.m_active = m_standIn;
        m_renderer->m_tileCullingShader.m_active = m_standIn;
        m_renderer->m_areaLightShader.m_active = m_standIn;
    }

    void LoadCasters()
    {
        m_casters.m_effect = new D3D11::Shader();
        ASSERT_TRUE(m_casters.m_effect->CreateFromSource("casters.fx", kCasterEffect, std::strlen(kCasterEffect),
                                                         nullptr, nullptr, 0))
            << m_casters.m_effect->GetErrorText();
    }

    // A white light 5 above the origin; spots look straight down.
    Fwd::DeferredLightEntry Light(int32_t type, int32_t shadowMapType = 0, uint32_t size = 128)
    {
        Scenegraph::LightRecord record;
        record.m_type = type;
        record.m_castsShadows = 1;
        record.m_shadowMapType = shadowMapType;
        record.m_shadowMapSize = size;
        record.m_position = Core::Vector3(0, 5, 0);
        record.m_direction = Core::Vector3(0, -1, 0);
        record.m_innerConeAngle = 0.5f;
        record.m_outerConeAngle = 0.6f;
        record.m_attenuation = 20.0f;
        record.m_shadowFar = 20.0f;
        record.m_lightMatrix = Core::Matrix4();
        record.m_lightMatrix.SetTranslation(0, 5, 0);
        record.m_shadowView =
            Core::Matrix4::LookAtView(Core::Vector3(0, 0, 0), Core::Vector3(0, 5, 0), Core::Vector3(0, 0, 1));
        record.m_shadowProjection = Core::Matrix4::PerspectiveFov(1.4f, 1.0f, 0.01f, 20.0f);
        for (int c = 0; c < 4; ++c)
            record.m_colour[c] = 1.0f;
        record.m_node = &m_lightNode;
        Fwd::DeferredLightEntry entry;
        entry.Assign(record, nullptr);
        return entry;
    }

    // The box (|x|, |z| < 0.5 at height 1, 4 below the light) shadows |x|, |z| < 0.625 of the
    // floor, pixels 27..36: in the shadow buffer, lightening only from the middle outwards, and
    // through the lighting pass. Each kind of map in a fixture of its own.
    void ExpectBoxShadow(Fwd::DeferredLightEntry entry)
    {
        m_renderer->GenerateLightShadowMaps(entry, m_context, *m_manager);
        m_renderer->m_shadowMappedLights.PushBack(entry);
        Fwd::DeferredRenderer::DeferredLightList lights;
        lights.PushBack(entry);
        D3D11::Texture* depth = nullptr;
        D3D11::Texture* shadow =
            m_renderer->GenerateShadowBuffersLayer(&depth, m_context, *m_manager, *m_layer, lights, 0);
        ASSERT_NE(shadow, nullptr);
        const std::vector<uint8_t> bytes = Bytes(shadow);
        auto red = [&](uint32_t x, uint32_t y) { return int(bytes[(y * kSize + x) * 4]); };
        EXPECT_LT(red(32, 32), 10);
        EXPECT_LT(red(30, 34), 10);
        EXPECT_GT(red(20, 32), 245);
        EXPECT_GT(red(32, 44), 245);
        for (uint32_t x = 32; x < 44; ++x)
            EXPECT_LE(red(x, 32), red(x + 1, 32) + 1) << x;
        Cache()->UnlockTexture(shadow);
        Cache()->UnlockTexture(depth);

        m_layer->m_msaaLightingBuffer->ClearUAV(0);
        m_renderer->RenderLighting(m_context, *m_manager, *m_layer);
        EXPECT_LT(Lit(32, 32), 0.01f);
        EXPECT_GT(Lit(20, 32), 0.02f);
        EXPECT_GT(Lit(32, 20), 0.02f);
    }

    // The four bytes of each pixel of a texture (RGBA8).
    std::vector<uint8_t> Bytes(D3D11::Texture* texture) { return ReadBack(texture->GetTexture2D()); }

    float Lit(uint32_t x, uint32_t y)
    {
        const std::vector<uint8_t> bytes = ReadBuffer(*m_layer->m_msaaLightingBuffer);
        const uint32_t element = Fwd::GetLightingElement(0, Fwd::GetTilePixelIndex(x, y, kSize / 8), kSize * kSize);
        uint32_t w = 0;
        std::memcpy(&w, bytes.data() + element * 8u, 4);
        return Core::HalfToFloat(uint16_t(w & 0xFFFF));
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::DeferredRenderer* m_renderer = nullptr;
    D3D11::StructuredBuffer* m_materials = nullptr;
    Fwd::BaseShader* m_standIn = nullptr;
    Casters m_casters;
    Fwd::LightNode m_lightNode;
};

TEST_F(ShadowBuffersGpuTest, FourLightsACallOneByteEachThenTheFifthAlone)
{
    UseStandIn();
    PassLog log;
    Fwd::DeferredRenderer::DeferredLightList lights;
    for (int i = 0; i < 5; ++i)
        lights.PushBack(Light(i % 2 ? 1 : 2));
    for (uint32_t first : {0u, 4u}) {
        D3D11::Texture* depth = nullptr;
        D3D11::Texture* shadow =
            m_renderer->GenerateShadowBuffersLayer(&depth, m_context, *m_manager, *m_layer, lights, first);
        ASSERT_NE(shadow, nullptr);
        ASSERT_NE(depth, nullptr);
        const std::vector<uint8_t> bytes = Bytes(shadow);
        ASSERT_EQ(bytes.size(), kSize * kSize * 4u);
        // Channels of the lights of the call hold their (blurred) stripes, the others 0.
        const uint32_t used = first == 0 ? 4 : 1;
        for (uint32_t c = 0; c < 4; ++c) {
            const uint8_t odd = bytes[(10 * kSize + 11) * 4 + c];
            if (c < used)
                EXPECT_GT(odd, 20) << first << " " << c;
            else
                EXPECT_EQ(odd, 0) << first << " " << c;
        }
        Cache()->UnlockTexture(shadow);
        Cache()->UnlockTexture(depth);
    }
    EXPECT_EQ(log.Values("SHADOWINTSHIFT"), (std::vector<uint32_t>{0, 8, 16, 24, 0}));
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(lights.At(i)->m_light.m_reserved2, int32_t(8 * (i % 4))) << i;
}

TEST_F(ShadowBuffersGpuTest, PostFilterOffKeepsItsChannelUnblurred)
{
    UseStandIn();
    Fwd::LightNode sharpNode;
    sharpNode.m_postFilter = false;
    Fwd::DeferredRenderer::DeferredLightList lights;
    for (int i = 0; i < 4; ++i)
        lights.PushBack(Light(2));
    lights.At(1)->m_light.m_node = &sharpNode;
    D3D11::Texture* depth = nullptr;
    D3D11::Texture* shadow = m_renderer->GenerateShadowBuffersLayer(&depth, m_context, *m_manager, *m_layer, lights, 0);
    ASSERT_NE(shadow, nullptr);
    const std::vector<uint8_t> bytes = Bytes(shadow);
    for (uint32_t x = 8; x < 12; ++x) {
        const uint8_t* texel = &bytes[(20 * kSize + x) * 4];
        EXPECT_EQ(texel[1], (x & 1) ? 255 : 0) << x; // green: the stripes as written
        for (int c : {0, 2, 3}) {                    // the blurred channels lie between
            EXPECT_GT(texel[c], 60) << x << " " << c;
            EXPECT_LT(texel[c], 200) << x << " " << c;
        }
    }
    Fwd::BaseShader* blur = m_renderer->m_shadowsShader.m_active;
    ASSERT_NE(blur, nullptr);
    D3D11::ShaderParam* state = blur->GetParameterByName("CurrentBlendState");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetVariable()->AsBlend()->GetBlendState(0), m_manager->GetWriteMaskBlendState(7));
    Cache()->UnlockTexture(shadow);
    Cache()->UnlockTexture(depth);
}

TEST_F(ShadowBuffersGpuTest, TechniqueByShadowMapKind)
{
    UseStandIn();
    D3D11::Texture* variance =
        Cache()->LockTexture(4, 4, Gpu::FORMAT_R32G32B32A32_FLOAT, Gpu::FORMAT_R32G32B32A32_FLOAT, 1, false, 0);
    D3D11::TextureArray* varianceArray =
        Cache()->LockTextureArray(4, 4, 6, Gpu::FORMAT_R32G32B32A32_FLOAT, Gpu::FORMAT_R32G32B32A32_FLOAT, false, 1,
                                  false, 0, 0);
    ASSERT_NE(variance, nullptr);
    ASSERT_NE(varianceArray, nullptr);
    struct Case {
        int32_t type;
        int32_t mapType;
        bool variance;
        const char* technique;
    };
    const Case cases[] = {
        {2, 0, false, "EvaluateSpotLightShadowTiles"},
        {2, 1, true, "EvaluateSpotLightVarianceShadowTiles"},
        {2, 3, true, "EvaluateSpotLightRaytracedShadowTiles"},
        {1, 0, false, "EvaluatePointLightShadowTiles"},
        {1, 1, true, "EvaluatePointLightVarianceShadowTiles"},
        {1, 3, false, "EvaluatePointLightRaytracedShadowTiles"},
    };
    for (const Case& c : cases) {
        PassLog log;
        Fwd::DeferredRenderer::DeferredLightList lights;
        lights.PushBack(Light(c.type, c.mapType));
        if (c.variance) {
            if (c.type == 2)
                lights.At(0)->SetResource(Fwd::DeferredLightEntry::kVarianceShadowMapSlot, variance);
            else
                lights.At(0)->SetResource(Fwd::DeferredLightEntry::kVariancePointShadowMapSlot, varianceArray);
        }
        D3D11::Texture* depth = nullptr;
        D3D11::Texture* shadow =
            m_renderer->GenerateShadowBuffersLayer(&depth, m_context, *m_manager, *m_layer, lights, 0);
        const std::vector<std::string> expected = {c.type == 2 ? "EvaluateVisibleTilesForShadowSpotLight"
                                                               : "EvaluateVisibleTilesForLight",
                                                   c.technique};
        EXPECT_EQ(log.m_dispatched, expected) << c.technique;
        // The entry does not own the borrowed maps of this test.
        for (uint32_t slot = 0; slot < Fwd::DeferredLightEntry::kResourceSlots; ++slot) {
            lights.At(0)->m_resources[slot] = nullptr;
            lights.At(0)->m_resourceKinds[slot] = Fwd::DeferredLightEntry::kNoResource;
        }
        Cache()->UnlockTexture(shadow);
        Cache()->UnlockTexture(depth);
    }
    // Lights that cast no shadow or that the layer does not include take no channel.
    PassLog log;
    Fwd::DeferredRenderer::DeferredLightList lights;
    lights.PushBack(Light(2));
    lights.PushBack(Light(2));
    lights.PushBack(Light(2));
    lights.At(0)->m_light.m_castsShadows = 0;
    Fwd::RenderLayer other;
    lights.At(1)->m_lightLayer = &other;
    D3D11::Texture* depth = nullptr;
    D3D11::Texture* shadow = m_renderer->GenerateShadowBuffersLayer(&depth, m_context, *m_manager, *m_layer, lights, 0);
    EXPECT_EQ(log.Values("SHADOWINTSHIFT"), (std::vector<uint32_t>{0}));
    Cache()->UnlockTexture(shadow);
    Cache()->UnlockTexture(depth);
    Cache()->UnlockTexture(variance);
    Cache()->UnlockTextureArray(varianceArray);
}

TEST_F(ShadowBuffersGpuTest, NothingWithoutLightsOrGBuffer)
{
    Fwd::DeferredRenderer::DeferredLightList lights;
    D3D11::Texture* depth = reinterpret_cast<D3D11::Texture*>(&lights);
    EXPECT_EQ(m_renderer->GenerateShadowBuffersLayer(&depth, m_context, *m_manager, *m_layer, lights, 0), nullptr);
    EXPECT_EQ(depth, nullptr);
    Fwd::RenderLayer empty;
    lights.PushBack(Light(2));
    EXPECT_EQ(m_renderer->GenerateShadowBuffersLayer(&depth, m_context, *m_manager, empty, lights, 0), nullptr);
}

TEST_F(ShadowBuffersGpuTest, RestrictedLightsAreThoseWithAnObjectMask)
{
    EXPECT_FALSE(Fwd::DeferredRenderer::IsLightRestricted(nullptr, *m_manager));
    EXPECT_FALSE(Fwd::DeferredRenderer::IsLightRestricted(&m_lightNode, *m_manager));
}

// A spot light 5 above a floor, a box top 1 above it: the light's tile shadow buffer and
// the light the lighting pass gives the floor.
TEST_F(ShadowBuffersGpuTest, BoxShadowsTheFloorThroughTheLightingPass)
{
    LoadCasters();
    {
        SCOPED_TRACE("PCF");
        ExpectBoxShadow(Light(2, 0, 128));
    }
    for (uint32_t i = 0; i < m_renderer->m_shadowMappedLights.GetCount(); ++i)
        m_renderer->m_shadowMappedLights.At(i)->ReleaseResources(Cache());
    m_renderer->m_shadowMappedLights.Clear();
    SCOPED_TRACE("sharp");
    ExpectBoxShadow(Light(2, 3, 128));
}

// Variance spot maps and point maps are drawn at half the map size, which the casters'
// 128-pixel viewport takes.
TEST_F(ShadowBuffersGpuTest, BoxShadowsTheFloorWithAVarianceMap)
{
    LoadCasters();
    ExpectBoxShadow(Light(2, 1, 256));
}

TEST_F(ShadowBuffersGpuTest, BoxShadowsTheFloorBelowAPointLight)
{
    LoadCasters();
    ExpectBoxShadow(Light(1, 0, 256));
}

// ---- Ray-traced light sources against the tracer placeholder ---------------------------------

class TracedLightTest : public ShadowBuffersGpuTest {
protected:
    void SetUp() override
    {
        ShadowBuffersGpuTest::SetUp();
        m_results = new D3D11::StructuredBuffer();
        ASSERT_TRUE(m_results->Create(2 * kSize * kSize, 8, false, true, nullptr));
        m_results->ClearUAV(0);
        // As the lighting of a frame does first.
        for (uint32_t i = 0; i < Fwd::DeferredRenderer::kSharedEffectCount; ++i)
            if (i != Fwd::DeferredRenderer::kCompositing)
                m_renderer->Slot(i).Use();
    }
    void TearDown() override
    {
        Fwd::DualLevelBrickmap::s_placeholderAllMiss = false;
        Fwd::DeferredRenderer::s_maxRayBufferBytesOverride = 0;
        m_renderer->m_rayTracer = nullptr;
        m_renderer->m_raytracedLights.Clear();
        m_renderer->m_unshadowedLights.Clear();
        m_results->Release();
        // The ray count buffers keep a counter copy of their own while the cache pools them.
        Cache()->ReleaseUnlocked();
        ShadowBuffersGpuTest::TearDown();
    }
    // The lighting pass over the layer; the lighting buffer's first kSize x kSize elements.
    std::vector<float> LightLayer()
    {
        m_layer->m_msaaLightingBuffer->ClearUAV(0);
        m_renderer->RenderLighting(m_context, *m_manager, *m_layer);
        const std::vector<uint8_t> bytes = ReadBuffer(*m_layer->m_msaaLightingBuffer);
        std::vector<float> out;
        for (uint32_t i = 0; i < kSize * kSize; ++i) {
            uint32_t w[2];
            std::memcpy(w, bytes.data() + i * 8u, 8);
            out.push_back(Core::HalfToFloat(uint16_t(w[0] & 0xFFFF)));
            out.push_back(Core::HalfToFloat(uint16_t(w[1] & 0xFFFF)));
            out.push_back(Core::HalfToFloat(uint16_t(w[0] >> 16)));
        }
        return out;
    }
    void Trace(Fwd::DeferredLightEntry& entry, bool translucent = false)
    {
        m_renderer->RaytraceLightsource(m_results, m_context, *m_manager, *m_layer, entry, kSize * kSize, translucent);
    }

    Fwd::DualLevelBrickmap m_tracer;
    D3D11::StructuredBuffer* m_results = nullptr;
};

TEST_F(TracedLightTest, AnUnblockedPointLightEqualsTheUnshadowedOneAndABlockedOneAddsNothing)
{
    Fwd::DeferredLightEntry entry = Light(1);
    entry.m_light.m_castsShadows = 0;
    entry.m_light.m_raytracedShadowSamples = 2;
    m_renderer->m_unshadowedLights.PushBack(entry);
    const std::vector<float> reference = LightLayer();
    m_renderer->m_unshadowedLights.Clear();
    ASSERT_GT(reference[3 * Fwd::GetTilePixelIndex(32, 32, kSize / 8)], 0.01f);

    m_renderer->m_rayTracer = &m_tracer;
    m_renderer->m_raytracedLights.PushBack(entry);
    ASSERT_EQ(m_layer->GetLightingDenoiser(false), nullptr);
    for (bool miss : {true, false}) {
        SCOPED_TRACE(miss ? "all miss" : "all hit");
        Fwd::DualLevelBrickmap::s_placeholderAllMiss = miss;
        PassLog log;
        const std::vector<float> lit = LightLayer();
        uint32_t wrong = 0;
        for (size_t i = 0; i < lit.size(); ++i) {
            const float want = miss ? reference[i] : 0.0f;
            if (std::fabs(lit[i] - want) > 0.01f * std::fabs(want) + 2e-3f)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0u);
        // The layer gains its denoiser with the first traced light, which adds the diffuse
        // results from 0 and the glossy ones from the AOV offset.
        EXPECT_NE(m_layer->GetLightingDenoiser(false), nullptr);
        EXPECT_EQ(log.Values("AOVOFFSET"),
                  (std::vector<uint32_t>{0u, m_layer->m_msaaLightingBuffer->GetElementCount()}));
    }
}

TEST_F(TracedLightTest, GeneratorsByLightTypeAndSpecularScale)
{
    m_renderer->m_rayTracer = &m_tracer;
    struct Case {
        const char* name;
        int32_t type;
        float specularScale;
        bool translucent;
        std::vector<std::string> dispatched;
    };
    const Case cases[] = {
        {"directional", 0, 1.0f, false,
         {"EvaluateVisibleTilesForLight", "GenerateSunRays", "EvaluateAreaLightRayResults", "GenerateSunRaysSpecular",
          "EvaluateAreaLightRayResults"}},
        {"spot without specular", 2, 0.0f, false,
         {"EvaluateVisibleTilesForLight", "GenerateOmniLightRaysDiffuse", "EvaluateAreaLightRayResults"}},
        {"translucent area", 3, 1.0f, true,
         {"EvaluateVisibleTilesForLight", "GenerateAreaLightRaysDiffuse", "EvaluateTranslucentShadowRayResults",
          "GenerateAreaLightRays", "EvaluateTranslucentShadowRayResults"}},
        {"omni-ambient", 4, 1.0f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::DeferredLightEntry entry = Light(c.type);
        entry.m_light.m_raytracedShadowSamples = 1;
        m_layer->m_specularScale = c.specularScale;
        PassLog log;
        Trace(entry, c.translucent);
        EXPECT_EQ(log.m_dispatched, c.dispatched);
        if (!c.dispatched.empty()) {
            EXPECT_EQ(log.Values("KILLCAUSTICS"), std::vector<uint32_t>{1u});
        }
    }
    m_layer->m_specularScale = 1.0f;
}

TEST_F(TracedLightTest, SamplePassesTakeConsecutiveFrameIndicesThatMoveOnEachCall)
{
    m_renderer->m_rayTracer = &m_tracer;
    Fwd::DeferredLightEntry entry = Light(1);
    entry.m_light.m_raytracedShadowSamples = 4;
    m_layer->m_specularScale = 0.0f;
    const uint32_t g = Fwd::DeferredRenderer::s_raytracedLightCounter;
    PassLog log;
    Trace(entry);
    Trace(entry);
    m_layer->m_specularScale = 1.0f;
    std::vector<uint32_t> want;
    for (uint32_t call = 0; call < 2; ++call)
        for (uint32_t k = 0; k < 4; ++k)
            want.push_back(4 * (g + call) + k);
    EXPECT_EQ(log.Values("FRAMEINDEX"), want);
    EXPECT_EQ(Fwd::DeferredRenderer::s_raytracedLightCounter, g + 2);
}

TEST_F(TracedLightTest, ARayBufferTheDeviceCannotHoldSkipsTheLightOnceAndLocksNothing)
{
    m_renderer->m_rayTracer = &m_tracer;
    Fwd::DeferredLightEntry entry = Light(1);
    // Below one tile's 64 rays of 80 bytes.
    Fwd::DeferredRenderer::s_maxRayBufferBytesOverride = 64 * 80 - 1;
    const uint64_t lockedBefore = Cache()->GetLockedMemorySizeKB();
    Orvane::Test::LogCapture capture;
    PassLog log;
    Trace(entry);
    uint32_t lines = 0;
    for (const auto& record : capture.Records())
        lines += (record.expression + record.text).find("not traced this frame") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    for (const std::string& t : log.m_dispatched)
        EXPECT_EQ(t.find("Generate"), std::string::npos) << t;
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), lockedBefore);
}

TEST_F(TracedLightTest, TheRayHitVariantLightsUnblockedSamplesAndSizesForBothTechniques)
{
    m_renderer->m_rayTracer = &m_tracer;
    Fwd::DualLevelBrickmap::s_placeholderAllMiss = true;
    Fwd::DeferredLightEntry entry = Light(0);
    entry.m_light.m_direction = Core::Vector3(0, -1, 0);
    Fwd::DeferredGBufferSample sample;
    std::memset(&sample, 0, sizeof(sample));
    sample.m_worldNormal[1] = 1.0f;
    sample.m_viewDirection[1] = 1.0f;
    sample.m_faceNormal = Fwd::Pack10BitUnorm3(0.5f, 1.0f, 0.5f);
    sample.m_objectId = 200;
    sample.m_diffuseColour[0] = uint32_t(Core::FloatToHalf(0.5f)) | uint32_t(Core::FloatToHalf(0.5f)) << 16;
    sample.m_diffuseColour[1] = uint32_t(Core::FloatToHalf(0.5f)) | uint32_t(Core::FloatToHalf(1.0f)) << 16;
    std::vector<Fwd::DeferredGBufferSample> samples(100, sample);
    const uint32_t count[4] = {100, 0, 0, 0};
    auto* sampleBuffer = new D3D11::StructuredBuffer();
    ASSERT_TRUE(sampleBuffer->Create(100, sizeof(sample), false, false, samples.data()));
    auto* countBuffer = new D3D11::StructuredBuffer();
    ASSERT_TRUE(countBuffer->Create(4, 4, false, false, count));
    auto* output = new D3D11::StructuredBuffer();
    ASSERT_TRUE(output->Create(100, 8, false, true, nullptr));
    output->ClearUAV(0);
    PassLog log;
    m_renderer->RaytraceLightsourceCSBuffer(output, m_context, *m_manager, sampleBuffer, countBuffer, *m_layer, 0,
                                            entry, false);
    EXPECT_EQ(log.m_dispatched, (std::vector<std::string>{"GenerateSunRaysCSBuffers", "EvaluateAreaLightRayResults",
                                                          "GenerateSunRaysSpecularCSBuffers",
                                                          "EvaluateAreaLightRayResults"}));
    // A white light straight above a rough grey sample: its diffuse colour, and a little
    // specular on top.
    const std::vector<uint8_t> bytes = ReadBuffer(*output);
    for (uint32_t i = 0; i < 100; i += 33) {
        uint32_t w[2];
        std::memcpy(w, bytes.data() + i * 8, 8);
        const float r = Core::HalfToFloat(uint16_t(w[0] & 0xFFFF));
        EXPECT_GE(r, 0.49f) << i;
        EXPECT_LT(r, 0.7f) << i;
    }
    EXPECT_EQ(Fwd::DeferredRenderer::GetCSBufferRayCapacity(100, true, 0), 200u);
    sampleBuffer->Release();
    countBuffer->Release();
    output->Release();
}


TEST_F(TracedLightTest, ATracedAreaLightOfAnEarlierListFillsItsByteAndFiltersItsPenumbrae)
{
    Fwd::DeferredLightEntry entry = Light(3);
    m_lightNode.m_shadowMapType = 6;
    // A 2 x 2 light 5 above the floor, facing down.
    entry.m_light.m_scale = Core::Vector3(2, 2, 1);
    entry.m_light.m_raytracedShadowSamples = 4;
    m_renderer->m_rayTracer = &m_tracer;
    Fwd::DeferredRenderer::DeferredLightList lights;
    lights.PushBack(entry);
    for (bool miss : {true, false}) {
        SCOPED_TRACE(miss ? "all miss" : "all hit");
        Fwd::DualLevelBrickmap::s_placeholderAllMiss = miss;
        const uint64_t lockedBefore = Cache()->GetLockedMemorySizeKB();
        PassLog log;
        D3D11::Texture* depth = nullptr;
        D3D11::Texture* shadow =
            m_renderer->GenerateShadowBuffersLayer(&depth, m_context, *m_manager, *m_layer, lights, 0);
        ASSERT_NE(shadow, nullptr);
        const std::vector<uint8_t> bytes = Bytes(shadow);
        auto red = [&](uint32_t x, uint32_t y) { return int(bytes[(y * kSize + x) * 4]); };
        // The passes' shares of 255 add up where every ray reaches the light.
        EXPECT_EQ(red(32, 32), miss ? 255 : 0);
        EXPECT_EQ(red(5, 50), miss ? 255 : 0);
        size_t passes = 0, filters = 0;
        for (const std::string& t : log.m_dispatched) {
            passes += t == "GenerateAreaLightRays";
            filters += t == "FilterPenumbrae";
        }
        EXPECT_EQ(passes, 4u);
        EXPECT_EQ(filters, 3u);
        EXPECT_EQ(log.Values("STEPSIZE"), (std::vector<uint32_t>{1, 2, 4}));
        Cache()->UnlockTexture(shadow);
        Cache()->UnlockTexture(depth);
        EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), lockedBefore);
    }
    m_lightNode.m_shadowMapType = 0;
}

} // namespace DeferredShadowBuffersTests
