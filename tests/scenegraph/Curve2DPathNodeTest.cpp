// The engine base of the 2D curve path node: its type id and the envelopes it lists from its
// curve.
#include "scenegraph/Curve2DPathNode.h"
#include "scenegraph/Editable2DCurve.h"

#include <gtest/gtest.h>

namespace Curve2DPathNodeTests {

using namespace Orvane;

TEST(Curve2DPathNodeTest, ListsTheCurvesEnvelopesAndHasItsOwnKind)
{
    Scenegraph::Curve2DPathNode node;
    EXPECT_EQ(node.GetTypeId(), 3469u);
    EXPECT_TRUE(node.IsKindOf(Scenegraph::Curve2DPathNode::kTypeId));
    EXPECT_EQ(node.m_segmentCount, 1);

    Scenegraph::Envelope* buffer[16] = {};
    Scenegraph::EnvelopeList none(buffer, 16);
    EXPECT_EQ(node.GetEnvelopes(none), 0u) << "no curve yet";

    Scenegraph::Editable2DCurve curve;
    curve.AddPoint();
    curve.AddPoint();
    node.m_curve = &curve;
    Scenegraph::EnvelopeList list(buffer, 16);
    EXPECT_EQ(node.GetEnvelopes(list), 8u);
}

} // namespace Curve2DPathNodeTests
