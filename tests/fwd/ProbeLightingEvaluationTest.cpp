// Probe lighting on the GPU with atlases the test fills with known colours: the light a
// render layer's pixels and a list of ray hits or points take from the probes, which
// objects get it, and the spheres the display draws where the probes are.
#include "FwdGpuTest.h"
#include "GBufferTestWriter.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/DeferredTileLayout.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/PointCacheNode.h"
#include "fwd/ProbeLightingMapping.h"
#include "fwd/ProbeGridNode.h"
#include "fwd/ProbeLightingNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ProbeLightingEvaluationTests {

using namespace Orvane;
using Fwd::ProbeLightingNode;

// Writes one colour into every texel of the probe map atlas and another into the diffuse
// map atlas (the formats of the atlases without HDR); slice 1 of the diffuse atlas takes a
// colour and its depth map a value of their own, the other depth maps see nothing.
const char* const kFillEffect = R"(
float4 MapColour;
float4 DiffuseColour;
float4 DiffuseColour1;
uint Depth1;
[[spv::format_rgba8]] RWTexture2DArray<float4> Map;
[[spv::format_rgba16]] RWTexture2DArray<float4> Diffuse;
[[spv::format_r32ui]] RWTexture2DArray<uint> Depth;

[numthreads(8, 8, 1)]
void FillCS(uint3 id : SV_DispatchThreadID)
{
    uint w, h, n;
    Map.GetDimensions(w, h, n);
    if (id.x < w && id.y < h && id.z < n) {
        Map[id] = MapColour;
        Diffuse[id] = id.z == 1 ? DiffuseColour1 : DiffuseColour;
    }
    Depth.GetDimensions(w, h, n);
    if (id.x < w && id.y < h && id.z < n)
        Depth[id] = id.z == 1 ? Depth1 : 0;
}

technique11 Fill { pass P0 { SetComputeShader(CompileShader(cs_5_0, FillCS())); } }
)";

// Probe map red, diffuse map half green; a surface of albedo (0.8, 0.6, 0.4), specularity
// 0.5, not metallic, under a diffuse brightness of 2 takes 0.5 x red + 2 x albedo x green.
constexpr std::array<float, 3> kLit = {0.5f, 0.6f, 0.0f};
constexpr std::array<float, 3> kUnlit = {0.0f, 0.0f, 0.0f};

class Probes {
public:
    explicit Probes(ProbeLightingNode& node) : m_node(node) {}
    ~Probes()
    {
        for (auto& child : m_children)
            m_node.RemoveChild(child.get());
    }
    template <typename T = Scenegraph::Node>
    T* Add(float x, float y, float z)
    {
        auto child = std::make_unique<T>();
        child->SetEndTime(100.0);
        child->m_world.SetTranslation(x, y, z);
        T* raw = child.get();
        m_node.AddChild(raw);
        m_children.push_back(std::move(child));
        return raw;
    }

private:
    ProbeLightingNode& m_node;
    std::vector<std::unique_ptr<Scenegraph::BaseNode>> m_children;
};

