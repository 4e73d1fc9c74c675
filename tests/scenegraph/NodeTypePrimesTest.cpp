#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/NodeTypePrimes.h"
#include "scenegraph/SelectInputNode.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace Orvane::Scenegraph;

TEST(NodeTypePrimesTest, TableHoldsDistinctPrimes)
{
    EXPECT_TRUE(CheckNodeTypePrimes(kNodeTypePrimes, std::size(kNodeTypePrimes)));
    for (const NodeTypePrimeRow& row : kNodeTypePrimes)
        EXPECT_TRUE(IsPrime(row.m_prime)) << row.m_class;
}

TEST(NodeTypePrimesTest, CheckRejectsRepeatedAndCompositePrimes)
{
    const NodeTypePrimeRow repeated[] = {
        {"A", 1543, "Scenegraph::Node", false, true},
        {"B", 1543, "Scenegraph::Node", false, true},
    };
    EXPECT_FALSE(CheckNodeTypePrimes(repeated, std::size(repeated)));
    const NodeTypePrimeRow composite[] = {{"A", 15, "Scenegraph::Node", false, false}};
    EXPECT_FALSE(CheckNodeTypePrimes(composite, std::size(composite)));
    const NodeTypePrimeRow sameClass[] = {
        {"A", 7, "Scenegraph::Node", false, false},
        {"A", 11, "Scenegraph::Node", false, false},
    };
    EXPECT_FALSE(CheckNodeTypePrimes(sameClass, std::size(sameClass)));
}

TEST(NodeTypePrimesTest, ClassesReadTheirIdsFromTheTable)
{
    EXPECT_EQ(BaseCameraNode::kTypeId, 15u);
    EXPECT_EQ(BaseCameraNode::kUVCameraTypeId, 23145u);
    EXPECT_EQ(BaseCameraNode::kPanoramaCameraTypeId, 26835u);
    EXPECT_EQ(LightNode::kTypeId, 87u);
    EXPECT_EQ(SelectInputNode::kTypeId, 2671u);
}
