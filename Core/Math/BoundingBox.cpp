#include "Core/Math/BoundingBox.h"

#include "Core/Math/Matrix.h"
#include "Core/Math/Plane.h"

#include <cmath>

namespace Orvane::Core {

static inline float Min(float a, float b) { return b < a ? b : a; }
static inline float Max(float a, float b) { return a < b ? b : a; }
static inline Vector3 Min(const Vector3& a, const Vector3& b) { return {Min(a.x, b.x), Min(a.y, b.y), Min(a.z, b.z)}; }
static inline Vector3 Max(const Vector3& a, const Vector3& b) { return {Max(a.x, b.x), Max(a.y, b.y), Max(a.z, b.z)}; }

// The corner pairs that form the 12 edges: the four around y0, the four around y1 and
// the four joining them.
static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Tolerance of the face hits of line and edge tests.
static constexpr float kFaceTolerance = 0.001f;

BoundingBox BoundingBox::Union(const BoundingBox& a, const BoundingBox& b)
{
    return BoundingBox(Min(a.min, b.min), Max(a.max, b.max));
}

void BoundingBox::Merge(const BoundingBox& other)
{
    min = Min(min, other.min);
    max = Max(max, other.max);
}

BoundingBox BoundingBox::Transformed(const BoundingBox& box, const Matrix4& m)
{
    if (box.min.x == FLT_MAX || box.min.y == FLT_MAX || box.min.z == FLT_MAX || box.max.x == -FLT_MAX ||
        box.max.y == -FLT_MAX || box.max.z == -FLT_MAX)
        return box;
    Vector3 corners[8];
    box.GetCorners(corners);
    BoundingBox result;
    for (const Vector3& c : corners) {
        const Vector3 p = TransformPoint(c, m);
        result.min = Min(result.min, p);
        result.max = Max(result.max, p);
    }
    return result;
}

void BoundingBox::TransformCorners(const Matrix4& m)
{
    min = TransformPoint(min, m);
    max = TransformPoint(max, m);
}

void BoundingBox::GetCorners(Vector3 corners[8]) const
{
    const float x0 = min.x, y0 = min.y, z0 = min.z;
    const float x1 = max.x, y1 = max.y, z1 = max.z;
    corners[0] = {x0, y0, z0};
    corners[1] = {x0, y0, z1};
    corners[2] = {x1, y0, z1};
    corners[3] = {x1, y0, z0};
    corners[4] = {x0, y1, z0};
    corners[5] = {x0, y1, z1};
    corners[6] = {x1, y1, z1};
    corners[7] = {x1, y1, z0};
}

bool BoundingBox::Intersects(const BoundingBox& o) const
{
    if (min.x > o.max.x || o.min.x > max.x)
        return false;
    if (min.y > o.max.y || o.min.y > max.y)
        return false;
    if (min.z > o.max.z || o.min.z > max.z)
        return false;
    return true;
}

bool BoundingBox::Contains(const Vector3& p) const
{
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
}

// Clears the outcode bits of the clip planes that a clip-space point lies strictly
// inside; bits 1..32 are left, right, bottom, top, near, far.
static inline void ClearOutcodes(unsigned& mask, const Vector4& c)
{
    if (c.x > -c.w)
        mask &= ~1u;
    if (c.w > c.x)
        mask &= ~2u;
    if (c.y > -c.w)
        mask &= ~4u;
    if (c.w > c.y)
        mask &= ~8u;
    if (c.z > 0.0f)
        mask &= ~16u;
    if (c.w > c.z)
        mask &= ~32u;
}

bool BoundingBox::IsVisible(const Matrix4& viewProjection) const
{
    Vector3 corners[8];
    GetCorners(corners);
    unsigned mask = 63;
    for (const Vector3& c : corners)
        ClearOutcodes(mask, TransformVector4(Vector4(c, 1.0f), viewProjection));
    return mask == 0;
}

float BoundingBox::DistanceFromOrigin(const Matrix4& m) const
{
    const BoundingBox b = Transformed(*this, m);
    if (b.min.x <= 0.0f && 0.0f <= b.max.x && b.min.y <= 0.0f && 0.0f <= b.max.y && b.min.z <= 0.0f &&
        0.0f <= b.max.z)
        return 0.0f;
    Vector3 corners[8];
    b.GetCorners(corners);
    float best = corners[0].Length();
    for (int i = 1; i < 8; ++i) {
        const float d = corners[i].Length();
        if (d < best)
            best = d;
    }
    return best;
}

bool BoundingBox::IntersectRay(const Vector3& o, const Vector3& d, float* outNear, float* outFar) const
{
    if (Contains(o)) {
        if (outNear)
            *outNear = 0.0f;
        if (outFar)
            *outFar = FLT_MAX;
        return true;
    }

    float tNear = 0.0f;
    float tFar = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float inv = 1.0f / d[axis];
        float t0 = (min[axis] - o[axis]) * inv;
        float t1 = (max[axis] - o[axis]) * inv;
        if (t0 > t1) {
            const float t = t0;
            t0 = t1;
            t1 = t;
        }
        if (axis == 0) {
            // A not-a-number slab (0 x infinity) fails both tests and is widened too.
            tNear = t0 > -FLT_MAX ? t0 : -FLT_MAX;
            tFar = t1 < FLT_MAX ? t1 : FLT_MAX;
        } else {
            if (t0 > tNear)
                tNear = t0;
            if (t1 < tFar)
                tFar = t1;
        }
        if (tNear > tFar || tFar < 0.0f)
            return false;
    }
    if (outNear)
        *outNear = tNear;
    if (outFar)
        *outFar = tFar;
    return true;
}

