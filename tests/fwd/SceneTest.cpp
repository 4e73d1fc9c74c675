#include "fwd/Scene.h"

#include "fwd/RenderContext.h"
#include "fwd/RenderJob.h"
#include "fwd/RenderManager.h"

#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/BaseModifierNode.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/Node.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/SceneTraversal.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The file's helpers and aliases stay in a namespace of their own, apart from the other
// sources compiled with it.
namespace SceneTests {

using namespace Orvane;
using Core::Matrix4;
using Scenegraph::BaseNode;
using Scenegraph::Node;
using Scenegraph::RenderContext;

namespace {

Matrix4 Translation(float x, float y, float z)
{
    Matrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

float X(const Matrix4& m) { return m.m[3][0]; }

// A transform node that records what the frame did to it.
class RecordingNode : public Node {
public:
    RecordingNode() { SetEndTime(1000.0); }
    void BeginFrame(BaseNode* parent, RenderContext* context, Scenegraph::BaseRenderManager* manager) override
    {
        ++m_beginFrames;
        Node::BeginFrame(parent, context, manager);
    }
    void EvaluateEnvelopes(RenderContext& context, double time, int32_t extra) override
    {
        m_evaluatedAt.push_back(time);
        Node::EvaluateEnvelopes(context, time, extra);
    }
    void Submit(RenderContext& context, Scenegraph::BaseRenderManager&) override
    {
        m_submittedAt.push_back(context.m_time);
    }
    bool OnInactive() override
    {
        ++m_inactiveCalls;
        return false;
    }
    void SetX(float x) { GetTransformEnvelope(kPositionX)->SetDefaultValue(x); }
    // Puts a null entry into the child list, as a damaged graph would.
    void AddNullChild() { m_children.PushBack(nullptr); }

    int m_beginFrames = 0;
    int m_inactiveCalls = 0;
    std::vector<double> m_evaluatedAt;
    std::vector<double> m_submittedAt;
};

// Records its runs; the time it saw tells which snapshot it ran with.
class CountingJob : public Fwd::RenderJob {
public:
    void Execute(Fwd::RenderContext& context, Fwd::RenderManager&) override { m_runTimes.push_back(context.m_time); }
    std::vector<double> m_runTimes;
};

// Queues its jobs on the renderer's manager while it is submitted.
class QueueingNode : public Node {
public:
    QueueingNode() { SetEndTime(1000.0); }
    void Submit(RenderContext& context, Scenegraph::BaseRenderManager& manager) override
    {
        auto& renderer = static_cast<Fwd::RenderManager&>(manager);
        auto& fwdContext = static_cast<Fwd::RenderContext&>(context);
        renderer.AddPreRenderJob(fwdContext, m_pre);
        renderer.AddPostRenderJob(fwdContext, m_post);
    }
    CountingJob* m_pre = nullptr;
    CountingJob* m_post = nullptr;
};

struct SceneFixture : testing::Test {
    SceneFixture()
    {
        root = scene.GetRoot();
        root->SetEndTime(1000.0);
    }
    ~SceneFixture() override { manager->Release(); }
    // Registers the root, as the layer graph registers the nodes, and rebuilds the records.
    void Reset()
    {
        scene.ClearRegisteredNodes();
        scene.AddRegisteredNode(root);
        scene.Reset();
    }
    void Frame(double time, bool includeInactive = false) { Frame(time, time, includeInactive); }
    void Frame(double time, double globalTime, bool includeInactive)
    {
        Fwd::ViewTimes times;
        times.m_time = time;
        times.m_secondTime = time;
        times.m_deltaTime = 0.04;
        times.m_globalTime = globalTime;
        scene.RenderView(context, *manager, times, includeInactive);
    }
    // The instance entries of the frame that belong to a node, as (path, world x).
    std::vector<std::pair<std::vector<BaseNode*>, float>> EntriesOf(const BaseNode& node)
    {
        std::vector<std::pair<std::vector<BaseNode*>, float>> entries;
        for (uint32_t i = 0; i < node.GetDrawInstanceIndices().GetCount(); ++i) {
            const Scenegraph::InstanceEntry& entry = *context.m_instances.At(node.GetDrawInstanceIndices().At(i));
            std::vector<BaseNode*> path;
            for (uint32_t p = 0; p < entry.m_pathLength; ++p)
                path.push_back(static_cast<BaseNode*>(*context.m_nodePaths.At(entry.m_pathStart + p)));
            entries.push_back({path, X(entry.m_world)});
        }
        return entries;
    }

    Fwd::Scene scene;
    Node* root = nullptr;
    RenderContext context;
    Scenegraph::BaseRenderManager* manager = new Scenegraph::BaseRenderManager();
};

} // namespace

// ---------------------------------------------------------------------------------------
// Traversal over frames
// ---------------------------------------------------------------------------------------

TEST_F(SceneFixture, NodeUnderTwoParentsKeepsOneRecordPerPath)
{
    RecordingNode a, b, shared;
    a.SetX(10.0f);
    b.SetX(20.0f);
    root->AddChild(&a);
    root->AddChild(&b);
    a.AddChild(&shared);
    b.AddChild(&shared);
    Reset();
    ASSERT_EQ(shared.GetInstances().GetCount(), 2u);

    for (int frame = 1; frame <= 3; ++frame) {
        shared.SetX(static_cast<float>(frame));
        Frame(frame * 0.1);
    }
    EXPECT_EQ(shared.m_visitCount, 2u);
    const auto entries = EntriesOf(shared);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, (std::vector<BaseNode*>{root, &a, &shared}));
    EXPECT_EQ(entries[1].first, (std::vector<BaseNode*>{root, &b, &shared}));
    EXPECT_FLOAT_EQ(entries[0].second, 13.0f);
    EXPECT_FLOAT_EQ(entries[1].second, 23.0f);

