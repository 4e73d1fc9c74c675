// The probe lighting node: its inputs and jobs, the gathering of point and grid probes (with
// the slice limit), the point path's schedule, the object masks of the skip test, and on the
// GPU the atlases it borrows and remakes and the probe buffers it writes.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "Core/Math/Matrix.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "d3d11/TextureArray.h"
#include "fwd/EnvironmentMapNode.h"
#include "fwd/PointCacheNode.h"
#include "fwd/ProbeGridNode.h"
#include "fwd/ProbeLightingNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderElement.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderPass.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Format.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ProbeLightingNodeTests {

using namespace Orvane;
using Fwd::ProbeLightingNode;

// Children made active over 0..100 s, detached from the node when the scene goes away.
class Scene {
public:
    explicit Scene(ProbeLightingNode& node) : m_node(node) {}
    ~Scene()
    {
        for (auto& child : m_children)
            m_node.RemoveChild(child.get());
    }
    template <typename T = Scenegraph::Node>
    T* Add(float x = 0, float y = 0, float z = 0)
    {
        auto child = std::make_unique<T>();
        child->SetEndTime(100.0);
        child->m_world.m[3][0] = x;
        child->m_world.m[3][1] = y;
        child->m_world.m[3][2] = z;
        T* raw = child.get();
        m_node.AddChild(raw);
        m_children.push_back(std::move(child));
        return raw;
    }
    Fwd::ProbeGridNode* AddGrid(uint32_t w, uint32_t h, uint32_t d)
    {
        auto* grid = Add<Fwd::ProbeGridNode>();
        grid->m_width = w;
        grid->m_height = h;
        grid->m_depth = d;
        return grid;
    }

private:
    ProbeLightingNode& m_node;
    std::vector<std::unique_ptr<Scenegraph::BaseNode>> m_children;
};

class TestElement : public Fwd::RenderElement {
public:
    TestElement(Core::BaseNode* owner, int32_t objectIndex) : m_objectIndex(objectIndex) { m_ownerNode = owner; }
    void Render(Fwd::RenderContext&, Fwd::RenderManager&, int32_t) override {}
    bool UsesPass(int32_t, Fwd::RenderContext&) override { return true; }
    uint32_t GetVisibleViews(Fwd::RenderContext&, int32_t) override { return 1; }
    int32_t GetObjectIndex() const override { return m_objectIndex; }
    int32_t m_objectIndex;
};

std::vector<std::string> InputNames(ProbeLightingNode& node)
{
    Core::NodeInput* buffer[32];
    Scenegraph::InputList inputs(buffer, 32);
    node.GetInputs(inputs);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < inputs.GetCount(); ++i)
        names.push_back(inputs.At(i)->GetName());
    return names;
}

TEST(ProbeLightingNodeTest, TypeInputsEnvelopesAndJobs)
{
    ProbeLightingNode node;
    EXPECT_EQ(ProbeLightingNode::kTypeId, Scenegraph::Node::kTypeId * 2389);
    EXPECT_TRUE(node.IsKindOf(Scenegraph::Node::kTypeId));

    const std::vector<std::string> names = InputNames(node);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "Affected Objects");
    EXPECT_EQ(names[1], "Point Cache");
    EXPECT_EQ(names[2], "Environment Map");
    EXPECT_TRUE(node.GetPointCacheInput().AcceptsType(Fwd::PointCacheNode::kTypeId));
    EXPECT_FALSE(node.GetPointCacheInput().AcceptsType(Fwd::EnvironmentMapNode::kTypeId));
    EXPECT_TRUE(node.GetEnvironmentMapInput().AcceptsType(Fwd::EnvironmentMapNode::kTypeId));

    Scenegraph::Envelope* buffer[64];
    Scenegraph::EnvelopeList envelopes(buffer, 64);
    node.GetEnvelopes(envelopes);
    ASSERT_GE(envelopes.GetCount(), 2u);
    EXPECT_EQ(envelopes.At(envelopes.GetCount() - 2), &node.GetSpecularBrightness());
    EXPECT_EQ(envelopes.At(envelopes.GetCount() - 1), &node.GetDiffuseBrightness());
    EXPECT_STREQ(node.GetSpecularBrightness().m_name, "Specular Brightness");
    EXPECT_STREQ(node.GetDiffuseBrightness().m_name, "Diffuse Brightness");

    EXPECT_EQ(node.GetProbeMapJob()->GetPriority(), 2000);
    EXPECT_EQ(node.GetLightingJob()->GetPriority(), 25000);
    EXPECT_EQ(node.GetLightingJob()->m_node, &node);
    EXPECT_EQ(node.m_numRendersPerFrame, 256u);
    EXPECT_EQ(node.m_probeMapSize, 256u);
    EXPECT_EQ(node.m_dynamic, 1u);
    EXPECT_EQ(node.m_allocatedHdr, -1);
}

