// The 2D curve path: its point records and sizes on the CPU, and the ribbon the generator
// writes on the GPU.
#include "FwdGpuTest.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/Curve2DPathNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace Curve2DPathNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace Scenegraph = Orvane::Scenegraph;
using Node = Fwd::Curve2DPathNode;
using Point = Scenegraph::Editable2DCurve::Point;

void AddPoint(Scenegraph::Editable2DCurve& curve, float x, float y, float tx = 0.0f, float ty = 0.0f)
{
    Point* point = curve.AddPoint();
    point->GetEnvelope(Point::kX).m_value = x;
    point->GetEnvelope(Point::kY).m_value = y;
    point->GetEnvelope(Point::kTangentX).m_value = tx;
    point->GetEnvelope(Point::kTangentY).m_value = ty;
}

TEST(Curve2DPathCounts, SizesOfAGeneration)
{
    struct Case {
        uint32_t m_points;
        int32_t m_subdivisions;
        uint32_t m_segments, m_b;
        uint64_t m_vertices, m_polygons, m_indices;
    };
    const Case cases[] = {
        {2, 50, 1, 50, 102, 50, 300},
        {2, 0, 1, 1, 4, 1, 6},   // 0 subdivisions act as 1
        {2, -5, 1, 1, 4, 1, 6},
        {4, 3, 3, 3, 24, 9, 54},
        {1, 50, 0, 50, 0, 0, 0}, // one point: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_points * 1000 + c.m_subdivisions);
        const Node::Counts counts = Node::ComputeCounts(c.m_points, c.m_subdivisions);
        EXPECT_EQ(counts.m_segments, c.m_segments);
        EXPECT_EQ(counts.m_subdivisions, c.m_b);
        EXPECT_EQ(counts.m_vertices, c.m_vertices);
        EXPECT_EQ(counts.m_polygons, c.m_polygons);
        EXPECT_EQ(counts.m_triangleIndices, c.m_indices);
    }
    // Sizes past 32 bits are counted exactly and are far over the drawing limit.
    const Node::Counts huge = Node::ComputeCounts(1u << 20, 1 << 20);
    EXPECT_EQ(huge.m_vertices, ((1ull << 20) - 1) * ((1ull << 20) + 1) * 2);
    EXPECT_GT(huge.m_largestBuffer, Node::kMaxBufferBytes);
    EXPECT_FLOAT_EQ(Node::ThicknessParameter(0.0f), 0.00001f);
    EXPECT_FLOAT_EQ(Node::ThicknessParameter(1.0f), 0.1f);
}

TEST(Curve2DPathRecords, ScaledPointsAndNormalsThatNeverTurnBack)
{
    Fwd::Editable2DCurve curve;
    // Out along x and straight back: the second segment's raw normal points against the
    // first's and is turned round.
    AddPoint(curve, 0.0f, 0.0f, 0.5f, 0.25f);
    AddPoint(curve, 1.0f, 0.0f);
    AddPoint(curve, 0.0f, 0.5f);
    const std::vector<Node::SplinePointRecord> records = Node::BuildSplineRecords(curve, 2.0f, 4.0f);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_FLOAT_EQ(records[0].m_nextPosition[0], 2.0f);
    EXPECT_FLOAT_EQ(records[0].m_tangent[0], 1.0f);
    EXPECT_FLOAT_EQ(records[0].m_tangent[1], 1.0f);
    EXPECT_FLOAT_EQ(records[1].m_nextPosition[1], 2.0f);
    // The last record wraps to point 0.
    EXPECT_FLOAT_EQ(records[2].m_nextPosition[0], 0.0f);
    EXPECT_FLOAT_EQ(records[2].m_nextPosition[1], 0.0f);
    // Segment 0 runs along +x: normal (0, -1).
    EXPECT_FLOAT_EQ(records[0].m_normal[0], 0.0f);
    EXPECT_FLOAT_EQ(records[0].m_normal[1], -1.0f);
    for (size_t i = 1; i < records.size(); ++i) {
        const float dot = records[i].m_normal[0] * records[i - 1].m_normal[0] +
                          records[i].m_normal[1] * records[i - 1].m_normal[1];
        EXPECT_GE(dot, 0.0f) << i;
        EXPECT_EQ(records[i - 1].m_nextNormal[0], records[i].m_normal[0]);
        EXPECT_EQ(records[i - 1].m_nextNormal[1], records[i].m_normal[1]);
    }
    EXPECT_EQ(records[2].m_nextNormal[0], 0.0f);
    EXPECT_EQ(records[2].m_nextNormal[1], 0.0f);
}

TEST(Editable2DCurveGizmo, ACrossPerPointAndItsTangent)
{
    Fwd::Editable2DCurve curve;
    AddPoint(curve, 0.25f, -0.5f, 0.1f, 0.2f);
    AddPoint(curve, 0.0f, 0.0f);
    curve.m_selectedPoint = 1;
    std::vector<float> positions, colours;
    curve.BuildGizmoLines(200, 100, positions, colours);
    ASSERT_EQ(positions.size(), 2u * 3 * 6);
    ASSERT_EQ(colours.size(), 2u * 3 * 8);
    // The cross of point 0 is narrowed by the 2:1 target: x +- 0.01, y +- 0.02.
    EXPECT_FLOAT_EQ(positions[0], 0.24f);
    EXPECT_FLOAT_EQ(positions[1], -0.52f);
    // Its tangent runs from the point to point + tangent.
    EXPECT_FLOAT_EQ(positions[12], 0.25f);
    EXPECT_FLOAT_EQ(positions[15], 0.35f);
    EXPECT_FLOAT_EQ(positions[16], -0.3f);
    // The selected point's cross has another colour than the first's.
    EXPECT_NE(colours[2], colours[3 * 8 + 2]);
}

