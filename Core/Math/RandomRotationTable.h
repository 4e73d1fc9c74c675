#pragma once
// Tables of 256 unit vectors that each turn about their own random axis at their own
// speed, seeded by the counter hash (the rotating gradients of the curl-noise nodes).
// The first 1,024 words (current vectors, then a permutation of 0..255) have the
// layout of the hashed 3D noise gradient table, so the noise can sample the table
// directly.

#include "Core/Math/Vector.h"

#include <cstdint>

namespace Orvane::Core {

struct RandomRotationTable {
    Vector3 m_current[256];
    int32_t m_permutation[256];
    Vector3 m_base[256];
    float m_speed[256];     // radians per unit of time
    Vector3 m_axis[256];

    // Random unit vectors (shuffled), identity permutation, random axes and speeds
    // uniform in [1 - v/2, 1 + v/2] turns per unit of time.
    void Init(int32_t seed, float variation);

    // Turns every base vector about its axis by time x speed into the current vectors.
    void Update(float time);
};

struct RandomRotationTable2D {
    Vector2 m_current[256];
    Vector2 m_base[256];
    float m_speed[256];

    // The 256 unit vectors at angles 2 pi k / 256, shuffled, with random speeds as in
    // the 3D table.
    void Init(int32_t seed, float variation);
    void Update(float time);
};

} // namespace Orvane::Core
