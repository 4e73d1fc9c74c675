// The second half of the object node's mesh update and the lifetimes of the buffers it
// borrows: temporal blending read back from the GPU, the previous-positions slot, extra
// mesh parts for added materials, per-material smoothing thresholds, the queueing of the
// cleanup job, and every borrowed buffer back in the cache after the post-render phase
// (also when the node goes away while its job is still queued).
#include "../resource/LwoTestSupport.h"
#include "FwdGpuTest.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/Mesh.h"
#include "fwd/MeshGeometry.h"
#include "fwd/ObjectDeformPipeline.h"
#include "fwd/ObjectDeformerCleanupJob.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/fx/Effect.h"
#include "platform/gpu/Context.h"
#include "resource/Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace ObjectNodeMeshCompletionTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Res = Orvane::OrvaneResource;
using Buffer = D3D11::StructuredBuffer;
using Layer = Fwd::ObjectLayer;
using F4 = Layer::Float4;
using Flags = Fwd::ObjectNode::MeshUpdateFlags;

class LayerLoader : public Res::ObjectLoader {
public:
    Res::ObjectLayer* CreateLayer() override { return new Fwd::ObjectLayer(); }
};

// A unit cube in one layer: faces 0-2 of surface "A", faces 3-5 of "B"; one UV map.
std::vector<uint8_t> TwoPartCube()
{
    Orvane::Test::LwoBuilder b;
    b.Tags({"A", "B"});
    b.Layer(0, "cube").Points({-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1});
    b.Faces({{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}});
    b.PolygonTags("SURF", {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}});
    b.Begin("VMAP").ID("TXUV").U2(2).S0("Base").VX(2).F4(1.0f).F4(1.0f).End();
    return b.Bytes();
}

std::vector<F4> Points(float offset)
{
    std::vector<F4> points(8);
    for (uint32_t i = 0; i < points.size(); ++i)
        points[i] = {offset + static_cast<float>(i), 2.0f * offset, -static_cast<float>(i), 1.0f};
    return points;
}

class ObjectNodeMeshCompletionTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_manager->BeginFrame();
        m_effect = Fwd::AcquireObjectDeformShader();
        ASSERT_NE(m_effect, nullptr);
        m_object = new Res::Object();
        LayerLoader loader;
        const std::vector<uint8_t> bytes = TwoPartCube();
        ASSERT_TRUE(m_object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), &loader));
        m_node = std::make_unique<Fwd::ObjectNode>();
        m_node->SetObject(m_object);
        m_node->SetLayerIndex(1);
        m_node->m_activeDeformerShader = m_effect;
        m_layer = m_node->GetCurrentLayer();
        ASSERT_NE(m_layer, nullptr);
        m_layer->EnsureGPUData();
        ASSERT_EQ(m_layer->GetMaterialGroupCount(), 2u);
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_node.reset();
        m_manager->BeginFrame();
        m_manager->Release();
        if (m_object)
            m_object->Release();
        Fwd::ReleaseObjectDeformShader(m_effect);
        FwdGpuTest::TearDown();
    }

    uint32_t Locked() const
    {
        uint32_t count = 0;
        for (const D3D11::RenderTargetCache::CacheEntry* entry : Cache()->GetEntries(D3D11::RenderTargetCache::kStructuredBuffers))
            count += entry->IsLocked() ? 1u : 0u;
        return count;
    }
    Buffer* Borrow(const std::vector<F4>& data)
    {
        Buffer* buffer = Cache()->LockStructuredBuffer(static_cast<uint32_t>(data.size()), sizeof(F4), false, false);
        EXPECT_NE(buffer, nullptr);
        if (buffer)
            buffer->UploadData(data.data());
        return buffer;
    }
    std::vector<F4> Read(const Buffer* buffer) const
    {
        const std::vector<uint8_t> bytes = ReadBuffer(*buffer);
        std::vector<F4> out(bytes.size() / sizeof(F4));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(F4));
        return out;
    }
    void SetTemporalSmoothing(float value)
    {
        m_node->m_deformerTemporalSmoothing.SetDefaultValue(value);
        m_node->m_deformerTemporalSmoothing.Evaluate(0.0f);
        ASSERT_EQ(m_node->m_deformerTemporalSmoothing.GetValue(), value);
    }
    // What the first half leaves for an undeformed layer, with the deformed positions.
    Fwd::ObjectDeformContext& Undeformed(Buffer* positions)
    {
        Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
        deform.Init();
        deform.m_objectPositionBuffer = positions;
        deform.m_sourcePositionBuffer = m_layer->GetBuffer(Layer::kPositionBuffer);
        deform.m_vertexUVBuffer = m_layer->GetBuffer(Layer::kVertexUVBuffer);
        deform.m_indexedUVBuffers[0] = m_layer->GetBuffer(Layer::kCornerUVBuffer0);
        deform.m_indexBuffer = m_layer->GetBuffer(Layer::kTriangleIndexBuffer);
        deform.m_vertexCountBuffer = m_layer->GetBuffer(Layer::kVertexCountBuffer);
        deform.m_polygonOffsetCountBuffer = m_layer->GetBuffer(Layer::kPolygonBuffer);
        deform.m_polygonIndexBuffer = m_layer->GetBuffer(Layer::kPolygonCornerBuffer);
        deform.m_polygonMaterialIndexBuffer = m_layer->GetBuffer(Layer::kPolygonMaterialBuffer);
        deform.m_polygonSmoothGroupBuffer = m_layer->GetBuffer(Layer::kPolygonSmoothingBuffer);
        deform.m_polygonCountBuffer = m_layer->GetBuffer(Layer::kPolygonCountBuffer);
        deform.m_polygonUVBuffers[0] = m_layer->GetBuffer(Layer::kPolygonUVBuffer0);
        deform.m_numMaterials = m_layer->GetMaterialGroupCount();
        for (uint32_t i = 0; i < m_layer->GetMaterialGroupCount(); ++i)
            deform.AddMaterial(m_layer->m_meshes[i]->m_material);
        return deform;
    }
    // One draw whose deformed positions are kept for the next.
    void DrawKept(Buffer* positions, float deltaTime = 1.0f / 60.0f)
    {
        Undeformed(positions);
        m_context.m_deltaTime = deltaTime;
        Flags flags;
        flags.m_keepPrevious = true;
        m_node->CompleteMeshUpdate(m_context, *m_manager, flags);
    }
    void EndFrame()
    {
        m_manager->RunPostRenderJobs(m_context);
        m_manager->BeginFrame();
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::BaseShader* m_effect = nullptr;
    Res::Object* m_object = nullptr;
    std::unique_ptr<Fwd::ObjectNode> m_node;
    Layer* m_layer = nullptr;
};

// ---- the cleanup job ------------------------------------------------------------------------------

TEST_F(ObjectNodeMeshCompletionTest, CleanupJobSwapsSlotsAndGivesEverythingBack)
{
    Buffer* slot = Borrow(Points(0));
    Buffer* next = Borrow(Points(1));
    Buffer* temporary = Borrow(Points(2));
    D3D11::RawBuffer* raw = Cache()->LockRawBuffer(256);
    ASSERT_NE(raw, nullptr);
    auto* job = new Fwd::ObjectDeformerCleanupJob();
    job->AddSlotSwap(&slot, next);
    job->AddTemporary(temporary);
    job->AddRawTemporary(raw);
    m_manager->AddPostRenderJob(m_context, job);
    EXPECT_EQ(Locked(), 3u);
    EndFrame();
    EXPECT_EQ(slot, next);
    EXPECT_EQ(Locked(), 1u); // the swapped-in buffer stays borrowed in its slot
    EXPECT_EQ(job->GetTemporaryCount() + job->GetRawTemporaryCount() + job->GetSlotSwapCount(), 0u);
    for (const auto* entry : Cache()->GetEntries(D3D11::RenderTargetCache::kRawBuffers))
        EXPECT_FALSE(entry->IsLocked());
    EXPECT_EQ(job->m_usageRefCount, 0u);
    job->Release();
    Cache()->UnlockStructuredBuffer(slot);
}