class ProbeEvaluationTest : public Orvane::Test::FwdGpuTest {
protected:
    static constexpr uint32_t kSize = 32;

    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_viewportRect = m_context.m_outputRect;
        m_renderer = new Fwd::DeferredRenderer();
        // Object 3 drew material 0 (left half of the layers), object 38 material 1.
        const int32_t objects[2] = {3, 38};
        for (int i = 0; i < 2; ++i) {
            m_owners[i].SetEndTime(100.0);
            m_elements[i].m_ownerNode = &m_owners[i];
            m_elements[i].m_objectState.m_objectIndex = objects[i];
            m_elements[i].m_drawState.m_materialIndex = i;
            m_manager->m_allElements.PushBack(&m_elements[i]);
        }
        m_node = std::make_unique<ProbeLightingNode>();
        m_probes = std::make_unique<Probes>(*m_node);
        m_node->m_probeMapSize = 8;
        m_node->GetDiffuseBrightness().m_value = 2.0f;
        m_node->GetSpecularBrightness().m_value = 1.0f;
    }
    void TearDown() override
    {
        Fwd::BaseShader::SetTestHook(nullptr);
        m_manager->m_allElements.Clear();
        m_manager->m_usedLayers.Clear();
        // The frame's drawcalls and lighting jobs go before the node they lead to.
        m_manager->BeginFrame();
        m_node->GetAffectedObjectsInput().DisconnectAll();
        m_probes.reset();
        m_node.reset();
        for (auto& layer : m_layers) {
            layer->ReleaseTargets();
            layer->ReleaseGBuffer();
            layer.reset();
        }
        for (D3D11::StructuredBuffer* b : m_buffers)
            b->Release();
        m_device->GetDeviceContext()->ClearState();
        delete m_renderer;
        m_manager->Release();
        FwdGpuTest::TearDown();
    }

    // A lit floor over the layer: albedo (0.8, 0.6, 0.4), normal +Z, smooth, specularity 0.5;
    // material 0 on the left half, 1 on the right.
    void PrepareLayer(Fwd::RenderLayer& layer)
    {
        layer.m_deferred = 1;
        layer.m_useLighting = 1;
        std::vector<Fwd::GBufferTestValue> values(kSize * kSize);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                Fwd::GBufferTestValue v = Orvane::Test::MakeGBufferValue(0.8f, 0.6f, 0.4f, true);
                v.m_specular[0] = 0.0f;
                v.m_specular[1] = 0.0f;
                v.m_specular[2] = 0.5f;
                v.m_materialIndex = x < kSize / 2 ? 0 : 1;
                values[y * kSize + x] = v;
            }
        const float background[4] = {0, 0, 0, 0};
        Orvane::Test::WriteTestGBuffer(*m_device, layer, kSize, 1, values, float(kSize), float(kSize), background);
        m_manager->m_usedLayers.PushBack(&layer);
    }
    void GenerateTiles()
    {
        m_renderer->GenerateTileLists(m_context);
        for (uint32_t i = 0; i < m_manager->m_usedLayers.GetCount(); ++i) {
            ASSERT_NE((*m_manager->m_usedLayers.At(i))->m_tileInfoBuffer, nullptr);
            (*m_manager->m_usedLayers.At(i))->m_msaaLightingBuffer->ClearUAV(0);
        }
    }

    // Gathers the probes, makes the atlases and fills them: probe map red, diffuse map half
    // green. The probe buffers are bound on the effect as the probe-map job leaves them.
    void MakeMaps(std::array<float, 3> diffuse1 = {0.0f, 0.5f, 0.0f}, uint32_t depth1 = 0)
    {
        m_node->GatherProbes(&m_context);
        m_node->UploadProbeBuffers();
        m_node->ReleaseMismatchedAtlases();
        ASSERT_TRUE(m_node->MakeAtlases());
        auto* fill = new Fwd::BaseShader();
        ASSERT_TRUE(fill->CreateFromSource("fill.fx", kFillEffect, std::strlen(kFillEffect), nullptr, nullptr, 0))
            << fill->GetErrorText();
        fill->GetParameterByName("MapColour")->SetFloat4(1.0f, 0.0f, 0.0f, 1.0f);
        fill->GetParameterByName("DiffuseColour")->SetFloat4(0.0f, 0.5f, 0.0f, 1.0f);
        fill->GetParameterByName("Map")->SetUnorderedAccessView(m_node->GetProbeMapAtlas()->GetUAV());
        fill->GetParameterByName("Diffuse")->SetUnorderedAccessView(m_node->GetDiffuseMapAtlas()->GetUAV());
        fill->GetParameterByName("DiffuseColour1")->SetFloat4(diffuse1[0], diffuse1[1], diffuse1[2], 1.0f);
        fill->GetParameterByName("Depth1")->SetUInt(depth1);
        fill->GetParameterByName("Depth")->SetUnorderedAccessView(m_node->GetDepthAtlas()->GetUAV());
        ASSERT_TRUE(fill->SelectTechnique(fill->GetTechniqueByName("Fill")));
        const uint32_t groups = (2 * m_node->m_probeMapSize + 7) / 8;
        fill->DispatchCompute(m_context, groups, groups, m_node->m_numProbesTotal);
        fill->Release();
        m_device->GetDeviceContext()->ClearState();
        m_device->GetDeviceContext()->GenerateMips(m_node->GetProbeMapAtlas()->GetShaderView());
        m_node->BindProbeResources(*m_node->GetDefaultShader());
    }

    static std::array<float, 3> Lighting(const std::vector<uint8_t>& bytes, uint32_t element)
    {
        uint32_t w[2] = {};
        if (bytes.size() >= (element + 1) * 8u)
            std::memcpy(w, bytes.data() + element * 8u, 8);
        return {Core::HalfToFloat(uint16_t(w[0] & 0xFFFF)), Core::HalfToFloat(uint16_t(w[1] & 0xFFFF)),
                Core::HalfToFloat(uint16_t(w[0] >> 16))};
    }
    std::array<float, 3> LayerLighting(Fwd::RenderLayer& layer, uint32_t x, uint32_t y)
    {
        const std::vector<uint8_t> bytes = ReadBuffer(*layer.m_msaaLightingBuffer);
        return Lighting(bytes, Fwd::GetLightingElement(0, Fwd::GetTilePixelIndex(x, y, kSize / 8), kSize * kSize));
    }
    static void ExpectNear(const std::array<float, 3>& got, const std::array<float, 3>& want)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], 0.02f) << "channel " << c;
    }

    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t stride, const void* data, bool uav)
    {
        auto* b = new D3D11::StructuredBuffer();
        EXPECT_TRUE(b->Create(count, stride, false, uav, data));
        m_buffers.push_back(b);
        return b;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::DeferredRenderer* m_renderer = nullptr;
    std::unique_ptr<Fwd::RenderLayer> m_layers[3] = {std::make_unique<Fwd::RenderLayer>(),
                                                     std::make_unique<Fwd::RenderLayer>(),
                                                     std::make_unique<Fwd::RenderLayer>()};
    Scenegraph::Node m_owners[2];
    Fwd::EffectRenderElement m_elements[2];
    std::unique_ptr<ProbeLightingNode> m_node;
    std::unique_ptr<Probes> m_probes;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
};