TEST(ProbeLightingNodeTest, GathersPointProbesThenGridsInChildOrder)
{
    ProbeLightingNode node;
    Scene scene(node);
    scene.Add(1, 2, 3);
    Fwd::ProbeGridNode* grid = scene.AddGrid(2, 2, 2);
    grid->m_world.m[0][0] = 2.0f;
    grid->m_world.m[3][1] = 5.0f;
    scene.Add(4, 5, 6);
    scene.Add(7, 8, 9);
    scene.Add(50, 50, 50)->m_enabled = 0;
    scene.Add(60, 60, 60)->SetStartTime(10.0);
    scene.AddGrid(3, 3, 3)->m_enabled = 0;

    Fwd::RenderContext context;
    context.m_time = 1.0f;
    node.GatherProbes(&context);

    EXPECT_EQ(node.m_numProbes, 3u);
    EXPECT_EQ(node.m_numGrids, 1u);
    EXPECT_EQ(node.m_numProbesTotal, 11u);
    EXPECT_EQ(node.GetProbePositions(), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(node.GetGridParams(), (std::vector<uint32_t>{2, 2, 2, 3}));
    ASSERT_EQ(node.GetGridTransforms().size(), 1u);
    EXPECT_EQ(node.GetGridTransforms()[0], grid->m_world);
    Core::Matrix4 product = node.GetGridTransforms()[0] * node.GetGridInvTransforms()[0];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f);

    // Gathering again replaces everything: a later frame with the children gone has none.
    Orvane::Test::LogCapture capture;
    node.RemoveAllChildren();
    node.GatherProbes(nullptr);
    const auto records = capture.Records();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const Orvane::Test::LogRecord& r) {
        return r.level == 2 && r.file == "ProbeLightingNode" && r.expression == "renderContext != 0";
    }));
    EXPECT_EQ(node.m_numProbesTotal, 0u);
    EXPECT_EQ(node.m_numGrids, 0u);
    EXPECT_TRUE(node.GetProbePositions().empty());
}

// Only probes below the slice count are kept and reported: point probes past it are dropped,
// and grids that would start at or past it are left out.
TEST(ProbeLightingNodeTest, KeepsOnlyTheProbesThatGetASlice)
{
    struct Case {
        uint32_t points, gridSide;
        uint32_t numProbes, numGrids, total;
    };
    for (const Case& c : {Case{2050, 0, 2048, 0, 2048}, Case{2047, 2, 2047, 1, 2048}, Case{2048, 2, 2048, 0, 2048},
                          Case{10, 13, 10, 0, 2048}}) {
        ProbeLightingNode node;
        Scene scene(node);
        for (uint32_t i = 0; i < c.points; ++i)
            scene.Add(float(i), 0, 0);
        if (c.gridSide == 13) {
            scene.AddGrid(13, 13, 13); // 2197 probes from index 10: kept, clipped by the total
            scene.AddGrid(2, 2, 2);    // starts at 2207: left out
        } else if (c.gridSide) {
            scene.AddGrid(c.gridSide, c.gridSide, c.gridSide);
        }
        Fwd::RenderContext context;
        node.GatherProbes(&context);
        const uint32_t expectedGrids = c.gridSide == 13 ? 1u : c.numGrids;
        EXPECT_EQ(node.m_numProbes, c.numProbes) << c.points;
        EXPECT_EQ(node.m_numGrids, expectedGrids) << c.points;
        EXPECT_EQ(node.m_numProbesTotal, c.total) << c.points;
        EXPECT_EQ(node.GetProbePositions().size(), size_t(c.numProbes) * 3) << c.points;
        EXPECT_EQ(node.GetGridParams().size(), size_t(expectedGrids) * 4) << c.points;
        EXPECT_LE(node.m_numProbes, node.m_numProbesTotal);
    }
}

