#include "Core/Math/HashRandom.h"

#include <cmath>

namespace Orvane::Core::HashRandom {

namespace {

float DistanceSquared(const Vector3& a, const Vector3& b)
{
    const Vector3 d = b - a;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Divides by the length unless that is 0.
void NormaliseUnlessZero(Vector3& v)
{
    const float length = v.Length();
    if (length != 0.0f) {
        v.x /= length;
        v.y /= length;
        v.z /= length;
    }
}

// Start points of the relaxations: three counters per point from 1, z mapped to
// [-1, 1] for the sphere and kept in [0, 1] for the hemisphere; no rejection.
void RandomStartPoints(Vector3* points, uint32_t n, bool hemisphere)
{
    uint32_t k = 1;
    for (uint32_t i = 0; i < n; ++i, k += 3) {
        Vector3 p(Unit(k) * 2.0f - 1.0f, Unit(k + 1) * 2.0f - 1.0f,
                  hemisphere ? Unit(k + 2) : Unit(k + 2) * 2.0f - 1.0f);
        NormaliseUnlessZero(p);
        points[i] = p;
    }
}

// The closest pair i < j by exhaustive search in index order, starting from (0, 1);
// the first pair found keeps a tie.
void ClosestPair(const Vector3* points, uint32_t n, uint32_t& bestI, uint32_t& bestJ)
{
    bestI = 0;
    bestJ = 1;
    float best = DistanceSquared(points[0], points[1]);
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = i + 1; j < n; ++j) {
            const float d = DistanceSquared(points[i], points[j]);
            if (d < best) {
                best = d;
                bestI = i;
                bestJ = j;
            }
        }
    }
}

} // namespace

Vector4 Uniform4(uint32_t& counter, float a, float b)
{
    float v[4];
    for (float& f : v)
        f = static_cast<float>(Hash(counter++)) * (b - a) * 0x1p-32f + a;
    return {v[0], v[1], v[2], v[3]};
}

Vector3 UnitVector3(uint32_t& counter)
{
    Vector3 v;
    float lengthSquared;
    do {
        v.x = Unit(counter) * 2.0f - 1.0f;
        v.y = Unit(counter + 1) * 2.0f - 1.0f;
        v.z = Unit(counter + 2) * 2.0f - 1.0f;
        counter += 3;
        lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
    } while (lengthSquared > 1.0f || lengthSquared == 0.0f);
    const float length = std::sqrt(lengthSquared);
    return {v.x / length, v.y / length, v.z / length};
}

Vector4 UnitVector4(uint32_t& counter)
{
    Vector4 v;
    float lengthSquared;
    do {
        v = Uniform4(counter, -1.0f, 1.0f);
        lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w;
    } while (lengthSquared > 1.0f || lengthSquared == 0.0f);
    const float k = 1.0f / std::sqrt(lengthSquared);
    return {v.x * k, v.y * k, v.z * k, v.w * k};
}

Vector3 HemisphereDirection(uint32_t& counter)
{
    const float z = Unit(counter);
    const float r = std::sqrt(1.0f - z * z);
    const float phi = (2.0f * Unit(counter + 1) - 1.0f) * 3.1415927f;
    counter += 2;
    return {std::cos(phi) * r, std::sin(phi) * r, z};
}

void StratifiedPairs(uint32_t n, Vector3* entries, uint32_t& counter)
{
    if (n == 0)
        return;
    const float step = 1.0f / static_cast<float>(n);
    float c = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        entries[i].x = c;
        entries[i].y = c;
        c += step;
    }
    // u can round up to 1, which would pick index n: such an index is n - 1.
    const auto pick = [n](uint32_t k) {
        const float f = std::floor(Unit(k) * static_cast<float>(n));
        const uint32_t index = static_cast<uint32_t>(f);
        return index < n ? index : n - 1;
    };
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t k = pick(counter++);
        const float x = entries[i].x;
        entries[i].x = entries[k].x;
        entries[k].x = x;
        const uint32_t k2 = pick(counter++);
        const float y = entries[i].y;
        entries[i].y = entries[k2].y;
        entries[k2].y = y;
    }
}

void CosineHemisphere(Vector3* entries, uint32_t n, uint32_t seed)
{
    StratifiedPairs(n, entries, seed);
    for (uint32_t i = 0; i < n; ++i) {
        const float u = entries[i].x;
        const float v = entries[i].y;
        const float r = std::sqrt(1.0f - u);
        entries[i] = Vector3(std::cos(6.2831855f * v) * r, std::sin(6.2831855f * v) * r, std::sqrt(u));
    }
}

void UniformSphere(Vector3* entries, uint32_t n, uint32_t seed)
{
    StratifiedPairs(n, entries, seed);
    for (uint32_t i = 0; i < n; ++i) {
        const float z = 2.0f * entries[i].x - 1.0f;
        const float r = std::sqrt(1.0f - z * z);
        const float phi = entries[i].y * 2.0f * 3.1415927f;
        entries[i] = Vector3(std::cos(phi) * r, std::sin(phi) * r, z);
    }
}

float RelaxSphere(Vector3* points, uint32_t n, uint32_t iterations)
{
    RandomStartPoints(points, n, false);
    if (n < 2)
        return 0.0f;
    const float w = (3.14f / std::sqrt(static_cast<float>(n))) * 0.5f;
    float lastLength = 0.0f;
    for (uint32_t it = 0; it < iterations; ++it) {
        uint32_t i, j;
        ClosestPair(points, n, i, j);
        const Vector3 pi = points[i];
        const Vector3 d = points[j] - pi;
        points[j] = pi + d * (1.0f + w);
        points[i] = pi - d * w;
        NormaliseUnlessZero(points[j]);
        lastLength = points[i].Length();
        NormaliseUnlessZero(points[i]);
    }
    return lastLength;
}

float RelaxHemisphere(Vector3* points, uint32_t n, uint32_t iterations)
{
    RandomStartPoints(points, n, true);
    if (n < 2)
        return 0.0f;
    float lastLength = 0.0f;
    for (uint32_t it = 0; it < iterations; ++it) {
        uint32_t i, j;
        ClosestPair(points, n, i, j);
        const Vector3 pi = points[i];
        const Vector3 d = points[j] - pi;
        Vector3 newJ = pi + d * 1.01f;
        Vector3 newI = pi - d * 0.01f;
        if (newJ.z < 0.0f)
            newJ.z = 0.0f;
        if (newI.z < 0.0f)
            newI.z = 0.0f;
        NormaliseUnlessZero(newJ);
        lastLength = newI.Length();
        NormaliseUnlessZero(newI);
        points[j] = newJ;
        points[i] = newI;
    }
    return lastLength;
}

} // namespace Orvane::Core::HashRandom
