// The layer root node's rebuild of the engine graph: child and input wiring and their
// order, cycles, free-standing order, in-use marks, group connectors, the rebuild moments
// and a rebuild asked for while one runs.

#include "Core/Renderer/NodeInput.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/NodeInputList.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Effect/BaseRootNode.h"
#include "FXBase/Effect/GroupConnector.h"
#include "FXBase/Effect/GroupNode.h"
#include "FXBaseTestUtil.h"
#include "scenegraph/Node.h"
#include "tests/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace Orvane::FXBase::Testing {
namespace {

constexpr const char* kGraphNodeClassId = "7E57C0DE-0000-4000-8000-0000000000A1";

// An engine node with named inputs, that may act as an output capture node.
class GraphEngineNode : public Scenegraph::Node {
public:
    uint32_t GetInputs(Scenegraph::InputList& out) override
    {
        for (auto& input : m_inputs)
            out.Add(input.get());
        return out.GetCount();
    }
    bool IsOutputCapture() override { return m_output; }

    void AddInput(const char* name) { m_inputs.push_back(std::make_unique<Core::NodeInput>(name, 1000)); }
    Core::NodeInput* Input(size_t index) { return m_inputs[index].get(); }

    std::vector<std::unique_ptr<Core::NodeInput>> m_inputs;
    bool m_output = false;
};

// A node of the tests that owns a GraphEngineNode with the inputs "A" and "B".
class GraphNode : public Effect {
public:
    GraphNode()
    {
        m_engine.AddInput("A");
        m_engine.AddInput("B");
    }
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engine; }
    void Update(const UpdateContext& context) override
    {
        Effect::Update(context);
        if (m_rebuildOnUpdate && GetLayer())
            GetLayer()->RebuildNodeMaps();
    }

    GraphEngineNode m_engine;
    bool m_rebuildOnUpdate = false;

protected:
    ~GraphNode() override = default;
};

Effect* ConstructGraphNode()
{
    return new GraphNode();
}

struct LayerGraph : testing::Test {
    struct GraphDocument : CurrentDocument {
        GraphDocument()
        {
            auto factory = std::make_unique<Factory>();
            GroupNode::RegisterClass(*factory);
            EffectClassInfo info;
            info.m_classId = kGraphNodeClassId;
            info.m_name = "Graph Node";
            factory->AddEffectClass(info, &ConstructGraphNode);
            Get()->GetFactoryManager()->AddFactory(std::move(factory));
        }
    } document;

    LayerGraph()
    {
        layer = new Layer();
        root = new BaseRootNode();
        root->GenerateGuid();
        layer->AddNode(root);
        root->Release();
    }
    ~LayerGraph() override { layer->Release(); }

    GraphNode* Add(const std::string& name, int32_t left, int32_t top, Node* owner = nullptr)
    {
        auto* node = static_cast<GraphNode*>(
            Document::GetCurrent()->GetFactoryManager()->CreateEffect(kGraphNodeClassId));
        node->SetName(name);
        node->GenerateGuid();
        node->SetGraphRect({left, top, left + 130, top + 22});
        if (owner)
            owner->AddSubNode(node);
        else
            layer->AddNode(node);
        node->Release();
        return node;
    }
    Scenegraph::Scene& Scene() { return root->GetScene(); }
    std::vector<Scenegraph::BaseNode*> FreeStanding()
    {
        std::vector<Scenegraph::BaseNode*> list;
        for (uint32_t i = 0; i < Scene().GetAnimatedNodes().GetCount(); ++i)
            list.push_back(*Scene().GetAnimatedNodes().At(i));
        return list;
    }

    Layer* layer;
    BaseRootNode* root;
};