TEST_F(ProbeEvaluationTest, OnlyThePixelsOfAffectedObjectsAreLitLessTheExcludedOnes)
{
    Fwd::RenderLayer& layer = *m_layers[0];
    PrepareLayer(layer);
    GenerateTiles();
    m_probes->Add(0.0f, 0.0f, 3.0f);
    MakeMaps();

    struct Row {
        Scenegraph::BaseNode* connected;
        uint32_t excludedWord0, excludedWord1;
        bool left, right;
    };
    const Row rows[] = {
        {nullptr, 0, 0, true, true},             // no connection: every object
        {nullptr, 1u << 3, 0, false, true},      // object 3 excluded by a bake
        {&m_owners[1], 0, 0, false, true},       // only object 38
        {&m_owners[0], 0, 0, true, false},       // only object 3
        {&m_owners[1], 0, 1u << 6, false, false} // object 38, excluded
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(&row - rows);
        m_node->GetAffectedObjectsInput().DisconnectAll();
        if (row.connected)
            m_node->GetAffectedObjectsInput().Connect(row.connected);
        m_node->m_excludedObjectMask[0] = row.excludedWord0;
        m_node->m_excludedObjectMask[1] = row.excludedWord1;
        layer.m_msaaLightingBuffer->ClearUAV(0);
        m_context.m_currentRenderLayer = &layer;
        m_node->GetLightingJob()->ApplyLayerLighting(m_context, *m_manager, layer);
        for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{3, 5}, {15, 30}, {16, 0}, {31, 20}}) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            ExpectNear(LayerLighting(layer, x, y), (x < kSize / 2 ? row.left : row.right) ? kLit : kUnlit);
        }
    }
}

