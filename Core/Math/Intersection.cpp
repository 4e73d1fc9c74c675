#include "Core/Math/Intersection.h"

#include <cmath>

namespace Orvane::Core {

// Discriminant of the ray-sphere quadratic with b = (o - c) . d for a unit direction.
static float SphereDiscriminant(const Vector3& origin, const Vector3& direction, const Sphere& sphere, float& b)
{
    const Vector3 oc = origin - sphere.centre;
    b = Dot(oc, direction);
    return b * b - (Dot(oc, oc) - sphere.radius * sphere.radius);
}

bool RayHitsSphere(const Vector3& origin, const Vector3& direction, const Sphere& sphere)
{
    float b;
    return SphereDiscriminant(origin, direction, sphere, b) > 0.0f;
}

bool RayHitsSphereAt(const Vector3& origin, const Vector3& direction, const Sphere& sphere, float* outDistance)
{
    float b;
    const float d = SphereDiscriminant(origin, direction, sphere, b);
    if (!(d > 0.0f))
        return false;
    if (outDistance) {
        const float root = std::sqrt(d);
        float t = -b - root;
        if (t < 0.0f)
            t = -b + root;
        *outDistance = t;
    }
    return true;
}

bool RayIntersectTriangle(const Vector3& o, const Vector3& d, const Vector3& p0, const Vector3& p1,
                          const Vector3& p2, float* outT)
{
    Vector3 n = Cross(p1 - p0, p2 - p0);
    const float length = n.Length();
    if (length != 0.0f)
        n = Vector3(n.x / length, n.y / length, n.z / length);
    const float offset = Dot(n, p0);
    const float e = offset - Dot(n, o);
    const float nd = Dot(n, d);
    if (e > 0.0f || nd == 0.0f)
        return false;
    const float t = e / nd;
    if (outT)
        *outT = t;
    const Vector3 hit = o + d * t;
    // The hit must lie on the inner side of every edge (touching counts as inside).
    if (Dot(Cross(p1 - p0, hit - p0), n) < 0.0f)
        return false;
    if (Dot(Cross(p2 - p1, hit - p1), n) < 0.0f)
        return false;
    if (Dot(Cross(p0 - p2, hit - p2), n) < 0.0f)
        return false;
    return true;
}

bool RayIntersectTriangle(const Ray& ray, const Vector3& p0, const Vector3& p1, const Vector3& p2, float* outT)
{
    return RayIntersectTriangle(ray.origin, ray.direction, p0, p1, p2, outT);
}

void SolveQuadratic(float a, float b, float c, float& root0, float& root1)
{
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f) {
        root0 = 0.0f;
        root1 = 0.0f;
        return;
    }
    const float sign = b < 0.0f ? -1.0f : 1.0f;
    const float q = -0.5f * (b + sign * std::sqrt(discriminant));
    const float r0 = q / a;
    const float r1 = c / q;
    root0 = r1 < r0 ? r1 : r0;
    root1 = r1 < r0 ? r0 : r1;
}

bool RayIntersectCone(const Vector3& o, const Vector3& d, float slope, float height, float* outEntry,
                      float* outExit)
{
    const float k2 = slope * slope;
    const float a = d.x * d.x + d.y * d.y - k2 * d.z * d.z;
    const float b = 2.0f * (o.x * d.x + o.y * d.y - k2 * o.z * d.z);
    const float c = o.x * o.x + o.y * o.y - k2 * o.z * o.z;
    float t1;
    float t2;
    SolveQuadratic(a, b, c, t1, t2);
    const float z1 = o.z + d.z * t1;
    const float z2 = o.z + d.z * t2;

    float entry;
    float exit;
    bool hit;
    if (z1 > 0.0f && z2 > 0.0f)
        return false;
    if (z1 > 0.0f && z2 < 0.0f) {
        if (z2 < -height)
            return false;
        entry = t2;
        exit = 10000.0f;
        hit = true;
    } else if (z1 < 0.0f && z2 > 0.0f) {
        if (z1 < -height)
            return false;
        entry = 0.0f;
        exit = t1;
        hit = true;
    } else {
        if (z1 < -height)
            return false;
        entry = t1;
        exit = t2;
        hit = t2 > t1;
    }
    if (outEntry)
        *outEntry = entry;
    if (outExit)
        *outExit = exit;
    return hit;
}

bool SphereIntersectsCone(const Sphere& sphere, const Vector3& apex, const Vector3& axis, float halfAngle)
{
    const float s = std::sin(halfAngle);
    const float c = std::cos(halfAngle);
    // Apex moved back along the axis so that the widened cone touches the sphere.
    const Vector3 u = apex - axis * (sphere.radius / s);
    const Vector3 cu = sphere.centre - u;
    if (Dot(axis, cu) < cu.Length() * c)
        return false;
    const Vector3 v = sphere.centre - apex;
    const float length = v.Length();
    if (-Dot(axis, v) >= length * s)
        return length <= sphere.radius;
    return true;
}

