// The sky light's rasterised shadow maps: the atlas grid and its size, the progressive fill
// over runs and the early stop, a failed atlas borrow, the matrices handed to the renderer,
// the depth drawn into the tiles (read back) and the renderer's look-up of it, the sky
// dome's cube and the editor gizmo.
#include "fwd/SkyLightNode.h"

#include "Core/Math/Colour.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseShader.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/ShaderInclude.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "scenegraph/EditorObjectRenderer.h"
#include "tests/LogCapture.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace SkyLightShadowAtlasTests {

namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Fwd = Orvane::Fwd;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

// A box (centre (0, 1, 0), half size 0.5) standing above a floor slab whose top is y = 0,
// both drawn with the context's view-projection.
const char* const kCasterEffect = R"(
cbuffer Values
{
    float4x4 ViewProjection;
    float4x4 Placement;
};
DepthStencilState DepthWrite
{
    DepthEnable = TRUE;
    DepthWriteMask = ALL;
    DepthFunc = LESS;
};
RasterizerState NoCull
{
    CullMode = NONE;
};
float4 BoxVS(uint id : SV_VertexID) : SV_Position
{
    const uint corner[36] = {0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                             2, 3, 6, 6, 3, 7, 0, 2, 4, 4, 2, 6, 1, 5, 3, 3, 5, 7};
    const uint c = corner[id];
    const float3 p = float3((c & 1) ? 1.0 : -1.0, (c & 2) ? 1.0 : -1.0, (c & 4) ? 1.0 : -1.0);
    return mul(mul(float4(p, 1.0), Placement), ViewProjection);
}
float4 WhitePS() : SV_Target { return float4(1, 1, 1, 1); }
technique11 Box
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, BoxVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, WhitePS()));
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(NoCull);
    }
}
)";

// Copies the depth of every atlas texel, read as float, into a buffer.
const char* const kReadDepthEffect = R"(
Texture2D<float> Atlas : ATLAS;
RWStructuredBuffer<float> Depths : DEPTHS;
uint Width : WIDTH;
uint Height : HEIGHT;
[numthreads(8, 8, 1)]
void CopyCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x < Width && id.y < Height)
        Depths[id.y * Width + id.x] = Atlas.Load(int3(id.xy, 0));
}
technique11 Copy { pass P0 { SetComputeShader(CompileShader(cs_5_0, CopyCS())); } }
)";

// The renderer's look-up of one rasterised map, for every map and point.
const char* const kVisibilityEffect = R"(
#define DEFERRED_LIGHTING_KERNELS
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"
#include "SkyLightFunctions.h"
StructuredBuffer<float4> Points : TESTPOINTS;
RWStructuredBuffer<float> Visible : TESTVISIBLE;
uint PointCount : TESTPOINTCOUNT;
uint MapCount : TESTMAPCOUNT;
[numthreads(64, 1, 1)]
void VisibilityCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x < PointCount * MapCount)
        Visible[id.x] = SkyRasterisedVisibility(id.x / PointCount, Points[id.x % PointCount].xyz, 0.002);
}
technique11 Visibility { pass P0 { SetComputeShader(CompileShader(cs_5_0, VisibilityCS())); } }
)";

