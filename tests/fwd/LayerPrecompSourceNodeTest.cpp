#include "fwd/LayerPrecompSourceNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Node.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace LayerPrecompSourceNodeTests {

namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Fwd = Orvane::Fwd;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

namespace {

constexpr int32_t kSize = 8;

// A processing child that records whether its chain was active and what it received.
class Child : public Fwd::VideoProcessingBaseNode {
public:
    Child() { SetEndTime(1000.0); }
    void ProcessImage(Fwd::RenderContext&, D3D11::RenderTarget**, D3D11::RenderTarget* source) override
    {
        ++m_calls;
        m_received = source ? Orvane::Test::FwdGpuTest::ReadBack(source->GetTexture()->GetTexture2D())
                            : std::vector<uint8_t>();
    }
    int m_calls = 0;
    std::vector<uint8_t> m_received;
};

// A camera with focus parameters that depend on the time asked for.
class FocusCamera : public Scenegraph::BaseCameraNode {
public:
    void GetFocusParameters(float out[4], float time) override
    {
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<float>(time) + static_cast<float>(i + 1);
    }
};

class LayerPrecompTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_node.SetEndTime(1000.0);
        m_node.AddChild(&m_child);
    }
    void TearDown() override
    {
        m_manager->BeginFrame();
        m_manager->Release();
        m_node.RemoveAllChildren();
        m_node.OnInactive();
        m_child.OnInactive();
        EXPECT_EQ(LockedTargets(), 0u) << "a borrowed render target was not given back";
        // Unbound first, their GPU objects go with the device.
        m_device->GetDeviceContext()->ClearState();
        m_childOwner.reset();
        m_nodeOwner.reset();
        FwdGpuTest::TearDown();
    }

    uint32_t LockedTargets() const
    {
        uint32_t count = 0;
        for (const auto* entry : Cache()->GetEntries(D3D11::RenderTargetCache::kRenderTargets))
            count += entry->IsLocked() ? 1u : 0u;
        return count;
    }
    bool IsLocked(const D3D11::RenderTarget* target) const
    {
        for (const auto* entry : Cache()->GetEntries(D3D11::RenderTargetCache::kRenderTargets))
            if (entry->resource == static_cast<const Core::RefCounter*>(target))
                return entry->IsLocked();
        return false;
    }
    // A target as the framework node hands it over: borrowed from the cache and rendered.
    D3D11::RenderTarget* Rendered(uint32_t colour, int32_t width = kSize)
    {
        D3D11::RenderTarget* target = Cache()->LockRenderTarget(width, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        target->Clear(colour);
        return target;
    }
    // One frame: Submit or IsActive, then the queued jobs. Answers the queue entries of the
    // node's job.
    uint32_t Frame(bool bySubmit)
    {
        m_manager->BeginFrame();
        if (bySubmit)
            m_node.Submit(m_context, *m_manager);
        else
            m_node.IsActive(m_context, *m_manager);
        const uint32_t queued = m_node.GetJob()->m_usageRefCount;
        m_manager->RunPreRenderJobs(m_context);
        m_manager->BeginFrame();
        return queued;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::unique_ptr<Fwd::LayerPrecompSourceNode> m_nodeOwner = std::make_unique<Fwd::LayerPrecompSourceNode>();
    std::unique_ptr<Child> m_childOwner = std::make_unique<Child>();
    Fwd::LayerPrecompSourceNode& m_node = *m_nodeOwner;
    Child& m_child = *m_childOwner;
};

} // namespace

TEST_F(LayerPrecompTest, IsAVideoProcessingSourceOfItsOwnKind)
{
    EXPECT_TRUE(m_node.IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId));
    EXPECT_TRUE(m_node.IsKindOf(2267));
    EXPECT_EQ(m_node.GetTypeId(), Fwd::VideoProcessingBaseNode::kTypeId * 2267);
    EXPECT_EQ(Fwd::LayerPrecompProcessingJob::kPriority, 1);

    Scenegraph::Envelope* list[8] = {};
    Scenegraph::EnvelopeList envelopes(list, 8);
    ASSERT_EQ(m_node.GetEnvelopes(envelopes), 5u);
    const char* names[5] = {"Image Width", "Image Height", "Update Active", "Time Offset", "Playback Speed"};
    const float defaults[5] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(list[i]->m_name, names[i]);
        EXPECT_EQ(list[i]->GetDefaultValue(), defaults[i]) << names[i];
    }
}

TEST_F(LayerPrecompTest, WithoutASourceTargetTheChainIsInactiveAndNoJobIsQueued)
{
    m_node.SetChainActive(true);
    m_node.m_secondFlags |= Core::BaseNode::kGraphEvaluated;
    for (bool bySubmit : {true, false}) {
        SCOPED_TRACE(bySubmit ? "Submit" : "IsActive");
        EXPECT_EQ(Frame(bySubmit), 0u);
        EXPECT_FALSE(m_node.IsChainActive());
        EXPECT_FALSE(m_child.IsChainActive());
        EXPECT_EQ(m_child.GetChainSource(), &m_node);
        EXPECT_EQ(m_child.m_calls, 0);
        EXPECT_EQ(m_node.GetProcessedOutput(), nullptr);
    }
}