TEST_F(ObjectNodeMeshCompletionTest, ANodeDestroyedWhileItsJobIsQueuedGivesItsBuffersBack)
{
    SetTemporalSmoothing(0.0f);
    m_manager->m_previousPositionsRequested = 1;
    DrawKept(Borrow(Points(0)));
    EndFrame();
    ASSERT_NE(m_node->GetPreviousPositions(), nullptr);
    DrawKept(Borrow(Points(1)));
    Fwd::ObjectDeformerCleanupJob* job = m_node->GetCleanupJob();
    ASSERT_EQ(job->GetSlotSwapCount(), 1u);
    ASSERT_GT(job->m_usageRefCount, 0u);
    // The node goes before the post-render phase: its pending swap would write into it.
    m_node.reset();
    m_context.m_objectDeformContext.Init();
    EXPECT_EQ(Locked(), 0u);
    EndFrame(); // the queue's reference keeps the job alive until here; it runs empty
    EXPECT_EQ(Locked(), 0u);
}

// ---- temporal blend and the previous positions -------------------------------------------------------

TEST_F(ObjectNodeMeshCompletionTest, TemporalSmoothingHalfAtSixtyHertzKeepsThreeQuartersOfThePreviousDraw)
{
    SetTemporalSmoothing(0.5f);
    const std::vector<F4> first = Points(0), second = Points(10);
    Buffer* a = Borrow(first);
    DrawKept(a);
    EndFrame();
    ASSERT_EQ(m_node->GetPreviousPositions(), a);
    Buffer* b = Borrow(second);
    DrawKept(b);
    // "FRAMEINTERPOLATE" = 1 - (1 - 0.5) x (1/60) x 30 = 0.75.
    const std::vector<F4> drawn = Read(b);
    ASSERT_EQ(drawn.size(), second.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_NEAR(drawn[i].m_x, 0.25f * second[i].m_x + 0.75f * first[i].m_x, 1e-5f) << i;
        EXPECT_NEAR(drawn[i].m_y, 0.25f * second[i].m_y + 0.75f * first[i].m_y, 1e-5f) << i;
        EXPECT_NEAR(drawn[i].m_z, 0.25f * second[i].m_z + 0.75f * first[i].m_z, 1e-5f) << i;
        EXPECT_EQ(drawn[i].m_w, second[i].m_w) << i;
    }
    float interpolate = 0.0f;
    m_effect->GetParameterBySemantic("FRAMEINTERPOLATE")->GetVariable()->AsScalar()->GetFloat(&interpolate);
    EXPECT_FLOAT_EQ(interpolate, 0.75f);
    EXPECT_EQ(m_context.m_objectDeformContext.m_previousPositionBuffer, a);
    EndFrame();
    EXPECT_EQ(m_node->GetPreviousPositions(), b);
}

TEST_F(ObjectNodeMeshCompletionTest, NoSmoothingStillKeepsHeldPositionsAndGivesTheOldOnesBack)
{
    SetTemporalSmoothing(0.0f);
    m_manager->m_previousPositionsRequested = 1; // only the first draw is asked for
    Buffer* a = Borrow(Points(0));
    DrawKept(a);
    EndFrame();
    ASSERT_EQ(m_node->GetPreviousPositions(), a);
    ASSERT_EQ(m_manager->m_previousPositionsRequested, 0);
    const std::vector<F4> second = Points(5);
    Buffer* b = Borrow(second);
    DrawKept(b);
    const std::vector<F4> drawn = Read(b);
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i].m_x, second[i].m_x) << i; // no blend
    EndFrame();
    // This draw's positions are the slot's now, last draw's are back: one buffer borrowed.
    EXPECT_EQ(m_node->GetPreviousPositions(), b);
    EXPECT_EQ(Locked(), 1u);
}

