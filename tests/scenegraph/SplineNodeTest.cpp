// The spline node: gathering points from transform nodes and point arrays, parameters by
// index and by arc length, and evaluation of frames and scales.
#include "scenegraph/SplineNode.h"

#include "scenegraph/PointArrayNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Orvane::Scenegraph {
namespace {

using Core::Vector3;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Transform nodes at given positions connected to a spline, in order.
struct Fixture {
    SplineNode spline;
    std::vector<std::unique_ptr<Node>> sources;

    Node* AddSource(Vector3 position, float scaleZ = 1.0f)
    {
        sources.push_back(std::make_unique<Node>());
        Node* node = sources.back().get();
        node->GetTransformEnvelope(Node::kPositionX)->m_value = position.x;
        node->GetTransformEnvelope(Node::kPositionY)->m_value = position.y;
        node->GetTransformEnvelope(Node::kPositionZ)->m_value = position.z;
        for (uint32_t i = Node::kScaleX; i <= Node::kScaleZ; ++i)
            node->GetTransformEnvelope(i)->m_value = i == Node::kScaleZ ? scaleZ : 1.0f;
        spline.GetSplineNodesInput().Connect(node);
        return node;
    }
    Vector3 PositionAt(float t)
    {
        Vector3 position, direction, up;
        spline.EvaluateFrame(t, position, direction, up);
        return position;
    }
};

TEST(SplineNode, TypeAndInputs)
{
    SplineNode spline;
    EXPECT_EQ(spline.GetTypeId(), 4659u);
    EXPECT_TRUE(spline.GetSplineNodesInput().AcceptsType(Node::kTypeId));
    EXPECT_TRUE(spline.GetSplineNodesInput().AcceptsType(PointArrayNode::kTypeId));
    EXPECT_EQ(PointArrayNode().GetTypeId(), 6387u);
    Core::NodeInput* inputs[64];
    InputList list(inputs, 64);
    spline.GetInputs(list);
    EXPECT_STREQ(list.At(0)->GetName(), "Spline Nodes");
    EXPECT_STREQ(list.At(1)->GetName(), "Transform Modifiers");
    EXPECT_NE(spline.FindEnvelope("Smoothness"), nullptr);
    EXPECT_EQ(spline.GetSmoothnessEnvelope().GetDefaultValue(), 1.0f);
}

TEST(SplineNode, OpenPathByIndex)
{
    Fixture f;
    f.AddSource(Vector3(0.0f, 0.0f, 0.0f));
    f.AddSource(Vector3(10.0f, 0.0f, 0.0f));
    Node* inactive = f.AddSource(Vector3(50.0f, 0.0f, 0.0f));
    inactive->m_flags &= ~Core::BaseNode::kFlagActive;
    ASSERT_TRUE(f.spline.Rebuild());
    ASSERT_EQ(f.spline.GetNumPoints(), 2u); // the inactive node gives no point
    EXPECT_FLOAT_EQ(f.spline.GetParameterRange(), 1.0001f);
    EXPECT_EQ(f.spline.FindSegment(0.5f), 0u);
    EXPECT_EQ(f.spline.FindSegment(1.0001f), 1u);
    ExpectNear(f.PositionAt(0.0f), Vector3(0.0f, 0.0f, 0.0f));
    ExpectNear(f.PositionAt(1.0f), Vector3(10.0f, 0.0f, 0.0f));
    // Beyond the range the parameter is limited to it: the last point's own segment.
    const Vector3 end = f.PositionAt(1.0001f);
    const Vector3 far = f.PositionAt(5.0f);
    EXPECT_EQ(far.x, end.x);
    EXPECT_EQ(far.z, end.z);

    Vector3 position, direction, up;
    f.spline.EvaluateFrame(0.0f, position, direction, up);
    ExpectNear(up, Vector3(0.0f, 1.0f, 0.0f));
    ExpectNear(direction, Vector3(0.0f, 0.0f, 1.0f)); // along the sources' own z axes
}

TEST(SplineNode, LoopingWrapsTheParameter)
{
    Fixture f;
    f.spline.m_looping = 1;
    f.AddSource(Vector3(0.0f, 0.0f, 0.0f));
    f.AddSource(Vector3(10.0f, 0.0f, 0.0f));
    ASSERT_TRUE(f.spline.Rebuild());
    EXPECT_EQ(f.spline.GetParameterRange(), 2.0f);
    const struct {
        float t;
        float same;
    } cases[] = {{2.5f, 0.5f}, {-0.5f, 1.5f}, {4.25f, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const Vector3 a = f.PositionAt(c.t);
        const Vector3 b = f.PositionAt(c.same);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.z, b.z);
    }
    // The second segment runs back to the first point.
    ExpectNear(f.PositionAt(1.999f), Vector3(0.0f, 0.0f, 0.0f), 0.05f);
}

TEST(SplineNode, NormalisedArcLength)
{
    Fixture f;
    f.spline.m_looping = 1;
    f.spline.m_parameterMode = 1;
    f.spline.m_normaliseParameter = 1;
    f.spline.m_automaticTangents = 1;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10), Vector3(0, 0, 10)})
        f.AddSource(p);
    ASSERT_TRUE(f.spline.Rebuild());
    EXPECT_EQ(f.spline.GetParameterRange(), 1.0f);
    float previous = -1.0f;
    for (uint32_t i = 0; i < 4; ++i) {
        const SplineNode::SplinePoint& point = f.spline.GetPoint(i);
        EXPECT_GT(point.m_paramStart, previous);
        EXPECT_GT(point.m_paramEnd, point.m_paramStart);
        EXPECT_EQ(point.m_paramStart, point.m_arcStart);
        previous = point.m_paramStart;
    }
    EXPECT_NEAR(f.spline.GetPoint(0).m_paramStart, 0.0f, 1e-5f);
    EXPECT_EQ(f.spline.GetPoint(3).m_paramEnd, 1.0f);
    // A symmetric square: each side takes about a quarter of the measured length (the
    // 24 chords of a segment start at its first point and end short of the next one).
    EXPECT_NEAR(f.spline.GetPoint(2).m_paramStart, 0.5f, 2e-3f);
    ExpectNear(f.PositionAt(f.spline.GetPoint(2).m_paramStart), Vector3(10.0f, 0.0f, 10.0f));
}

