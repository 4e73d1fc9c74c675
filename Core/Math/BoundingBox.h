#pragma once
// Axis-aligned bounding box and the box tests of the renderer and the geometry nodes.
//
// The empty box is min = +FLT_MAX, max = -FLT_MAX on every axis: Union and Merge need no
// special case for it, Transformed tests for it.
//
// Corner numbering used by every operation that walks the corners (x0/y0/z0 minimum,
// x1/y1/z1 maximum): 0 = (x0, y0, z0), 1 = (x0, y0, z1), 2 = (x1, y0, z1),
// 3 = (x1, y0, z0), 4 = (x0, y1, z0), 5 = (x0, y1, z1), 6 = (x1, y1, z1), 7 = (x1, y1, z0).

#include "Core/Math/Vector.h"

#include <cfloat>
#include <cstdint>

namespace Orvane::Core {

class Matrix4;
class Matrix3;
struct Plane;

// Centre and radius.
struct Sphere {
    Vector3 centre;
    float radius = 0.0f;

    Sphere() = default;
    Sphere(const Vector3& c, float r) : centre(c), radius(r) {}
};

class BoundingBox {
public:
    Vector3 min{FLT_MAX, FLT_MAX, FLT_MAX};
    Vector3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};

    // The empty box.
    BoundingBox() = default;
    BoundingBox(const Vector3& minimum, const Vector3& maximum) : min(minimum), max(maximum) {}

    bool operator==(const BoundingBox& b) const { return min == b.min && max == b.max; }

    static BoundingBox Union(const BoundingBox& a, const BoundingBox& b);
    void Merge(const BoundingBox& other);
    // Box enclosing the 8 corners transformed as points (no division by w). A box with
    // any of its six values at its empty sentinel is returned unchanged.
    static BoundingBox Transformed(const BoundingBox& box, const Matrix4& m);
    // Transforms the minimum and the maximum point in place (no other corner, no sorting).
    void TransformCorners(const Matrix4& m);
    void GetCorners(Vector3 corners[8]) const;

    // Touching boxes intersect.
    bool Intersects(const BoundingBox& other) const;
    // Inclusive on every face.
    bool Contains(const Vector3& p) const;
    // Frustum test by clip-space outcodes: culled only when all 8 corners lie on or
    // beyond one clip plane.
    bool IsVisible(const Matrix4& viewProjection) const;
    // 0 when the transformed box contains the origin, else the distance to the nearest of
    // its 8 corners.
    float DistanceFromOrigin(const Matrix4& m) const;
    // Slab test. From inside the box: near 0, far FLT_MAX.
    bool IntersectRay(const Vector3& origin, const Vector3& direction, float* outNear = nullptr,
                      float* outFar = nullptr) const;

    // Clip-space bound of the box: corners divided by w (a negative w replaced by 1e-5),
    // componentwise minimum and maximum, the minimum then lowered to at most (-1, -1, 0)
    // and the maximum raised to at least (1, 1, 1). outMinW receives the smallest w of
    // the corners.
    void ProjectToScreen(const Matrix4& viewProjection, Vector3& outMin, Vector3& outMax,
                         float* outMinW = nullptr) const;
    // The overlap test written with differences; agrees with Intersects for
    // well-formed boxes.
    bool Overlaps(const BoundingBox& other) const;
    Sphere ToSphere() const;
    // Conservative: the box grown by the radius against the centre.
    bool IntersectsSphere(const Sphere& sphere) const;
    bool IntersectsSphere(const Vector3& centre, float radius) const;
    // Outward planes -X, +X, -Y, +Y, -Z, +Z in the form n . p = d.
    void FacePlanes(Plane planes[6]) const;
    // The line through p0 and p1 against the faces (hits kept within the box grown by
    // 0.001). Without an output the first hit answers true; with one, the hit of
    // smallest line parameter is written.
    bool IntersectLine(const Vector3& p0, const Vector3& p1, Vector3* outHit = nullptr) const;
    // The 8 corners transformed by m against the plane n . p + d: true when the sign
    // changes between consecutive corners (0 counts as negative); writes the transformed
    // corner nearest to the plane (the first on ties).
    bool CornersVsPlane(const Matrix4& m, const Plane& plane, Vector3& outNearest) const;
    // As above, but true when any corner lies strictly behind the plane; also writes the
    // nearest corner's index.
    bool CornersVsPlane(const Matrix4& m, const Plane& plane, Vector3& outNearest, int& outNearestIndex) const;
    // Two boxes, each with its world matrix. Contact points (world space) on each box:
    // the last corner of the other box inside it, failing that an edge of the other box
    // crossing its faces. True when either box has one.
    static bool IntersectsOriented(const BoundingBox& a, const Matrix4& worldA, const BoundingBox& b,
                                   const Matrix4& worldB, Vector3* contactOnA = nullptr,
                                   Vector3* contactOnB = nullptr);
    // Separating-axis test of two oriented boxes (half extents, centre, rotation whose
    // rows are the box axes): 15 axes, separated on a strictly greater distance.
    static bool IntersectsOBB(const Vector3& halfA, const Vector3& centreA, const Matrix3& rotationA,
                              const Vector3& halfB, const Vector3& centreB, const Matrix3& rotationB);
    // When the box is not culled on x and y by viewProjection (same rules as IsVisible),
    // folds the depths of its corners (third column of depthMatrix) into the caller's
    // running minDepth and maxDepth. Answers whether the box was kept.
    bool FrustumDepthRange(const Matrix4& viewProjection, const Matrix4& depthMatrix, float& minDepth,
                           float& maxDepth) const;
    // Folds the smallest and largest distance from p to the corners into the caller's values.
    void CornerDistanceRange(const Vector3& p, float& minDistance, float& maxDistance) const;
    // Corner of smallest squared distance to p (first on ties).
    Vector3 NearestCorner(const Vector3& p) const;
    // Corner of largest squared distance to p (corner 1 over corner 0 on a tie, otherwise
    // the first).
    Vector3 FarthestCorner(const Vector3& p) const;
};

} // namespace Orvane::Core