TEST_F(ObjectNodeMeshCompletionTest, ATopologyChangeEmptiesThePreviousPositionsOfThatDraw)
{
    SetTemporalSmoothing(0.0f);
    m_manager->m_previousPositionsRequested = 1;
    DrawKept(Borrow(Points(0)));
    EndFrame();
    Buffer* held = m_node->GetPreviousPositions();
    ASSERT_NE(held, nullptr);
    for (const bool changed : {false, true}) {
        Fwd::ObjectDeformContext& deform = Undeformed(Borrow(Points(1)));
        deform.m_useIndexCountBuffer = changed ? 1 : 0;
        Flags flags;
        flags.m_keepPrevious = true;
        flags.m_topologyChanged = changed;
        m_node->CompleteMeshUpdate(m_context, *m_manager, flags);
        EXPECT_EQ(deform.m_previousPositionBuffer, changed ? nullptr : held) << changed;
        if (changed) {
            // The lists were regenerated and the edge lines rebuilt on borrowed buffers.
            EXPECT_NE(deform.m_indexBuffer, m_layer->GetBuffer(Layer::kTriangleIndexBuffer));
            EXPECT_NE(deform.m_lineIndexBuffer, nullptr);
            EXPECT_NE(deform.m_lineCountBuffer, nullptr);
        }
        EndFrame();
        held = m_node->GetPreviousPositions();
    }
    EXPECT_EQ(Locked(), 1u); // only the held positions
}

// ---- extra mesh parts and smoothing thresholds ---------------------------------------------------------

TEST_F(ObjectNodeMeshCompletionTest, AnAddedMaterialDrawsOneExtraPartReusedNextFrame)
{
    Res::Material added;
    added.m_material.m_smoothingAngle = 90.0f;
    m_layer->m_meshes[0]->m_material->m_material.m_smoothingAngle = 45.0f;
    m_layer->m_meshes[1]->m_material->m_material.m_smoothingAngle = 0.0f;
    Fwd::Mesh* first = nullptr;
    for (int frame = 0; frame < 2; ++frame) {
        m_node->GetExtraMeshes().Recycle(); // what every preparation does first
        Fwd::ObjectDeformContext& deform = Undeformed(Borrow(Points(0)));
        deform.AddMaterial(&added);
        deform.m_numMaterials = 3;
        Flags flags;
        flags.m_topologyChanged = true;
        flags.m_meshChanged = true;
        m_node->CompleteMeshUpdate(m_context, *m_manager, flags);
        ASSERT_EQ(m_node->GetExtraMeshes().GetCount(), 1u) << frame;
        Fwd::Mesh* mesh = m_node->GetExtraMeshes().Get(0);
        EXPECT_EQ(mesh->m_partIndex, 2u);
        EXPECT_EQ(mesh->m_material, &added);
        EXPECT_EQ(mesh->m_layer, m_layer);
        ASSERT_NE(mesh->m_meshGeometry, nullptr);
        EXPECT_EQ(mesh->m_meshGeometry->m_bufferIndex, 2u);
        EXPECT_EQ(mesh->m_meshGeometry->m_numTriangles, 1u);
        EXPECT_EQ(added.m_effect, m_node->GetUberShader());
        if (frame == 0)
            first = mesh;
        else
            EXPECT_EQ(mesh, first); // reused, not recreated
        EXPECT_EQ(m_node->GetExtraMeshes().GetFreeCount(), 0u);

        float table[32] = {};
        ASSERT_TRUE(m_effect->GetParameterBySemantic("SMOOTHINGANGLETABLE")->GetVariable()->AsScalar()->GetFloatArray(table, 0, 3));
        EXPECT_NEAR(table[0], 0.70710678f, 1e-6f);
        EXPECT_FLOAT_EQ(table[1], 0.999f);
        EXPECT_NEAR(table[2], 0.0f, 1e-6f);
        EndFrame();
    }
    EXPECT_EQ(Locked(), 0u);
}