TEST_F(LayerGraph, ChildrenAreOrderedByTopThenLeftAndInputsConnectByName)
{
    GraphNode* parent = Add("Parent", 0, 0);
    GraphNode* low = Add("Low", 0, 200);
    GraphNode* right = Add("Right", 300, 100);
    GraphNode* left = Add("Left", 100, 100);
    GraphNode* source = Add("Source", 0, 400);
    root->AddChildLink(parent);
    parent->AddChildLink(low);
    parent->AddChildLink(right);
    parent->AddChildLink(left);
    parent->AddInputLink(source, "B");
    parent->AddInputLink(low, "B");
    parent->AddInputLink(left, "Missing");
    layer->RebuildNodeMaps();

    ASSERT_EQ(parent->m_engine.GetNumChildren(), 3u);
    EXPECT_EQ(parent->m_engine.GetChild(0), &left->m_engine);
    EXPECT_EQ(parent->m_engine.GetChild(1), &right->m_engine);
    EXPECT_EQ(parent->m_engine.GetChild(2), &low->m_engine);
    EXPECT_EQ(parent->m_engine.Input(0)->GetConnectionCount(), 0u);
    ASSERT_EQ(parent->m_engine.Input(1)->GetConnectionCount(), 2u);
    EXPECT_EQ(parent->m_engine.Input(1)->GetNode(0), &low->m_engine);
    EXPECT_EQ(parent->m_engine.Input(1)->GetNode(1), &source->m_engine);
    EXPECT_EQ(Scene().GetRoot()->GetChild(0), &parent->m_engine);
    EXPECT_EQ(Scene().GetRegisteredNodes().GetCount(), 6u);

    // A second rebuild gives the same graph, not a doubled one.
    layer->RebuildNodeMaps();
    EXPECT_EQ(parent->m_engine.GetNumChildren(), 3u);
    EXPECT_EQ(parent->m_engine.Input(1)->GetConnectionCount(), 2u);
    EXPECT_EQ(Scene().GetRegisteredNodes().GetCount(), 6u);
    EXPECT_EQ(low->m_engine.GetParents().GetCount(), 1u);
}

TEST_F(LayerGraph, SelfInputIsReportedEachRebuildAndTheLinkStays)
{
    GraphNode* node = Add("Self", 0, 0);
    node->AddInputLink(node, "A");
    Orvane::Test::LogCapture cap;
    layer->RebuildNodeMaps();
    layer->RebuildNodeMaps();
    int warnings = 0;
    for (const auto& record : cap.Records()) {
        if (record.text.find("Circular connection detected and removed.") != std::string::npos) {
            EXPECT_EQ(record.level, 1);
            ++warnings;
        }
    }
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(node->m_engine.Input(0)->GetConnectionCount(), 0u);
    EXPECT_EQ(node->GetInputLinks().size(), 1u);
}

TEST_F(LayerGraph, ChildCycleIsMissingOnlyFromTheEngineGraph)
{
    GraphNode* a = Add("A", 0, 0);
    GraphNode* b = Add("B", 0, 50);
    root->AddChildLink(a);
    a->AddChildLink(b);
    b->AddChildLink(a);
    layer->RebuildNodeMaps();
    EXPECT_EQ(a->m_engine.GetChild(0), &b->m_engine);
    EXPECT_EQ(b->m_engine.GetNumChildren(), 0u);
    EXPECT_EQ(b->GetChildLinks().size(), 1u);
}

TEST_F(LayerGraph, FreeStandingNodesComeAfterTheirSourcesAndOnceEach)
{
    GraphNode* a = Add("A", 0, 100);
    GraphNode* b = Add("B", 0, 50);
    b->AddInputLink(a, "A");
    layer->RebuildNodeMaps();
    EXPECT_EQ(FreeStanding(), (std::vector<Scenegraph::BaseNode*>{&a->m_engine, &b->m_engine}));

    // A cycle of inputs: each node listed once.
    a->AddInputLink(b, "B");
    GraphNode* c = Add("C", 0, 10);
    c->AddInputLink(b, "A");
    b->AddInputLink(c, "B");
    layer->RebuildNodeMaps();
    std::vector<Scenegraph::BaseNode*> list = FreeStanding();
    ASSERT_EQ(list.size(), 3u);
    for (GraphNode* node : {a, b, c})
        EXPECT_EQ(std::count(list.begin(), list.end(), &node->m_engine), 1);
}

TEST_F(LayerGraph, SourcesFeedingOutputsAreInUse)
{
    GraphNode* source = Add("Source", 0, 0);
    GraphNode* capture = Add("Capture", 0, 50);
    GraphNode* idle = Add("Idle", 0, 100);
    GraphNode* plain = Add("Plain", 0, 150);
    capture->m_engine.m_output = true;
    capture->AddInputLink(source, "A");
    plain->AddInputLink(idle, "A");
    layer->RebuildNodeMaps();
    EXPECT_TRUE(source->m_engine.m_secondFlags & 2u);
    EXPECT_TRUE(capture->m_engine.m_secondFlags & 2u);
    EXPECT_FALSE(idle->m_engine.m_secondFlags & 2u);
    EXPECT_FALSE(plain->m_engine.m_secondFlags & 2u);

    // Under the scene root a plain consumer is reached, and its source is in use.
    root->AddChildLink(plain);
    layer->RebuildNodeMaps();
    EXPECT_TRUE(plain->m_engine.m_secondFlags & 1u);
    EXPECT_TRUE(idle->m_engine.m_secondFlags & 2u);
}