void BoundingBox::ProjectToScreen(const Matrix4& viewProjection, Vector3& outMin, Vector3& outMax,
                                  float* outMinW) const
{
    Vector3 corners[8];
    GetCorners(corners);
    Vector3 lo(FLT_MAX, FLT_MAX, FLT_MAX);
    Vector3 hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    float minW = FLT_MAX;
    for (const Vector3& c : corners) {
        const Vector4 p = TransformVector4(Vector4(c, 1.0f), viewProjection);
        if (p.w < minW)
            minW = p.w;
        const float w = p.w < 0.0f ? 1e-5f : p.w;
        const Vector3 s(p.x / w, p.y / w, p.z / w);
        lo = Min(lo, s);
        hi = Max(hi, s);
    }
    // The bound always covers the whole clip range.
    outMin = Min(lo, Vector3(-1.0f, -1.0f, 0.0f));
    outMax = Max(hi, Vector3(1.0f, 1.0f, 1.0f));
    if (outMinW)
        *outMinW = minW;
}

bool BoundingBox::Overlaps(const BoundingBox& b) const
{
    for (int axis = 0; axis < 3; ++axis) {
        const float p = b.min[axis] - max[axis];
        const float q = min[axis] - b.max[axis];
        if ((p < 0.0f && q > 0.0f) || (q < 0.0f && p > 0.0f))
            return false;
    }
    return true;
}

Sphere BoundingBox::ToSphere() const
{
    const Vector3 centre = (min + max) * 0.5f;
    return Sphere(centre, (max - centre).Length());
}

bool BoundingBox::IntersectsSphere(const Sphere& sphere) const { return IntersectsSphere(sphere.centre, sphere.radius); }

bool BoundingBox::IntersectsSphere(const Vector3& centre, float radius) const
{
    const Vector3 r(radius, radius, radius);
    return BoundingBox(min - r, max + r).Contains(centre);
}

void BoundingBox::FacePlanes(Plane planes[6]) const
{
    const Vector3 normals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int k = 0; k < 6; ++k) {
        const Vector3& c = (k & 1) ? max : min;
        planes[k] = Plane(normals[k], Dot(normals[k], c));
    }
}