TEST(ProbeLightingNodeTest, PointPathRastersAFewMapsAFrameInCyclicOrder)
{
    uint32_t offset = 0;
    std::vector<uint32_t> offsets;
    for (int frame = 0; frame < 4; ++frame) {
        const auto step = ProbeLightingNode::PlanPointRenders(offset, 4, 10, 7);
        EXPECT_FALSE(step.m_all);
        EXPECT_EQ(step.m_numProbes, 4u);
        offsets.push_back(step.m_mapIndexOffset);
        offset = step.m_nextOffset;
    }
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 4, 8, 2}));

    for (uint32_t renders : {10u, 11u, 256u}) {
        const auto step = ProbeLightingNode::PlanPointRenders(6, renders, 10, 7);
        EXPECT_TRUE(step.m_all) << renders;
        EXPECT_EQ(step.m_mapIndexOffset, 0u) << renders;
        EXPECT_EQ(step.m_numProbes, 7u) << renders;
        EXPECT_EQ(step.m_nextOffset, 6u) << renders;
    }
}

TEST(ProbeLightingNodeTest, AffectedObjectMaskAndTheSkipTest)
{
    uint32_t mask[4];
    ProbeLightingNode node;
    ProbeLightingNode::ComputeAffectedObjectMask(node.GetAffectedObjectsInput(), nullptr, mask);
    EXPECT_EQ(std::vector<uint32_t>(mask, mask + 4), (std::vector<uint32_t>{0, 0, 0, 0}));

    Fwd::RenderManager* manager = new Fwd::RenderManager();
    ProbeLightingNode::ComputeAffectedObjectMask(node.GetAffectedObjectsInput(), manager, mask);
    EXPECT_EQ(std::vector<uint32_t>(mask, mask + 4), (std::vector<uint32_t>{~0u, ~0u, ~0u, ~0u}));

    Scenegraph::Node connected, linked, other;
    linked.m_sourceNodeLink = &connected;
    TestElement own(&connected, 5), viaLink(&linked, 70), high(&connected, 130), unrelated(&other, 9),
        particles(&connected, -1);
    for (TestElement* e : {&own, &viaLink, &high, &unrelated, &particles})
        manager->m_allElements.PushBack(e);
    node.GetAffectedObjectsInput().Connect(&connected);
    ProbeLightingNode::ComputeAffectedObjectMask(node.GetAffectedObjectsInput(), manager, mask);
    EXPECT_EQ(std::vector<uint32_t>(mask, mask + 4), (std::vector<uint32_t>{1u << 5, 0, 1u << 6, 0}));

    // The skip test: a zero required mask never skips; a satisfied one skips once every
    // point probe has been rendered (none here), an unsatisfied one does not.
    EXPECT_FALSE(node.ShouldSkipGeneration(*manager));
    node.m_requiredObjectMask[0] = 1u << 5;
    EXPECT_TRUE(node.ShouldSkipGeneration(*manager));
    node.m_numProbes = 1;
    EXPECT_FALSE(node.ShouldSkipGeneration(*manager));
    node.m_numProbes = 0;
    node.m_requiredObjectMask[1] = 1;
    EXPECT_FALSE(node.ShouldSkipGeneration(*manager));

    // Without connections the frame's object mask decides.
    node.GetAffectedObjectsInput().DisconnectAll();
    node.m_requiredObjectMask[1] = 0;
    EXPECT_TRUE(node.ShouldSkipGeneration(*manager));
    manager->m_objectIdMask[0] = ~(1ull << 5);
    EXPECT_FALSE(node.ShouldSkipGeneration(*manager));

    manager->m_allElements.Clear();
    manager->Release();
}

// ---- with the GPU ------------------------------------------------------------------------------

class ProbeLightingGpuTest : public Orvane::Test::FwdGpuTest {};