// Stands in for the frame's shadow casters: pass -6 has one drawcall; its drawing records
// the context it sees and, with an effect, draws the box and the floor.
class Casters : public Fwd::RenderManagerTestHook {
public:
    uint32_t OnBuildBufferedDrawcallList(Fwd::RenderContext&, Fwd::RenderManager&, int32_t passId) override
    {
        return passId == Fwd::SkyLightNode::kShadowCasterPass ? 1u : 0u;
    }
    void OnRenderBufferedDrawcalls(Fwd::RenderContext& context, Fwd::RenderManager&, int32_t passId) override
    {
        m_passes.push_back(passId);
        m_views.push_back(context.m_view);
        m_projections.push_back(context.m_projection);
        m_multiViewCounts.push_back(context.m_activeMultiViewSet.m_count);
        m_lightNodes.push_back(context.m_shadowLightNode);
        if (!m_effect)
            return;
        Gpu::Context* gpu = D3D11::RenderDevice::GetD3D11Instance()->GetDeviceContext();
        gpu->IASetInputLayout(nullptr);
        gpu->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        m_effect->GetParameterByName("ViewProjection")->SetMatrix(context.m_viewProjection);
        Core::Matrix4 floor = Core::Matrix4::Scaling(10.0f, 0.01f, 10.0f);
        floor.SetTranslation(0.0f, -0.01f, 0.0f);
        Core::Matrix4 box = Core::Matrix4::Scaling(0.5f, 0.5f, 0.5f);
        box.SetTranslation(0.0f, 1.0f, 0.0f);
        for (const Core::Matrix4& placement : {floor, box}) {
            if (!m_drawFloor && placement.m[1][1] < 0.1f) // the floor slab
                continue;
            m_effect->GetParameterByName("Placement")->SetMatrix(placement);
            m_effect->SelectTechnique(m_effect->GetTechniqueByName("Box"));
            m_effect->ApplyPass(0);
            gpu->Draw(36, 0);
        }
    }
    uint32_t OnRenderDrawcallsForRenderPass(Fwd::RenderContext&, Fwd::RenderManager&, int32_t) override { return 0; }

    void Clear()
    {
        m_passes.clear();
        m_views.clear();
        m_projections.clear();
        m_multiViewCounts.clear();
        m_lightNodes.clear();
    }

    std::vector<int32_t> m_passes;
    std::vector<Core::Matrix4> m_views;
    std::vector<Core::Matrix4> m_projections;
    std::vector<int32_t> m_multiViewCounts;
    std::vector<Scenegraph::LightNode*> m_lightNodes;
    D3D11::Shader* m_effect = nullptr;
    bool m_drawFloor = true;
};

struct SphereRecorder : Scenegraph::EditorObjectRenderer {
    void DrawCone(Scenegraph::RenderContext*, const Core::Matrix4&, const Core::Colour&) override {}
    void DrawBox(Scenegraph::RenderContext*, const Core::Matrix4&, const Core::Colour&) override {}
    void DrawLines(Scenegraph::RenderContext*, const Core::Matrix4&, const float*, const float*, uint32_t) override {}
    void DrawSphereLines(Scenegraph::RenderContext*, const Core::Matrix4& world, const Core::Colour& colour) override
    {
        spheres.push_back(world);
        colours.push_back(colour);
    }
    std::vector<Core::Matrix4> spheres;
    std::vector<Core::Colour> colours;
};

void ExpectMatrixNear(const Core::Matrix4& a, const Core::Matrix4& b, float tolerance, const std::string& what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << what << " [" << r << "][" << c << "]";
}

// p x M for a row vector p.
void Transform(const Core::Matrix4& m, const float p[4], float out[4])
{
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + p[3] * m.m[3][c];
}

// Before the test's nodes go: empties the manager's frame lists, which hold their jobs, and
// unbinds what they drew with.
class FrameEnd {
public:
    explicit FrameEnd(Fwd::RenderManager* manager) : m_manager(manager) {}
    ~FrameEnd()
    {
        m_manager->BeginFrame();
        D3D11::RenderDevice::GetD3D11Instance()->GetDeviceContext()->ClearState();
    }
    FrameEnd(const FrameEnd&) = delete;
    FrameEnd& operator=(const FrameEnd&) = delete;

private:
    Fwd::RenderManager* m_manager;
};

class SkyLightShadowAtlasTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        Fwd::RenderManager::SetTestHook(&m_casters);
    }
    void TearDown() override
    {
        Fwd::RenderManager::SetTestHook(nullptr);
        if (m_casters.m_effect)
            m_casters.m_effect->Release();
        for (D3D11::TextureArray* cube : m_cubes)
            cube->Release();
        m_manager->BeginFrame();
        m_device->GetDeviceContext()->ClearState();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }

    void BeginFrame()
    {
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, 32, 32};
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_manager->GetRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    }

    // One job run as the frame runs it; answers how many maps it drew.
    size_t Run(Fwd::SkyLightNode& node)
    {
        m_casters.Clear();
        node.UpdateShadowMaps(m_context, *m_manager);
        return m_casters.m_passes.size();
    }

    D3D11::TextureArray* Cube(float value)
    {
        const std::vector<float> face(4 * 4 * 4, value);
        auto* cube = new D3D11::TextureArray();
        EXPECT_TRUE(cube->CreateCubeMap(4, 4, Gpu::FORMAT_R32G32B32A32_FLOAT, face.data(),
                                        Gpu::FORMAT_R32G32B32A32_FLOAT));
        m_cubes.push_back(cube);
        return cube;
    }

    // The atlas's depths, row by row, read through its float view.
    std::vector<float> ReadAtlas(D3D11::DepthStencil& atlas)
    {
        const uint32_t w = atlas.GetWidth();
        const uint32_t h = atlas.GetHeight();
        auto* effect = new Fwd::BaseShader();
        EXPECT_TRUE(effect->CreateFromSource("readdepth.fx", kReadDepthEffect, std::strlen(kReadDepthEffect), nullptr,
                                             nullptr, 0));
        auto* depths = new D3D11::StructuredBuffer();
        EXPECT_TRUE(depths->Create(w * h, 4, false, true, nullptr));
        effect->GetParameterBySemantic("ATLAS")->SetShaderResourceView(atlas.GetTexture()->GetShaderView());
        effect->GetParameterBySemantic("DEPTHS")->SetUnorderedAccessView(depths->GetUAV());
        effect->GetParameterBySemantic("WIDTH")->SetInt(static_cast<int32_t>(w));
        effect->GetParameterBySemantic("HEIGHT")->SetInt(static_cast<int32_t>(h));
        effect->SelectTechnique(effect->GetTechniqueByName("Copy"));
        effect->DispatchCompute(m_context, (w + 7) / 8, (h + 7) / 8, 1);
        effect->GetParameterBySemantic("ATLAS")->SetShaderResourceView(nullptr);
        effect->GetParameterBySemantic("DEPTHS")->SetUnorderedAccessView(nullptr);
        const std::vector<uint8_t> bytes = ReadBuffer(*depths);
        depths->Release();
        effect->Release();
        std::vector<float> out(static_cast<size_t>(w) * h);
        std::memcpy(out.data(), bytes.data(), std::min(bytes.size(), out.size() * 4));
        return out;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Casters m_casters;
    std::vector<D3D11::TextureArray*> m_cubes;
};

TEST_F(SkyLightShadowAtlasTest, TheAtlasHoldsOneTilePerSampleInAGrid)
{
    const struct {
        uint32_t samples, size, columns, rows;
    } cases[] = {{256, 512, 16, 16}, {17, 8, 5, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples);
        Fwd::SkyLightNode node;
        FrameEnd frameEnd(m_manager);
        node.SetSampleCount(c.samples);
        node.m_shadowMapSize = c.size;
        BeginFrame();
        Run(node);
        D3D11::DepthStencil* atlas = node.GetShadowAtlas();
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->GetWidth(), c.columns * c.size);
        EXPECT_EQ(atlas->GetHeight(), c.rows * c.size);
        EXPECT_EQ(atlas->GetViewDesc().Format, Gpu::FORMAT_D24_UNORM_S8_UINT);
        EXPECT_EQ(node.GetShadowAtlasColumns(), c.columns);
        EXPECT_EQ(node.GetShadowAtlasRows(), c.rows);
        // What the renderer reads.
        EXPECT_EQ(node.m_shadowMapAtlas, atlas);
        EXPECT_EQ(node.m_skyShadowMapSize, c.size);
        EXPECT_EQ(node.m_numSkyShadowMaps, std::min(c.samples, 64u));
        // A new sample count gives the atlas back.
        node.SetSampleCount(c.samples + 1);
        EXPECT_EQ(node.GetShadowAtlas(), nullptr);
        EXPECT_EQ(node.m_shadowMapAtlas, nullptr);
        EXPECT_EQ(node.m_numSkyShadowMaps, 0u);
    }
}

