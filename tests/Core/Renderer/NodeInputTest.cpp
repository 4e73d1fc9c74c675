#include "Core/Renderer/BaseNode.h"
#include "Core/Renderer/Envelope.h"
#include "Core/Renderer/NodeInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Orvane;
using Core::BaseNode;
using Core::NodeInput;

namespace {

// A node answering a given type id, kind-tested by divisibility as scene-graph nodes are.
class TypedNode : public BaseNode {
public:
    explicit TypedNode(uint64_t id = 1, int32_t top = 0, int32_t left = 0)
        : m_id(id)
    {
        m_graphTop = top;
        m_graphLeft = left;
    }
    uint64_t GetTypeId() const override { return m_id; }
    bool IsKindOf(uint64_t kind) const override { return m_id % kind == 0; }

private:
    uint64_t m_id;
};

std::vector<BaseNode*> Nodes(const NodeInput& input)
{
    std::vector<BaseNode*> nodes;
    for (uint32_t i = 0; i < input.GetConnectionCount(); ++i)
        nodes.push_back(input.GetNode(i));
    return nodes;
}

} // namespace

TEST(NodeInputTest, AcceptsByDivisibility)
{
    struct Case {
        std::vector<uint64_t> accepted;
        uint64_t type;
        bool accepts;
    };
    const Case cases[] = {
        {{}, 1, true},               // an empty list accepts everything
        {{3}, 87, true},             // a light is a transform node
        {{29}, 87, true},            // and of its own kind
        {{5}, 87, false},            // but no camera
        {{3}, 431, false},           // a post effect is no transform node
        {{431}, 2621, false},        // fog scattering takes its prime over the root id
        {{87}, 3, false},            // an accepted id above the node's id is skipped
        {{5, 431, 29}, 87, true},    // any accepted id will do
        {{2, 7}, 87, false},
    };
    for (const Case& c : cases) {
        NodeInput input("Input", 1000);
        for (uint64_t id : c.accepted)
            input.AddAcceptedType(id);
        EXPECT_EQ(input.AcceptsType(c.type), c.accepts) << "type " << c.type;
    }

    TypedNode light(87);
    EXPECT_TRUE(light.IsKindOf(3));
    EXPECT_TRUE(light.IsKindOf(29));
    EXPECT_FALSE(light.IsKindOf(5));
}

TEST(NodeInputTest, ConnectingTwiceKeepsTheFirstData)
{
    NodeInput input("Target Node", 1000);
    TypedNode node;
    int data = 0;
    input.ConnectWithData(&node, &data);
    input.Connect(&node);
    input.ConnectWithData(&node, nullptr);
    ASSERT_EQ(input.GetConnectionCount(), 1u);
    EXPECT_EQ(input.GetData(0), &data);
}

TEST(NodeInputTest, ConnectionsGrowOntoTheHeapAndDisconnectKeepsOrder)
{
    NodeInput input(1000);
    TypedNode nodes[5];
    input.Connect(&nodes[0]);
    input.Connect(&nodes[1]);
    EXPECT_EQ(input.GetConnections().GetHeapCapacity(), 0u);
    input.Connect(&nodes[2]);
    EXPECT_EQ(input.GetConnections().GetHeapCapacity(), 2u);
    input.Connect(&nodes[3]);
    input.Connect(&nodes[4]);
    EXPECT_EQ(input.GetConnections().GetHeapCapacity(), 4u);
    EXPECT_EQ(Nodes(input), (std::vector<BaseNode*>{&nodes[0], &nodes[1], &nodes[2], &nodes[3], &nodes[4]}));

    input.Disconnect(&nodes[1]);
    EXPECT_EQ(Nodes(input), (std::vector<BaseNode*>{&nodes[0], &nodes[2], &nodes[3], &nodes[4]}));
    TypedNode stranger;
    input.Disconnect(&stranger);
    EXPECT_EQ(input.GetConnectionCount(), 4u);

    input.DisconnectAll();
    EXPECT_EQ(input.GetConnectionCount(), 0u);
    EXPECT_EQ(input.GetConnections().GetHeapCapacity(), 4u);
}

TEST(NodeInputTest, DisconnectWorksOnAnyNumberOfConnections)
{
    NodeInput input(1000);
    std::vector<std::unique_ptr<TypedNode>> nodes;
    for (int i = 0; i < 1500; ++i) {
        nodes.push_back(std::make_unique<TypedNode>());
        input.Connect(nodes.back().get());
    }
    input.Disconnect(nodes[700].get());
    ASSERT_EQ(input.GetConnectionCount(), 1499u);
    for (uint32_t i = 0; i < 1499; ++i)
        ASSERT_EQ(input.GetNode(i), nodes[i < 700 ? i : i + 1].get()) << i;
}

TEST(NodeInputTest, SortOrdersByGraphTopThenLeft)
{
    NodeInput input(1000);
    TypedNode a(1, 50, 0), b(1, 10, 30), c(1, 10, 20);
    input.Connect(&a);
    input.Connect(&b);
    input.Connect(&c);
    input.SortConnections();
    EXPECT_EQ(Nodes(input), (std::vector<BaseNode*>{&c, &b, &a}));

    // An entry without a node stays in its place.
    NodeInput withGap(1000);
    withGap.Connect(&a);
    withGap.Connect(nullptr);
    withGap.Connect(&c);
    withGap.SortConnections();
    EXPECT_EQ(Nodes(withGap), (std::vector<BaseNode*>{&c, nullptr, &a}));
}

TEST(NodeInputTest, NameComesFromTheNameSource)
{
    NodeInput named("Transform Modifiers", 1000);
    EXPECT_STREQ(named.GetName(), "Transform Modifiers");
    EXPECT_EQ(named.GetFlags(), 1u);
    EXPECT_EQ(named.GetValue(), 1000);

    Core::Envelope envelope;
    envelope.m_name = "Blend Amount";
    NodeInput sourced(&envelope, 32);
    sourced.SetName("Other");
    EXPECT_STREQ(sourced.GetName(), "Blend Amount");
    EXPECT_EQ(sourced.GetFlags(), 0u);
    EXPECT_STREQ(envelope.GetInput().GetName(), "Blend Amount");
}
