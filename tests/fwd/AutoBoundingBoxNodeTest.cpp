// The box nodes that light probes and point caches take: the automatic box fitted around
// its connected nodes, and the probe grid's type.
#include "Core/Math/Matrix.h"
#include "fwd/AutoBoundingBoxNode.h"
#include "fwd/ProbeGridNode.h"
#include "fwd/RenderContext.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

namespace AutoBoundingBoxNodeTests {

using namespace Orvane;

// Scale on the diagonal and translation in row 4, nothing else.
void ExpectBox(const Core::Matrix4& m, const float half[3], const float centre[3], const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float want = r == c ? 1.0f : 0.0f;
            if (r == c && r < 3)
                want = half[r];
            if (r == 3 && c < 3)
                want = centre[c];
            EXPECT_NEAR(m.m[r][c], want, 1e-6f) << what << " [" << r << "][" << c << "]";
        }
}

struct AutoBoundingBoxNodeTest : testing::Test {
    AutoBoundingBoxNodeTest() { context.m_time = 1.0; }
    // A plain transform node at a position, active for a long time.
    static void Place(Scenegraph::Node& node, float x, float y, float z)
    {
        node.SetEndTime(1e9);
        node.m_world = Core::Matrix4();
        node.m_world.SetTranslation(x, y, z);
    }
    Fwd::RenderContext context;
};

TEST_F(AutoBoundingBoxNodeTest, WithoutContributorsTheBoxIsTinyAroundTheOriginPlusTheExpansion)
{
    Fwd::AutoBoundingBoxNode box;
    box.m_expansion = 0.5f;
    box.m_world.SetTranslation(7, 7, 7); // its own placement is ignored
    box.ComputeTransform(context, nullptr);
    const float zero[3] = {0, 0, 0}, tiny[3] = {0.0001f, 0.0001f, 0.0001f}, grown[3] = {0.5001f, 0.5001f, 0.5001f};
    ExpectBox(box.m_world, grown, zero, "no connection");
    ExpectBox(box.m_boundsTransform, tiny, zero, "no connection, inner");

    Scenegraph::Node disabled, inactive;
    Place(disabled, 5, 0, 0);
    disabled.m_enabled = 0;
    Place(inactive, 0, 5, 0);
    inactive.SetStartTime(2.0); // not started at time 1
    box.GetBoundsNodesInput().Connect(&disabled);
    box.GetBoundsNodesInput().Connect(&inactive);
    box.ComputeTransform(context, nullptr);
    ExpectBox(box.m_world, grown, zero, "disabled and inactive");
}

TEST_F(AutoBoundingBoxNodeTest, FitsTheWorldBoundsOfTheConnectedNodes)
{
    Fwd::AutoBoundingBoxNode box;
    Scenegraph::Node a, b;
    Place(a, 1, 2, 3);
    box.GetBoundsNodesInput().Connect(&a);
    box.ComputeTransform(context, nullptr);
    // A plain transform node adds its local box of +-0.001 at its position.
    const float small[3] = {0.001f, 0.001f, 0.001f}, at[3] = {1, 2, 3};
    ExpectBox(box.m_world, small, at, "one node");

    Place(b, -3, 2, 3);
    box.GetBoundsNodesInput().Connect(&b);
    box.m_expansion = -0.0005f; // shrinks the world box, the inner box keeps the fitted size
    box.ComputeTransform(context, nullptr);
    const float fitted[3] = {2.001f, 0.001f, 0.001f}, shrunk[3] = {2.0005f, 0.0005f, 0.0005f}, mid[3] = {-1, 2, 3};
    ExpectBox(box.m_world, shrunk, mid, "two nodes, shrunk");
    ExpectBox(box.m_boundsTransform, fitted, mid, "two nodes, inner");

}

TEST(ProbeGridNodeTest, TypeIdIsTheTransformNodesTimes2423)
{
    Fwd::ProbeGridNode grid;
    EXPECT_EQ(Fwd::ProbeGridNode::kTypeId, 7269u);
    EXPECT_EQ(grid.GetTypeId(), 7269u);
    EXPECT_TRUE(grid.IsKindOf(Fwd::ProbeGridNode::kTypeId));
    EXPECT_TRUE(grid.IsKindOf(Scenegraph::Node::kTypeId));
    Fwd::AutoBoundingBoxNode box;
    EXPECT_EQ(box.GetTypeId(), Scenegraph::Node::kTypeId);
    EXPECT_FALSE(box.IsKindOf(Fwd::ProbeGridNode::kTypeId));
}

} // namespace AutoBoundingBoxNodeTests