TEST_F(ProbeLightingGpuTest, MakesAtlasesAndRemakesThemWhenTheSettingsChange)
{
    ProbeLightingNode node;
    Scene scene(node);
    for (int i = 0; i < 3; ++i)
        scene.Add(float(i), 0, 0);
    node.m_probeMapSize = 32;
    Fwd::RenderContext context;
    node.GatherProbes(&context);
    ASSERT_TRUE(node.MakeAtlases());

    const auto expect = [&](uint32_t d, uint32_t slices, uint32_t mapFormat, uint32_t diffuseFormat) {
        ASSERT_TRUE(node.GetDepthAtlas() && node.GetProbeMapAtlas() && node.GetDiffuseMapAtlas());
        const auto& depth = node.GetDepthAtlas()->GetDesc();
        EXPECT_EQ(depth.Width, d);
        EXPECT_EQ(depth.ArraySize, slices);
        EXPECT_EQ(depth.Format, uint32_t(Gpu::FORMAT_R32_TYPELESS));
        EXPECT_NE(node.GetDepthAtlas()->GetUAV(), nullptr);
        const auto& map = node.GetProbeMapAtlas()->GetDesc();
        EXPECT_EQ(map.Width, 2 * d);
        EXPECT_EQ(map.ArraySize, slices);
        EXPECT_EQ(map.Format, mapFormat);
        uint32_t mips = 1;
        for (uint32_t s = 2 * d; s > 1; s >>= 1)
            ++mips;
        EXPECT_EQ(map.MipLevels, mips);
        const auto& diffuse = node.GetDiffuseMapAtlas()->GetDesc();
        EXPECT_EQ(diffuse.Width, 2 * d);
        EXPECT_EQ(diffuse.MipLevels, 1u);
        EXPECT_EQ(diffuse.Format, diffuseFormat);
    };
    expect(32, 3, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R16G16B16A16_UNORM);
    EXPECT_EQ(node.m_allocatedHdr, 0);

    // Same settings: the atlases stay as they are.
    D3D11::TextureArray* kept = node.GetProbeMapAtlas();
    node.ReleaseMismatchedAtlases();
    EXPECT_EQ(node.GetProbeMapAtlas(), kept);

    // Each change gives back the atlases that no longer fit; making them again follows it.
    node.m_probeMapSize = 64;
    node.ReleaseMismatchedAtlases();
    EXPECT_EQ(node.GetProbeMapAtlas(), nullptr);
    EXPECT_EQ(node.GetDepthAtlas(), nullptr);
    ASSERT_TRUE(node.MakeAtlases());
    expect(64, 3, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R16G16B16A16_UNORM);

    node.m_hdr = 1;
    node.ReleaseMismatchedAtlases();
    EXPECT_EQ(node.GetDiffuseMapAtlas(), nullptr);
    ASSERT_TRUE(node.MakeAtlases());
    expect(64, 3, Gpu::FORMAT_R16G16B16A16_FLOAT, Gpu::FORMAT_R16G16B16A16_FLOAT);
    EXPECT_EQ(node.m_allocatedHdr, 1);

    scene.Add(9, 9, 9);
    node.GatherProbes(&context);
    node.ReleaseMismatchedAtlases();
    EXPECT_EQ(node.GetDepthAtlas(), nullptr);
    ASSERT_TRUE(node.MakeAtlases());
    expect(64, 4, Gpu::FORMAT_R16G16B16A16_FLOAT, Gpu::FORMAT_R16G16B16A16_FLOAT);

    // A frame without active children stops after gathering and leaves the atlases alone;
    // going inactive gives them back.
    for (int i = 0; i < 4; ++i)
        node.GetChild(uint32_t(i))->m_enabled = 0;
    Fwd::RenderManager* manager = new Fwd::RenderManager();
    node.GetProbeMapJob()->Execute(context, *manager);
    EXPECT_EQ(node.m_numProbesTotal, 0u);
    EXPECT_NE(node.GetProbeMapAtlas(), nullptr);
    node.m_numProbesRendered = 3;
    node.OnInactive();
    EXPECT_EQ(node.GetProbeMapAtlas(), nullptr);
    EXPECT_EQ(node.GetDepthAtlas(), nullptr);
    EXPECT_EQ(node.GetDiffuseMapAtlas(), nullptr);
    EXPECT_EQ(node.m_numProbesRendered, 0u);
    manager->Release();
}

