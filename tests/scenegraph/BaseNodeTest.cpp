#include "scenegraph/BaseNode.h"

#include "scenegraph/BaseModifierNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/Node.h"
#include "scenegraph/OverlayLayerNode.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/SceneTraversal.h"
#include "scenegraph/SelectInputNode.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Orvane;
using Scenegraph::BaseNode;
using Scenegraph::Node;

namespace {

// Records the nodes it visits with their parents.
class RecordingTraversal : public Scenegraph::SceneTraversal {
public:
    void VisitCamera(Scenegraph::BaseCameraNode*) override {}
    void VisitNode(BaseNode* node, BaseNode* parent, double) override { m_visits.push_back({node, parent}); }
    std::vector<std::pair<BaseNode*, BaseNode*>> m_visits;
};

std::vector<std::string> InputNames(BaseNode& node)
{
    Core::NodeInput* buffer[16];
    Scenegraph::InputList list(buffer, 16);
    node.GetInputs(list);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < list.GetStoredCount(); ++i)
        names.push_back(list.At(i)->GetName());
    return names;
}

} // namespace

TEST(ScenegraphBaseNodeTest, AddChildTwiceLeavesOneEntryOnBothSides)
{
    BaseNode parent, child;
    EXPECT_EQ(parent.AddChild(&child), 0);
    EXPECT_EQ(parent.AddChild(&child), 0);
    EXPECT_EQ(parent.GetNumChildren(), 1u);
    EXPECT_EQ(child.GetParents().GetCount(), 1u);
    EXPECT_TRUE(parent.IsChild(&child));
    EXPECT_TRUE(child.IsParent(&parent));

    parent.RemoveChild(&child);
    EXPECT_EQ(parent.GetNumChildren(), 0u);
    EXPECT_EQ(child.GetParents().GetCount(), 0u);
}

TEST(ScenegraphBaseNodeTest, ChildListMovesToHeapArrayAndDoubles)
{
    BaseNode parent;
    std::vector<std::unique_ptr<BaseNode>> children;
    for (int i = 0; i < 33; ++i)
        children.push_back(std::make_unique<BaseNode>());

    for (int i = 0; i < 16; ++i)
        parent.AddChild(children[i].get());
    EXPECT_EQ(parent.GetChildren().GetHeapCapacity(), 0u);
    parent.AddChild(children[16].get());
    EXPECT_EQ(parent.GetChildren().GetHeapCapacity(), 16u);
    for (int i = 17; i < 32; ++i)
        parent.AddChild(children[i].get());
    EXPECT_EQ(parent.GetChildren().GetHeapCapacity(), 16u);
    parent.AddChild(children[32].get());
    EXPECT_EQ(parent.GetChildren().GetHeapCapacity(), 32u);
    for (int i = 0; i < 33; ++i)
        ASSERT_EQ(parent.GetChild(i), children[i].get()) << i;

    // Removing the 17th child moves the 18th into its place.
    parent.RemoveChild(children[16].get());
    EXPECT_EQ(parent.GetNumChildren(), 32u);
    EXPECT_EQ(parent.GetChild(16), children[17].get());
    EXPECT_EQ(parent.GetChild(31), children[32].get());
    EXPECT_FALSE(children[16]->IsParent(&parent));
}

TEST(ScenegraphBaseNodeTest, RemoveChildOfANodeThatIsNoChildReportsNothing)
{
    Orvane::Test::LogCapture capture;
    BaseNode parent, other;
    parent.RemoveChild(&other);
    EXPECT_TRUE(capture.Records().empty());
}

TEST(ScenegraphBaseNodeTest, FindPathFollowsTheFirstChildInOrder)
{
    BaseNode root, a, b, shared;
    root.AddChild(&a);
    root.AddChild(&b);
    b.AddChild(&shared);
    a.AddChild(&shared);

    BaseNode* path[8];
    uint32_t count = 0;
    ASSERT_TRUE(BaseNode::FindPath(&root, &root, path, count, 8));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(path[0], &root);

    count = 0;
    ASSERT_TRUE(BaseNode::FindPath(&root, &shared, path, count, 8));
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(path[0], &shared);
    EXPECT_EQ(path[1], &a);
    EXPECT_EQ(path[2], &root);

    // Entries beyond the capacity are dropped, the search still succeeds.
    count = 0;
    EXPECT_TRUE(BaseNode::FindPath(&root, &shared, path, count, 2));
    EXPECT_EQ(count, 3u);

    BaseNode outside;
    count = 0;
    EXPECT_FALSE(BaseNode::FindPath(&root, &outside, path, count, 8));
    EXPECT_EQ(count, 0u);
}