TEST_F(SkyLightShadowAtlasTest, MapsFillOverRunsAndStopOnceAllExistAndTheObjectTestPasses)
{
    Fwd::SkyLightNode node;
    FrameEnd frameEnd(m_manager);
    node.m_shadowMapSize = 8;
    node.m_skyDomeRadius.m_value = 100.0f;
    BeginFrame();
    m_context.m_activeMultiViewSet.m_count = 2;
    m_context.m_view = Core::Matrix4::Scaling(2.0f, 2.0f, 2.0f);
    m_context.UpdateViewProjectionMatrices();

    // The run that borrows the atlas draws 64 maps, from sample 0, through the sky's own
    // orthographic projection, with the shadow mark set and no multi-view.
    ASSERT_EQ(Run(node), 64u);
    EXPECT_EQ(node.m_numSkyShadowMaps, 64u);
    ExpectMatrixNear(m_casters.m_views[0], node.GetSampleView(0), 1e-5f, "first view");
    ExpectMatrixNear(m_casters.m_views[63], node.GetSampleView(63), 1e-5f, "last view");
    const Core::Matrix4& projection = m_casters.m_projections[0];
    EXPECT_FLOAT_EQ(projection.m[0][0], 0.04f);
    EXPECT_FLOAT_EQ(projection.m[1][1], 0.04f);
    EXPECT_NEAR(0.1f * projection.m[2][2] + projection.m[3][2], 0.0f, 1e-6f);
    EXPECT_NEAR(200.0f * projection.m[2][2] + projection.m[3][2], 1.0f, 1e-6f);
    for (size_t i = 0; i < m_casters.m_passes.size(); ++i) {
        EXPECT_EQ(m_casters.m_passes[i], -6);
        EXPECT_EQ(m_casters.m_multiViewCounts[i], 0);
        EXPECT_EQ(m_casters.m_lightNodes[i], node.AsRecordNode());
    }
    // The context is put back.
    EXPECT_EQ(m_context.m_activeMultiViewSet.m_count, 2);
    EXPECT_FLOAT_EQ(m_context.m_view.m[0][0], 2.0f);
    EXPECT_EQ(m_context.m_shadowLightNode, nullptr);

    // Later runs draw the renders per frame, going on round the ring.
    ASSERT_EQ(Run(node), 256u);
    ExpectMatrixNear(m_casters.m_views[0], node.GetSampleView(64), 1e-5f, "ring");
    EXPECT_EQ(node.m_numSkyShadowMaps, 256u);
    EXPECT_EQ(node.GetRenderedShadowMapCount(), 320u);

    // Every map exists: the run stops early only while the object test passes, i.e. the
    // changed objects are all among the frame's objects.
    const struct {
        uint32_t changed, frameObjects;
        size_t drawn;
    } cases[] = {{0x1, 0x3, 0}, {0x4, 0x3, 256}, {0x0, 0x3, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changed);
        BeginFrame();
        node.GetChangedObjectMask()[0] = c.changed;
        m_manager->m_objectIdMask[0] = c.frameObjects;
        m_manager->m_objectIdMask[1] = 0;
        EXPECT_EQ(Run(node), c.drawn);
    }

    // Fewer renders per frame; then a new sample count starts over with a new atlas.
    node.m_rendersPerFrame = 10;
    EXPECT_EQ(Run(node), 10u);
    node.SetSampleCount(17);
    EXPECT_EQ(Run(node), 17u);
    EXPECT_EQ(node.m_numSkyShadowMaps, 17u);
}

