#include "Core/Math/BoundingBox.h"
#include "Core/Math/Intersection.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Plane.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace Orvane::Core;

namespace {

constexpr float kBoxPi = 3.14159265358979f;

const BoundingBox kUnit(Vector3(-1, -1, -1), Vector3(1, 1, 1));

Matrix4 Translation(float x, float y, float z)
{
    Matrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Camera at the origin looking along +z, near plane 1, far plane 100.
const Matrix4 kViewProjection = Matrix4::PerspectiveFov(kBoxPi / 2, 1.0f, 1.0f, 100.0f);

} // namespace

// ----------------------------------------------------------------- merging and transforming

TEST(BoundingBoxTest, EmptyBoxUnionAndTransform)
{
    const BoundingBox empty;
    const BoundingBox box(Vector3(1, 2, 3), Vector3(4, 5, 6));
    EXPECT_EQ(BoundingBox::Union(empty, box), box);
    EXPECT_EQ(BoundingBox::Union(box, empty), box);
    BoundingBox merged;
    merged.Merge(box);
    merged.Merge(BoundingBox(Vector3(0, 3, 3), Vector3(1, 9, 4)));
    EXPECT_EQ(merged, BoundingBox(Vector3(0, 2, 3), Vector3(4, 9, 6)));

    const Matrix4 m = Matrix4::RotationZ(0.5f) * Translation(1, 2, 3);
    EXPECT_EQ(BoundingBox::Transformed(empty, m), empty);
    // A single value at its sentinel leaves the box unchanged too.
    const BoundingBox oneSentinel(Vector3(0, 0, 0), Vector3(1, -FLT_MAX, 1));
    EXPECT_EQ(BoundingBox::Transformed(oneSentinel, m), oneSentinel);
    const BoundingBox otherSentinel(Vector3(0, FLT_MAX, 0), Vector3(1, 1, 1));
    EXPECT_EQ(BoundingBox::Transformed(otherSentinel, m), otherSentinel);
}

TEST(BoundingBoxTest, TransformedEnclosesTheTurnedCorners)
{
    const BoundingBox box(Vector3(0, 0, 0), Vector3(2, 1, 1));
    const BoundingBox turned = BoundingBox::Transformed(box, Matrix4::RotationZ(kBoxPi / 2) * Translation(10, 0, 0));
    // (x, y) -> (-y, x), then +10 on x.
    ExpectNear(turned.min, Vector3(9, 0, 0));
    ExpectNear(turned.max, Vector3(10, 2, 1));

    BoundingBox corners = box;
    corners.TransformCorners(Matrix4::Scaling(-1, 1, 1));
    EXPECT_EQ(corners.min, Vector3(0, 0, 0));
    EXPECT_EQ(corners.max, Vector3(-2, 1, 1)); // not re-sorted
}

TEST(BoundingBoxTest, CornerNumbering)
{
    Vector3 c[8];
    BoundingBox(Vector3(0, 0, 0), Vector3(1, 2, 3)).GetCorners(c);
    const Vector3 expected[8] = {{0, 0, 0}, {0, 0, 3}, {1, 0, 3}, {1, 0, 0}, {0, 2, 0}, {0, 2, 3}, {1, 2, 3}, {1, 2, 0}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], expected[i]) << i;
}

// ----------------------------------------------------------------- overlap tests

TEST(BoundingBoxTest, IntersectsAndOverlapsAgree)
{
    struct Case {
        BoundingBox other;
        bool expected;
    };
    const Case cases[] = {
        {BoundingBox(Vector3(1, -1, -1), Vector3(3, 1, 1)), true},          // shares a face
        {BoundingBox(Vector3(1, 1, 1), Vector3(2, 2, 2)), true},            // shares a corner
        {BoundingBox(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0, 0, 0)), true}, // inside
        {BoundingBox(Vector3(1.01f, -1, -1), Vector3(3, 1, 1)), false},
        {BoundingBox(Vector3(-1, -3, -1), Vector3(1, -1.5f, 1)), false},
        {BoundingBox(Vector3(-1, -1, 2), Vector3(1, 1, 3)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kUnit.Intersects(c.other), c.expected);
        EXPECT_EQ(c.other.Intersects(kUnit), c.expected);
        EXPECT_EQ(kUnit.Overlaps(c.other), c.expected);
        EXPECT_EQ(c.other.Overlaps(kUnit), c.expected);
    }
    EXPECT_TRUE(kUnit.Contains(Vector3(1, 0, -1)));
    EXPECT_FALSE(kUnit.Contains(Vector3(1.001f, 0, 0)));
}