TEST(ScenegraphBaseNodeTest, NamesCompareExactly)
{
    Node node;
    EXPECT_EQ(node.FindEnvelope("position x"), nullptr);
    EXPECT_EQ(node.FindEnvelope("Position"), nullptr);
    EXPECT_EQ(node.FindEnvelope("Position X"), node.GetTransformEnvelope(Node::kPositionX));
    EXPECT_EQ(node.FindEnvelope("Get World Position Z"), node.GetWorldPositionEnvelope(2));
    EXPECT_EQ(node.FindInput("Target Node"), &node.GetTargetNodeInput());
    EXPECT_EQ(node.FindInput("Scale Y"), &node.GetTransformEnvelope(Node::kScaleY)->GetInput());
    EXPECT_EQ(node.FindInput("target node"), nullptr);
}

TEST(ScenegraphBaseNodeTest, InputsListTheFamilyInputsFirst)
{
    Node node;
    const std::vector<std::string> nodeInputs = InputNames(node);
    ASSERT_EQ(nodeInputs.size(), 15u);
    EXPECT_EQ(nodeInputs[0], "Transform Modifiers");
    EXPECT_EQ(nodeInputs[1], "Target Node");
    EXPECT_EQ(nodeInputs[2], "Local Transform Override");
    EXPECT_EQ(nodeInputs[3], "Position X");
    EXPECT_EQ(nodeInputs[14], "Get World Position Z");

    // An envelope that is not exposed is not listed.
    node.GetTransformEnvelope(Node::kScaleZ)->m_flags &= ~Core::Envelope::kFlagExposed;
    EXPECT_EQ(InputNames(node).size(), 14u);

    Scenegraph::OverlayLayerNode overlay;
    EXPECT_EQ(InputNames(overlay), std::vector<std::string>{"Affecting Lights"});
    EXPECT_EQ(overlay.GetTypeId(), 2789u);

    Scenegraph::SelectInputNode select;
    EXPECT_EQ(InputNames(select), (std::vector<std::string>{"Inputs", "Input Node Index"}));
    EXPECT_EQ(select.GetTypeId(), 2671u);
}

TEST(ScenegraphBaseNodeTest, KindsFollowThePrimeProducts)
{
    BaseNode base;
    Node node;
    Scenegraph::LightNode light;
    Scenegraph::BaseModifierNode modifier;
    for (BaseNode* n : std::initializer_list<BaseNode*>{&base, &node, &light, &modifier})
        EXPECT_TRUE(n->IsKindOf(1));
    EXPECT_FALSE(base.IsKindOf(3));
    EXPECT_TRUE(light.IsKindOf(3));
    EXPECT_TRUE(light.IsKindOf(29));
    EXPECT_FALSE(light.IsKindOf(5));
    EXPECT_FALSE(modifier.IsKindOf(3));
    EXPECT_FALSE(node.IsKindOf(0));
    EXPECT_EQ(node.FindFirstOfType(3), &node);
    node.AddChild(&light);
    EXPECT_EQ(node.FindFirstOfType(29), &light);
    EXPECT_EQ(node.FindFirstOfType(13), nullptr);
}

TEST(ScenegraphBaseNodeTest, VisitActiveUsesTheInclusiveTimeRange)
{
    BaseNode root, child;
    root.SetStartTime(1.0);
    root.SetEndTime(3.0);
    child.SetEndTime(10.0);
    root.AddChild(&child);

    struct Case {
        double time;
        bool rootVisited;
    };
    for (const Case& c : {Case{3.0, true}, Case{1.0, true}, Case{0.5, false}, Case{3.001, false}}) {
        SCOPED_TRACE(c.time);
        RecordingTraversal visitor;
        root.VisitActive(nullptr, &visitor, nullptr, c.time);
        const size_t rootVisits = c.rootVisited ? 1 : 0;
        ASSERT_EQ(visitor.m_visits.size(), rootVisits + 1);
        // The children are visited whether or not the node itself was.
        EXPECT_EQ(visitor.m_visits.back().first, &child);
        EXPECT_EQ(visitor.m_visits.back().second, &root);
    }

    // With the active bit clear, neither the node nor its subtree is visited.
    root.m_flags &= ~Core::BaseNode::kFlagActive;
    RecordingTraversal visitor;
    root.VisitActive(nullptr, &visitor, nullptr, 2.0);
    EXPECT_TRUE(visitor.m_visits.empty());
}

