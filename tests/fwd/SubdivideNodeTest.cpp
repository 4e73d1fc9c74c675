// The subdivide node: its type, inputs and envelopes, one queued job a frame, the volume
// kept while "animate" is off and rebuilt every frame while it is on, the volumes given back
// when inactive, the first connection that yields data, and the node without job.
#include "FwdGpuTest.h"
#include "platform/gpu/Context.h"

#include "Core/System/Log.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/Primitive3DNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/SubdivideNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SubdivideNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Scenegraph = Orvane::Scenegraph;
using Buffer = D3D11::StructuredBuffer;

std::vector<std::string>* g_assertions = nullptr;

bool CollectAssertions(int level, const std::string&, int, const std::string& expression, const std::string&)
{
    if (g_assertions && level == 2)
        g_assertions->push_back(expression);
    return false;
}

// A node whose job is gone.
class JoblessNode : public Fwd::SubdivideNode {
public:
    JoblessNode()
    {
        m_renderJob->Release();
        m_renderJob = nullptr;
    }
};

class SubdivideTest : public Orvane::Test::FwdGpuTest {
public:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        // A tetrahedron with its corner at the origin.
        const float positions[] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
        const uint32_t indices[] = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2};
        const float normals[] = {-1, -1, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        for (Fwd::Primitive3DNode* node : {&m_first, &m_second}) {
            node->m_flags |= Core::BaseNode::kFlagActive;
            node->SetEndTime(100.0);
            node->m_geometry.m_positionBuffer = MakeBuffer(4, 16, positions);
            node->m_geometry.m_vertexNormalBuffer = MakeBuffer(4, 16, normals);
            node->m_geometry.m_indexBuffer = MakeBuffer(12, 4, indices);
            node->m_geometry.m_vertexCount = 4;
            node->m_geometry.m_hasBounds = 1;
            node->m_geometry.m_boundsMax[0] = node->m_geometry.m_boundsMax[1] = node->m_geometry.m_boundsMax[2] = 1.0f;
        }
        m_context.m_renderManager = m_manager;
        m_context.m_time = m_context.m_globalTime = 1.0;
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        m_manager->Release();
        for (Fwd::Primitive3DNode* node : {&m_first, &m_second})
            node->m_geometry = {};
        for (Buffer* buffer : m_buffers)
            buffer->Release();
        FwdGpuTest::TearDown();
    }

    Buffer* MakeBuffer(uint32_t count, uint32_t stride, const void* data)
    {
        auto* buffer = new Buffer();
        EXPECT_TRUE(buffer->Create(count, stride, false, false, data));
        m_buffers.push_back(buffer);
        return buffer;
    }

    // One frame: the node submits (twice, as a node on two paths would) and the manager runs
    // its pre-render jobs.
    void RunFrame(Fwd::SubdivideNode& node)
    {
        m_manager->BeginFrame();
        m_context.m_renderManager = m_manager;
        node.Submit(m_context, *m_manager);
        node.Submit(m_context, *m_manager);
        m_queued.push_back(m_manager->m_preRenderJobs.GetCount());
        m_manager->RunPreRenderJobs(m_context);
    }

    int LockedVolumes() const
    {
        int locked = 0;
        for (const auto* entry : Cache()->GetEntries(D3D11::RenderTargetCache::kVolumeTextures))
            locked += entry->IsLocked() ? 1 : 0;
        return locked;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::Primitive3DNode m_first;
    Fwd::Primitive3DNode m_second;
    std::vector<Buffer*> m_buffers;
    std::vector<uint32_t> m_queued;
};

TEST_F(SubdivideTest, TypeInputsAndEnvelopes)
{
    Fwd::SubdivideNode node;
    EXPECT_EQ(Fwd::SubdivideNode::kPrime, 3491u);
    EXPECT_EQ(node.GetTypeId(), 3u * 3491u);
    EXPECT_TRUE(node.IsKindOf(Scenegraph::Node::kTypeId));
    Core::NodeInput* inputBuffer[16];
    Scenegraph::InputList inputs(inputBuffer, 16);
    node.GetInputs(inputs);
    // Its own two, then the transform node's (with the inputs of its two envelopes).
    Scenegraph::Node plain;
    Core::NodeInput* plainBuffer[16];
    Scenegraph::InputList plainInputs(plainBuffer, 16);
    plain.GetInputs(plainInputs);
    ASSERT_EQ(inputs.GetCount(), plainInputs.GetCount() + 4);
    EXPECT_STREQ(inputs.At(0)->GetName(), "Object Node");
    EXPECT_STREQ(inputs.At(1)->GetName(), "Bounds Override");
    EXPECT_STREQ(inputs.At(2)->GetName(), "Transform Modifiers");
    EXPECT_TRUE(node.GetBoundsInput().AcceptsType(Scenegraph::Node::kTypeId));
    EXPECT_EQ(node.FindInput("Material"), nullptr);
    Scenegraph::Envelope* envelopeBuffer[32];
    Scenegraph::EnvelopeList envelopes(envelopeBuffer, 32);
    const uint32_t count = node.GetEnvelopes(envelopes);
    ASSERT_GE(count, 2u);
    EXPECT_STREQ(envelopes.At(count - 2)->m_name, "Distance Offset");
    EXPECT_STREQ(envelopes.At(count - 1)->m_name, "Shell Thickness");
    EXPECT_EQ(envelopes.At(count - 1)->GetDefaultValue(), 0.05f);
    EXPECT_EQ(node.GetRenderJob()->GetPriority(), 1);
}