TEST(BoundingBoxTest, SpheresAndPlanes)
{
    const BoundingBox box(Vector3(0, 0, 0), Vector3(2, 4, 4));
    const Sphere s = box.ToSphere();
    EXPECT_EQ(s.centre, Vector3(1, 2, 2));
    EXPECT_FLOAT_EQ(s.radius, 3.0f);
    EXPECT_TRUE(box.IntersectsSphere(Sphere(Vector3(3, 2, 2), 1.0f)));
    EXPECT_FALSE(box.IntersectsSphere(Vector3(3.5f, 2, 2), 1.0f));
    // Conservative: a sphere off a corner still passes.
    EXPECT_TRUE(box.IntersectsSphere(Vector3(2.9f, 4.9f, 4.9f), 1.0f));

    Plane planes[6];
    box.FacePlanes(planes);
    const Plane expected[6] = {{-1, 0, 0, 0}, {1, 0, 0, 2}, {0, -1, 0, 0}, {0, 1, 0, 4}, {0, 0, -1, 0}, {0, 0, 1, 4}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(planes[k].n, expected[k].n) << k;
        EXPECT_EQ(planes[k].d, expected[k].d) << k;
    }
}

TEST(BoundingBoxTest, IntersectLineKeepsTheNearestHit)
{
    Vector3 hit;
    EXPECT_TRUE(kUnit.IntersectLine(Vector3(-5, 0.5f, 0), Vector3(5, 0.5f, 0), &hit));
    EXPECT_EQ(hit, Vector3(-1, 0.5f, 0));
    // The line, not the segment: hits behind p0 count, the smallest parameter wins.
    EXPECT_TRUE(kUnit.IntersectLine(Vector3(5, 0, 0), Vector3(6, 0, 0), &hit));
    EXPECT_EQ(hit, Vector3(-1, 0, 0));
    EXPECT_TRUE(kUnit.IntersectLine(Vector3(-5, 0, 0), Vector3(5, 0, 0)));
    EXPECT_FALSE(kUnit.IntersectLine(Vector3(-5, 2, 0), Vector3(5, 2, 0), &hit));
    // Within the 0.001 tolerance of an edge.
    EXPECT_TRUE(kUnit.IntersectLine(Vector3(-5, 1.0005f, 0), Vector3(5, 1.0005f, 0)));
}