class Curve2DPathGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_node = std::make_unique<Node>();
        m_node->m_flags |= Core::BaseNode::kFlagActive;
        m_node->SetEndTime(100.0);
        // A straight segment from (-0.5, 0) to (0.5, 0) with tangents along it.
        AddPoint(m_node->GetCurve(), -0.5f, 0.0f, 1.0f, 0.0f);
        AddPoint(m_node->GetCurve(), 0.5f, 0.0f, 1.0f, 0.0f);
        // The node's own envelopes at their defaults, as a frame's evaluation leaves them.
        for (Scenegraph::Envelope* envelope : {&m_node->m_thickness, &m_node->m_visible, &m_node->m_colourR,
                                               &m_node->m_colourG, &m_node->m_colourB, &m_node->m_colourA})
            envelope->m_value = envelope->GetDefaultValue();
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        m_node.reset();
        m_manager->BeginFrame();
        m_manager->Release();
        m_device->ClearRenderTargetCache();
        FwdGpuTest::TearDown();
    }

    std::vector<float> Floats(const Orvane::D3D11::StructuredBuffer* buffer)
    {
        EXPECT_NE(buffer, nullptr);
        if (!buffer)
            return {};
        const std::vector<uint8_t> bytes = ReadBuffer(*buffer);
        std::vector<float> floats(bytes.size() / 4);
        std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
        return floats;
    }

    uint32_t Frame()
    {
        m_manager->BeginFrame();
        m_node->BeginFrame(nullptr, &m_context, m_manager);
        m_node->Submit(m_context, *m_manager);
        return m_manager->GetEffectDrawcallCount();
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::unique_ptr<Node> m_node;
};

TEST_F(Curve2DPathGpuTest, TwoPointsMakeARibbonOfFiftyQuads)
{
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(m_node->m_vertexCount, 102u);
    EXPECT_EQ(m_node->m_polygonCount, 50u);
    EXPECT_EQ(m_node->m_triangleCount, 100u);
    EXPECT_EQ(m_node->GetGeometry()->m_primitiveCount, 100u);

    const std::vector<float> p = Floats(m_node->GetPositions());
    ASSERT_GE(p.size(), 102u * 4);
    // Thickness 1 gives 0.1 either side; the curve runs along +x, so "minus" is up.
    EXPECT_NEAR(p[0], -0.5f, 1e-5f);
    EXPECT_NEAR(p[1], 0.1f, 1e-5f);
    EXPECT_NEAR(p[4], -0.5f, 1e-5f);
    EXPECT_NEAR(p[5], -0.1f, 1e-5f);
    EXPECT_NEAR(p[101 * 4], 0.5f, 1e-5f);
    EXPECT_NEAR(p[101 * 4 + 1], -0.1f, 1e-5f);

    std::vector<uint32_t> indices(300);
    const std::vector<float> raw = Floats(m_node->GetTriangleIndices());
    ASSERT_GE(raw.size(), 300u);
    std::memcpy(indices.data(), raw.data(), 300 * 4);
    const uint32_t first[6] = {0, 1, 2, 2, 1, 3};
    const uint32_t last[6] = {98, 99, 100, 100, 99, 101};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(indices[i], first[i]);
        EXPECT_EQ(indices[294 + i], last[i]);
    }
    const std::vector<float> counts = Floats(m_node->GetIndexCountBuffer());
    uint32_t indexCount = 0;
    std::memcpy(&indexCount, counts.data(), 4);
    EXPECT_EQ(indexCount, 300u);
}

TEST_F(Curve2DPathGpuTest, FieldOfViewMovesTheRibbonAndClearAlphaDrawsNothing)
{
    m_context.m_projection.m[0][0] = 2.0f;
    m_context.m_projection.m[1][1] = 2.0f;
    Frame();
    std::vector<float> p = Floats(m_node->GetPositions());
    ASSERT_GE(p.size(), 8u);
    EXPECT_NEAR(p[0], -0.25f, 1e-5f);

    m_context.m_projection.m[0][0] = 0.5f;
    Frame();
    p = Floats(m_node->GetPositions());
    ASSERT_GE(p.size(), 8u);
    EXPECT_NEAR(p[0], -1.0f, 1e-5f);

    m_node->m_colourA.m_value = 0.0f;
    EXPECT_EQ(Frame(), 0u);
    // Still generated: only the drawcall goes.
    EXPECT_NE(m_node->GetPositions(), nullptr);
}

TEST_F(Curve2DPathGpuTest, ZeroThicknessKeepsAHairlineAndOnePointGeneratesNothing)
{
    m_node->m_thickness.m_value = 0.0f;
    m_node->m_subdivisions = 0;
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(m_node->m_subdivisions, 1);
    EXPECT_EQ(m_node->m_vertexCount, 4u);
    const std::vector<float> p = Floats(m_node->GetPositions());
    ASSERT_GE(p.size(), 8u);
    EXPECT_NEAR(p[1], 0.00001f, 1e-7f);
}

TEST_F(Curve2DPathGpuTest, OnePointGeneratesNothing)
{
    m_node->GetCurve().Clear();
    AddPoint(m_node->GetCurve(), 0.0f, 0.0f);
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(m_node->GetPositions(), nullptr);
}

} // namespace Curve2DPathNodeTests