// The line p0 + (p1 - p0) t against the faces of the box; hits are kept within the box
// grown by the face tolerance and, when `segment` is set, for 0 <= t <= 1 only. Without
// an output the first hit answers; with one the hit of smallest t is written.
static bool LineHitsFaces(const BoundingBox& box, const Vector3& p0, const Vector3& p1, bool segment,
                          Vector3* outHit)
{
    Plane planes[6];
    box.FacePlanes(planes);
    const Vector3 tol(kFaceTolerance, kFaceTolerance, kFaceTolerance);
    const BoundingBox grown(box.min - tol, box.max + tol);
    const Vector3 dir = p1 - p0;
    bool found = false;
    float bestT = FLT_MAX;
    for (const Plane& plane : planes) {
        const float denominator = Dot(plane.n, dir);
        if (denominator == 0.0f)
            continue;
        const float t = (plane.d - Dot(plane.n, p0)) / denominator;
        if (segment && (t < 0.0f || t > 1.0f))
            continue;
        const Vector3 hit = p0 + dir * t;
        if (!grown.Contains(hit))
            continue;
        if (!outHit)
            return true;
        if (!found || t < bestT) {
            bestT = t;
            *outHit = hit;
        }
        found = true;
    }
    return found;
}

bool BoundingBox::IntersectLine(const Vector3& p0, const Vector3& p1, Vector3* outHit) const
{
    return LineHitsFaces(*this, p0, p1, false, outHit);
}

// Transformed corners and their plane values n . p + d; answers the index of the value
// nearest to 0 (the first on ties).
static int EvaluateCorners(const BoundingBox& box, const Matrix4& m, const Plane& plane, Vector3 corners[8],
                           float values[8])
{
    box.GetCorners(corners);
    int nearest = 0;
    for (int i = 0; i < 8; ++i) {
        corners[i] = TransformPoint(corners[i], m);
        values[i] = Dot(plane.n, corners[i]) + plane.d;
        if (std::fabs(values[i]) < std::fabs(values[nearest]))
            nearest = i;
    }
    return nearest;
}

bool BoundingBox::CornersVsPlane(const Matrix4& m, const Plane& plane, Vector3& outNearest) const
{
    Vector3 corners[8];
    float values[8];
    const int nearest = EvaluateCorners(*this, m, plane, corners, values);
    outNearest = corners[nearest];
    for (int i = 1; i < 8; ++i)
        if ((values[i] > 0.0f) != (values[i - 1] > 0.0f))
            return true;
    return false;
}

bool BoundingBox::CornersVsPlane(const Matrix4& m, const Plane& plane, Vector3& outNearest,
                                 int& outNearestIndex) const
{
    Vector3 corners[8];
    float values[8];
    const int nearest = EvaluateCorners(*this, m, plane, corners, values);
    outNearest = corners[nearest];
    outNearestIndex = nearest;
    for (float v : values)
        if (v < 0.0f)
            return true;
    return false;
}

// A contact point (in the target's world space) of the source box with the target box:
// the last source corner inside the target, failing that the first source edge that
// crosses the target's faces. toTarget takes source-local points into the target's frame.
static bool ContactOn(const BoundingBox& target, const Matrix4& targetWorld, const BoundingBox& source,
                      const Matrix4& toTarget, Vector3& contact)
{
    Vector3 corners[8];
    source.GetCorners(corners);
    bool found = false;
    for (Vector3& c : corners) {
        c = TransformPoint(c, toTarget);
        if (target.Contains(c)) {
            contact = TransformPoint(c, targetWorld);
            found = true;
        }
    }
    if (found)
        return true;
    for (const auto& edge : kEdges) {
        Vector3 hit;
        if (LineHitsFaces(target, corners[edge[0]], corners[edge[1]], true, &hit)) {
            contact = TransformPoint(hit, targetWorld);
            return true;
        }
    }
    return false;
}

bool BoundingBox::IntersectsOriented(const BoundingBox& a, const Matrix4& worldA, const BoundingBox& b,
                                     const Matrix4& worldB, Vector3* contactOnA, Vector3* contactOnB)
{
    const Matrix4 aToB = worldA * Matrix4::Inverse(worldB);
    const Matrix4 bToA = worldB * Matrix4::Inverse(worldA);
    Vector3 onA;
    Vector3 onB;
    const bool hitB = ContactOn(b, worldB, a, aToB, onB);
    const bool hitA = ContactOn(a, worldA, b, bToA, onA);
    if (hitA && contactOnA)
        *contactOnA = onA;
    if (hitB && contactOnB)
        *contactOnB = onB;
    return hitA || hitB;
}

