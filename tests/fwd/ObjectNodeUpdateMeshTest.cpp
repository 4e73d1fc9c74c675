// The object node's mesh update up to smoothing: the subdivision limit, the smoothing share
// of draws without subdivision, where deformer children run between subdivision levels, the
// point cache as vertex-animation source, the point-count check of point caches, and taking
// a deformer's record back (buffers and materials). Passes are seen through the shader test
// hook; results are read back, counts never.
#include "FwdGpuTest.h"
#include "LogCapture.h"
#include "../resource/LwoTestSupport.h"

#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseObjectDeformerNode.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/DeformState.h"
#include "fwd/MDDFile.h"
#include "fwd/MDDNode.h"
#include "fwd/MorphNode.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/ObjectNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/VertexAnimationSource.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "resource/Object.h"
#include "resource/PointCacheData.h"
#include "resource/SharedEntry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ObjectNodeUpdateMeshTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Res = Orvane::OrvaneResource;
using Orvane::Test::LwoBuilder;
using F4 = Fwd::ObjectLayer::Float4;
using GpuBuffer = D3D11::StructuredBuffer;

template <typename T>
std::vector<T> Read(const GpuBuffer* buffer)
{
    if (!buffer)
        return {};
    const std::vector<uint8_t> bytes = Orvane::Test::FwdGpuTest::ReadBuffer(*buffer);
    std::vector<T> out(bytes.size() / sizeof(T));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

// The techniques dispatched, in order.
struct Recorder : Fwd::ShaderTestHook {
    Recorder() { Fwd::BaseShader::SetTestHook(this); }
    ~Recorder() override { Fwd::BaseShader::SetTestHook(nullptr); }
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        // Each effect keeps its own selected technique.
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            selected[event.m_shader] = std::string(event.m_key);
        if (event.m_kind == Fwd::ShaderEvent::kDispatch || event.m_kind == Fwd::ShaderEvent::kDispatchIndirect)
            dispatched.push_back(selected[event.m_shader]);
    }
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& d : dispatched)
            n += d == name ? 1 : 0;
        return n;
    }
    std::map<const Fwd::BaseShader*, std::string> selected;
    std::vector<std::string> dispatched;
};

// A deformer that records the subdivision level of each call and, when told, puts a buffer of
// known positions (the layer's moved by an offset) and extra materials into the record.
class RecordingDeformer : public Fwd::BaseObjectDeformerNode {
public:
    void Deform(Fwd::RenderContext& context, Fwd::DeformState& state, D3D11::DrawIndirectArgumentBuffer*) override
    {
        levels.push_back(context.m_objectDeformContext.m_subdivisionLevel);
        received = state.m_positions;
        vertexCounts.push_back(state.m_vertexCount);
        if (!replacement.empty()) {
            GpuBuffer* made = cache->LockStructuredBuffer(static_cast<uint32_t>(replacement.size()), sizeof(F4), false,
                                                          false);
            made->UploadData(replacement.data());
            state.m_positions = made;
            written = made;
        }
        if (copyCorners && state.m_polygonIndices) {
            GpuBuffer* corners = cache->LockStructuredBuffer(state.m_polygonIndices->GetElementCount(),
                                                             state.m_polygonIndices->GetStride(), false, false);
            Orvane::Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext();
            gpu->CopyResource(corners->GetBuffer(), state.m_polygonIndices->GetBuffer());
            state.m_polygonIndices = corners;
            writtenCorners = corners;
        }
        if (claimedMaterials > 0) {
            for (uint32_t i = state.m_materialCount; i < Fwd::DeformState::kMaxMaterials; ++i)
                state.m_materials[i] = &extraMaterial;
            state.m_materialCount = claimedMaterials;
        }
    }
    D3D11::RenderTargetCache* cache = nullptr;
    std::vector<int32_t> levels;
    std::vector<uint32_t> vertexCounts;
    std::vector<F4> replacement;
    GpuBuffer* written = nullptr;
    GpuBuffer* received = nullptr;
    bool copyCorners = false;
    GpuBuffer* writtenCorners = nullptr;
    uint32_t claimedMaterials = 0;
    Res::Material extraMaterial;
};

class ActiveMorph : public Fwd::MorphNode {
public:
    void PrepareMorph(Fwd::ObjectNode&, Fwd::RenderContext&) override { ++prepared; }
    bool HasActiveWeights() const override { return true; }
    void ApplyMorph(Fwd::RenderContext&, GpuBuffer*, Fwd::BaseShader*) override { ++applied; }
    int prepared = 0;
    int applied = 0;
};