float PointConeDistance(const Vector3& p, const Vector3& apex, const Vector3& axis, float halfAngle)
{
    const Vector3 v = p - apex;
    const float l = v.Length();
    float cosine = Dot(axis, v) / (axis.Length() * l);
    // Rounding can carry the cosine of a point on the axis just past 1.
    if (cosine > 1.0f)
        cosine = 1.0f;
    else if (cosine < -1.0f)
        cosine = -1.0f;
    const float theta = std::acos(cosine);
    const float phi = static_cast<float>(std::fabs(static_cast<double>(theta) - static_cast<double>(halfAngle)));
    if (phi >= 1.5707963267948966)
        return l;
    return std::sin(phi) * l;
}

float PointTriangleDistanceSquared(const Vector3& p, const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    // Minimises |p0 + s e0 + t e1 - p|^2 over the triangle s, t >= 0, s + t <= 1, by the
    // region of the (s, t) plane that the unconstrained minimum falls into.
    const Vector3 diff = p0 - p;
    const Vector3 e0 = p1 - p0;
    const Vector3 e1 = p2 - p0;
    const float a00 = Dot(e0, e0);
    const float a01 = Dot(e0, e1);
    const float a11 = Dot(e1, e1);
    const float b0 = Dot(diff, e0);
    const float b1 = Dot(diff, e1);
    const float c = Dot(diff, diff);
    const float det = std::fabs(a00 * a11 - a01 * a01);
    float s = a01 * b1 - a11 * b0;
    float t = a01 * b0 - a00 * b1;
    float sqr;

    // Value of the quadratic at (s, t).
    auto at = [&](float ss, float tt) {
        return ss * (a00 * ss + a01 * tt + 2.0f * b0) + tt * (a01 * ss + a11 * tt + 2.0f * b1) + c;
    };
    // Minimum on the edge s = 0 (t in 0..1) and on the edge t = 0 (s in 0..1).
    auto edgeS0 = [&]() {
        if (b1 >= 0.0f)
            return c;
        if (-b1 >= a11)
            return a11 + 2.0f * b1 + c;
        return b1 * (-b1 / a11) + c;
    };
    auto edgeT0 = [&]() {
        if (b0 >= 0.0f)
            return c;
        if (-b0 >= a00)
            return a00 + 2.0f * b0 + c;
        return b0 * (-b0 / a00) + c;
    };

    if (s + t <= det) {
        if (s < 0.0f) {
            if (t < 0.0f) {
                // Region 4: vertex p0 or one of its two edges.
                sqr = b0 < 0.0f ? edgeT0() : edgeS0();
            } else {
                // Region 3: edge s = 0.
                sqr = edgeS0();
            }
        } else if (t < 0.0f) {
            // Region 5: edge t = 0.
            sqr = edgeT0();
        } else {
            // Region 0: inside.
            const float inv = 1.0f / det;
            s *= inv;
            t *= inv;
            sqr = at(s, t);
        }
    } else if (s < 0.0f) {
        // Region 2: edge s + t = 1 or edge s = 0.
        const float tmp0 = a01 + b0;
        const float tmp1 = a11 + b1;
        if (tmp1 > tmp0) {
            const float numer = tmp1 - tmp0;
            const float denom = a00 - 2.0f * a01 + a11;
            if (numer >= denom) {
                sqr = a00 + 2.0f * b0 + c;
            } else {
                s = numer / denom;
                sqr = at(s, 1.0f - s);
            }
        } else if (tmp1 <= 0.0f) {
            sqr = a11 + 2.0f * b1 + c;
        } else if (b1 >= 0.0f) {
            sqr = c;
        } else {
            sqr = b1 * (-b1 / a11) + c;
        }
    } else if (t < 0.0f) {
        // Region 6: edge s + t = 1 or edge t = 0.
        const float tmp0 = a01 + b1;
        const float tmp1 = a00 + b0;
        if (tmp1 > tmp0) {
            const float numer = tmp1 - tmp0;
            const float denom = a00 - 2.0f * a01 + a11;
            if (numer >= denom) {
                sqr = a11 + 2.0f * b1 + c;
            } else {
                t = numer / denom;
                sqr = at(1.0f - t, t);
            }
        } else if (tmp1 <= 0.0f) {
            sqr = a00 + 2.0f * b0 + c;
        } else if (b0 >= 0.0f) {
            sqr = c;
        } else {
            sqr = b0 * (-b0 / a00) + c;
        }
    } else {
        // Region 1: edge s + t = 1.
        const float numer = a11 + b1 - a01 - b0;
        if (numer <= 0.0f) {
            sqr = a11 + 2.0f * b1 + c;
        } else {
            const float denom = a00 - 2.0f * a01 + a11;
            if (numer >= denom) {
                sqr = a00 + 2.0f * b0 + c;
            } else {
                s = numer / denom;
                sqr = at(s, 1.0f - s);
            }
        }
    }
    return std::fabs(sqr);
}

} // namespace Orvane::Core