// A probe whose depth map sees a surface nearer than the pixel (a wall between them) hardly
// counts; a grid lights only the surfaces inside its box.
TEST_F(ProbeEvaluationTest, ProbesBehindWallsHardlyCountAndGridsLightOnlyInsideTheirBox)
{
    Fwd::RenderLayer& layer = *m_layers[0];
    PrepareLayer(layer);
    GenerateTiles();
    Scenegraph::Node* points[2] = {m_probes->Add(0.0f, 0.0f, 3.0f), m_probes->Add(0.1f, 0.0f, 3.0f)};
    const auto lightAt = [&](uint32_t x, uint32_t y) {
        layer.m_msaaLightingBuffer->ClearUAV(0);
        m_node->GetLightingJob()->ApplyLayerLighting(m_context, *m_manager, layer);
        return LayerLighting(layer, x, y);
    };
    // Probe 1 sees blue. Unhidden, the two probes mix; hidden behind a wall 0.5 away, probe 1
    // leaves probe 0's green alone.
    const std::array<float, 3> blue = {0.0f, 0.0f, 0.5f};
    MakeMaps(blue);
    const std::array<float, 3> mixed = lightAt(8, 8);
    EXPECT_NEAR(mixed[1], 0.3f, 0.05f);
    EXPECT_NEAR(mixed[2], 0.2f, 0.05f);
    MakeMaps(blue, Fwd::ProbeMapping::EncodeDepth(0.5f));
    ExpectNear(lightAt(8, 8), kLit);

    // Grid probes alone: the layer's surface (x, y in -1..1, z 0.5) lies inside a box of
    // 2 x 2 x 1 around (0, 0, 0.5) and outside the same box moved to x = 5.
    for (Scenegraph::Node* point : points)
        point->m_enabled = 0;
    auto* grid = m_probes->Add<Fwd::ProbeGridNode>(0.0f, 0.0f, 0.5f);
    grid->m_world.m[0][0] = 2.0f;
    grid->m_world.m[1][1] = 2.0f;
    grid->m_width = grid->m_height = grid->m_depth = 2;
    MakeMaps();
    ExpectNear(lightAt(8, 8), kLit);
    ExpectNear(lightAt(30, 2), kLit);
    grid->m_world.m[3][0] = 5.0f;
    MakeMaps();
    ExpectNear(lightAt(8, 8), kUnlit);
}

class DispatchLog : public Fwd::ShaderTestHook {
public:
    void OnShaderEvent(const Fwd::ShaderEvent& e) override
    {
        if (e.m_kind == Fwd::ShaderEvent::kSelectTechnique && e.m_found)
            m_selected = std::string(e.m_key);
        if (e.m_kind == Fwd::ShaderEvent::kDispatchIndirect || e.m_kind == Fwd::ShaderEvent::kDispatch)
            m_dispatched.push_back(m_selected);
    }
    std::string m_selected;
    std::vector<std::string> m_dispatched;
};

TEST_F(ProbeEvaluationTest, ALayerWithoutTileDataGetsNothingAndEachSubmittingLayerIsLitOnce)
{
    PrepareLayer(*m_layers[0]);
    PrepareLayer(*m_layers[1]);
    GenerateTiles();
    m_probes->Add(0.0f, 0.0f, 3.0f);
    MakeMaps();

    // A layer without deferred lighting has no tile information: nothing runs.
    DispatchLog log;
    Fwd::BaseShader::SetTestHook(&log);
    m_node->EvaluateProbeLighting(m_context, *m_manager, *m_layers[2]);
    Fwd::BaseShader::SetTestHook(nullptr);
    EXPECT_TRUE(log.m_dispatched.empty());

    // Both layers submit the node; the renderer then lights them one after the other and asks
    // every lighting job that names the layer, with the last submitting layer still current.
    for (Fwd::RenderLayer* layer : {m_layers[0].get(), m_layers[1].get()}) {
        m_context.m_currentRenderLayer = layer;
        m_node->Submit(m_context, *m_manager);
    }
    ASSERT_EQ(m_manager->m_lightingJobs.GetCount(), 1u);
    Fwd::BaseShader::SetTestHook(&log);
    for (Fwd::RenderLayer* layer : {m_layers[0].get(), m_layers[1].get()})
        for (uint32_t i = 0; i < m_manager->m_lightingJobs.GetCount(); ++i) {
            Fwd::LightingRenderJob* job = *m_manager->m_lightingJobs.At(i);
            if (job->AppliesToLayer(layer))
                job->ApplyLayerLighting(m_context, *m_manager, *layer);
        }
    Fwd::BaseShader::SetTestHook(nullptr);
    EXPECT_EQ(log.m_dispatched, (std::vector<std::string>{"AnalyseTiles", "EvaluateProbeLightingOctahedral",
                                                           "AnalyseTiles", "EvaluateProbeLightingOctahedral"}));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(LayerLighting(*m_layers[i], 4, 4), kLit);
        ExpectNear(LayerLighting(*m_layers[i], 28, 27), kLit);
    }
}

