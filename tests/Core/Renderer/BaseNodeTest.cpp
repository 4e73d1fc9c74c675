#include "Core/Renderer/BaseNode.h"
#include "Core/System/MemoryPoolAllocator.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Orvane;
using Core::BaseNode;

TEST(BaseNodeTest, StartsAsTheRootOfEveryNode)
{
    BaseNode node;
    EXPECT_EQ(node.m_world, Core::Matrix4());
    EXPECT_EQ(node.m_previousWorld, Core::Matrix4());
    EXPECT_EQ(node.m_flags, 1u);
    EXPECT_EQ(node.GetTypeId(), 1u);
    EXPECT_FALSE(node.IsKindOf(1));
    EXPECT_EQ(node.FindEnvelope("Position X"), nullptr);
    EXPECT_EQ(node.FindInput("Target Node"), nullptr);
}

TEST(BaseNodeTest, CreateCloneAtTheRootIsReported)
{
    Orvane::Test::LogCapture cap;
    BaseNode node;
    EXPECT_EQ(node.CreateClone(), nullptr);
    const auto records = cap.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].file, "System\\BaseNode");
    EXPECT_EQ(records[0].expression, "false");
    EXPECT_EQ(records[0].text, "Error: should never fall through to Core::BaseNode::CreateClone()");
}

TEST(BaseNodeTest, ActiveWithinItsTimeRangeWithoutBars)
{
    BaseNode node;
    node.SetStartTime(0.0);
    node.SetEndTime(10.0);
    const struct {
        double time;
        bool active;
    } cases[] = {{0.0, true}, {9.999998, true}, {10.0, false}, {-0.001, false}, {-0.0000005, true}};
    for (const auto& c : cases)
        EXPECT_EQ(node.IsActiveAt(c.time), c.active) << c.time;
}

TEST(BaseNodeTest, ActiveWithinItsTimeBars)
{
    BaseNode node;
    node.SetEndTime(100.0); // the range is not consulted once there are bars
    node.AddTimeBar(2.0, 4.0);
    node.AddTimeBar(6.0, 8.0);
    const struct {
        double time;
        bool active;
    } cases[] = {{3.0, true}, {4.0, false}, {5.0, false}, {7.9999995, false}, {6.0, true}, {50.0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(node.IsActiveAt(c.time), c.active) << c.time;

    // Bars are in document time: the local time is shifted by the start time.
    node.SetStartTime(1.0);
    EXPECT_TRUE(node.IsActiveAt(1.5));
    EXPECT_FALSE(node.IsActiveAt(3.5));
}

TEST(BaseNodeTest, FifthBarMovesToTheHeapAndClearingKeepsIt)
{
    BaseNode node;
    for (int i = 0; i < 4; ++i)
        node.AddTimeBar(i * 10.0, i * 10.0 + 1.0);
    EXPECT_EQ(node.GetTimeBars().GetHeapCapacity(), 0u);
    node.AddTimeBar(40.0, 41.0);
    EXPECT_EQ(node.GetTimeBars().GetHeapCapacity(), 4u);
    EXPECT_TRUE(node.IsActiveAt(40.5));
    EXPECT_FALSE(node.IsActiveAt(39.5));
    for (int i = 5; i < 9; ++i)
        node.AddTimeBar(i * 10.0, i * 10.0 + 1.0);
    EXPECT_EQ(node.GetTimeBars().GetHeapCapacity(), 8u);
    EXPECT_TRUE(node.IsActiveAt(80.5));

    node.ClearTimeBars();
    EXPECT_EQ(node.GetTimeBars().GetCount(), 0u);
    EXPECT_EQ(node.GetTimeBars().GetHeapCapacity(), 8u);
    node.SetEndTime(5.0);
    EXPECT_TRUE(node.IsActiveAt(2.0)); // back to the time range
}

TEST(BaseNodeTest, PoolsLiveFromTheFirstNodeToTheLast)
{
    ASSERT_EQ(BaseNode::GetNodePool(), nullptr) << "a node of another test is still alive";
    auto first = std::make_unique<BaseNode>();
    Core::MemoryPoolAllocator* pools[] = {BaseNode::GetNodePool(), BaseNode::GetSmallPool(),
                                          BaseNode::GetMediumPool()};
    for (auto* pool : pools) {
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->GetRefCount(), 1u);
    }
    auto second = std::make_unique<BaseNode>();
    EXPECT_EQ(BaseNode::GetNodePool(), pools[0]);
    for (auto* pool : pools)
        EXPECT_EQ(pool->GetRefCount(), 2u);

    first.reset();
    EXPECT_EQ(BaseNode::GetSmallPool(), pools[1]);
    second.reset();
    EXPECT_EQ(BaseNode::GetNodePool(), nullptr);
    EXPECT_EQ(BaseNode::GetSmallPool(), nullptr);
    EXPECT_EQ(BaseNode::GetMediumPool(), nullptr);

    BaseNode again;
    EXPECT_NE(BaseNode::GetMediumPool(), nullptr);
    EXPECT_EQ(BaseNode::GetMediumPool()->GetRefCount(), 1u);
}