// A layer of points and polygons in one surface.
// Makes the layers, meshes and geometries through the program's handler without being one, so
// the object takes its plain per-point layers.
class ForwardingLoader : public Res::ObjectLoader {
public:
    explicit ForwardingLoader(Res::ObjectLoader* target) : m_target(target) {}
    Res::ObjectLayer* CreateLayer() override { return m_target->CreateLayer(); }
    Res::Mesh* CreateMesh() override { return m_target->CreateMesh(); }
    Res::MeshGeometry* CreateMeshGeometry() override { return m_target->CreateMeshGeometry(); }

private:
    Res::ObjectLoader* m_target;
};

std::vector<uint8_t> LayerBytes(const std::vector<std::array<float, 3>>& points,
                                const std::vector<std::vector<uint32_t>>& polygons)
{
    LwoBuilder b;
    b.Tags({"Default"});
    b.Layer(0, "mesh");
    b.Begin("PNTS");
    for (const auto& p : points)
        b.F4s({p[0], p[1], p[2]});
    b.End();
    // One UV set (subdivision needs one).
    b.Begin("VMAP").ID("TXUV").U2(2).S0("uv");
    for (uint32_t i = 0; i < points.size(); ++i)
        b.VX(i).F4s({points[i][0], points[i][1]});
    b.End();
    if (!polygons.empty()) {
        b.Begin("POLS").ID("FACE");
        for (const auto& polygon : polygons) {
            b.U2(static_cast<uint16_t>(polygon.size()));
            for (uint32_t index : polygon)
                b.VX(index);
        }
        b.End();
        b.Begin("PTAG").ID("SURF");
        for (uint32_t i = 0; i < polygons.size(); ++i)
            b.VX(i).U2(0);
        b.End();
    }
    b.Begin("SURF").S0("Default").S0("");
    b.Sub("COLR").F4s({0.8f, 0.4f, 0.2f}).VX(0).EndSub();
    b.End();
    return b.Bytes();
}

const std::vector<std::array<float, 3>> kCubePoints = {{-0.4f, -0.4f, 0.1f}, {0.4f, -0.4f, 0.1f}, {0.4f, 0.4f, 0.1f},
                                                       {-0.4f, 0.4f, 0.1f},  {-0.4f, -0.4f, 0.9f}, {0.4f, -0.4f, 0.9f},
                                                       {0.4f, 0.4f, 0.9f},   {-0.4f, 0.4f, 0.9f}};
const std::vector<std::vector<uint32_t>> kCubeQuads = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                       {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};

// Triangles (3k, 3k + 1, 3k + 2) over a row of points.
void Strip(uint32_t pointCount, std::vector<std::array<float, 3>>& points, std::vector<std::vector<uint32_t>>& polygons)
{
    for (uint32_t i = 0; i < pointCount; ++i)
        points.push_back({static_cast<float>(i % 97) * 0.01f, static_cast<float>(i / 97) * 0.01f, 0.5f});
    for (uint32_t k = 0; k + 2 < pointCount; k += 3)
        polygons.push_back({k, k + 1, k + 2});
}

class ObjectNodeUpdateMeshTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_handler = Fwd::ObjectLoaderHandler::Acquire();
        m_deformEffect = new Fwd::BaseShader();
        ASSERT_TRUE(Fwd::CreateBuiltInEffect("ObjectDeformShader", *m_deformEffect));
        m_subdivisionEffect = new Fwd::BaseShader();
        ASSERT_TRUE(Fwd::CreateBuiltInEffect("ObjectSubdivisionShader", *m_subdivisionEffect));
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_manager->BeginFrame();
    }
    void TearDown() override
    {
        Fwd::BaseShader::SetTestHook(nullptr);
        m_manager->RunPostRenderJobs(m_context);
        m_device->GetDeviceContext()->ClearState();
        m_nodes.clear();
        for (Orvane::Scenegraph::BaseNode* child : m_children)
            delete child;
        for (Res::MDDFileEntry* entry : m_mddEntries) {
            entry->m_object->Release();
            entry->Release();
        }
        // The frame's end gives the queued cleanup jobs their last reference back.
        m_manager->BeginFrame();
        m_manager->Release();
        m_deformEffect->Release();
        m_subdivisionEffect->Release();
        m_handler->Release();
        m_device->ClearRenderTargetCache();
        FwdGpuTest::TearDown();
    }

    // An object node drawing the one layer of the points and polygons, with the test's effects.
    Fwd::ObjectNode& MakeNode(const std::vector<std::array<float, 3>>& points,
                              const std::vector<std::vector<uint32_t>>& polygons)
    {
        const std::vector<uint8_t> bytes = LayerBytes(points, polygons);
        auto* object = new Res::Object();
        // Plain layers (one vertex per point, every texture map a UV set) of the renderer's kind.
        ForwardingLoader loader(m_handler);
        EXPECT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), &loader));
        m_nodes.push_back(std::make_unique<Fwd::ObjectNode>());
        Fwd::ObjectNode& node = *m_nodes.back();
        node.SetObject(object);
        node.SetLayerIndex(1);
        object->Release();
        node.m_activeDeformerShader = m_deformEffect;
        node.m_activeSubdivisionShader = m_subdivisionEffect;
        EXPECT_NE(node.GetCurrentLayer(), nullptr);
        return node;
    }
    Fwd::ObjectNode& Cube() { return MakeNode(kCubePoints, kCubeQuads); }

    template <typename T>
    T& AddChild(Fwd::ObjectNode& node)
    {
        auto* child = new T();
        child->SetEndTime(1000.0);
        m_children.push_back(child);
        node.AddChild(child);
        return *child;
    }

    // A point cache of the points and frames, 12 bytes a point.
    Res::MDDFileEntry* MakeMDD(uint32_t points, uint32_t frames)
    {
        auto* file = new Fwd::MDDFile();
        file->m_pointCount = static_cast<int32_t>(points);
        file->m_frameCount = static_cast<int32_t>(frames);
        for (uint32_t f = 0; f < frames; ++f)
            file->m_frameTimes.push_back(static_cast<float>(f) / 25.0f);
        file->m_positions.assign(static_cast<size_t>(points) * frames * 3, 0.25f);
        EXPECT_TRUE(file->OnLoaded());
        auto* entry = new Res::MDDFileEntry();
        entry->m_object = file;
        m_mddEntries.push_back(entry);
        return entry;
    }

    bool IsLocked(const GpuBuffer* buffer) const
    {
        for (const auto* entry : Cache()->GetEntries(D3D11::RenderTargetCache::kStructuredBuffers))
            if (entry->resource == buffer)
                return entry->IsLocked();
        return false;
    }

    uint32_t LockedBuffers() const
    {
        uint32_t n = 0;
        for (const auto* entry : Cache()->GetEntries(D3D11::RenderTargetCache::kStructuredBuffers))
            n += entry->IsLocked() ? 1 : 0;
        return n;
    }

    void Update(Fwd::ObjectNode& node, bool applySubdivision)
    {
        node.UpdateMesh(m_context, *m_manager, applySubdivision, applySubdivision);
    }

    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    Fwd::BaseShader* m_deformEffect = nullptr;
    Fwd::BaseShader* m_subdivisionEffect = nullptr;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::vector<std::unique_ptr<Fwd::ObjectNode>> m_nodes;
    std::vector<Orvane::Scenegraph::BaseNode*> m_children;
    std::vector<Res::MDDFileEntry*> m_mddEntries;
};

// ---- subdivision limit ------------------------------------------------------------------------

TEST(ObjectNodeSubdivisionLimit, LevelsStopBeforeThePolygonCountReachesTheLimit)
{
    struct Case {
        uint32_t polygons;
        int32_t levels, kept;
    };
    const Case cases[] = {
        {200000, 3, 2}, {0, 9, 9}, {131071, 3, 3}, {131072, 3, 2}, {524287, 1, 1}, {524288, 4, 1}, {6, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.polygons) + " polygons, " + std::to_string(c.levels) + " levels");
        EXPECT_EQ(Fwd::ObjectNode::LimitSubdivisionLevels(c.polygons, c.levels), c.kept);
    }
}

TEST_F(ObjectNodeUpdateMeshTest, TwoHundredThousandPolygonsKeepTwoLevelsOnTheNode)
{
    // The limit reads the layer's polygon list: a cube's GPU data, then its list grown to
    // 200,000 polygons (their corners are never drawn).
    Fwd::ObjectNode& large = Cube();
    Res::PolygonContainer& list = large.GetCurrentLayer()->m_polygons;
    while (list.GetPolygonCount() < 200000)
        list.AddPolygon(3, 0);
    large.m_subdivisionLevels = 3;
    Update(large, false);
    EXPECT_EQ(large.m_subdivisionLevels, 2);
    Update(large, false);
    EXPECT_EQ(large.m_subdivisionLevels, 2);
}