TEST_F(SkyLightShadowAtlasTest, TheTransformBufferHoldsViewTimesProjectionTimesTextureTransposed)
{
    Fwd::SkyLightNode node;
    FrameEnd frameEnd(m_manager);
    node.m_shadowMapSize = 8;
    node.m_skyDomeRadius.m_value = 50.0f;
    node.m_world = Core::Matrix4();
    node.m_world.SetTranslation(1.0f, 2.0f, 3.0f);
    BeginFrame();
    Run(node);
    ASSERT_NE(node.m_sampleTransformBuffer, nullptr);
    EXPECT_EQ(node.m_sampleTransformBuffer, node.GetSampleTransformBuffer());
    const std::vector<uint8_t> bytes = ReadBuffer(*node.m_sampleTransformBuffer);
    ASSERT_EQ(bytes.size(), 256u * 64u);
    const Core::Matrix4 projection = Fwd::SkyLightNode::ShadowProjection(50.0f);
    const Core::Matrix4 texture = Fwd::SkyLightNode::ShadowTextureTransform(8);
    for (uint32_t i : {0u, 1u, 63u}) {
        Core::Matrix4 stored;
        std::memcpy(&stored, bytes.data() + i * 64, 64);
        const Core::Matrix4 expected = (node.GetSampleView(i) * projection * texture).Transposed();
        ExpectMatrixNear(stored, expected, 1e-5f, "map " + std::to_string(i));
        // The node's origin, 50 ahead of every map, lands in the middle of the tile at
        // depth (50 - 0.1) / (100 - 0.1).
        const float origin[4] = {1.0f, 2.0f, 3.0f, 1.0f};
        float p[4];
        Transform(stored.Transposed(), origin, p);
        EXPECT_NEAR(p[0] / p[3], 0.5f + 0.5f / 8.0f, 1e-4f);
        EXPECT_NEAR(p[1] / p[3], 0.5f - 0.5f / 8.0f, 1e-4f);
        EXPECT_NEAR(p[2] / p[3], 49.9f / 99.9f, 1e-4f);
    }
}

TEST_F(SkyLightShadowAtlasTest, ABoxAboveAFloorIsNearerInTheTilesOfItsSamples)
{
    m_casters.m_effect = new D3D11::Shader();
    ASSERT_TRUE(m_casters.m_effect->CreateFromSource("casters.fx", kCasterEffect, std::strlen(kCasterEffect), nullptr,
                                                     nullptr, 0))
        << m_casters.m_effect->GetErrorText();
    Fwd::SkyLightNode node;
    FrameEnd frameEnd(m_manager);
    constexpr uint32_t kMapSize = 32;
    node.SetSampleCount(16);
    node.m_shadowMapSize = kMapSize;
    node.m_skyDomeRadius.m_value = 8.0f; // each map spans 4 x 4 units around the origin
    BeginFrame();
    ASSERT_EQ(Run(node), 16u);
    D3D11::DepthStencil* atlas = node.GetShadowAtlas();
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->GetWidth(), 4 * kMapSize);
    const std::vector<float> depths = ReadAtlas(*atlas);
    const std::vector<uint8_t> bytes = ReadBuffer(*node.m_sampleTransformBuffer);

    // Looks up a world point in map i: its depth as stored in the tile and as the map's
    // matrix places it.
    auto lookUp = [&](uint32_t i, const float world[4], float& stored, float& expected) {
        Core::Matrix4 m;
        std::memcpy(&m, bytes.data() + i * 64, 64);
        float p[4];
        Transform(m.Transposed(), world, p);
        const float u = p[0] / p[3];
        const float v = p[1] / p[3];
        expected = p[2] / p[3];
        const uint32_t x = (i % 4) * kMapSize + static_cast<uint32_t>(u * kMapSize);
        const uint32_t y = (i / 4) * kMapSize + static_cast<uint32_t>(v * kMapSize);
        stored = depths[static_cast<size_t>(y) * atlas->GetWidth() + x];
    };
    const std::vector<float>& directions = node.GetSampleDirections();
    uint32_t checked = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        const float dx = directions[i * 3];
        const float dy = directions[i * 3 + 1];
        const float dz = directions[i * 3 + 2];
        if (dy < 0.5f)
            continue;
        SCOPED_TRACE(i);
        ++checked;
        // The box's top seen from above: its depth is in the tile, nearer than the floor
        // below it would be.
        const float top[4] = {0.0f, 1.5f, 0.0f, 1.0f};
        const float below[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float stored = 0.0f, expected = 0.0f, floorDepth = 0.0f, unused = 0.0f;
        lookUp(i, top, stored, expected);
        lookUp(i, below, unused, floorDepth);
        EXPECT_NEAR(stored, expected, 0.02f);
        EXPECT_LT(stored, floorDepth - 0.02f);
        // Open floor on the sample's side of the box shows the floor's depth.
        const float side = std::sqrt(dx * dx + dz * dz);
        const float sx = side > 1e-3f ? dx / side : 1.0f;
        const float sz = side > 1e-3f ? dz / side : 0.0f;
        const float open[4] = {1.3f * sx, 0.0f, 1.3f * sz, 1.0f};
        lookUp(i, open, stored, expected);
        EXPECT_NEAR(stored, expected, 0.02f);
    }
    EXPECT_GT(checked, 0u);
}

