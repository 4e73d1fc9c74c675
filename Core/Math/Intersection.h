#pragma once
// Small geometric tests: rays against spheres, triangles and cones, points against cones
// and triangles, and the quadratic solver they share. Single precision throughout.

#include "Core/Math/BoundingBox.h"
#include "Core/Math/Vector.h"

namespace Orvane::Core {

struct Ray {
    Vector3 origin;
    Vector3 direction;
};

// The direction is taken as unit length. A tangent ray misses.
bool RayHitsSphere(const Vector3& origin, const Vector3& direction, const Sphere& sphere);
// As RayHitsSphere; outDistance receives the entry distance, or the exit distance when
// the entry lies behind the origin (origin inside).
bool RayHitsSphereAt(const Vector3& origin, const Vector3& direction, const Sphere& sphere,
                     float* outDistance = nullptr);

// One-sided: a ray whose origin lies behind the triangle's plane (normal
// (p1 - p0) x (p2 - p0)) misses, as does a ray parallel to the plane. outT receives the
// ray parameter of the plane hit; the hit point must lie inside or on the edges.
bool RayIntersectTriangle(const Vector3& origin, const Vector3& direction, const Vector3& p0, const Vector3& p1,
                          const Vector3& p2, float* outT = nullptr);
bool RayIntersectTriangle(const Ray& ray, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                          float* outT = nullptr);

// Ray against the double cone x^2 + y^2 = (k z)^2 around the z axis, cut at z = -height.
// Writes the entry and exit parameters on a hit (an unbounded exit is 10000).
bool RayIntersectCone(const Vector3& origin, const Vector3& direction, float slope, float height,
                      float* outEntry = nullptr, float* outExit = nullptr);

// Sphere against a cone (apex, unit axis, half-angle in radians).
bool SphereIntersectsCone(const Sphere& sphere, const Vector3& apex, const Vector3& axis, float halfAngle);

// Distance from p to the surface of a cone (apex, axis of any length, half-angle).
float PointConeDistance(const Vector3& p, const Vector3& apex, const Vector3& axis, float halfAngle);

// Squared distance from p to the triangle (p0, p1, p2).
float PointTriangleDistanceSquared(const Vector3& p, const Vector3& p0, const Vector3& p1, const Vector3& p2);

// Roots of a x^2 + b x + c = 0 in ascending order; a negative discriminant gives 0, 0.
void SolveQuadratic(float a, float b, float c, float& root0, float& root1);

} // namespace Orvane::Core