TEST_F(LayerPrecompTest, TheChainWorksOnACopyOfTheSourceTarget)
{
    D3D11::RenderTarget* source = Rendered(0xFF0000FFu, 4); // opaque blue, 4 x 8
    m_node.SetSourceTarget(source);
    ASSERT_EQ(Frame(true), 1u);
    EXPECT_TRUE(m_node.IsChainActive());
    EXPECT_TRUE(m_child.IsChainActive());
    ASSERT_EQ(m_child.m_calls, 1);
    ASSERT_EQ(m_child.m_received.size(), 4u * kSize * 4u);
    EXPECT_EQ(std::vector<uint8_t>(m_child.m_received.begin(), m_child.m_received.begin() + 4),
              (std::vector<uint8_t>{0, 0, 255, 255}));

    // The processed output is the chain's result, a target other than the source's.
    D3D11::RenderTarget* output = m_node.GetProcessedOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_NE(output, source);
    EXPECT_EQ(output->GetWidth(), 4u);
    EXPECT_EQ(output->GetDesc().Format, static_cast<uint32_t>(Gpu::FORMAT_R8G8B8A8_UNORM));
    EXPECT_TRUE(IsLocked(source)) << "the source stays with the node";
    EXPECT_EQ(LockedTargets(), 2u);

    // The next run gives the previous output back before it keeps a new one.
    Frame(true);
    EXPECT_EQ(m_child.m_calls, 2);
    EXPECT_EQ(LockedTargets(), 2u);
}

TEST_F(LayerPrecompTest, IsActiveQueuesOnlyForNodesTheLayerGraphEvaluated)
{
    m_node.SetSourceTarget(Rendered(0xFFFFFFFFu));
    EXPECT_EQ(Frame(false), 0u) << "not evaluated by the layer graph";
    m_node.m_secondFlags = Core::BaseNode::kGraphReached;
    EXPECT_EQ(Frame(false), 0u) << "reached alone is not evaluated";
    m_node.m_secondFlags = Core::BaseNode::kGraphEvaluated;
    EXPECT_TRUE(m_node.IsGraphEvaluated());
    EXPECT_EQ(Frame(false), 1u);
    EXPECT_EQ(m_child.m_calls, 1);

    // A disabled node queues neither way.
    m_node.SetEnabled(false);
    EXPECT_EQ(Frame(false), 0u);
    EXPECT_EQ(Frame(true), 0u);
}

TEST_F(LayerPrecompTest, ANewSourceTargetGivesBackTheOldOneAndOnInactiveGivesBackEverything)
{
    D3D11::RenderTarget* first = Rendered(0xFFFF0000u);
    m_node.SetSourceTarget(first);
    Frame(true);
    D3D11::RenderTarget* second = Rendered(0xFF00FF00u);
    m_node.SetSourceTarget(second);
    EXPECT_FALSE(IsLocked(first));
    EXPECT_TRUE(IsLocked(second));
    EXPECT_EQ(m_node.GetSourceTarget(), second);
    // Handing over the target it holds changes nothing.
    m_node.SetSourceTarget(second);
    EXPECT_TRUE(IsLocked(second));

    m_node.m_outputRequested = 1; // keeps an output copy too
    Frame(true);
    ASSERT_NE(m_node.GetProcessedOutput(), nullptr);
    ASSERT_NE(m_node.m_outputCopy, nullptr);
    m_node.OnInactive();
    EXPECT_EQ(m_node.GetSourceTarget(), nullptr);
    EXPECT_EQ(m_node.GetProcessedOutput(), nullptr);
    EXPECT_EQ(m_node.m_outputCopy, nullptr);
    EXPECT_EQ(LockedTargets(), 0u);
    EXPECT_EQ(Frame(true), 0u) << "nothing to render until the next hand-over";
}

TEST_F(LayerPrecompTest, SetCameraKeepsACameraAndRestoresTheDefaultsForAnythingElse)
{
    FocusCamera camera;
    camera.m_world.m[3][0] = 5.0f;
    camera.m_view.m[3][1] = 6.0f;
    camera.m_projection.m[2][3] = 1.0f;
    camera.m_nearClip = 0.5f;
    camera.m_farClip = 80.0f;
    m_node.SetCamera(&camera);
    EXPECT_EQ(m_node.GetCameraWorld().m[3][0], 5.0f);
    EXPECT_EQ(m_node.GetCameraView().m[3][1], 6.0f);
    EXPECT_EQ(m_node.GetCameraProjection().m[2][3], 1.0f);
    EXPECT_EQ(m_node.GetNearClip(), 0.5f);
    EXPECT_EQ(m_node.GetFarClip(), 80.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_node.GetFocusParameters()[i], static_cast<float>(i + 1)) << "focus taken at time 0";

    Scenegraph::Node notACamera;
    for (Scenegraph::BaseNode* other : {static_cast<Scenegraph::BaseNode*>(&notACamera),
                                        static_cast<Scenegraph::BaseNode*>(nullptr)}) {
        m_node.SetCamera(&camera);
        m_node.SetCamera(other);
        const Core::Matrix4 identity;
        for (const Core::Matrix4* m : {&m_node.GetCameraWorld(), &m_node.GetCameraView(), &m_node.GetCameraProjection()})
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(m->m[r][c], identity.m[r][c]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m_node.GetFocusParameters()[i], 0.0f);
        EXPECT_EQ(m_node.GetNearClip(), 0.01f);
        EXPECT_EQ(m_node.GetFarClip(), 500.0f);
    }
}

} // namespace LayerPrecompSourceNodeTests
