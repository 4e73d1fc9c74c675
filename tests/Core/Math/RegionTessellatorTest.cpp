#include "Core/Math/RegionTessellator.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Orvane;
using Tessellator = Core::RegionTessellator;

namespace {

std::vector<Core::Vector2> Square(float x0, float y0, float size, bool counterClockwise)
{
    std::vector<Core::Vector2> p = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (!counterClockwise)
        std::swap(p[1], p[3]);
    return p;
}

// Twice the signed area of a triangle (positive counter-clockwise, y up).
double Cross(const Tessellator& t, const Tessellator::Triangle& tri)
{
    const Core::Vector2& a = *t.GetVertices().At(tri.m_indices[0]);
    const Core::Vector2& b = *t.GetVertices().At(tri.m_indices[1]);
    const Core::Vector2& c = *t.GetVertices().At(tri.m_indices[2]);
    return (double(c.y) - a.y) * (double(b.x) - a.x) - (double(c.x) - a.x) * (double(b.y) - a.y);
}

// Checks every triangle (valid distinct indices, counter-clockwise) and answers the
// covered area.
double CheckedArea(const Tessellator& t)
{
    double area = 0.0;
    for (uint32_t i = 0; i < t.GetTriangles().GetCount(); ++i) {
        const Tessellator::Triangle& tri = *t.GetTriangles().At(i);
        for (uint32_t k = 0; k < 3; ++k)
            EXPECT_LT(tri.m_indices[k], t.GetVertices().GetCount());
        EXPECT_NE(tri.m_indices[0], tri.m_indices[1]);
        EXPECT_NE(tri.m_indices[1], tri.m_indices[2]);
        EXPECT_NE(tri.m_indices[0], tri.m_indices[2]);
        const double cross = Cross(t, tri);
        EXPECT_GE(cross, 0.0) << "triangle " << i;
        area += cross / 2.0;
    }
    return area;
}

} // namespace

TEST(RegionTessellatorTest, SquareInEitherWinding)
{
    Orvane::Test::LogCapture capture;
    for (bool ccw : {true, false}) {
        SCOPED_TRACE(ccw);
        const std::vector<Core::Vector2> square = Square(0.0f, 0.0f, 1.0f, ccw);
        Tessellator t;
        t.Tessellate(square.data(), 4);
        ASSERT_EQ(t.GetVertices().GetCount(), 4u);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(*t.GetVertices().At(i), square[i]);
        ASSERT_EQ(t.GetTriangles().GetCount(), 2u);
        EXPECT_DOUBLE_EQ(CheckedArea(t), 1.0);

        // The object is reused: a second run starts from empty lists.
        t.Tessellate(square.data(), 4);
        EXPECT_EQ(t.GetVertices().GetCount(), 4u);
        EXPECT_EQ(t.GetTriangles().GetCount(), 2u);
    }
    EXPECT_TRUE(capture.Records().empty());
}

TEST(RegionTessellatorTest, FigureEightGetsItsCrossingVertexAndBothLobes)
{
    Orvane::Test::LogCapture capture;
    const Core::Vector2 eight[] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    Tessellator t;
    t.Tessellate(eight, 4);
    ASSERT_EQ(t.GetVertices().GetCount(), 5u);
    EXPECT_EQ(*t.GetVertices().At(4), Core::Vector2(1.0f, 1.0f));
    EXPECT_GE(t.GetTriangles().GetCount(), 2u);
    EXPECT_NEAR(CheckedArea(t), 2.0, 1e-9);
    // Both lobes: the left one (x <= 1) and the right one (x >= 1) each hold area 1.
    double left = 0.0, right = 0.0;
    for (uint32_t i = 0; i < t.GetTriangles().GetCount(); ++i) {
        const Tessellator::Triangle& tri = *t.GetTriangles().At(i);
        float cx = 0.0f;
        for (uint32_t k = 0; k < 3; ++k)
            cx += t.GetVertices().At(tri.m_indices[k])->x / 3.0f;
        (cx < 1.0f ? left : right) += Cross(t, tri) / 2.0;
    }
    EXPECT_NEAR(left, 1.0, 1e-9);
    EXPECT_NEAR(right, 1.0, 1e-9);
    EXPECT_TRUE(capture.Records().empty());
}

