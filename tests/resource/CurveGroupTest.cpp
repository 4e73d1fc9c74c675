#include "ImportTestSupport.h"
#include "resource/CurveGroup.h"

#include <gtest/gtest.h>

namespace Orvane::Test {

namespace {

Res::CurveGroup BuildCurves(ImportRun& run)
{
    Res::CurveGroup group;
    Res::BuildCurveGroup(group, run.Run(), run.SourcePoints());
    return group;
}

} // namespace

TEST(ImportCurves, CurvesOfFourOrMorePointsWithRisingArcLength)
{
    ImportRun run;
    for (int i = 0; i < 4; ++i)
        run.AddPoint(float(i), float(i * i), 0);
    run.AddPolygon({0, 1, 2});
    run.AddPolygon({0, 1, 2, 3});
    const Res::CurveGroup group = BuildCurves(run);
    ASSERT_EQ(group.m_curves.size(), 1u);
    EXPECT_EQ(group.GetPointCount(), 4u);
    EXPECT_EQ(group.m_points[10], 9.0f);
    const Res::Curve& curve = group.m_curves[0];
    EXPECT_EQ(curve.m_pointCount, 4u);
    ASSERT_EQ(curve.m_arcLength.size(), 4096u);
    ASSERT_EQ(curve.m_parameters.size(), 4096u);
    ASSERT_EQ(curve.m_frames.size(), 3u * 4096u);
    EXPECT_EQ(curve.m_arcLength[0], 0.0f);
    for (uint32_t i = 1; i < 4096; ++i)
        ASSERT_GT(curve.m_arcLength[i], curve.m_arcLength[i - 1]) << i;
    EXPECT_LT(curve.m_arcLength[4095], 1.0f);
    for (uint32_t i = 1; i < 4096; ++i)
        ASSERT_GE(curve.m_parameters[i], curve.m_parameters[i - 1]) << i;
    EXPECT_EQ(curve.m_parameters[0], 0.0f);
}

TEST(ImportCurves, AStraightCurveAlongXStartsWithTheUpFrame)
{
    ImportRun run;
    for (int i = 0; i < 5; ++i)
        run.AddPoint(float(i), 0, 0);
    run.AddPolygon({0, 1, 2, 3, 4});
    const Res::CurveGroup group = BuildCurves(run);
    ASSERT_EQ(group.m_curves.size(), 1u);
    const Res::Curve& curve = group.m_curves[0];
    EXPECT_FLOAT_EQ(curve.m_frames[0], 0.0f);
    EXPECT_FLOAT_EQ(curve.m_frames[1], 1.0f);
    EXPECT_FLOAT_EQ(curve.m_frames[2], 0.0f);
    // Evenly spaced points move evenly: the parameter follows the arc length.
    EXPECT_NEAR(curve.m_arcLength[2048], 0.5f, 1e-3f);
    EXPECT_NEAR(curve.m_parameters[1024], 0.25f, 1e-3f);
}

TEST(ImportCurves, ACurveWhosePointsCoincideGetsEvenTables)
{
    ImportRun run;
    for (int i = 0; i < 4; ++i)
        run.AddPoint(1, 2, 3);
    run.AddPolygon({0, 1, 2, 3});
    const Res::CurveGroup group = BuildCurves(run);
    ASSERT_EQ(group.m_curves.size(), 1u);
    const Res::Curve& curve = group.m_curves[0];
    for (uint32_t i : {0u, 1u, 2048u, 4095u}) {
        EXPECT_EQ(curve.m_arcLength[i], 0.0f);
        EXPECT_EQ(curve.m_parameters[i], float(i) / 4096.0f);
    }
}

TEST(ImportEdges, SharedEdgesNameBothPolygonsAndTheirTrianglePlaces)
{
    // Triangles (0, 1, 2) and (2, 1, 3) share the edge 1-2.
    const uint32_t corners[] = {0, 1, 2, 2, 1, 3};
    const uint32_t counts[] = {3, 3};
    Res::MeshEdgeData edges;
    ASSERT_TRUE(Res::BuildEdgeList(edges, corners, counts, 2, 4));
    ASSERT_EQ(edges.m_edges.size(), 5u);
    const Res::MeshEdge* shared = nullptr;
    for (const Res::MeshEdge& edge : edges.m_edges) {
        if (edge.m_a == 1 && edge.m_b == 2)
            shared = &edge;
        else
            EXPECT_EQ(edge.m_polygon1, 0xFFFFFFFFu);
    }
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->m_polygon0, 0u);
    EXPECT_EQ(shared->m_polygon1, 1u);
    EXPECT_EQ(shared->m_cornerPosition0, 1u); // corner 1 of the first triangle
    EXPECT_EQ(shared->m_cornerPosition1, 2u);
    EXPECT_EQ(edges.m_vertexEdgeCounts, (std::vector<uint32_t>{2, 2, 1, 0}));
    EXPECT_EQ(edges.m_vertexEdgeOffsets, (std::vector<uint32_t>{0, 2, 4, 5}));
    // Each corner names the edge to the next corner.
    for (uint32_t c = 0; c < 6; ++c) {
        const Res::MeshEdge& edge = edges.m_edges[edges.m_polygonEdgeIndices[c]];
        const uint32_t a = corners[c];
        const uint32_t b = corners[(c / 3) * 3 + (c + 1) % 3];
        EXPECT_EQ(edge.m_a, std::min(a, b)) << c;
        EXPECT_EQ(edge.m_b, std::max(a, b)) << c;
    }
    // The second triangle's closing edge 3-2 sits at its last and first triangle corners.
    const Res::MeshEdge& closing = edges.m_edges[edges.m_polygonEdgeIndices[5]];
    EXPECT_EQ(closing.m_cornerPosition0, 5u);
    EXPECT_EQ(closing.m_cornerPosition1, 3u);
}

TEST(ImportEdges, RepeatedCornersMakeNoEdgeAndQuadsUseTheirFanPlaces)
{
    const uint32_t corners[] = {0, 0, 1, 2, 3};
    const uint32_t counts[] = {5};
    Res::MeshEdgeData edges;
    ASSERT_TRUE(Res::BuildEdgeList(edges, corners, counts, 1, 4));
    EXPECT_EQ(edges.m_edges.size(), 4u);
    EXPECT_EQ(edges.m_polygonEdgeIndices[0], Res::MeshEdge::kNone);
    // Corner 2 (vertex 1) to corner 3 (vertex 2): places 3k - 2 and 3k - 1 with k = 2.
    const Res::MeshEdge& middle = edges.m_edges[edges.m_polygonEdgeIndices[2]];
    EXPECT_EQ(middle.m_cornerPosition0, 4u);
    EXPECT_EQ(middle.m_cornerPosition1, 5u);

    const uint32_t outside[] = {0, 1, 7};
    const uint32_t three[] = {3};
    EXPECT_FALSE(Res::BuildEdgeList(edges, outside, three, 1, 4));
    EXPECT_TRUE(edges.m_edges.empty());
}

} // namespace Orvane::Test