// Ray hits (kind 0) and points of a point cache (kind 1) are lit from their own buffer, 256 a
// group up to the GPU count, for the affected objects only.
TEST_F(ProbeEvaluationTest, RayHitsAndPointsAreLitFromTheirOwnBufferUpToTheirCount)
{
    PrepareLayer(*m_layers[0]);
    m_probes->Add(0.0f, 0.0f, 3.0f);
    MakeMaps();
    constexpr uint32_t kHits = 300;
    std::vector<Fwd::DeferredGBufferSample> hits(kHits);
    for (uint32_t i = 0; i < kHits; ++i) {
        Fwd::DeferredGBufferSample& h = hits[i];
        std::memset(&h, 0, sizeof h);
        h.m_worldNormal[2] = 1.0f;
        h.m_viewDirection[2] = 1.0f;
        h.m_objectId = i % 2 == 0 ? 3u : 38u;
        h.m_diffuseColour[0] = Core::FloatToHalf(0.8f) | uint32_t(Core::FloatToHalf(0.4f)) << 16;
        h.m_diffuseColour[1] = Core::FloatToHalf(0.6f) | uint32_t(Core::FloatToHalf(1.0f)) << 16;
        h.m_specularColour[1] = uint32_t(Core::FloatToHalf(0.5f)) << 16; // specularity
    }
    D3D11::StructuredBuffer* hitBuffer = Buffer(kHits, sizeof(Fwd::DeferredGBufferSample), hits.data(), false);
    const uint32_t hitCount[4] = {kHits, 0, 0, 0};
    D3D11::StructuredBuffer* hitCountBuffer = Buffer(4, 4, hitCount, false);
    std::vector<uint8_t> zeros(512 * 8, 0);
    D3D11::StructuredBuffer* output = Buffer(512, 8, zeros.data(), true);

    m_node->m_excludedObjectMask[1] = 1u << 6; // object 38
    m_node->GetLightingJob()->ApplyRayResultLighting(output, m_context, *m_manager, hitBuffer, hitCountBuffer,
                                                     *m_layers[0], 0);
    std::vector<uint8_t> bytes = ReadBuffer(*output);
    for (uint32_t i : {0u, 1u, 254u, 256u, 257u, 298u, 299u}) {
        SCOPED_TRACE(i);
        ExpectNear(Lighting(bytes, i), i % 2 == 0 ? kLit : kUnlit);
    }
    ExpectNear(Lighting(bytes, 300), kUnlit);

    // Points: albedo (0.8, 0.6, 0.4) from 10-bit colours, diffuse only; 100 of 128 counted.
    constexpr uint32_t kPoints = 128;
    std::vector<Fwd::PBGIPoint> points(kPoints);
    const auto unorm10 = [](float r, float g, float b) {
        return uint32_t(r * 1023.0f + 0.5f) | uint32_t(g * 1023.0f + 0.5f) << 10 | uint32_t(b * 1023.0f + 0.5f) << 20;
    };
    for (Fwd::PBGIPoint& p : points) {
        p.m_position[0] = 0x80008000u;
        p.m_position[1] = 0x8000u | 5u << 24; // object 5
        p.m_colour = unorm10(0.8f, 0.6f, 0.4f);
        p.m_normal = unorm10(0.5f, 0.5f, 1.0f);
    }
    D3D11::StructuredBuffer* pointBuffer = Buffer(kPoints, sizeof(Fwd::PBGIPoint), points.data(), false);
    const uint32_t pointCount[4] = {100, 0, 0, 0};
    D3D11::StructuredBuffer* pointCountBuffer = Buffer(4, 4, pointCount, false);
    output->ClearUAV(0);
    m_node->GetLightingJob()->ApplyRayResultLighting(output, m_context, *m_manager, pointBuffer, pointCountBuffer,
                                                     *m_layers[0], 1);
    bytes = ReadBuffer(*output);
    for (uint32_t i : {0u, 50u, 99u})
        ExpectNear(Lighting(bytes, i), {0.0f, 0.6f, 0.0f});
    for (uint32_t i : {100u, 127u})
        ExpectNear(Lighting(bytes, i), kUnlit);

    // The points are placed with the grid of the cache they belong to.
    Fwd::PointCacheNode cache;
    cache.m_pointBuffer = pointBuffer;
    EXPECT_EQ(m_node->FindPointCacheOfBuffer(m_context, pointBuffer), nullptr);
    m_context.m_pointCaches.PushBack(&cache);
    EXPECT_EQ(m_node->FindPointCacheOfBuffer(m_context, pointBuffer), &cache);
    EXPECT_EQ(m_node->FindPointCacheOfBuffer(m_context, hitBuffer), nullptr);
    m_context.m_pointCaches.Clear();
    cache.m_pointBuffer = nullptr;
}

