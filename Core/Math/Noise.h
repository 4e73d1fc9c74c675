#pragma once
// Coherent noise on the CPU.
//
// Noise: classic Perlin gradient noise in one to four dimensions with its fractal sums.
// The tables are drawn with the arithmetic of the shared linear congruential generator
// (Random.h), so a seed always gives the same field; seeding leaves the shared state
// where the drawing stopped.
//
// HashNoise: gradient noise with the quintic fade over small tables that the counter
// hash (HashRandom.h) fills, owned by their users.
//
// IntNoise / ValueNoise3: a lattice value noise from an integer hash.

#include "Core/Math/Vector.h"

#include <cstdint>

namespace Orvane::Core {

class Noise {
public:
    Noise();
    ~Noise();

    // Fills every table from the seed (re-seeding rebuilds them from scratch) and
    // moves the shared random state to where the drawing stopped.
    void Seed(int32_t seed);

    void SetAmplitudeDivisor(float divisor) { m_amplitudeDivisor = divisor; }
    void SetFrequencyMultiplier(float multiplier) { m_frequencyMultiplier = multiplier; }
    // Accepted only for 1 <= n <= 32; other values are ignored.
    void SetOctaves(uint32_t n);

    float GetAmplitudeDivisor() const { return m_amplitudeDivisor; }
    float GetFrequencyMultiplier() const { return m_frequencyMultiplier; }
    uint32_t GetOctaves() const { return m_octaves; }

    // One octave, roughly in [-1, 1]; 0 at every lattice point. Coordinates are
    // meant to stay above -4096; below it the result is still finite for finite input.
    float Noise1(float x) const;
    float Noise2(float x, float y) const;
    float Noise3(float x, float y, float z) const;
    float Noise4(float x, float y, float z, float w) const;

    // Sum over the octaves of noise(p) / d, p multiplied by the frequency multiplier
    // and d by the amplitude divisor after each octave (d starts at 1).
    float Fractal1(float x) const;
    float Fractal2(float x, float y) const;
    float Fractal3(float x, float y, float z) const;
    float Fractal4(float x, float y, float z, float w) const;

    // The tables (514 entries each: 256 and copies of the first 258).
    static constexpr int table_size = 514;
    const int32_t* GetPermutation() const { return m_permutation; }
    const float* GetGradients1() const { return m_gradients1; }
    const float* GetGradients2() const { return &m_gradients2[0][0]; }
    const float* GetGradients3() const { return &m_gradients3[0][0]; }
    const float* GetGradients4() const { return &m_gradients4[0][0]; }

private:
    float m_amplitudeDivisor;
    float m_frequencyMultiplier;
    uint32_t m_octaves;
    int32_t m_permutation[table_size];
    float m_gradients4[table_size][4];
    float m_gradients3[table_size][3];
    float m_gradients2[table_size][2];
    float m_gradients1[table_size];
};

namespace HashNoise {

// 256 unit vectors followed by a permutation of 0..255 (the layout of the head of
// RandomRotationTable).
struct Gradients3 {
    Vector3 m_vectors[256];
    int32_t m_permutation[256];
};

struct Gradients4 {
    Vector4 m_vectors[256];
    int32_t m_permutation[256];
};

// Entry k = cos(2 pi k / 256), shuffled with the seed.
void Table1(float* table, uint32_t seed);
// Entry k = (cos, sin) of 2 pi k / 256, shuffled as pairs with the seed.
void Table2(Vector2* table, uint32_t seed);
// 256 hashed unit vectors, identity permutation, vectors shuffled.
void Table3(Gradients3& table, uint32_t seed);
// 256 hashed unit 4-vectors, the permutation 0..255 shuffled.
void Table4(Gradients4& table, uint32_t seed);

// One octave over a hash-seeded table; 0 at every lattice point.
float Noise1(const float* table, float x);
float Noise2(const Vector2* table, float x, float y);
float Noise3(const Vector3* vectors, const int32_t* permutation, float x, float y, float z);
float Noise4(const Gradients4& table, float x, float y, float z, float w);

inline float Noise3(const Gradients3& table, float x, float y, float z)
{
    return Noise3(table.m_vectors, table.m_permutation, x, y, z);
}

} // namespace HashNoise

// Lattice hash as a float in [0, 2^31).
float IntNoise(int32_t n);

// Trilinear value noise in (-1, 1]: at a lattice point 1 - IntNoise(n) / 2^30.
float ValueNoise3(float x, float y, float z, int32_t seed);

// Four octaves of ValueNoise3 with seed 0.
float ValueNoise3Fractal(float x, float y, float z);

// floor(x) as an int, saturated at the int range; NaN gives 0.
int FloorToInt(float x);

// (b - a) t + a.
inline float Lerp(float t, float a, float b)
{
    return (b - a) * t + a;
}

// (3 - 2t) t^2.
inline float SmoothStep(float t)
{
    return (3.0f - 2.0f * t) * (t * t);
}

} // namespace Orvane::Core
