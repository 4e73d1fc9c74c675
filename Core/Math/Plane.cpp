#include "Core/Math/Plane.h"

#include "Core/Math/Matrix.h"

namespace Orvane::Core {

Plane Plane::Transformed(const Plane& plane, const Matrix4& m)
{
    const Vector3 p0 = TransformPoint(plane.n * plane.d, m);
    const Vector3 n = TransformNormal(plane.n, m);
    return Plane(n, Dot(n, p0));
}

float Plane::SegmentParameter(const Plane& plane, const Vector3& p0, const Vector3& p1)
{
    float t;
    if (!SegmentParameter(plane, p0, p1, t))
        return -1.0f;
    return t;
}

bool Plane::SegmentParameter(const Plane& plane, const Vector3& p0, const Vector3& p1, float& t)
{
    const float denominator = Dot(plane.n, p1 - p0);
    if (denominator == 0.0f)
        return false;
    t = -(Dot(plane.n, p0) + plane.d) / denominator;
    return true;
}

bool Plane::IntersectSegment(Vector3& out, const Plane& plane, const Vector3& p0, const Vector3& p1)
{
    const float t = SegmentParameter(plane, p0, p1);
    if (t < 0.0f) {
        out = p0;
        return false;
    }
    if (t > 1.0f) {
        out = p1;
        return false;
    }
    out = p0 + (p1 - p0) * t;
    return true;
}

bool Plane::SphereNotInFront(const Plane& plane, const Vector3& centre, float radius)
{
    return radius > Dot(plane.n, centre) - plane.d;
}

} // namespace Orvane::Core
