// The parent-to-vertex node: the index it reads, the ring's three-frame lag and the low
// latency read, particle respawns, clearing, face landmarks and the GPU transform.
#include "FwdGpuTest.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/CloneInstanceData.h"
#include "fwd/ParentToVertexNode.h"
#include "fwd/ParticleGPUNode.h"
#include "fwd/RenderContext.h"
#include "fwd/VisionTrackerNodes.h"
#include "platform/gpu/Context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ParentToVertexNodeTests {

using namespace Orvane;
using Fwd::ParentToVertexNode;

TEST(ParentToVertexIndex, FloorPlusHalfHeldInsideTheBuffer)
{
    struct Row {
        float m_index;
        uint32_t m_count;
        uint32_t m_expected;
    };
    const Row rows[] = {{2.6f, 10, 2}, {-5.0f, 10, 0}, {50.0f, 10, 9}, {9.0f, 10, 9}, {0.0f, 1, 0}, {3.0f, 0, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(ParentToVertexNode::ComputeIndex(row.m_index, row.m_count), row.m_expected) << row.m_index;
}

TEST(ParentToVertexFace, LandmarksBeyondTheLastReadTheLast)
{
    ParentToVertexNode node;
    Fwd::FaceTrackerNode tracker;
    tracker.m_landmarks[67][0] = 4.0f;
    tracker.m_landmarks[67][1] = 5.0f;
    tracker.m_facePresent = 1;
    node.GetVertexIndexEnvelope().m_value = 100.0f;
    node.ReadFaceLandmark(tracker);
    EXPECT_FLOAT_EQ(node.GetPosition()[0], 4.0f);
    EXPECT_FLOAT_EQ(node.GetPosition()[1], 5.0f);
    EXPECT_FLOAT_EQ(node.GetPosition()[2], 0.0f);
    EXPECT_EQ(node.GetVertexActiveEnvelope().GetValue(), 1.0f);
    tracker.m_facePresent = 0;
    node.ReadFaceLandmark(tracker);
    EXPECT_EQ(node.GetVertexActiveEnvelope().GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(node.GetPosition()[0], 0.0f);
    EXPECT_FLOAT_EQ(node.GetPreviousPosition()[0], 4.0f);
}

class ParentToVertexNodeTest : public Test::FwdGpuTest {
public:
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        for (D3D11::StructuredBuffer* buffer : m_buffers)
            buffer->Release();
        FwdGpuTest::TearDown();
    }
    // Three points whose x is the frame number plus the point's index; w the life.
    D3D11::StructuredBuffer* Points(float frame, float life = 1.0f)
    {
        const float points[3][4] = {{frame, 0, 0, life}, {frame + 10, 1, 0, life}, {frame + 20, 2, 0, life}};
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(3, 16, false, false, points));
        m_buffers.push_back(buffer);
        return buffer;
    }
    std::vector<D3D11::StructuredBuffer*> m_buffers;
    Fwd::RenderContext m_context;
};

TEST_F(ParentToVertexNodeTest, TheDefaultReadLagsThreeFramesLowLatencyNone)
{
    ParentToVertexNode node;
    node.GetVertexIndexEnvelope().m_value = 1.0f;
    Core::Matrix4 world;
    world.SetTranslation(0.0f, 0.0f, 5.0f);
    for (int frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        node.ReadMeshVertex(m_context, Points(static_cast<float>(frame)), world);
        if (frame < 3) {
            // The slot read has never been written: nothing found yet.
            EXPECT_EQ(node.GetVertexActiveEnvelope().GetValue(), 0.0f);
            EXPECT_FLOAT_EQ(node.GetPosition()[0], 0.0f);
        } else {
            EXPECT_EQ(node.GetVertexActiveEnvelope().GetValue(), 1.0f);
            EXPECT_FLOAT_EQ(node.GetPosition()[0], static_cast<float>(frame - 3 + 10));
            EXPECT_FLOAT_EQ(node.GetPosition()[1], 1.0f);
            EXPECT_FLOAT_EQ(node.GetPosition()[2], 5.0f); // through the world matrix
        }
    }
    EXPECT_EQ(node.GetUpdateCounter(), 6u);

    ParentToVertexNode fast;
    fast.m_lowLatency = 1;
    fast.GetVertexIndexEnvelope().m_value = 2.6f;
    for (int frame = 0; frame < 3; ++frame) {
        fast.ReadMeshVertex(m_context, Points(static_cast<float>(frame)), Core::Matrix4());
        EXPECT_FLOAT_EQ(fast.GetPosition()[0], static_cast<float>(frame + 20));
    }
}

TEST_F(ParentToVertexNodeTest, ARespawnedParticleIsLostForOneFrame)
{
    ParentToVertexNode node;
    node.m_lowLatency = 1;
    Fwd::ParticleGPUBufferSet set;
    const float lives[] = {5.0f, 4.0f, 9.0f, 8.0f, 0.0f};
    const float found[] = {1.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    for (int frame = 0; frame < 5; ++frame) {
        set.m_positionBuffer = Points(static_cast<float>(frame), lives[frame]);
        node.ReadParticle(m_context, &set);
        EXPECT_EQ(node.GetVertexActiveEnvelope().GetValue(), found[frame]) << frame;
    }
}

TEST_F(ParentToVertexNodeTest, DisablingClearsThePoint)
{
    ParentToVertexNode node;
    node.m_lowLatency = 1;
    node.ReadMeshVertex(m_context, Points(7.0f), Core::Matrix4());
    ASSERT_FLOAT_EQ(node.GetPosition()[0], 7.0f);
    // Nothing connected: the point stays as read.
    node.UpdateChildren(nullptr, &m_context, nullptr);
    EXPECT_FLOAT_EQ(node.GetPosition()[0], 7.0f);
    node.m_enabled = 0;
    node.UpdateChildren(nullptr, &m_context, nullptr);
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(node.GetPosition()[c], 0.0f);
    EXPECT_EQ(node.GetVertexActiveEnvelope().GetValue(), 0.0f);
}

TEST_F(ParentToVertexNodeTest, GPUModeMakesTheTranslationAndInstancesTheChildren)
{
    ParentToVertexNode node;
    node.m_lowLatency = 1;
    node.m_applyTransformsOnGPU = 1;
    node.GetVertexIndexEnvelope().m_value = 1.0f;
    node.ReadMeshVertex(m_context, Points(3.0f), Core::Matrix4());
    node.UpdateTransformBuffers(m_context);
    ASSERT_NE(node.GetTransformBuffer(), nullptr);
    const std::vector<float> matrix = [&] {
        const std::vector<uint8_t> bytes = ReadBuffer(*node.GetTransformBuffer());
        const auto* f = reinterpret_cast<const float*>(bytes.data());
        return std::vector<float>(f, f + 16);
    }();
    // The translation (13, 1, 0) of the point, in the fourth row (or, stored by columns,
    // the fourth column); the rest is the identity.
    std::string values;
    for (float v : matrix)
        values += std::to_string(v) + " ";
    const bool byRows = matrix[12] == 13.0f && matrix[13] == 1.0f && matrix[14] == 0.0f;
    const bool byColumns = matrix[3] == 13.0f && matrix[7] == 1.0f && matrix[11] == 0.0f;
    EXPECT_TRUE(byRows || byColumns) << values;
    EXPECT_FLOAT_EQ(matrix[0], 1.0f) << values;
    EXPECT_FLOAT_EQ(matrix[5], 1.0f) << values;
    EXPECT_FLOAT_EQ(matrix[15], 1.0f) << values;

    node.ApplyGPUTransformToContext(m_context);
    EXPECT_EQ(m_context.m_cloneInstanceData.m_count, 1u);
    EXPECT_EQ(m_context.m_cloneInstanceData.GetBuffer(Fwd::CloneInstanceData::kTransforms), node.GetTransformBuffer());
    EXPECT_EQ(m_context.m_world, Core::Matrix4());
    m_context.m_cloneInstanceData.Reset();
}

} // namespace ParentToVertexNodeTests