// The display: a sphere at each point probe and at each lattice point of a grid, coloured by
// the diffuse map ("Diffuse") or the probe map ("Specular"); nothing before a gathering or
// without the atlases.
TEST_F(ProbeEvaluationTest, TheDisplayDrawsSpheresWhereTheProbesAreOnlyAfterAGather)
{
    m_probes->Add(-0.5f, 0.5f, 0.5f);
    auto* grid = m_probes->Add<Fwd::ProbeGridNode>(0.25f, -0.5f, 0.5f);
    grid->m_world.m[0][0] = 0.25f;
    grid->m_width = 2;
    grid->m_height = 1;
    grid->m_depth = 1;
    m_node->m_showProbes = 1;
    m_node->m_probeDisplayRadius = 0.1f;

    // No gathering yet: no display drawcall.
    const uint32_t before = m_manager->GetEffectDrawcallCount();
    m_node->Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), before);
    MakeMaps();
    EXPECT_EQ(m_node->m_numProbesTotal, 3u);
    m_node->Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), before + 1);

    // Clip space is world space: pixel (x, y) of 64 sees world ((x + 0.5) / 32 - 1, 1 - ...).
    constexpr uint32_t kTarget = 64;
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kTarget, kTarget, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    m_context.m_view = Core::Matrix4();
    m_context.m_projection = Core::Matrix4();
    m_context.UpdateViewProjectionMatrices();
    const auto draw = [&] {
        const float black[4] = {0, 0, 0, 0};
        m_device->GetDeviceContext()->ClearRenderTargetView(target->GetView(), black);
        D3D11::RenderTarget* targets[1] = {target};
        EXPECT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        Gpu::Viewport viewport;
        viewport.Width = kTarget;
        viewport.Height = kTarget;
        viewport.MaxDepth = 1.0f;
        m_device->GetDeviceContext()->RSSetViewports(1, &viewport);
        ProbeLightingNode::DrawProbesCallback(m_context, m_node.get());
        m_device->PopRenderTargets();
        std::vector<uint8_t> pixels = ReadBack(target->GetTexture()->GetTexture2D());
        m_device->GetDeviceContext()->ClearState();
        return pixels;
    };
    const auto pixel = [&](const std::vector<uint8_t>& pixels, uint32_t x, uint32_t y) {
        const size_t at = (size_t(y) * kTarget + x) * 4;
        return std::array<int, 3>{pixels[at], pixels[at + 1], pixels[at + 2]};
    };
    struct Mode {
        uint32_t show;
        std::array<int, 3> colour;
    };
    for (const Mode& mode : {Mode{1, {0, 128, 0}}, Mode{2, {255, 0, 0}}}) {
        SCOPED_TRACE(mode.show);
        m_node->m_showProbes = mode.show;
        const std::vector<uint8_t> pixels = draw();
        ASSERT_EQ(pixels.size(), size_t(kTarget) * kTarget * 4);
        // The point probe at (-0.5, 0.5), the grid's two probes at (0, -0.5) and (0.5, -0.5).
        for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{16, 16}, {32, 48}, {48, 48}}) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const std::array<int, 3> got = pixel(pixels, x, y);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], mode.colour[c], 2) << "channel " << c;
        }
        // Nowhere else: beside the spheres and where a wrongly placed grid would put them.
        for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{48, 16}, {16, 48}, {24, 32}, {40, 32}, {32, 40}})
            EXPECT_EQ(pixel(pixels, x, y), (std::array<int, 3>{0, 0, 0})) << x << "," << y;
    }

    // Without the atlases the display draws nothing.
    m_node->OnInactive();
    const std::vector<uint8_t> pixels = draw();
    for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{16, 16}, {32, 48}})
        EXPECT_EQ(pixel(pixels, x, y), (std::array<int, 3>{0, 0, 0}));
    target->Release();
}

} // namespace ProbeLightingEvaluationTests