// ---- queueing -----------------------------------------------------------------------------------------

TEST_F(ObjectNodeMeshCompletionTest, AnUndeformedLayerQueuesTheJobWithEmptyListsAndNoSlotsQueueNone)
{
    Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    deform.Init();
    m_node->CompleteMeshUpdate(m_context, *m_manager, Flags());
    EXPECT_EQ(m_node->GetCleanupJob(), nullptr); // all eight slots empty: nothing queued

    Undeformed(m_layer->GetBuffer(Layer::kPositionBuffer));
    Flags flags;
    flags.m_keepPrevious = true;
    m_node->CompleteMeshUpdate(m_context, *m_manager, flags);
    Fwd::ObjectDeformerCleanupJob* job = m_node->GetCleanupJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->m_usageRefCount, 1u);
    EXPECT_EQ(job->GetTemporaryCount(), 0u);
    EXPECT_EQ(job->GetSlotSwapCount(), 0u);
    // Updated again in the same frame: queued once.
    m_node->CompleteMeshUpdate(m_context, *m_manager, flags);
    EXPECT_EQ(job->m_usageRefCount, 1u);
    EndFrame();
    EXPECT_EQ(m_node->GetPreviousPositions(), nullptr);
}

TEST_F(ObjectNodeMeshCompletionTest, AfterThePostRenderPhaseEveryBorrowedBufferIsBack)
{
    SetTemporalSmoothing(0.25f);
    const uint32_t before = Locked();
    for (int frame = 0; frame < 3; ++frame) {
        Fwd::ObjectDeformContext& deform = Undeformed(Borrow(Points(static_cast<float>(frame))));
        deform.m_vertexNormalBuffer = Borrow(Points(7));
        deform.m_vertexColourBuffer = Cache()->LockStructuredBuffer(8, 4, false, false);
        deform.m_useIndexCountBuffer = 1;
        Flags flags;
        flags.m_keepPrevious = true;
        flags.m_topologyChanged = true;
        flags.m_meshChanged = true;
        flags.m_deformed = true;
        m_node->CompleteMeshUpdate(m_context, *m_manager, flags);
        Buffer* drawn = deform.m_objectPositionBuffer;
        EXPECT_NE(deform.m_boundsBuffer, nullptr);
        EXPECT_NE(deform.m_indexedNormalBuffer, nullptr);
        EndFrame();
        EXPECT_EQ(m_node->GetPreviousPositions(), drawn) << frame;
        EXPECT_EQ(Locked(), before + 1) << frame;
    }
}

TEST_F(ObjectNodeMeshCompletionTest, AWholeUpdateOfASmoothedLayerKeepsOnlyThePositionsItWasAskedTo)
{
    // Smoothing makes the update borrow positions; the completion then hands them over.
    m_node->m_smoothingIterations.SetDefaultValue(2.0f);
    m_node->m_smoothingIterations.Evaluate(0.0f);
    m_node->m_activeSubdivisionShader = m_effect;
    for (const float temporal : {0.0f, 0.5f}) {
        SetTemporalSmoothing(temporal);
        for (int frame = 0; frame < 2; ++frame) {
            m_node->UpdateMesh(m_context, *m_manager, false, true);
            Buffer* drawn = m_context.m_objectDeformContext.m_objectPositionBuffer;
            ASSERT_NE(drawn, nullptr);
            EXPECT_NE(drawn, m_layer->GetBuffer(Layer::kPositionBuffer));
            EndFrame();
            m_context.m_objectDeformContext.Init();
            EXPECT_EQ(m_node->GetPreviousPositions(), temporal > 0.0f ? drawn : nullptr) << temporal;
            EXPECT_EQ(Locked(), temporal > 0.0f ? 1u : 0u) << temporal << " frame " << frame;
        }
    }
}

} // namespace ObjectNodeMeshCompletionTests
