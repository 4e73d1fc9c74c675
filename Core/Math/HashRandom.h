#pragma once
// Stateless counter hash: reproducible values derived from an integer counter that the
// caller holds. A value derived from counter k never depends on earlier calls; the
// generators read k from the counter and advance it by what they used. All arithmetic
// is unsigned 32-bit (modulo 2^32).

#include "Core/Math/Vector.h"

#include <cstdint>

namespace Orvane::Core::HashRandom {

// The hash h(k).
inline uint32_t Hash(uint32_t k)
{
    uint32_t b = (k ^ 0xBC602Fu) * 0x9E3779B9u;
    b = b ^ (b << 6) ^ (b >> 26);
    b = b * 0x9E3779B9u;
    return b + ((b << 5) ^ (b >> 12));
}

// u(k) = h(k) x 2^-32 as a float. The conversion to float can round the largest
// hashes up to 1.
inline float Unit(uint32_t k)
{
    return static_cast<float>(Hash(k)) * 0x1p-32f;
}

// Four floats h(k) x (b - a) x 2^-32 + a for k = counter .. counter + 3; counter += 4.
Vector4 Uniform4(uint32_t& counter, float a, float b);

// A unit vector by rejection from the cube [-1, 1]^3 (three counters per attempt).
Vector3 UnitVector3(uint32_t& counter);

// A unit 4-vector by rejection from Uniform4(-1, 1).
Vector4 UnitVector4(uint32_t& counter);

// A direction on the upper hemisphere with z uniform in [0, 1]; counter += 2.
Vector3 HemisphereDirection(uint32_t& counter);

// Shuffles 256 elements (of one, two or three words): for j = 1 .. 255, element j
// swaps with element h(seed + j - 1) mod (j + 1).
template <typename T>
void Shuffle(T* elements, uint32_t seed)
{
    for (uint32_t j = 1; j < 256; ++j) {
        const uint32_t k = Hash(seed + j - 1) % (j + 1);
        const T swap = elements[j];
        elements[j] = elements[k];
        elements[k] = swap;
    }
}

// Latin-hypercube pairs in the x and y of n entries (z is not written): each axis
// holds every value 0, 1/n, 2/n, ... once, independently permuted, without jitter.
void StratifiedPairs(uint32_t n, Vector3* entries, uint32_t& counter);

// Stratified pairs mapped to cosine-weighted directions on the upper hemisphere.
void CosineHemisphere(Vector3* entries, uint32_t n, uint32_t seed);

// Stratified pairs mapped to directions uniform on the sphere.
void UniformSphere(Vector3* entries, uint32_t n, uint32_t seed);

// Spreads n random points on the unit sphere by pushing the closest pair apart once
// per iteration. Answers the length of the last moved point before renormalisation
// (0 when nothing moved).
float RelaxSphere(Vector3* points, uint32_t n, uint32_t iterations);

// The same on the upper hemisphere (z >= 0), with fixed push factors.
float RelaxHemisphere(Vector3* points, uint32_t n, uint32_t iterations);

} // namespace Orvane::Core::HashRandom