TEST_F(ObjectNodeUpdateMeshTest, ALayerWithoutPolygonsKeepsAnyLevel)
{
    Fwd::ObjectNode& pointsOnly = MakeNode(kCubePoints, {});
    pointsOnly.m_subdivisionLevels = 5;
    Update(pointsOnly, false);
    EXPECT_EQ(pointsOnly.m_subdivisionLevels, 5);
}

// ---- smoothing --------------------------------------------------------------------------------

TEST_F(ObjectNodeUpdateMeshTest, DrawsWithoutSubdivisionShareTheSmoothingOutAsTheLevelsWould)
{
    struct Case {
        int32_t levels;
        float iterations;
        int passes;
    };
    for (const Case& c : {Case{2, 8.0f, 4}, Case{1, 8.0f, 8}, Case{0, 3.0f, 3}, Case{0, 0.0f, 0}}) {
        SCOPED_TRACE("levels " + std::to_string(c.levels));
        Fwd::ObjectNode& node = Cube();
        node.m_subdivisionLevels = c.levels;
        node.m_smoothingIterations.SetDefaultValue(c.iterations);
        node.m_smoothingIterations.Evaluate(0.0f);
        Recorder recorder;
        Update(node, false);
        EXPECT_EQ(recorder.Count("SmoothVertices"), c.passes);
        EXPECT_EQ(node.m_subdivisionLevels, c.levels);
        EXPECT_EQ(node.MeshChangedInUpdate(), c.passes > 0);
        m_context.m_objectDeformContext.Init();
    }
}

// ---- deformers between subdivision levels ---------------------------------------------------

TEST_F(ObjectNodeUpdateMeshTest, AfterSubdivisionDeformersRunAfterTheirLevelAndBeforeOnesFirst)
{
    struct Case {
        int32_t levels, deformerLevel;
        std::vector<int32_t> afterLevels;
    };
    const Case cases[] = {
        {2, 100, {2}},
        {2, 1, {1}},
        {2, 2, {2}},
        {0, 100, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("levels " + std::to_string(c.levels) + ", deformer level " + std::to_string(c.deformerLevel));
        Fwd::ObjectNode& node = Cube();
        node.m_subdivisionLevels = c.levels;
        auto& before = AddChild<RecordingDeformer>(node);
        auto& after = AddChild<RecordingDeformer>(node);
        after.m_subdivisionOrder = 1;
        after.m_subdivisionLevel = c.deformerLevel;
        Update(node, true);
        EXPECT_EQ(before.levels, std::vector<int32_t>{0});
        EXPECT_EQ(after.levels, c.afterLevels);
        EXPECT_EQ(node.TopologyChangedInUpdate(), c.levels > 0);
        EXPECT_EQ(m_context.m_objectDeformContext.m_useIndexCountBuffer, c.levels > 0 ? 1 : 0);
        EXPECT_TRUE(node.IsDeformed());
        m_manager->RunPostRenderJobs(m_context);
        m_context.m_objectDeformContext.Init();
    }
}

TEST_F(ObjectNodeUpdateMeshTest, InactiveDeformersRunOnlyWhenTheManagerProcessesInactiveNodes)
{
    Fwd::ObjectNode& node = Cube();
    auto& deformer = AddChild<RecordingDeformer>(node);
    deformer.SetStartTime(10.0);
    Update(node, true);
    EXPECT_TRUE(deformer.levels.empty());
    EXPECT_FALSE(node.IsDeformed());
    EXPECT_EQ(m_context.m_objectDeformContext.m_objectPositionBuffer, nullptr);

    m_manager->m_renderInactiveNodes = 1;
    Update(node, true);
    EXPECT_EQ(deformer.levels.size(), 1u);
    EXPECT_TRUE(node.IsDeformed());
    EXPECT_NE(m_context.m_objectDeformContext.m_objectPositionBuffer, nullptr);

    deformer.m_enabled = 0;
    Update(node, true);
    EXPECT_EQ(deformer.levels.size(), 1u);
}

// ---- taking a deformer's record back ------------------------------------------------------------

TEST_F(ObjectNodeUpdateMeshTest, ADeformersPositionsReplaceTheCopyWhichGoesBack)
{
    Fwd::ObjectNode& node = Cube();
    auto& deformer = AddChild<RecordingDeformer>(node);
    deformer.cache = Cache();
    for (const auto& p : kCubePoints)
        deformer.replacement.push_back({p[0], p[1], p[2] + 1.0f, 0.5f});
    const uint32_t lockedBefore = LockedBuffers();
    Update(node, true);
    ASSERT_NE(deformer.written, nullptr);
    EXPECT_EQ(deformer.vertexCounts, std::vector<uint32_t>{8});
    EXPECT_EQ(m_context.m_objectDeformContext.m_objectPositionBuffer, deformer.written);
    // The copy of the layer's positions the deformer received went back at once.
    ASSERT_NE(deformer.received, nullptr);
    EXPECT_NE(deformer.received, deformer.written);
    EXPECT_FALSE(IsLocked(deformer.received));
    EXPECT_TRUE(IsLocked(deformer.written));
    const std::vector<F4> read = Read<F4>(m_context.m_objectDeformContext.m_objectPositionBuffer);
    ASSERT_EQ(read.size(), kCubePoints.size());
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i].m_z, kCubePoints[i][2] + 1.0f) << i;
    m_manager->RunPostRenderJobs(m_context);
    EXPECT_EQ(LockedBuffers(), lockedBefore);
}