TEST_F(ProbeLightingGpuTest, UploadsPositionsAndTransposedGridMatrices)
{
    ProbeLightingNode node;
    Scene scene(node);
    scene.Add(1, 2, 3);
    Fwd::ProbeGridNode* grid = scene.AddGrid(2, 3, 4);
    grid->m_world = Core::Matrix4(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1);
    Fwd::RenderContext context;
    node.GatherProbes(&context);
    node.UploadProbeBuffers();

    ASSERT_NE(node.GetProbePositionBuffer(), nullptr);
    std::vector<uint8_t> bytes = ReadBuffer(*node.GetProbePositionBuffer());
    ASSERT_EQ(bytes.size(), 16u);
    float position[4];
    std::memcpy(position, bytes.data(), 16);
    EXPECT_EQ(std::vector<float>(position, position + 4), (std::vector<float>{1, 2, 3, 0}));

    bytes = ReadBuffer(*node.GetGridParamBuffer());
    ASSERT_EQ(bytes.size(), 16u);
    uint32_t params[4];
    std::memcpy(params, bytes.data(), 16);
    EXPECT_EQ(std::vector<uint32_t>(params, params + 4), (std::vector<uint32_t>{2, 3, 4, 1}));

    bytes = ReadBuffer(*node.GetGridTransformBuffer());
    ASSERT_EQ(bytes.size(), 64u);
    Core::Matrix4 uploaded;
    std::memcpy(uploaded.m, bytes.data(), 64);
    EXPECT_EQ(uploaded, grid->m_world.Transposed());
    EXPECT_FLOAT_EQ(uploaded.m[0][3], 10.0f); // the translation is in the last column

    bytes = ReadBuffer(*node.GetGridInvTransformBuffer());
    ASSERT_EQ(bytes.size(), 64u);
    std::memcpy(uploaded.m, bytes.data(), 64);
    EXPECT_NEAR(uploaded.m[0][3], -5.0f, 1e-5f);
    EXPECT_NEAR(uploaded.m[1][1], 1.0f / 3.0f, 1e-6f);

    // A second grid re-makes the grid buffers at the new count.
    scene.AddGrid(2, 2, 2);
    node.GatherProbes(&context);
    node.UploadProbeBuffers();
    EXPECT_EQ(node.GetGridParamBuffer()->GetElementCount(), 2u);
    EXPECT_EQ(node.GetGridTransformBuffer()->GetElementCount(), 2u);
}

} // namespace ProbeLightingNodeTests

namespace ProbeLightingNodeTests {

// An effect whose rasterisation logs the map offset and count it was given, once per dispatch
// group; the other techniques of the point path do nothing.
const char* const kPointPathEffect = R"(
uint MapIndexOffset : MAPINDEXOFFSET;
uint NumProbes : NUMPROBES;
uint NumProbesTotal : NUMPROBESTOTAL;
RWStructuredBuffer<uint4> Log;

[numthreads(1, 1, 1)]
void RasteriseCS()
{
    uint slot;
    InterlockedAdd(Log[0].x, 1, slot);
    Log[slot + 1] = uint4(MapIndexOffset, NumProbes, NumProbesTotal, 1);
}

[numthreads(1, 1, 1)]
void NopCS() {}

technique11 RasteriseProbeMaps { pass P0 { SetComputeShader(CompileShader(cs_5_0, RasteriseCS())); } }
technique11 ClearProbeMaps { pass P0 { SetComputeShader(CompileShader(cs_5_0, NopCS())); } }
technique11 ResolveMapsAndAddBorderTexels { pass P0 { SetComputeShader(CompileShader(cs_5_0, NopCS())); } }
technique11 DiffuseBlurX { pass P0 { SetComputeShader(CompileShader(cs_5_0, NopCS())); } }
technique11 DiffuseBlurY { pass P0 { SetComputeShader(CompileShader(cs_5_0, NopCS())); } }
)";