// Whether the ray from p along d meets the box (centre (0, 1, 0), half size h).
bool RayMeetsBox(const float p[3], const float d[3], float h)
{
    const float lo[3] = {-h, 1.0f - h, -h};
    const float hi[3] = {h, 1.0f + h, h};
    float near = 0.0f;
    float far = 1e30f;
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(d[a]) < 1e-8f) {
            if (p[a] < lo[a] || p[a] > hi[a])
                return false;
            continue;
        }
        float t0 = (lo[a] - p[a]) / d[a];
        float t1 = (hi[a] - p[a]) / d[a];
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
    }
    return near <= far;
}

TEST_F(SkyLightShadowAtlasTest, TheRenderersLookUpFindsTheBoxShadowWhereTheMapsStoredIt)
{
    m_casters.m_effect = new D3D11::Shader();
    ASSERT_TRUE(m_casters.m_effect->CreateFromSource("casters.fx", kCasterEffect, std::strlen(kCasterEffect), nullptr,
                                                     nullptr, 0));
    m_casters.m_drawFloor = false;
    Fwd::SkyLightNode node;
    FrameEnd frameEnd(m_manager);
    constexpr uint32_t kMapSize = 32;
    constexpr uint32_t kMaps = 17; // a 5 x 4 grid with one row not full
    node.SetSampleCount(kMaps);
    node.m_shadowMapSize = kMapSize;
    node.m_skyDomeRadius.m_value = 8.0f;
    BeginFrame();
    ASSERT_EQ(Run(node), size_t(kMaps));
    D3D11::DepthStencil* atlas = node.GetShadowAtlas();
    ASSERT_NE(atlas, nullptr);

    // Points on the ground around the box, looked up in every map as the renderer does.
    std::vector<float> points;
    for (int i = -6; i <= 6; ++i)
        for (int k = -6; k <= 6; ++k)
            points.insert(points.end(), {0.25f * float(i), 0.0f, 0.25f * float(k), 1.0f});
    const uint32_t pointCount = static_cast<uint32_t>(points.size() / 4);
    Fwd::ShaderInclude includes;
    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(effect->CreateFromSource("visibility.fx", kVisibilityEffect, std::strlen(kVisibilityEffect), &includes,
                                         nullptr, 0));
    auto* pointBuffer = new D3D11::StructuredBuffer();
    auto* visible = new D3D11::StructuredBuffer();
    ASSERT_TRUE(pointBuffer->Create(pointCount, 16, false, false, points.data()));
    ASSERT_TRUE(visible->Create(pointCount * kMaps, 4, false, true, nullptr));
    // The atlas values as the renderer binds them.
    const uint32_t columns = atlas->GetWidth() / kMapSize;
    const uint32_t rows = atlas->GetHeight() / kMapSize;
    ASSERT_EQ(columns, 5u);
    ASSERT_EQ(rows, 4u);
    effect->GetParameterBySemantic("NUMSKYSHADOWMAPSX")->SetInt(static_cast<int32_t>(columns));
    effect->GetParameterBySemantic("INVSKYSHADOWMAPSAMPLESIZE")->SetFloat4(1.0f / float(columns), 1.0f / float(rows),
                                                                           0.0f, 0.0f);
    effect->GetParameterBySemantic("SKYSAMPLETRANSFORMBUFFER")->SetStructuredBuffer(node.m_sampleTransformBuffer);
    effect->GetParameterBySemantic("SKYSHADOWMAPATLASTEXTURE")->SetShaderResourceView(
        node.m_shadowMapAtlas->GetTexture()->GetShaderView());
    effect->GetParameterBySemantic("TESTPOINTS")->SetStructuredBuffer(pointBuffer);
    effect->GetParameterBySemantic("TESTVISIBLE")->SetUnorderedAccessView(visible->GetUAV());
    effect->GetParameterBySemantic("TESTPOINTCOUNT")->SetInt(static_cast<int32_t>(pointCount));
    effect->GetParameterBySemantic("TESTMAPCOUNT")->SetInt(static_cast<int32_t>(kMaps));
    effect->SelectTechnique(effect->GetTechniqueByName("Visibility"));
    effect->DispatchCompute(m_context, (pointCount * kMaps + 63) / 64, 1, 1);
    effect->GetParameterBySemantic("SKYSHADOWMAPATLASTEXTURE")->SetShaderResourceView(nullptr);
    effect->GetParameterBySemantic("TESTVISIBLE")->SetUnorderedAccessView(nullptr);
    const std::vector<uint8_t> bytes = ReadBuffer(*visible);
    pointBuffer->Release();
    visible->Release();
    effect->Release();
    ASSERT_EQ(bytes.size(), size_t(pointCount) * kMaps * 4);
    std::vector<float> result(pointCount * kMaps);
    std::memcpy(result.data(), bytes.data(), bytes.size());

    // Against a ray cast towards each sample; points within a texel or two of the shadow's
    // edge are left out.
    const std::vector<float>& directions = node.GetSampleDirections();
    uint32_t shadowed = 0;
    uint32_t lit = 0;
    for (uint32_t m = 0; m < kMaps; ++m) {
        const float* d = &directions[m * 3];
        if (d[1] < 0.3f)
            continue;
        for (uint32_t q = 0; q < pointCount; ++q) {
            const float* p = &points[q * 4];
            const bool inner = RayMeetsBox(p, d, 0.3f);
            const bool outer = RayMeetsBox(p, d, 0.7f);
            if (inner != outer)
                continue;
            const float got = result[m * pointCount + q];
            EXPECT_EQ(got, inner ? 0.0f : 1.0f) << "map " << m << " point (" << p[0] << ", " << p[2] << ")";
            (inner ? shadowed : lit) += 1;
        }
    }
    EXPECT_GT(shadowed, 10u);
    EXPECT_GT(lit, 100u);
}