    // Each path compares with the same path of the previous frame.
    const auto& records = shared.GetInstances();
    EXPECT_FLOAT_EQ(X(records.At(0).m_world), 13.0f);
    EXPECT_FLOAT_EQ(X(records.At(0).m_previousWorld), 12.0f);
    EXPECT_FLOAT_EQ(X(records.At(1).m_world), 23.0f);
    EXPECT_FLOAT_EQ(X(records.At(1).m_previousWorld), 22.0f);
    EXPECT_FLOAT_EQ(X(shared.m_previousWorld), 22.0f);
    EXPECT_EQ(shared.m_submittedAt.size(), 6u);
}

TEST_F(SceneFixture, NodeAddedAfterTheResetHasNoMotion)
{
    RecordingNode early, late;
    root->AddChild(&early);
    Reset();
    root->AddChild(&late);
    for (int frame = 1; frame <= 2; ++frame) {
        early.SetX(static_cast<float>(frame));
        late.SetX(static_cast<float>(frame));
        Frame(frame * 0.1);
    }
    EXPECT_FLOAT_EQ(X(early.m_previousWorld), 1.0f);
    EXPECT_FLOAT_EQ(X(late.m_world), 2.0f);
    EXPECT_EQ(late.m_previousWorld, late.m_world);
    EXPECT_EQ(late.m_visitCount, 1u);
}

TEST_F(SceneFixture, NodeInactiveLastFrameKeepsItsOldPreviousMatrix)
{
    RecordingNode blinking;
    blinking.AddTimeBar(0.0, 1.0);
    blinking.AddTimeBar(2.0, 3.0);
    root->AddChild(&blinking);
    Reset();
    const double times[] = {0.5, 1.5, 2.5};
    for (int frame = 0; frame < 3; ++frame) {
        blinking.SetX(static_cast<float>(frame + 1));
        Frame(times[frame]);
    }
    EXPECT_EQ(blinking.m_submittedAt.size(), 2u);
    EXPECT_FLOAT_EQ(X(blinking.m_world), 3.0f);
    EXPECT_FLOAT_EQ(X(blinking.m_previousWorld), 1.0f);
    EXPECT_EQ(blinking.m_inactiveCalls, 1);
}

TEST_F(SceneFixture, DisabledSubtreeIsNeitherTraversedNorTransformedButPrepared)
{
    RecordingNode disabled, below, sibling;
    root->AddChild(&disabled);
    root->AddChild(&sibling);
    disabled.AddChild(&below);
    disabled.SetEnabled(false);
    EXPECT_EQ(below.m_enabled, 0);
    Reset();
    below.m_evaluatedAt.clear();
    disabled.m_evaluatedAt.clear();

    Frame(0.5);
    EXPECT_TRUE(disabled.m_submittedAt.empty());
    EXPECT_TRUE(below.m_submittedAt.empty());
    EXPECT_TRUE(below.m_evaluatedAt.empty());
    EXPECT_EQ(disabled.m_beginFrames, 1);
    EXPECT_EQ(below.m_beginFrames, 1);
    EXPECT_EQ(sibling.m_submittedAt.size(), 1u);
}

TEST_F(SceneFixture, ChildThatDoesNotInheritTimeSeesTheGlobalTime)
{
    // A parent that starts at 2 and passes its local time on to its children.
    RecordingNode shifted, global, inheriting;
    shifted.SetStartTime(2.0);
    shifted.m_passTimeToChildren = 1;
    global.m_inheritTime = 0;
    root->AddChild(&shifted);
    shifted.AddChild(&global);
    shifted.AddChild(&inheriting);
    Reset();

    Frame(5.0);
    ASSERT_EQ(global.m_submittedAt.size(), 1u);
    ASSERT_EQ(inheriting.m_submittedAt.size(), 1u);
    EXPECT_DOUBLE_EQ(shifted.m_submittedAt[0], 3.0);
    EXPECT_DOUBLE_EQ(global.m_submittedAt[0], 5.0);
    EXPECT_DOUBLE_EQ(inheriting.m_submittedAt[0], 3.0);
    // The frame leaves the context at the view's time.
    EXPECT_DOUBLE_EQ(context.m_time, 5.0);
}

TEST_F(SceneFixture, InactiveNodesSkipTheirChildrenUnlessAsked)
{
    struct ChildrenAlways : RecordingNode {
        bool SkipsChildrenWhenInactive() override { return false; }
    };
    RecordingNode inactive, child;
    ChildrenAlways inactiveKeepsChildren;
    RecordingNode keptChild;
    inactive.SetStartTime(10.0);
    inactiveKeepsChildren.SetStartTime(10.0);
    root->AddChild(&inactive);
    root->AddChild(&inactiveKeepsChildren);
    inactive.AddChild(&child);
    inactiveKeepsChildren.AddChild(&keptChild);
    Reset();

    Frame(1.0);
    EXPECT_TRUE(inactive.m_submittedAt.empty());
    EXPECT_TRUE(child.m_submittedAt.empty());
    EXPECT_TRUE(inactiveKeepsChildren.m_submittedAt.empty());
    EXPECT_EQ(keptChild.m_submittedAt.size(), 1u);

    Frame(1.1, true);
    EXPECT_EQ(manager->m_renderInactiveNodes, 1);
    EXPECT_EQ(inactive.m_submittedAt.size(), 1u);
    EXPECT_EQ(child.m_submittedAt.size(), 1u);
}

TEST_F(SceneFixture, NegativeTimeIsClampedBeforeEnvelopes)
{
    RecordingNode node;
    root->AddChild(&node);
    Reset();
    node.m_evaluatedAt.clear();
    Frame(-0.5, 0.5, false);
    ASSERT_FALSE(node.m_evaluatedAt.empty());
    EXPECT_EQ(node.m_evaluatedAt.back(), 0.0);
    EXPECT_EQ(node.GetLocalTime(), 0.0);
}

TEST_F(SceneFixture, FrameRunsItsStepsInOrder)
{
    auto* renderer = new Fwd::RenderManager();
    Fwd::RenderContext fwdContext;
    auto* pre = new CountingJob();
    auto* post = new CountingJob();
    QueueingNode node;
    node.m_pre = pre;
    node.m_post = post;
    root->AddChild(&node);
    Reset();
    // Left over from an earlier view: the frame start releases it and it never runs.
    renderer->AddPreRenderJob(fwdContext, pre);
    Fwd::ViewTimes times;
    times.m_time = times.m_globalTime = 0.5;
    scene.RenderView(fwdContext, *renderer, times, false);
    EXPECT_EQ(fwdContext.m_renderManager, renderer);
    EXPECT_EQ(pre->m_runTimes, (std::vector<double>{0.5}));
    EXPECT_EQ(post->m_runTimes, (std::vector<double>{0.5}));
    EXPECT_EQ(pre->m_usageRefCount, 1u);
    EXPECT_EQ(renderer->m_prepared, 1);
    EXPECT_EQ(fwdContext.m_timeSourceTime, 3.4028235e38);
    EXPECT_EQ(fwdContext.m_parentStack.GetCount(), 0u);
    // Instance tables start afresh each frame.
    scene.RenderView(fwdContext, *renderer, times, false);
    EXPECT_EQ(fwdContext.m_instances.GetCount(), 2u);
    EXPECT_EQ(pre->m_usageRefCount, 1u);
    renderer->Release();
    pre->Release();
    post->Release();
}

TEST_F(SceneFixture, NullChildIsReportedAndSkipped)
{
    RecordingNode parent, child;
    root->AddChild(&parent);
    parent.AddNullChild();
    parent.AddChild(&child);
    Reset();
    Orvane::Test::LogCapture capture;
    Frame(0.5);
    EXPECT_EQ(child.m_submittedAt.size(), 1u);
    bool reported = false;
    for (const auto& record : capture.Records())
        reported |= record.level == 2 && record.expression == "node";
    EXPECT_TRUE(reported);
}

TEST_F(SceneFixture, DrawInstancesReplaysEveryPath)
{
    struct Drawing : RecordingNode {
        void Draw(RenderContext& context, int32_t pass) override
        {
            m_drawn.push_back({X(context.m_world), pass});
        }
        std::vector<std::pair<float, int32_t>> m_drawn;
    };
    RecordingNode a, b;
    Drawing shared;
    a.SetX(1.0f);
    b.SetX(2.0f);
    root->AddChild(&a);
    root->AddChild(&b);
    a.AddChild(&shared);
    b.AddChild(&shared);
    Reset();
    Frame(0.5);
    context.m_world = Translation(7.0f, 0.0f, 0.0f);
    shared.DrawInstances(context, 4);
    EXPECT_EQ(shared.m_drawn, (std::vector<std::pair<float, int32_t>>{{1.0f, 4}, {2.0f, 4}}));
    EXPECT_FLOAT_EQ(X(context.m_world), 7.0f);
}

// ---------------------------------------------------------------------------------------
// Envelope buffer
// ---------------------------------------------------------------------------------------

namespace {

// A node with a given number of envelopes.
class ManyEnvelopesNode : public BaseNode {
public:
    explicit ManyEnvelopesNode(uint32_t count)
        : m_envelopes(new Scenegraph::Envelope[count])
        , m_count(count)
    {
        SetEndTime(1000.0);
        for (uint32_t i = 0; i < count; ++i)
            m_envelopes[i].SetDefaultValue(7.0f);
    }
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override
    {
        m_offsetAtListing = Scenegraph::EnvelopeFrame::GetBufferOffset();
        for (uint32_t i = 0; i < m_count; ++i)
            out.Add(&m_envelopes[i]);
        return out.GetCount();
    }
    Scenegraph::Envelope& At(uint32_t i) { return m_envelopes[i]; }