TEST_F(ProbeLightingGpuTest, PointPathWalksTheMapsInCyclicOrderFromTheCachesPointCount)
{
    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(effect->CreateFromSource("test.fx", kPointPathEffect, std::strlen(kPointPathEffect), nullptr, nullptr, 0))
        << effect->GetErrorText();
    auto* log = new D3D11::StructuredBuffer();
    std::vector<uint8_t> zeros(16 * 16, 0);
    ASSERT_TRUE(log->Create(16, 16, false, true, zeros.data()));
    effect->GetParameterByName("Log")->SetUnorderedAccessView(log->GetUAV());

    // A point cache holding one point: one group of the rasterisation.
    Fwd::PointCacheNode cache;
    cache.SetEndTime(100.0);
    auto* points = new D3D11::StructuredBuffer();
    ASSERT_TRUE(points->Create(1, 16, false, true, zeros.data()));
    auto* count = new D3D11::StructuredBuffer();
    const uint32_t one[4] = {1, 0, 0, 0};
    ASSERT_TRUE(count->Create(4, 4, false, true, one));
    cache.m_pointBuffer = points;
    cache.m_pointCountCopy = count;

    {
        ProbeLightingNode node;
        Scene scene(node);
        for (int i = 0; i < 10; ++i)
            scene.Add(float(i), 0, 0);
        node.GetPointCacheInput().Connect(&cache);
        node.m_shader = effect;
        node.m_probeMapSize = 8;
        node.m_numRendersPerFrame = 4;
        Fwd::RenderContext context;
        Fwd::RenderManager* manager = new Fwd::RenderManager();
        for (int frame = 0; frame < 4; ++frame)
            node.GetProbeMapJob()->Execute(context, *manager);
        EXPECT_EQ(node.GetPointCacheNode(), &cache);
        ASSERT_NE(node.GetDepthAtlas(), nullptr);

        // Every map each frame: offset 0, all point probes, and the depth atlas cleared.
        node.GetDepthAtlas()->ClearUAV(7);
        node.m_numRendersPerFrame = 10;
        node.GetProbeMapJob()->Execute(context, *manager);
        const std::vector<uint8_t> depth = ReadBack(node.GetDepthAtlas()->GetTexture2D());
        ASSERT_GE(depth.size(), 4u);
        uint32_t firstTexel = 1;
        std::memcpy(&firstTexel, depth.data(), 4);
        EXPECT_EQ(firstTexel, 0u);

        const std::vector<uint8_t> bytes = ReadBuffer(*log);
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        ASSERT_EQ(words[0], 5u);
        const std::vector<std::vector<uint32_t>> expected = {
            {0, 4, 10}, {4, 4, 10}, {8, 4, 10}, {2, 4, 10}, {0, 10, 10}};
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(std::vector<uint32_t>(words.begin() + 4 * (i + 1), words.begin() + 4 * (i + 1) + 3), expected[i])
                << "frame " << i;
        EXPECT_EQ(node.m_mapIndexOffset, 6u); // 0, 4, 8, 2, then 6; the full frame keeps it
        node.m_shader = nullptr;
        manager->Release();
    }
    cache.m_pointBuffer = nullptr;
    cache.m_pointCountCopy = nullptr;
    points->Release();
    count->Release();
    log->Release();
    effect->Release();
    m_device->GetDeviceContext()->ClearState();
}

} // namespace ProbeLightingNodeTests