TEST_F(SkyLightShadowAtlasTest, AFailedAtlasBorrowEndsTheRunAndPutsTheContextBack)
{
    Fwd::SkyLightNode node;
    FrameEnd frameEnd(m_manager);
    node.SetSampleCount(16);
    node.m_shadowMapSize = 1u << 22; // 4 x 4 maps of this edge are past any device
    BeginFrame();
    m_context.m_activeMultiViewSet.m_count = 2;
    m_context.m_view = Core::Matrix4::Scaling(2.0f, 2.0f, 2.0f);
    const uint64_t lockedBefore = Cache()->GetLockedMemorySizeKB();
    {
        Orvane::Test::LogCapture capture;
        EXPECT_EQ(Run(node), 0u);
    }
    EXPECT_EQ(node.GetShadowAtlas(), nullptr);
    EXPECT_EQ(node.m_shadowMapAtlas, nullptr);
    EXPECT_EQ(node.m_numSkyShadowMaps, 0u);
    EXPECT_EQ(m_context.m_activeMultiViewSet.m_count, 2);
    EXPECT_FLOAT_EQ(m_context.m_view.m[0][0], 2.0f);
    // Only the sampling's own CDF and total stay borrowed, as in any run.
    EXPECT_LE(Cache()->GetLockedMemorySizeKB(), lockedBefore + 64);
}