    std::unique_ptr<Scenegraph::Envelope[]> m_envelopes;
    uint32_t m_count;
    uint32_t m_offsetAtListing = 0;
};

// A modifier that evaluates another node's envelopes while applying itself.
class NestingModifier : public Scenegraph::BaseModifierNode {
public:
    void ApplyModifier(RenderContext& context, BaseNode*, Scenegraph::Envelope*, float, int32_t) override
    {
        if (m_inner)
            m_inner->EvaluateEnvelopes(context, 0.0, 0);
    }
    BaseNode* m_inner = nullptr;
};

} // namespace

TEST_F(SceneFixture, NestedEnvelopeEvaluationStacksAboveTheOuterOne)
{
    struct Case {
        uint32_t outer;
        uint32_t inner;
        bool fits;
    };
    for (const Case& c : {Case{3, 2, true}, Case{16000, 384, true}, Case{16000, 385, false}}) {
        SCOPED_TRACE(testing::Message() << c.outer << " + " << c.inner);
        Fwd::Scene caseScene;
        caseScene.GetRoot()->SetEndTime(1000.0);
        ManyEnvelopesNode outer(c.outer), inner(c.inner);
        NestingModifier modifier;
        modifier.SetEndTime(1000.0);
        modifier.m_inner = &inner;
        caseScene.GetRoot()->AddChild(&modifier);
        caseScene.GetRoot()->AddChild(&outer);
        outer.At(0).Connect(&modifier);
        Orvane::Test::LogCapture capture;
        caseScene.AddRegisteredNode(caseScene.GetRoot());
        caseScene.Reset();
        Fwd::ViewTimes times;
        times.m_time = times.m_globalTime = 0.5;
        caseScene.RenderView(context, *manager, times, false);

        EXPECT_EQ(Scenegraph::EnvelopeFrame::GetBufferOffset(), 0u);
        EXPECT_EQ(inner.m_offsetAtListing, c.outer);
        bool reported = false;
        for (const auto& record : capture.Records())
            reported |= record.level == 2 && record.expression == "g_envelopeBufferOffset <= (4096*4)";
        EXPECT_EQ(reported, !c.fits);
        // Without room nothing of the inner node is evaluated.
        EXPECT_EQ(inner.At(c.inner - 1).GetValue(), c.fits ? 7.0f : 0.0f);
        EXPECT_EQ(outer.At(c.outer - 1).GetValue(), 7.0f);
    }
}

// ---------------------------------------------------------------------------------------
// Cameras
// ---------------------------------------------------------------------------------------

namespace {

struct CameraFixture : SceneFixture {
    Scenegraph::CameraNode* AddCamera(BaseNode* parent, int32_t priority, float viewX)
    {
        auto camera = std::make_unique<Scenegraph::CameraNode>();
        camera->SetEndTime(1000.0);
        camera->m_priority.SetDefaultValue(static_cast<float>(priority));
        camera->m_priority.m_value = static_cast<float>(priority);
        camera->m_view = Translation(viewX, 0.0f, 0.0f);
        camera->m_projection = Matrix4::Scaling(2.0f, 2.0f, 1.0f);
        parent->AddChild(camera.get());
        cameras.push_back(std::move(camera));
        return cameras.back().get();
    }
    std::vector<std::unique_ptr<Scenegraph::CameraNode>> cameras;
    std::vector<std::unique_ptr<Node>> groups;
};

} // namespace

TEST_F(CameraFixture, ActiveCameraOfHighestPriorityIsUsed)
{
    Scenegraph::CameraNode* low = AddCamera(root, 1, 1.0f);
    Scenegraph::CameraNode* high = AddCamera(root, 5, 2.0f);
    Scenegraph::CameraNode* otherView = AddCamera(root, 9, 3.0f);
    otherView->m_viewIndex = 1;
    Reset();
    Frame(0.5);
    EXPECT_EQ(context.m_cameraNode, high);
    EXPECT_EQ(context.m_view, high->m_view);
    EXPECT_EQ(context.m_viewProjection, high->m_view * high->m_projection);

    // Of equal priority the first met wins; a disabled camera is passed over.
    high->m_priority.SetDefaultValue(1.0f);
    high->m_priority.m_value = 1.0f;
    Frame(0.6);
    EXPECT_EQ(context.m_cameraNode, low);
    low->m_enabled = 0;
    Frame(0.7);
    EXPECT_EQ(context.m_cameraNode, high);
}

TEST_F(CameraFixture, WithoutActiveCameraTheFirstDepthFirstIsUsed)
{
    groups.push_back(std::make_unique<Node>());
    Node* group = groups.back().get();
    group->SetEndTime(1000.0);
    root->AddChild(group);
    Scenegraph::CameraNode* nested = AddCamera(group, 1, 1.0f);
    Scenegraph::CameraNode* later = AddCamera(root, 5, 2.0f);
    nested->SetStartTime(100.0);
    later->SetStartTime(100.0);
    Reset();
    Frame(0.5);
    EXPECT_EQ(context.m_cameraNode, nested);
}

TEST_F(CameraFixture, OverrideBeatsEveryCamera)
{
    AddCamera(root, 5, 1.0f);
    Scenegraph::CameraNode chosen;
    chosen.m_view = Translation(0.0f, 9.0f, 0.0f);
    scene.m_cameraOverride = &chosen;
    Reset();
    Frame(0.5);
    EXPECT_EQ(context.m_cameraNode, &chosen);
    EXPECT_EQ(context.m_view, chosen.m_view);
}

TEST_F(CameraFixture, PreviousViewIsTheLastSetupsView)
{
    Scenegraph::CameraNode* camera = AddCamera(root, 0, 1.0f);
    camera->GetTransformEnvelope(Node::kPositionX)->SetDefaultValue(4.0f);
    camera->m_nearClipEnvelope.SetDefaultValue(0.5f);
    camera->m_farClipEnvelope.SetDefaultValue(50.0f);
    Reset();
    Frame(0.5);
    EXPECT_EQ(context.m_previousView, Matrix4());
    EXPECT_EQ(context.m_eyePosition, Core::Vector3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(context.m_cameraNear, 0.5f);
    EXPECT_EQ(context.m_cameraFar, 50.0f);

    const Matrix4 firstView = camera->m_view;
    camera->m_view = Translation(0.0f, 0.0f, 3.0f);
    Frame(0.6);
    EXPECT_EQ(context.m_previousView, firstView);
    EXPECT_EQ(context.m_view, camera->m_view);
    EXPECT_EQ(context.m_previousViewProjection, firstView * camera->m_projection);
}

TEST_F(CameraFixture, NoCameraLeavesTheContextsCamera)
{
    context.m_view = Translation(1.0f, 2.0f, 3.0f);
    Reset();
    Frame(0.5);
    EXPECT_EQ(context.m_view, Translation(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(context.m_cameraNode, nullptr);
}

// ---------------------------------------------------------------------------------------
// Visiting and lights
// ---------------------------------------------------------------------------------------

TEST_F(SceneFixture, TargetReachedByTwoActivePathsGivesTwoInstanceRecords)
{
    RecordingNode a, b, target;
    a.SetX(1.0f);
    b.SetX(2.0f);
    root->AddChild(&a);
    root->AddChild(&b);
    a.AddChild(&target);
    b.AddChild(&target);
    Reset();
    Frame(0.5);

    Scenegraph::SceneGetNodeInstancesTraversal visitor(&target);
    scene.VisitActiveNodes(nullptr, &visitor, 0.5);
    ASSERT_EQ(visitor.m_instances.size(), 2u);
    EXPECT_EQ(visitor.m_instances[0].m_parent, &a);
    EXPECT_EQ(visitor.m_instances[1].m_parent, &b);
    EXPECT_EQ(visitor.m_instances[0].m_time, 0.5);
    EXPECT_EQ(visitor.m_instances[1].m_parentLocal, b.m_localMatrix);
    EXPECT_EQ(visitor.m_instances[1].m_local, target.m_localMatrix);
}

TEST_F(SceneFixture, CollectActiveLightsTakesSwitchedOnEnabledLights)
{
    Scenegraph::LightNode on, off, disabled, later;
    for (Scenegraph::LightNode* light : {&on, &off, &disabled, &later}) {
        light->SetEndTime(1000.0);
        root->AddChild(light);
    }
    off.m_lightSwitch = 0;
    disabled.m_enabled = 0;
    later.SetStartTime(5.0);
    Core::DynamicArray<Scenegraph::LightNode*> lights;
    scene.CollectActiveLights(root, 1.0, lights);
    ASSERT_EQ(lights.GetCount(), 1u);
    EXPECT_EQ(*lights.At(0), &on);
    EXPECT_TRUE(on.IsLight());
}

// ---------------------------------------------------------------------------------------
// Transform evaluation outside the frame
// ---------------------------------------------------------------------------------------

TEST_F(SceneFixture, TransformChainResolvesDependenciesOnce)
{
    // Two nodes aiming at each other would resolve each other forever.
    Node a, b, c;
    for (Node* node : {&a, &b, &c}) {
        node->SetEndTime(1000.0);
        root->AddChild(node);
    }
    a.GetTransformEnvelope(Node::kPositionX)->SetDefaultValue(1.0f);
    b.GetTransformEnvelope(Node::kPositionZ)->SetDefaultValue(5.0f);
    a.m_targetNode = &b;
    b.m_targetNode = &a;
    Scenegraph::EvaluateTransformChain(context, root, &a, 0.0);
    // b's current position was evaluated before a aimed at it.
    EXPECT_FLOAT_EQ(b.m_world.m[3][2], 5.0f);
    EXPECT_NEAR(a.GetTransformEnvelope(Node::kRotationHeading)->GetValue(), std::atan2(-1.0f, 5.0f), 1e-6f);

    // A target outside the root's subtree changes nothing.
    Node outside;
    outside.m_world = Translation(3.0f, 0.0f, 0.0f);
    Scenegraph::EvaluateTransformToNode(root, &outside, context);
    EXPECT_EQ(X(outside.m_world), 3.0f);
    c.GetTransformEnvelope(Node::kPositionY)->SetDefaultValue(2.0f);
    Scenegraph::EvaluateTransformToNode(root, &c, context);
    EXPECT_FLOAT_EQ(c.m_world.m[3][1], 2.0f);
}

} // namespace SceneTests