TEST(BoundingBoxTest, CornersVsPlane)
{
    Vector3 nearest;
    int index = -1;
    // Plane x = 0.5 (n . p + d = 0) cuts the box.
    const Plane cut(1, 0, 0, -0.5f);
    EXPECT_TRUE(kUnit.CornersVsPlane(Matrix4(), cut, nearest));
    EXPECT_EQ(nearest, Vector3(1, -1, 1)); // corner 2, first of the x = 1 corners
    // Moved by 3 along x the box lies wholly in front.
    EXPECT_FALSE(kUnit.CornersVsPlane(Translation(3, 0, 0), cut, nearest, index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(nearest, Vector3(2, -1, -1));
    EXPECT_TRUE(kUnit.CornersVsPlane(Matrix4(), cut, nearest, index));
    EXPECT_EQ(index, 2);
    // Touching counts as behind for the sign change: all corners at >= 0 with some at 0
    // still change sign.
    EXPECT_TRUE(kUnit.CornersVsPlane(Matrix4(), Plane(1, 0, 0, 1), nearest));
    EXPECT_FALSE(kUnit.CornersVsPlane(Matrix4(), Plane(1, 0, 0, 1), nearest, index));
}

TEST(BoundingBoxTest, NearestFarthestAndDistanceRange)
{
    const BoundingBox box(Vector3(0, 0, 0), Vector3(1, 1, 1));
    EXPECT_EQ(box.NearestCorner(Vector3(2, 2, 2)), Vector3(1, 1, 1));
    EXPECT_EQ(box.FarthestCorner(Vector3(2, 2, 2)), Vector3(0, 0, 0));
    // From the centre every corner ties: the nearest is corner 0, the farthest corner 1.
    EXPECT_EQ(box.NearestCorner(Vector3(0.5f, 0.5f, 0.5f)), Vector3(0, 0, 0));
    EXPECT_EQ(box.FarthestCorner(Vector3(0.5f, 0.5f, 0.5f)), Vector3(0, 0, 1));
    float lo = FLT_MAX;
    float hi = 0.0f;
    box.CornerDistanceRange(Vector3(0, 0, -1), lo, hi);
    EXPECT_FLOAT_EQ(lo, 1.0f);
    EXPECT_FLOAT_EQ(hi, std::sqrt(6.0f));
}

// ----------------------------------------------------------------- culling and distances

TEST(BoundingBoxTest, IsVisible)
{
    struct Case {
        const char* name;
        BoundingBox box;
        bool visible;
    };
    const Case cases[] = {
        {"in front", BoundingBox(Vector3(-1, -1, 5), Vector3(1, 1, 6)), true},
        {"behind the camera", BoundingBox(Vector3(-1, -1, -6), Vector3(1, 1, -2)), false},
        {"on the near plane", BoundingBox(Vector3(-0.5f, -0.5f, 1), Vector3(0.5f, 0.5f, 1)), false},
        {"beyond the far plane", BoundingBox(Vector3(-1, -1, 101), Vector3(1, 1, 102)), false},
        {"left of the frustum", BoundingBox(Vector3(-20, -1, 5), Vector3(-10, 1, 6)), false},
        {"enclosing the frustum", BoundingBox(Vector3(-1000, -1000, -1000), Vector3(1000, 1000, 1000)), true},
        {"straddling the near plane", BoundingBox(Vector3(-1, -1, 0), Vector3(1, 1, 2)), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.box.IsVisible(kViewProjection), c.visible) << c.name;
}

TEST(BoundingBoxTest, FrustumDepthRangeAndProjectToScreen)
{
    float lo = FLT_MAX;
    float hi = -FLT_MAX;
    // Depth from the view matrix (identity here): the z of the corners.
    const BoundingBox inFront(Vector3(-1, -1, 5), Vector3(1, 1, 6));
    EXPECT_TRUE(inFront.FrustumDepthRange(kViewProjection, Matrix4(), lo, hi));
    EXPECT_EQ(lo, 5.0f);
    EXPECT_EQ(hi, 6.0f);
    // Only x and y cull: a box beyond the far plane still folds its depths in.
    EXPECT_TRUE(BoundingBox(Vector3(-1, -1, 200), Vector3(1, 1, 201)).FrustumDepthRange(kViewProjection, Matrix4(), lo, hi));
    EXPECT_EQ(hi, 201.0f);
    EXPECT_FALSE(BoundingBox(Vector3(-20, -1, 5), Vector3(-10, 1, 6)).FrustumDepthRange(kViewProjection, Matrix4(), lo, hi));
    EXPECT_EQ(lo, 5.0f);

    Vector3 smin;
    Vector3 smax;
    float minW = 0.0f;
    BoundingBox(Vector3(-100, -1, 50), Vector3(1, 1, 60)).ProjectToScreen(kViewProjection, smin, smax, &minW);
    EXPECT_EQ(minW, 50.0f);
    EXPECT_FLOAT_EQ(smin.x, -2.0f); // -100 / 50
    EXPECT_EQ(smin.y, -1.0f);
    EXPECT_EQ(smax.x, 1.0f);
    EXPECT_EQ(smax.z, 1.0f);
}

TEST(BoundingBoxTest, DistanceFromOrigin)
{
    EXPECT_EQ(kUnit.DistanceFromOrigin(Matrix4()), 0.0f);
    EXPECT_EQ(kUnit.DistanceFromOrigin(Translation(0, 0, 1)), 0.0f); // origin on a face
    // The nearest corner, not the nearest point of the box.
    EXPECT_FLOAT_EQ(kUnit.DistanceFromOrigin(Translation(0, 0, 5)), std::sqrt(1.0f + 1.0f + 16.0f));
    EXPECT_FLOAT_EQ(BoundingBox(Vector3(3, 0, 0), Vector3(4, 1, 1)).DistanceFromOrigin(Matrix4()), 3.0f);
}

TEST(BoundingBoxTest, IntersectRay)
{
    float tNear = -1.0f;
    float tFar = -1.0f;
    EXPECT_TRUE(kUnit.IntersectRay(Vector3(0.5f, 0, 0), Vector3(1, 0, 0), &tNear, &tFar));
    EXPECT_EQ(tNear, 0.0f);
    EXPECT_EQ(tFar, FLT_MAX);

    EXPECT_TRUE(kUnit.IntersectRay(Vector3(-5, 0, 0), Vector3(1, 0, 0), &tNear, &tFar));
    EXPECT_EQ(tNear, 4.0f);
    EXPECT_EQ(tFar, 6.0f);
    EXPECT_TRUE(kUnit.IntersectRay(Vector3(0, -3, 0), Vector3(0, 1, 0))); // no outputs asked
    EXPECT_TRUE(kUnit.IntersectRay(Vector3(-5, -5, 0), Vector3(1, 1, 0), &tNear, &tFar));
    EXPECT_EQ(tNear, 4.0f);

    // Parallel to the y slab and outside it.
    EXPECT_FALSE(kUnit.IntersectRay(Vector3(-5, 2, 0), Vector3(1, 0, 0)));
    // Pointing away: the hit would lie behind the origin.
    EXPECT_FALSE(kUnit.IntersectRay(Vector3(5, 0, 0), Vector3(1, 0, 0)));
    // Passing beside the box.
    EXPECT_FALSE(kUnit.IntersectRay(Vector3(-5, 0, 0), Vector3(1, 1, 0)));
}

// ----------------------------------------------------------------- oriented boxes

TEST(BoundingBoxTest, IntersectsOBB)
{
    const Vector3 half(1, 1, 1);
    const Matrix3 identity;
    const float c = std::cos(kBoxPi / 4), s = std::sin(kBoxPi / 4);
    const Matrix3 turned(c, s, 0, -s, c, 0, 0, 0, 1); // 45 degrees about z
    struct Case {
        Vector3 centreB;
        const Matrix3* rotationB;
        bool expected;
    };
    const Case cases[] = {
        {{1.9f, 0, 0}, &identity, true},
        {{2.0f, 0, 0}, &identity, true}, // touching
        {{2.1f, 0, 0}, &identity, false},
        {{2.3f, 0, 0}, &turned, true},   // the turned box reaches sqrt(2) along x
        {{2.5f, 0, 0}, &turned, false},
        {{2.3f, 2.3f, 0}, &identity, false},
        {{1.5f, 1.5f, 1.5f}, &turned, true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(BoundingBox::IntersectsOBB(half, Vector3(0, 0, 0), identity, half, k.centreB, *k.rotationB),
                  k.expected)
            << k.centreB.x << ", " << k.centreB.y << ", " << k.centreB.z;

    // Two boxes turned about z by 45 degrees, apart along their diagonal: only an axis
    // of the turned frame separates them.
    EXPECT_FALSE(BoundingBox::IntersectsOBB(half, Vector3(0, 0, 0), turned, half, Vector3(1.5f, 1.5f, 0), turned));
    EXPECT_TRUE(BoundingBox::IntersectsOBB(half, Vector3(0, 0, 0), identity, half, Vector3(1.5f, 1.5f, 0), turned));
}

TEST(BoundingBoxTest, IntersectsOrientedGivesContactPoints)
{
    Vector3 onA;
    Vector3 onB;
    // B is the unit box moved by 1.5 along x: A's corners at x = 1 lie in B and the
    // last of them (corner 7) is B's contact; B's corner 5 is the last inside A.
    EXPECT_TRUE(BoundingBox::IntersectsOriented(kUnit, Matrix4(), kUnit, Translation(1.5f, 0, 0), &onA, &onB));
    EXPECT_EQ(onB, Vector3(1, 1, -1));
    EXPECT_EQ(onA, Vector3(0.5f, 1, 1));

    EXPECT_FALSE(BoundingBox::IntersectsOriented(kUnit, Matrix4(), kUnit, Translation(3, 0, 0), &onA, &onB));

    // A thin cross: no corner inside the other box, but edges cross the faces.
    const BoundingBox bar(Vector3(-3, -0.1f, -0.1f), Vector3(3, 0.1f, 0.1f));
    EXPECT_TRUE(BoundingBox::IntersectsOriented(bar, Matrix4(), bar, Matrix4::RotationY(kBoxPi / 2), &onA, &onB));
}

// ----------------------------------------------------------------- planes, rays, cones

TEST(IntersectionTest, PlaneAndSegment)
{
    const Plane z1(0, 0, 1, -1); // z = 1
    EXPECT_EQ(Plane::SegmentParameter(z1, Vector3(0, 0, 0), Vector3(0, 0, 2)), 0.5f);
    // Parallel.
    EXPECT_EQ(Plane::SegmentParameter(z1, Vector3(0, 0, 0), Vector3(1, 0, 0)), -1.0f);
    float t = 7.0f;
    EXPECT_FALSE(Plane::SegmentParameter(z1, Vector3(0, 0, 0), Vector3(1, 0, 0), t));
    EXPECT_EQ(t, 7.0f);

    Vector3 out;
    EXPECT_FALSE(Plane::IntersectSegment(out, z1, Vector3(1, 2, 0), Vector3(3, 2, 0)));
    EXPECT_EQ(out, Vector3(1, 2, 0));
    EXPECT_TRUE(Plane::IntersectSegment(out, z1, Vector3(0, 0, 0), Vector3(2, 0, 4)));
    EXPECT_EQ(out, Vector3(0.5f, 0, 1));
    EXPECT_FALSE(Plane::IntersectSegment(out, z1, Vector3(0, 0, 2), Vector3(0, 0, 3))); // t < 0
    EXPECT_EQ(out, Vector3(0, 0, 2));
    EXPECT_FALSE(Plane::IntersectSegment(out, z1, Vector3(0, 0, -2), Vector3(0, 0, 0))); // t > 1
    EXPECT_EQ(out, Vector3(0, 0, 0));

    EXPECT_TRUE(Plane::SphereNotInFront(Plane(0, 0, 1, 1), Vector3(0, 0, 1.5f), 1.0f));
    EXPECT_FALSE(Plane::SphereNotInFront(Plane(0, 0, 1, 1), Vector3(0, 0, 2.5f), 1.0f));
}

TEST(IntersectionTest, RaysAndSpheres)
{
    const Sphere unit(Vector3(0, 0, 0), 1.0f);
    EXPECT_TRUE(RayHitsSphere(Vector3(-5, 0.5f, 0), Vector3(1, 0, 0), unit));
    EXPECT_FALSE(RayHitsSphere(Vector3(-5, 1, 0), Vector3(1, 0, 0), unit)); // tangent
    float t = 0.0f;
    EXPECT_TRUE(RayHitsSphereAt(Vector3(-5, 0, 0), Vector3(1, 0, 0), unit, &t));
    EXPECT_EQ(t, 4.0f);
    EXPECT_TRUE(RayHitsSphereAt(Vector3(0.5f, 0, 0), Vector3(1, 0, 0), unit, &t));
    EXPECT_EQ(t, 0.5f); // the exit from inside
}

TEST(IntersectionTest, PointConeDistance)
{
    const Vector3 apex(1, 1, 1);
    // On the axis of a zero-angle cone.
    EXPECT_EQ(PointConeDistance(Vector3(1, 1, 6), apex, Vector3(0, 0, 3), 0.0f), 0.0f);
    // Behind the apex, more than a quarter turn from the surface: the distance to the apex.
    EXPECT_FLOAT_EQ(PointConeDistance(Vector3(1, 1, -2), apex, Vector3(0, 0, 1), 0.1f), 3.0f);
    // Perpendicular to the axis of a 45-degree cone.
    EXPECT_NEAR(PointConeDistance(Vector3(3, 1, 1), apex, Vector3(0, 0, 1), kBoxPi / 4), 2.0f * std::sin(kBoxPi / 4), 1e-5f);
}

TEST(IntersectionTest, RayIntersectTriangle)
{
    const Vector3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0); // normal +z
    float t = 0.0f;
    EXPECT_TRUE(RayIntersectTriangle(Vector3(0.25f, 0.25f, 2), Vector3(0, 0, -1), p0, p1, p2, &t));
    EXPECT_EQ(t, 2.0f);
    EXPECT_TRUE(RayIntersectTriangle(Ray{Vector3(0.5f, 0.5f, 1), Vector3(0, 0, -2)}, p0, p1, p2, &t)); // on an edge
    EXPECT_EQ(t, 0.5f);
    EXPECT_TRUE(RayIntersectTriangle(Vector3(0, 0, 1), Vector3(0, 0, -1), p0, p1, p2)); // at a vertex
    EXPECT_FALSE(RayIntersectTriangle(Vector3(0.6f, 0.6f, 1), Vector3(0, 0, -1), p0, p1, p2));
    // From behind the plane.
    EXPECT_FALSE(RayIntersectTriangle(Vector3(0.25f, 0.25f, -1), Vector3(0, 0, 1), p0, p1, p2));
    // Parallel.
    EXPECT_FALSE(RayIntersectTriangle(Vector3(0.25f, 0.25f, 1), Vector3(1, 0, 0), p0, p1, p2));
    // A degenerate triangle has no plane.
    EXPECT_FALSE(RayIntersectTriangle(Vector3(0, 0, 1), Vector3(0, 0, -1), p0, p1, Vector3(2, 0, 0)));
}

TEST(IntersectionTest, RayIntersectConeAndQuadratic)
{
    float r0 = 0.0f, r1 = 0.0f;
    SolveQuadratic(1, -3, 2, r0, r1);
    EXPECT_EQ(r0, 1.0f);
    EXPECT_EQ(r1, 2.0f);
    SolveQuadratic(2, 0, -8, r0, r1);
    EXPECT_EQ(r0, -2.0f);
    EXPECT_EQ(r1, 2.0f);
    SolveQuadratic(1, 0, 1, r0, r1);
    EXPECT_EQ(r0, 0.0f);
    EXPECT_EQ(r1, 0.0f);

    // Slope 1, height 10: a ray along x at z = -2 crosses the lower nappe at x = -2 and 2.
    float entry = 0.0f, exit = 0.0f;
    EXPECT_TRUE(RayIntersectCone(Vector3(-5, 0, -2), Vector3(1, 0, 0), 1.0f, 10.0f, &entry, &exit));
    EXPECT_EQ(entry, 3.0f);
    EXPECT_EQ(exit, 7.0f);
    // Below the cut.
    EXPECT_FALSE(RayIntersectCone(Vector3(-50, 0, -20), Vector3(1, 0, 0), 1.0f, 10.0f, &entry, &exit));
    // Only the upper nappe.
    EXPECT_FALSE(RayIntersectCone(Vector3(-5, 0, 2), Vector3(1, 0, 0), 1.0f, 10.0f, &entry, &exit));
    // From the upper nappe down the axis into the lower one: unbounded exit.
    EXPECT_TRUE(RayIntersectCone(Vector3(0.5f, 0, 3), Vector3(0, 0, -1), 1.0f, 10.0f, &entry, &exit));
    EXPECT_EQ(exit, 10000.0f);
}

TEST(IntersectionTest, SphereIntersectsCone)
{
    const Vector3 apex(0, 0, 0), axis(0, 0, 1);
    const float angle = kBoxPi / 6;
    EXPECT_TRUE(SphereIntersectsCone(Sphere(Vector3(0, 0, 5), 0.5f), apex, axis, angle));  // on the axis
    EXPECT_FALSE(SphereIntersectsCone(Sphere(Vector3(5, 0, 1), 0.5f), apex, axis, angle)); // far to the side
    EXPECT_TRUE(SphereIntersectsCone(Sphere(Vector3(0, 0, -0.3f), 0.5f), apex, axis, angle)); // holds the apex
    EXPECT_FALSE(SphereIntersectsCone(Sphere(Vector3(0, 0, -3), 0.5f), apex, axis, angle)); // behind the apex
}

TEST(IntersectionTest, PointTriangleDistanceSquaredOverAllRegions)
{
    const Vector3 p0(0, 0, 0), p1(2, 0, 0), p2(0, 2, 0);
    struct Case {
        const char* region;
        Vector3 p;
        float expected;
    };
    const Case cases[] = {
        {"inside", {0.5f, 0.5f, 3}, 9.0f},
        {"vertex p0", {-1, -1, 0}, 2.0f},
        {"vertex p1", {3, -1, 0}, 2.0f},
        {"vertex p2", {-1, 3, 1}, 3.0f},
        {"edge p0 p1", {1, -2, 0}, 4.0f},
        {"edge p0 p2", {-3, 1, 0}, 9.0f},
        {"edge p1 p2", {2, 2, 0}, 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PointTriangleDistanceSquared(c.p, p0, p1, p2), c.expected, 1e-5f) << c.region;
}