TEST_F(SkyLightShadowAtlasTest, TheDomesDrawcallsTakeThisFramesEnvironmentCube)
{
    D3D11::TextureArray* first = Cube(1.0f);
    D3D11::TextureArray* second = Cube(2.0f);
    Fwd::SkyLightNode node;
    Fwd::SkyLightNode other;
    FrameEnd frameEnd(m_manager);
    for (Fwd::SkyLightNode* n : {&node, &other}) {
        n->m_visibleSkyDome = 1;
        n->m_shadowMapSize = 8;
        n->m_connectedEnvironmentMap = first;
    }
    BeginFrame();
    node.Submit(m_context, *m_manager);
    other.Submit(m_context, *m_manager);
    auto cubesOf = [&](const Fwd::SkyLightNode& owner) {
        std::vector<void*> cubes;
        for (uint32_t i = 0; i < m_manager->GetEffectDrawcallCount(); ++i) {
            Fwd::EffectDrawcall* drawcall = m_manager->GetEffectDrawcallAt(i);
            if (drawcall->m_ownerNode != &owner)
                continue;
            for (uint32_t p = 0; p < drawcall->m_parameters.GetCount(); ++p)
                if (drawcall->m_parameters.At(p)->m_name == "CUBEENVMAP")
                    cubes.push_back(drawcall->m_parameters.At(p)->m_object);
        }
        return cubes;
    };
    ASSERT_EQ(cubesOf(node), (std::vector<void*>{first}));

    // The environment changed after the dome was recorded: the job hands the dome the new
    // cube, in place, and leaves other nodes' drawcalls alone.
    node.m_connectedEnvironmentMap = second;
    Run(node);
    EXPECT_EQ(cubesOf(node), (std::vector<void*>{second}));
    EXPECT_EQ(cubesOf(other), (std::vector<void*>{first}));
    // Without the visible dome the drawcalls are not touched.
    node.m_visibleSkyDome = 0;
    node.m_connectedEnvironmentMap = nullptr;
    Run(node);
    EXPECT_EQ(cubesOf(node), (std::vector<void*>{second}));
}

TEST_F(SkyLightShadowAtlasTest, TheGizmoIsTheDomeSphereUnlessRaytraced)
{
    Fwd::SkyLightNode node;
    node.m_skyDomeRadius.m_value = 10.0f;
    node.m_world = Core::Matrix4();
    node.m_world.SetTranslation(1.0f, 2.0f, 3.0f);
    Scenegraph::RenderContext context;
    // Made on first use.
    node.m_rayTraced = 1;
    node.DrawHelpers(context);
    ASSERT_NE(node.m_editorRenderer, nullptr);
    node.m_editorRenderer->Release();
    auto* recorder = new SphereRecorder();
    node.m_editorRenderer = recorder; // the node releases it

    node.DrawHelpers(context);
    EXPECT_TRUE(recorder->spheres.empty());
    node.m_rayTraced = 0;
    node.DrawHelpers(context);
    ASSERT_EQ(recorder->spheres.size(), 1u);
    Core::Matrix4 expected = Core::Matrix4::Scaling(10.0f, 10.0f, 10.0f);
    expected.SetTranslation(1.0f, 2.0f, 3.0f);
    ExpectMatrixNear(recorder->spheres[0], expected, 1e-6f, "sphere");
    EXPECT_FLOAT_EQ(recorder->colours[0].r, 0.8f);
    EXPECT_FLOAT_EQ(recorder->colours[0].g, 0.8f);
    EXPECT_FLOAT_EQ(recorder->colours[0].b, 1.0f);
    EXPECT_FLOAT_EQ(recorder->colours[0].a, 0.7f);
}

} // namespace SkyLightShadowAtlasTests