TEST_F(SubdivideTest, TheVolumeIsKeptWhileAnimateIsOffAndRebuiltWhileOn)
{
    Fwd::SubdivideNode node;
    node.m_width = node.m_height = node.m_depth = 16;
    node.GetObjectInput().Connect(&m_first);
    for (int frame = 0; frame < 3; ++frame)
        RunFrame(node);
    EXPECT_EQ(m_queued, (std::vector<uint32_t>{1, 1, 1}));
    EXPECT_EQ(node.GetBuildCount(), 1u);
    ASSERT_NE(node.GetOutput().m_distanceVolume, nullptr);
    EXPECT_EQ(node.GetOutput().m_distanceVolume->GetDesc().Width, 16u);
    EXPECT_EQ(LockedVolumes(), 1);

    node.m_animate = 1;
    for (int frame = 0; frame < 3; ++frame)
        RunFrame(node);
    EXPECT_EQ(node.GetBuildCount(), 4u);
    // Each build gives the last volume back first.
    EXPECT_EQ(LockedVolumes(), 1);

    // Inactive: no volume left.
    node.OnInactive();
    EXPECT_EQ(node.GetOutput().m_distanceVolume, nullptr);
    EXPECT_EQ(LockedVolumes(), 0);
    // The queues let go of the job before the node goes.
    m_manager->BeginFrame();
}

TEST_F(SubdivideTest, TheFirstConnectionThatYieldsDataIsUsed)
{
    Fwd::SubdivideNode node;
    node.m_width = node.m_height = node.m_depth = 8;
    m_first.m_flags = 0; // inactive: yields nothing
    m_second.m_geometry.m_boundsMin[0] = 4.0f;
    m_second.m_geometry.m_boundsMax[0] = 6.0f;
    node.GetObjectInput().Connect(&m_first);
    node.GetObjectInput().Connect(&m_second);
    node.BuildDistanceField(m_context);
    ASSERT_NE(node.GetOutput().m_distanceVolume, nullptr);
    // The box about the second object's bounds: centre x 5, half size 1.05 x 1 + 0.1.
    EXPECT_FLOAT_EQ(node.GetVolumeTransform().m[3][0], 5.0f);
    EXPECT_FLOAT_EQ(node.GetVolumeTransform().m[0][0], 1.15f);

    // A bounds override replaces the box.
    Scenegraph::Node bounds;
    bounds.m_world = Core::Matrix4::Scaling(3.0f, 3.0f, 3.0f);
    node.GetBoundsInput().Connect(&bounds);
    node.BuildDistanceField(m_context);
    EXPECT_FLOAT_EQ(node.GetVolumeTransform().m[0][0], 3.0f);
    EXPECT_FLOAT_EQ(node.GetVolumeTransform().m[3][0], 0.0f);

    // Nothing connected: the volumes go and none is built.
    node.GetObjectInput().DisconnectAll();
    node.BuildDistanceField(m_context);
    EXPECT_EQ(node.GetOutput().m_distanceVolume, nullptr);
    EXPECT_EQ(LockedVolumes(), 0);
}

TEST_F(SubdivideTest, ANodeWithoutJobLogsAndSubmitsNothing)
{
    JoblessNode node;
    node.GetObjectInput().Connect(&m_first);
    std::vector<std::string> assertions;
    g_assertions = &assertions;
    Core::AddLogListener(CollectAssertions);
    m_manager->BeginFrame();
    node.Submit(m_context, *m_manager);
    Core::RemoveLogListener(CollectAssertions);
    g_assertions = nullptr;
    EXPECT_EQ(assertions, (std::vector<std::string>{"m_renderJob"}));
    EXPECT_EQ(m_manager->m_preRenderJobs.GetCount(), 0u);
}

} // namespace SubdivideNodeTests