TEST(RegionTessellatorTest, NestedOutlinesFillOrCutByDirection)
{
    const std::vector<Core::Vector2> outer = Square(0.0f, 0.0f, 4.0f, true);
    for (bool innerCcw : {true, false}) {
        SCOPED_TRACE(innerCcw);
        const std::vector<Core::Vector2> inner = Square(1.0f, 1.0f, 2.0f, innerCcw);
        const Tessellator::Outline outlines[] = {{outer.data(), 4}, {inner.data(), 4}};
        Tessellator t;
        t.Tessellate(outlines, 2);
        EXPECT_EQ(t.GetVertices().GetCount(), 8u);
        // Same direction: winding 2 inside, filled (16). Opposite: a hole (16 - 4).
        EXPECT_NEAR(CheckedArea(t), innerCcw ? 16.0 : 12.0, 1e-9);
    }
}

TEST(RegionTessellatorTest, ConcaveOutlineAndDegenerateInput)
{
    Orvane::Test::LogCapture capture;
    // An L shape of area 3.
    const Core::Vector2 l[] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    Tessellator t;
    t.Tessellate(l, 6);
    EXPECT_EQ(t.GetTriangles().GetCount(), 4u);
    EXPECT_NEAR(CheckedArea(t), 3.0, 1e-9);

    const Core::Vector2 points[] = {{0, 0}, {1, 0}};
    for (uint32_t n : {0u, 1u, 2u}) {
        t.Tessellate(points, n);
        EXPECT_EQ(t.GetTriangles().GetCount(), 0u) << n;
        EXPECT_EQ(t.GetVertices().GetCount(), n);
    }
    // Collinear points enclose nothing.
    const Core::Vector2 line[] = {{0, 0}, {1, 1}, {2, 2}};
    t.Tessellate(line, 3);
    EXPECT_NEAR(CheckedArea(t), 0.0, 1e-12);
    t.Tessellate(static_cast<const Core::Vector2*>(nullptr), 0u);
    EXPECT_EQ(t.GetTriangles().GetCount(), 0u);
    EXPECT_TRUE(capture.Records().empty());
}

TEST(RegionTessellatorTest, PrimitivesUnrollIntoOrientedTriangles)
{
    // The callbacks driven directly: a strip, a fan and a list, with clockwise input
    // turned around and repeated indices dropped.
    Orvane::Test::LogCapture capture;
    // Two points give two vertices and no triangle; the combine callback adds three.
    const Core::Vector2 pts[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
    Tessellator t;
    t.Tessellate(pts, 2);
    double c[3] = {0.5, 0.5, 0};
    void* out = nullptr;
    for (int k = 2; k < 5; ++k) {
        c[0] = pts[k].x;
        c[1] = pts[k].y;
        Tessellator::OnCombine(c, nullptr, nullptr, &out, &t);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(out), uintptr_t(k));
    }
    ASSERT_EQ(t.GetVertices().GetCount(), 5u);

    const auto emit = [&t](unsigned int type, std::initializer_list<uintptr_t> indices) {
        Tessellator::OnBegin(type, &t);
        for (uintptr_t i : indices)
            Tessellator::OnVertex(reinterpret_cast<void*>(i), &t);
        Tessellator::OnEnd(&t);
    };
    emit(5, {0, 1, 2, 3, 4}); // strip: 3 triangles
    EXPECT_EQ(t.GetTriangles().GetCount(), 3u);
    emit(6, {2, 0, 1, 3}); // fan: 2 triangles
    EXPECT_EQ(t.GetTriangles().GetCount(), 5u);
    emit(4, {0, 1, 2, 3, 3, 4}); // list: the second has a repeated index
    EXPECT_EQ(t.GetTriangles().GetCount(), 6u);
    CheckedArea(t);
    EXPECT_TRUE(capture.Records().empty());

    emit(4, {0, 1, 2, 3}); // not a multiple of 3: reported, the whole triangle kept
    EXPECT_EQ(t.GetTriangles().GetCount(), 7u);
    emit(1, {0, 1, 2}); // lines: reported, nothing added
    EXPECT_EQ(t.GetTriangles().GetCount(), 7u);
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].file, "System\\RegionTessellator");
    EXPECT_EQ(records[0].expression, "(caller->m_tessellatedIndices.size() % 3) == 0");
    EXPECT_EQ(records[1].expression, "0");
    EXPECT_EQ(records[1].level, 2);
}