TEST_F(LayerGraph, NodeWithTooManyInputsIsReported)
{
    GraphNode* node = Add("Wide", 0, 0);
    for (int i = 0; i < 2046; ++i)
        node->m_engine.AddInput("X");
    GraphNode* source = Add("Source", 0, 50);
    node->AddInputLink(source, "X");
    root->AddChildLink(node);
    Orvane::Test::LogCapture cap;
    layer->RebuildNodeMaps();
    bool reported = false;
    for (const auto& record : cap.Records())
        reported = reported || (record.level == 2 && record.expression == "numInputs < 2048");
    EXPECT_TRUE(reported);
    // All inputs are still followed.
    EXPECT_TRUE(source->m_engine.m_secondFlags & 2u);
}

TEST_F(LayerGraph, RebuildInsideARebuildOnlySetsTheRequest)
{
    GraphNode* node = Add("Nested", 0, 0);
    root->AddChildLink(node);
    ProcessContext context;
    for (int frame = 0; frame < 3; ++frame) {
        root->Process(context);
        root->PostProcess(context);
    }
    const uint32_t afterFrames = root->GetNumRebuilds();
    EXPECT_EQ(afterFrames, 3u);
    root->Process(context);
    root->PostProcess(context);
    EXPECT_EQ(root->GetNumRebuilds(), 3u);
    layer->RebuildNodeMaps();
    EXPECT_EQ(root->GetNumRebuilds(), 4u);

    node->m_rebuildOnUpdate = true;
    layer->RebuildNodeMaps();
    node->m_rebuildOnUpdate = false;
    EXPECT_EQ(root->GetNumRebuilds(), 5u);
    EXPECT_TRUE(root->IsRebuildRequested());
    EXPECT_EQ(Scene().GetRoot()->GetChild(0), &node->m_engine);
    root->Process(context);
    EXPECT_EQ(root->GetNumRebuilds(), 6u);
    EXPECT_FALSE(root->IsRebuildRequested());
}

TEST_F(LayerGraph, GroupConnectorsWireOuterAndInnerNodes)
{
    Effect* effect = Document::GetCurrent()->GetFactoryManager()->CreateEffect(GroupNode::kClassId);
    auto* group = static_cast<GroupNode*>(effect);
    group->GenerateGuid();
    layer->AddNode(group);
    group->Release();
    GraphNode* member = Add("Member", 0, 0, group);
    GraphNode* inner = Add("Inner", 0, 50, group);
    GraphNode* outerParent = Add("OuterParent", 0, 100);
    GraphNode* outerChild = Add("OuterChild", 0, 150);
    GraphNode* outerTarget = Add("OuterTarget", 0, 200);
    member->GetInputRecords().push_back(NodeInputRecord{});
    member->GetInputRecords().back().m_name = "A";

    GroupConnector* in = group->AddConnector();
    in->m_mode3.push_back({outerParent->GetGuid(), ""});
    in->m_mode0.push_back({member->GetGuid(), ""});
    in->m_mode4.push_back({member->GetGuid(), "", "", "A"});
    GroupConnector* out = group->AddConnector();
    out->m_mode1.push_back({inner->GetGuid(), ""});
    out->m_mode2.push_back({outerChild->GetGuid(), ""});
    out->m_mode5.push_back({outerTarget->GetGuid(), "", "", "B"});
    layer->RebuildNodeMaps();

    EXPECT_TRUE(outerParent->m_engine.IsChild(&member->m_engine));
    ASSERT_EQ(member->m_engine.Input(0)->GetConnectionCount(), 1u);
    EXPECT_EQ(member->m_engine.Input(0)->GetNode(0), &outerParent->m_engine);
    EXPECT_TRUE(member->GetInputRecords().back().m_connected);
    EXPECT_TRUE(inner->m_engine.IsChild(&outerChild->m_engine));
    ASSERT_EQ(outerTarget->m_engine.Input(1)->GetConnectionCount(), 1u);
    EXPECT_EQ(outerTarget->m_engine.Input(1)->GetNode(0), &inner->m_engine);
}

TEST_F(LayerGraph, NothingHappensWithoutALayer)
{
    BaseRootNode* loose = new BaseRootNode();
    loose->EvaluateLayerGraph();
    EXPECT_EQ(loose->GetNumRebuilds(), 0u);
    loose->Release();
}

} // namespace
} // namespace Orvane::FXBase::Testing