TEST(SplineNode, CoincidentPointsMeasureWithoutDividingByZero)
{
    SplineNode spline;
    spline.m_parameterMode = 1;
    SplineNode::SplinePoint points[2];
    for (SplineNode::SplinePoint& point : points) {
        point.m_position = Vector3(3.0f, 4.0f, 5.0f);
        point.m_nextPosition = point.m_position;
    }
    spline.SetPoints(points, 2);
    ASSERT_TRUE(spline.Rebuild());
    Vector3 position, direction, up;
    spline.EvaluateFrame(0.5f, position, direction, up);
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
    ExpectNear(position, Vector3(3.0f, 4.0f, 5.0f));
    const Vector3 scale = spline.EvaluateScale(0.5f);
    EXPECT_TRUE(std::isfinite(scale.x));

    // Explicit points stay as they are until they are set again.
    EXPECT_EQ(spline.m_rebuildRequested, 0);
    EXPECT_TRUE(spline.Rebuild());
    EXPECT_EQ(spline.GetNumPoints(), 2u);
}

TEST(SplineNode, PointArrayWinsAndEmptySplines)
{
    Fixture f;
    f.AddSource(Vector3(100.0f, 0.0f, 0.0f));
    PointArrayNode array;
    array.m_world.SetTranslation(0.0f, 1.0f, 0.0f);
    PointArrayNode::Point a;
    a.m_position = Vector3(1.0f, 2.0f, 3.0f);
    a.m_scale = Vector3(2.0f, 2.0f, 2.0f);
    PointArrayNode::Point b;
    b.m_position = Vector3(4.0f, 5.0f, 6.0f);
    array.AddPoint(a);
    array.AddPoint(b);
    f.spline.GetSplineNodesInput().Connect(&array);
    ASSERT_TRUE(f.spline.Rebuild());
    ASSERT_EQ(f.spline.GetNumPoints(), 2u);
    ExpectNear(f.spline.GetPoint(0).m_position, Vector3(1.0f, 3.0f, 3.0f));
    ExpectNear(f.spline.GetPoint(0).m_tangentOut, Vector3(0.0f, 0.0f, 2.0f));
    ExpectNear(f.spline.GetPoint(1).m_position, Vector3(4.0f, 6.0f, 6.0f));
    ExpectNear(f.spline.EvaluateScale(0.0f), Vector3(2.0f, 2.0f, 2.0f));

    // An inactive point array is passed over.
    array.m_flags &= ~Core::BaseNode::kFlagActive;
    ASSERT_TRUE(f.spline.Rebuild());
    ASSERT_EQ(f.spline.GetNumPoints(), 1u);
    ExpectNear(f.spline.GetPoint(0).m_position, Vector3(100.0f, 0.0f, 0.0f));

    SplineNode empty;
    EXPECT_FALSE(empty.Rebuild());
    ExpectNear(empty.EvaluateScale(0.3f), Vector3(1.0f, 1.0f, 1.0f));
    Vector3 position(9, 9, 9), direction, up(7, 7, 7);
    empty.EvaluateFrame(0.3f, position, direction, up);
    ExpectNear(position, Vector3());
    ExpectNear(direction, Vector3(0.0f, 0.0f, 1.0f));
    ExpectNear(up, Vector3(7.0f, 7.0f, 7.0f));
}

TEST(SplineNode, CopyPassesExplicitPoints)
{
    SplineNode source;
    source.m_looping = 1;
    SplineNode::SplinePoint points[3];
    for (uint32_t i = 0; i < 3; ++i)
        points[i].m_position = Vector3(static_cast<float>(i), 0.0f, 0.0f);
    source.SetPoints(points, 3);
    SplineNode copy;
    source.CopyTo(&copy);
    EXPECT_EQ(copy.m_looping, 1);
    EXPECT_EQ(copy.m_explicit, 1);
    EXPECT_EQ(copy.m_gatherFromInputs, 0);
    ASSERT_EQ(copy.GetNumPoints(), 3u);
    EXPECT_EQ(copy.GetPoint(2).m_position.x, 2.0f);
}

} // namespace
} // namespace Orvane::Scenegraph