bool BoundingBox::IntersectsOBB(const Vector3& halfA, const Vector3& centreA, const Matrix3& rotationA,
                                const Vector3& halfB, const Vector3& centreB, const Matrix3& rotationB)
{
    const Vector3 a[3] = {{rotationA.m[0][0], rotationA.m[0][1], rotationA.m[0][2]},
                          {rotationA.m[1][0], rotationA.m[1][1], rotationA.m[1][2]},
                          {rotationA.m[2][0], rotationA.m[2][1], rotationA.m[2][2]}};
    const Vector3 b[3] = {{rotationB.m[0][0], rotationB.m[0][1], rotationB.m[0][2]},
                          {rotationB.m[1][0], rotationB.m[1][1], rotationB.m[1][2]},
                          {rotationB.m[2][0], rotationB.m[2][1], rotationB.m[2][2]}};
    const Vector3 t = centreB - centreA;

    auto separated = [&](const Vector3& axis) {
        const float ra = halfA.x * std::fabs(Dot(a[0], axis)) + halfA.y * std::fabs(Dot(a[1], axis)) +
                         halfA.z * std::fabs(Dot(a[2], axis));
        const float rb = halfB.x * std::fabs(Dot(b[0], axis)) + halfB.y * std::fabs(Dot(b[1], axis)) +
                         halfB.z * std::fabs(Dot(b[2], axis));
        return std::fabs(Dot(t, axis)) > ra + rb;
    };

    for (const Vector3& axis : a)
        if (separated(axis))
            return false;
    for (const Vector3& axis : b)
        if (separated(axis))
            return false;
    for (const Vector3& u : a)
        for (const Vector3& v : b)
            if (separated(Cross(u, v)))
                return false;
    return true;
}

bool BoundingBox::FrustumDepthRange(const Matrix4& viewProjection, const Matrix4& depthMatrix, float& minDepth,
                                    float& maxDepth) const
{
    Vector3 corners[8];
    GetCorners(corners);
    unsigned mask = 63;
    for (const Vector3& c : corners)
        ClearOutcodes(mask, TransformVector4(Vector4(c, 1.0f), viewProjection));
    // Only the side planes count here.
    if ((mask & 15u) != 0)
        return false;
    const auto& m = depthMatrix.m;
    for (const Vector3& c : corners) {
        const float depth = c.x * m[0][2] + c.y * m[1][2] + c.z * m[2][2] + m[3][2];
        if (depth < minDepth)
            minDepth = depth;
        if (depth > maxDepth)
            maxDepth = depth;
    }
    return true;
}

void BoundingBox::CornerDistanceRange(const Vector3& p, float& minDistance, float& maxDistance) const
{
    Vector3 corners[8];
    GetCorners(corners);
    for (const Vector3& c : corners) {
        const float d = (c - p).Length();
        if (d < minDistance)
            minDistance = d;
        if (d > maxDistance)
            maxDistance = d;
    }
}

Vector3 BoundingBox::NearestCorner(const Vector3& p) const
{
    Vector3 corners[8];
    GetCorners(corners);
    int best = 0;
    float bestD = (corners[0] - p).LengthSquared();
    for (int i = 1; i < 8; ++i) {
        const float d = (corners[i] - p).LengthSquared();
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return corners[best];
}

Vector3 BoundingBox::FarthestCorner(const Vector3& p) const
{
    Vector3 corners[8];
    GetCorners(corners);
    int best = 0;
    float bestD = (corners[0] - p).LengthSquared();
    for (int i = 1; i < 8; ++i) {
        const float d = (corners[i] - p).LengthSquared();
        // Corner 1 wins a tie with corner 0; later ties keep the earlier corner.
        if (d > bestD || (i == 1 && d == bestD)) {
            bestD = d;
            best = i;
        }
    }
    return corners[best];
}

} // namespace Orvane::Core