TEST_F(ObjectNodeUpdateMeshTest, ARecordTakesBackAtMostSixtyFourMaterialsWithOneWarning)
{
    Fwd::ObjectNode& node = Cube();
    auto& deformer = AddChild<RecordingDeformer>(node);
    deformer.claimedMaterials = 80;
    Orvane::Test::LogCapture log;
    Update(node, true);
    const Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    EXPECT_EQ(deform.m_numMaterials, 64u);
    ASSERT_EQ(deform.m_materials.GetCount(), 64u);
    EXPECT_EQ(deform.m_materials.At(63), &deformer.extraMaterial);
    m_manager->RunPostRenderJobs(m_context);
    Update(node, true);
    int warnings = 0;
    for (const auto& record : log.Records())
        warnings += record.text.find("only the first 64 are kept") != std::string::npos ? 1 : 0;
    // Once per process: an earlier test of this program may already have logged it.
    EXPECT_LE(warnings, 1);

    // A record that adds one material to the part's appends it.
    Fwd::ObjectNode& other = Cube();
    auto& adding = AddChild<RecordingDeformer>(other);
    adding.claimedMaterials = 2;
    Update(other, true);
    EXPECT_EQ(m_context.m_objectDeformContext.m_numMaterials, 2u);
    ASSERT_EQ(m_context.m_objectDeformContext.m_materials.GetCount(), 2u);
    EXPECT_EQ(m_context.m_objectDeformContext.m_materials.At(1), &adding.extraMaterial);
}

TEST_F(ObjectNodeUpdateMeshTest, ADeformerReplacingTheCornersChangesTheTopologyAndDropsTheSourcePositions)
{
    Fwd::ObjectNode& node = Cube();
    auto& deformer = AddChild<RecordingDeformer>(node);
    deformer.cache = Cache();
    deformer.copyCorners = true;
    auto& second = AddChild<RecordingDeformer>(node);
    Update(node, true);
    ASSERT_NE(deformer.writtenCorners, nullptr);
    const Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    EXPECT_EQ(deform.m_polygonIndexBuffer, deformer.writtenCorners);
    EXPECT_TRUE(node.TopologyChangedInUpdate());
    EXPECT_EQ(deform.m_useIndexCountBuffer, 1);
    EXPECT_EQ(deform.m_sourcePositionBuffer, nullptr);
    // The layer's own corner list stays the layer's: it was never the cache's.
    EXPECT_NE(node.GetCurrentLayer()->GetBuffer(Fwd::ObjectLayer::kPolygonCornerBuffer), nullptr);
    EXPECT_EQ(second.levels.size(), 1u);

    // An undeforming record changes nothing.
    Fwd::ObjectNode& plain = Cube();
    AddChild<RecordingDeformer>(plain);
    Update(plain, true);
    EXPECT_FALSE(plain.TopologyChangedInUpdate());
    EXPECT_EQ(m_context.m_objectDeformContext.m_useIndexCountBuffer, 0);
    EXPECT_EQ(m_context.m_objectDeformContext.m_sourcePositionBuffer,
              plain.GetCurrentLayer()->GetBuffer(Fwd::ObjectLayer::kPositionBuffer));
}

// ---- skinning --------------------------------------------------------------------------------