namespace ProbeLightingNodeTests {

TEST_F(ProbeLightingGpuTest, SubmitQueuesTheMapJobBeforeTheMainPassAndLightsEachSubmittingLayer)
{
    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(effect->CreateFromSource("test.fx", kPointPathEffect, std::strlen(kPointPathEffect), nullptr, nullptr, 0));
    Fwd::RenderManager* manager = new Fwd::RenderManager();
    Fwd::RenderContext context;
    Fwd::RenderLayer first, second;
    {
        ProbeLightingNode node;
        node.m_requiredObjectMask[2] = 4;
        node.m_excludedObjectMask[0] = 1;

        // A disabled node clears the masks and queues nothing.
        node.m_enabled = false;
        node.Submit(context, *manager);
        EXPECT_EQ(node.m_requiredObjectMask[2], 0u);
        EXPECT_EQ(node.m_excludedObjectMask[0], 0u);
        EXPECT_EQ(manager->m_lightingJobs.GetCount(), 0u);
        node.m_enabled = true;

        node.m_shader = effect;
        manager->GetRenderPass(ProbeLightingNode::kMainPass);
        context.m_currentRenderLayer = &first;
        node.Submit(context, *manager);
        context.m_currentRenderLayer = &second;
        node.Submit(context, *manager);
        EXPECT_EQ(node.m_targetLayer, &second);
        Fwd::RenderPass* main = manager->FindRenderPass(ProbeLightingNode::kMainPass);
        ASSERT_NE(main, nullptr);
        ASSERT_GE(main->m_preJobs.GetCount(), 1u);
        EXPECT_EQ(*main->m_preJobs.At(0), node.GetProbeMapJob());
        EXPECT_EQ(manager->m_lightingJobs.GetCount(), 1u);
        Fwd::ProbeLightingRenderJob* job = node.GetLightingJob();
        EXPECT_TRUE(job->AppliesToLayer(&first));
        EXPECT_TRUE(job->AppliesToLayer(&second));
        EXPECT_EQ(job->m_renderLayers.GetCount(), 2u);

        // "Show Probes" adds the display only once a gathering found probes.
        node.m_showProbes = 1;
        const uint32_t before = manager->GetEffectDrawcallCount();
        node.Submit(context, *manager);
        EXPECT_EQ(manager->GetEffectDrawcallCount(), before);
        Scene scene(node);
        scene.Add();
        node.GatherProbes(&context);
        node.Submit(context, *manager);
        EXPECT_EQ(manager->GetEffectDrawcallCount(), before + 1);
        manager->BeginFrame();
        node.m_shader = nullptr;
    }
    manager->Release();
    effect->Release();
}

// The point path with a count of zero renders: a non-dynamic node keeps its maps, and a
// satisfied required mask without point probes skips generation altogether.
TEST_F(ProbeLightingGpuTest, NonDynamicNodesReuseTheirMapsAndSatisfiedMasksSkip)
{
    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(effect->CreateFromSource("test.fx", kPointPathEffect, std::strlen(kPointPathEffect), nullptr, nullptr, 0));
    auto* log = new D3D11::StructuredBuffer();
    std::vector<uint8_t> zeros(16 * 16, 0);
    ASSERT_TRUE(log->Create(16, 16, false, true, zeros.data()));
    effect->GetParameterByName("Log")->SetUnorderedAccessView(log->GetUAV());
    Fwd::PointCacheNode cache;
    cache.SetEndTime(100.0);
    auto* points = new D3D11::StructuredBuffer();
    ASSERT_TRUE(points->Create(1, 16, false, true, zeros.data()));
    auto* count = new D3D11::StructuredBuffer();
    const uint32_t one[4] = {1, 0, 0, 0};
    ASSERT_TRUE(count->Create(4, 4, false, true, one));
    cache.m_pointBuffer = points;
    cache.m_pointCountCopy = count;
    const auto rasterised = [&] {
        const std::vector<uint8_t> bytes = ReadBuffer(*log);
        uint32_t n = 0;
        std::memcpy(&n, bytes.data(), 4);
        return n;
    };
    Fwd::RenderContext context;
    Fwd::RenderManager* manager = new Fwd::RenderManager();
    {
        ProbeLightingNode node;
        Scene scene(node);
        scene.Add(1, 0, 0);
        node.GetPointCacheInput().Connect(&cache);
        node.m_shader = effect;
        node.m_probeMapSize = 8;
        node.m_dynamic = 0;
        node.GetProbeMapJob()->Execute(context, *manager);
        D3D11::TextureArray* map = node.GetProbeMapAtlas();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(rasterised(), 1u);
        node.GetProbeMapJob()->Execute(context, *manager);
        EXPECT_EQ(node.GetProbeMapAtlas(), map);
        EXPECT_EQ(rasterised(), 1u);
        // A new probe changes the slice count: the maps are made and drawn again.
        scene.Add(2, 0, 0);
        node.GetProbeMapJob()->Execute(context, *manager);
        ASSERT_NE(node.GetProbeMapAtlas(), nullptr);
        EXPECT_EQ(node.GetProbeMapAtlas()->GetDesc().ArraySize, 2u);
        EXPECT_EQ(rasterised(), 2u);
        node.m_shader = nullptr;
    }
    {
        ProbeLightingNode node;
        Scene scene(node);
        scene.AddGrid(2, 2, 2);
        node.GetPointCacheInput().Connect(&cache);
        node.m_shader = effect;
        node.m_probeMapSize = 8;
        node.m_requiredObjectMask[0] = 1;
        node.GetProbeMapJob()->Execute(context, *manager);
        EXPECT_EQ(node.m_numProbesTotal, 8u);
        EXPECT_EQ(node.GetProbeMapAtlas(), nullptr);
        EXPECT_EQ(rasterised(), 2u);
        node.m_requiredObjectMask[0] = 0;
        node.GetProbeMapJob()->Execute(context, *manager);
        EXPECT_NE(node.GetProbeMapAtlas(), nullptr);
        EXPECT_EQ(rasterised(), 3u);
        node.m_shader = nullptr;
    }
    manager->Release();
    cache.m_pointBuffer = nullptr;
    cache.m_pointCountCopy = nullptr;
    points->Release();
    count->Release();
    log->Release();
    effect->Release();
    m_device->GetDeviceContext()->ClearState();
}

} // namespace ProbeLightingNodeTests

