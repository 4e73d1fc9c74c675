#pragma once
// A plane as a normal and a distance. Which equation d belongs to is stated with each
// operation: Transformed and SphereNotInFront use n . p = d, the segment operations
// n . p + d = 0.

#include "Core/Math/Vector.h"

namespace Orvane::Core {

class Matrix4;

struct Plane {
    Vector3 n;
    float d = 0.0f;

    Plane() = default;
    Plane(const Vector3& n_, float d_) : n(n_), d(d_) {}
    Plane(float nx, float ny, float nz, float d_) : n(nx, ny, nz), d(d_) {}

    // (n . p = d) Transforms the point d n and the normal (upper-left 3x3, not
    // normalised); exact for rotations and translations, non-uniform scale not corrected.
    static Plane Transformed(const Plane& plane, const Matrix4& m);

    // (n . p + d = 0) Parameter t where the segment p0 -> p1 meets the plane:
    // -(n . p0 + d) / (n . (p1 - p0)); -1 when the segment is parallel.
    static float SegmentParameter(const Plane& plane, const Vector3& p0, const Vector3& p1);
    // The same, written to t; false (t untouched) in the parallel case.
    static bool SegmentParameter(const Plane& plane, const Vector3& p0, const Vector3& p1, float& t);

    // (n . p + d = 0) The meeting point of the segment and the plane: true with the
    // point when 0 <= t <= 1; otherwise false with p0 (t < 0, also parallel) or p1.
    static bool IntersectSegment(Vector3& out, const Plane& plane, const Vector3& p0, const Vector3& p1);

    // (n . p = d) True when the sphere (centre, radius) is not entirely in front.
    static bool SphereNotInFront(const Plane& plane, const Vector3& centre, float radius);
};

} // namespace Orvane::Core