TEST_F(ObjectNodeUpdateMeshTest, TheSkinPassNeedsTwoBindingsOrTwoBones)
{
    struct Case {
        size_t bindings, bones;
        int passes;
    };
    for (const Case& c : {Case{1, 1, 0}, Case{2, 0, 1}, Case{0, 2, 1}}) {
        SCOPED_TRACE(std::to_string(c.bindings) + " bindings, " + std::to_string(c.bones) + " bones");
        Fwd::ObjectNode& node = Cube();
        node.m_skinBindings.resize(c.bindings);
        node.m_bones.assign(c.bones, nullptr);
        Recorder recorder;
        Update(node, false);
        EXPECT_EQ(recorder.Count("ApplySkinDeformer"), c.passes);
        EXPECT_EQ(node.IsDeformed(), c.passes > 0);
        EXPECT_EQ(m_context.m_objectDeformContext.m_objectPositionBuffer != nullptr, c.passes > 0);
        m_manager->RunPostRenderJobs(m_context);
        m_context.m_objectDeformContext.Init();
    }
}

// ---- point caches -------------------------------------------------------------------------------

TEST_F(ObjectNodeUpdateMeshTest, ALonePointCacheBecomesTheVertexAnimationSourceButNotBesideAMorph)
{
    Fwd::ObjectNode& node = Cube();
    auto& mdd = AddChild<Fwd::MDDNode>(node);
    mdd.SetMDDFile(MakeMDD(8, 3));
    Update(node, false);
    const Fwd::VertexAnimationSource* source = m_context.m_vertexAnimationSource;
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->m_pointCache, nullptr);
    EXPECT_EQ(source->m_pointCache->m_positionBuffer, mdd.GetPointBuffer());
    EXPECT_EQ(source->m_pointCache->m_vertexCount, 8u);
    EXPECT_EQ(source->m_pointCache->m_frameCount, 3u);
    EXPECT_TRUE(node.IsDeformed());

    m_manager->RunPostRenderJobs(m_context);
    m_context.m_vertexAnimationSource = nullptr;
    auto& morph = AddChild<ActiveMorph>(node);
    Update(node, false);
    EXPECT_EQ(m_context.m_vertexAnimationSource, nullptr);
    EXPECT_EQ(morph.prepared, 1);
    EXPECT_EQ(morph.applied, 1);

    // Nor with subdivision levels.
    m_manager->RunPostRenderJobs(m_context);
    morph.m_enabled = 0;
    node.m_subdivisionLevels = 1;
    Update(node, false);
    EXPECT_EQ(m_context.m_vertexAnimationSource, nullptr);
}

TEST_F(ObjectNodeUpdateMeshTest, APointCacheOfAnotherPointCountWarnsAndLeavesTheMeshUndeformed)
{
    std::vector<std::array<float, 3>> points;
    std::vector<std::vector<uint32_t>> polygons;
    Strip(1002, points, polygons);
    Fwd::ObjectNode& node = MakeNode(points, polygons);
    auto& mdd = AddChild<Fwd::MDDNode>(node);
    mdd.SetMDDFile(MakeMDD(1000, 2));
    Orvane::Test::LogCapture log;
    Recorder recorder;
    Update(node, false);
    EXPECT_EQ(recorder.Count("ApplyMDDDeformer"), 0);
    const std::vector<Orvane::Test::LogRecord> records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 1);
    EXPECT_EQ(records[0].text,
              "Mismatched vertex count between MDD file and object layer (points = 1000, vertices = 1002).");
    const std::vector<F4> read = Read<F4>(m_context.m_objectDeformContext.m_objectPositionBuffer);
    ASSERT_EQ(read.size(), points.size());
    for (size_t i = 0; i < read.size(); ++i) {
        ASSERT_EQ(read[i].m_x, points[i][0]) << i;
        ASSERT_EQ(read[i].m_z, points[i][2]) << i;
    }
}

TEST_F(ObjectNodeUpdateMeshTest, AMatchingPointCacheWritesItsFrameIntoTheCopy)
{
    Fwd::ObjectNode& node = Cube();
    auto& mdd = AddChild<Fwd::MDDNode>(node);
    mdd.SetMDDFile(MakeMDD(8, 2));
    Recorder recorder;
    Update(node, false);
    EXPECT_EQ(recorder.Count("ApplyMDDDeformer"), 1);
    const std::vector<F4> read = Read<F4>(m_context.m_objectDeformContext.m_objectPositionBuffer);
    ASSERT_EQ(read.size(), 8u);
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_NEAR(read[i].m_y, 0.25f, 1e-5f) << i;
}

} // namespace ObjectNodeUpdateMeshTests