namespace ProbeLightingNodeTests {

// Logs, once per group, whether the points' buffer is in use, the sample count and which of
// the two sample buffers is bound.
const char* const kRayResultEffect = R"(
uint UsePBGIBuffer : USEPBGIBUFFER;
uint Width : RENDERTARGETWIDTH;
StructuredBuffer<uint4> Hits : DEFERREDGBUFFER;
StructuredBuffer<uint4> Points : DEFERREDPBGIGBUFFER;
RWStructuredBuffer<uint4> Log;

[numthreads(256, 1, 1)]
void EvaluateCS(uint3 group : SV_GroupID, uint index : SV_GroupIndex)
{
    if (index != 0)
        return;
    uint slot;
    InterlockedAdd(Log[0].x, 1, slot);
    uint hits, points, stride;
    Hits.GetDimensions(hits, stride);
    Points.GetDimensions(points, stride);
    Log[slot + 1] = uint4(UsePBGIBuffer, Width, hits, points);
}

technique11 EvaluateProbeLightingOctahedralCSBuffers { pass P0 { SetComputeShader(CompileShader(cs_5_0, EvaluateCS())); } }
)";

TEST_F(ProbeLightingGpuTest, RayResultsAreLitInGroupsOf256FromEitherSampleBuffer)
{
    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(effect->CreateFromSource("test.fx", kRayResultEffect, std::strlen(kRayResultEffect), nullptr, nullptr, 0))
        << effect->GetErrorText();
    std::vector<uint8_t> zeros(300 * 16, 0);
    auto* log = new D3D11::StructuredBuffer();
    ASSERT_TRUE(log->Create(8, 16, false, true, zeros.data()));
    effect->GetParameterByName("Log")->SetUnorderedAccessView(log->GetUAV());
    auto* samples = new D3D11::StructuredBuffer();
    ASSERT_TRUE(samples->Create(300, 16, false, false, zeros.data()));
    auto* output = new D3D11::StructuredBuffer();
    ASSERT_TRUE(output->Create(300, 16, false, true, zeros.data()));
    auto* count = new D3D11::StructuredBuffer();
    const uint32_t words[4] = {300, 0, 0, 0};
    ASSERT_TRUE(count->Create(4, 4, false, false, words));

    Fwd::RenderManager* manager = new Fwd::RenderManager();
    Fwd::RenderContext context;
    Fwd::RenderLayer layer;
    {
        ProbeLightingNode node;
        Scene scene(node);
        scene.Add();
        node.m_shader = effect;
        node.m_probeMapSize = 8;
        // Without maps nothing is lit.
        node.GetLightingJob()->ApplyRayResultLighting(output, context, *manager, samples, count, layer, 0);
        node.GatherProbes(&context);
        ASSERT_TRUE(node.MakeAtlases());
        node.GetLightingJob()->ApplyRayResultLighting(output, context, *manager, samples, count, layer, 0);
        node.GetLightingJob()->ApplyRayResultLighting(output, context, *manager, samples, count, layer, 1);
        node.m_shader = nullptr;
    }
    const std::vector<uint8_t> bytes = ReadBuffer(*log);
    std::vector<uint32_t> got(bytes.size() / 4);
    std::memcpy(got.data(), bytes.data(), bytes.size());
    ASSERT_EQ(got[0], 4u); // two groups for each of the two calls
    std::vector<std::vector<uint32_t>> entries;
    for (uint32_t i = 0; i < 4; ++i)
        entries.push_back(std::vector<uint32_t>(got.begin() + 4 * (i + 1), got.begin() + 4 * (i + 2)));
    std::sort(entries.begin(), entries.end());
    // Each call sees its samples in the buffer of its kind and not in the other one.
    for (uint32_t i = 0; i < 4; ++i) {
        const bool points = i >= 2;
        EXPECT_EQ(entries[i][0], points ? 1u : 0u) << i;
        EXPECT_EQ(entries[i][1], 300u) << i;
        EXPECT_EQ(entries[i][points ? 3 : 2], 300u) << i;
        EXPECT_NE(entries[i][points ? 2 : 3], 300u) << i;
    }

    manager->Release();
    for (D3D11::StructuredBuffer* b : {log, samples, output, count})
        b->Release();
    effect->Release();
    m_device->GetDeviceContext()->ClearState();
}

} // namespace ProbeLightingNodeTests