TEST(ScenegraphBaseNodeTest, ConnectInputByNameLinksTheSameNamedEnvelope)
{
    Node target, source;
    Scenegraph::BaseModifierNode modifier;

    target.ConnectInputByName(&source, "Position Y");
    target.ConnectInputByName(&modifier, "Position Y");
    target.ConnectInputByName(&source, "Target Node");
    target.ConnectInputByName(&source, "No Such Input");
    target.ConnectInputByName(nullptr, "Position Y");

    const Core::NodeInput& input = target.GetTransformEnvelope(Node::kPositionY)->GetInput();
    ASSERT_EQ(input.GetConnectionCount(), 2u);
    EXPECT_EQ(input.GetNode(0), &source);
    EXPECT_EQ(input.GetData(0), static_cast<Core::Envelope*>(source.GetTransformEnvelope(Node::kPositionY)));
    EXPECT_EQ(input.GetNode(1), &modifier);
    EXPECT_EQ(input.GetData(1), nullptr);
    ASSERT_EQ(target.GetTargetNodeInput().GetConnectionCount(), 1u);
    EXPECT_EQ(target.GetTargetNodeInput().GetData(0), nullptr);

    target.DisconnectInputs();
    EXPECT_EQ(input.GetConnectionCount(), 0u);
    EXPECT_EQ(target.GetTargetNodeInput().GetConnectionCount(), 0u);
}

TEST(ScenegraphBaseNodeTest, SortChildrenOrdersByGraphPosition)
{
    BaseNode parent, a, b, c;
    a.m_graphTop = 50;
    b.m_graphTop = 10;
    b.m_graphLeft = 30;
    c.m_graphTop = 10;
    c.m_graphLeft = 20;
    parent.AddChild(&a);
    parent.AddChild(&b);
    parent.AddChild(&c);
    parent.SortChildren();
    EXPECT_EQ(parent.GetChild(0), &c);
    EXPECT_EQ(parent.GetChild(1), &b);
    EXPECT_EQ(parent.GetChild(2), &a);
}

TEST(ScenegraphBaseNodeTest, ShareAnimationFromNeedsEqualEnvelopeCounts)
{
    Node source, destination;
    source.SetStartTime(2.0);
    source.SetEndTime(5.0);
    source.GetTransformEnvelope(Node::kPositionX)->CreateKeyframe();
    source.GetTransformEnvelope(Node::kPositionX)->SetDefaultValue(4.0f);

    EXPECT_TRUE(destination.ShareAnimationFrom(&source));
    EXPECT_EQ(destination.GetTransformEnvelope(Node::kPositionX)->GetKeyframe(),
              source.GetTransformEnvelope(Node::kPositionX)->GetKeyframe());
    EXPECT_EQ(destination.GetTransformEnvelope(Node::kPositionX)->GetDefaultValue(), 4.0f);
    EXPECT_FALSE(destination.GetTransformEnvelope(Node::kPositionX)->m_flags & Core::Envelope::kFlagOwnsKeyframe);
    EXPECT_EQ(destination.GetStartTime(), 2.0);
    EXPECT_EQ(destination.GetEndTime(), 5.0);

    // A node of another envelope count takes the time range only.
    Scenegraph::BaseModifierNode modifier;
    EXPECT_FALSE(modifier.ShareAnimationFrom(&source));
    EXPECT_EQ(modifier.GetEndTime(), 5.0);
}

TEST(ScenegraphBaseNodeTest, CollectNodesOfTypesStopsAtTheCapacity)
{
    Node root;
    Scenegraph::LightNode lights[3];
    for (auto& light : lights)
        root.AddChild(&light);
    const uint64_t types[] = {29};

    Core::DynamicArray<BaseNode*> array;
    root.CollectNodesOfTypes(array, types, 1);
    EXPECT_EQ(array.GetCount(), 3u);

    BaseNode* buffer[2] = {nullptr, nullptr};
    uint32_t counter = 0;
    root.CollectNodesOfTypesToBuffer(buffer, counter, 2, types, 1);
    EXPECT_EQ(counter, 2u);
    EXPECT_EQ(buffer[1], &lights[1]);
}
