#include "Core/Math/RandomRotationTable.h"

#include "Core/Math/HashRandom.h"

#include <cmath>

namespace Orvane::Core {

static_assert(sizeof(RandomRotationTable) == 2816 * 4);
static_assert(sizeof(RandomRotationTable2D) == 1280 * 4);

namespace {

// Angular speed in radians per unit of time from u in [0, 1]: uniform in
// [1 - v/2, 1 + v/2] turns.
float Speed(float u, float variation)
{
    const float high = 1.0f + variation / 2.0f;
    const float low = 1.0f - variation / 2.0f;
    return (u * (high - low) + low) * 6.2831855f;
}

} // namespace

void RandomRotationTable::Init(int32_t seed, float variation)
{
    uint32_t counter = static_cast<uint32_t>(seed);
    for (int i = 0; i < 256; ++i) {
        m_current[i] = HashRandom::UnitVector3(counter);
        m_permutation[i] = i;
    }
    HashRandom::Shuffle(m_current, counter);

    uint32_t counter2 = static_cast<uint32_t>(seed) + 2048u;
    for (int i = 0; i < 256; ++i) {
        m_base[i] = m_current[i];
        m_axis[i] = HashRandom::UnitVector3(counter2);
        m_speed[i] = Speed(HashRandom::Unit(counter2), variation);
        counter2 += 1;
    }
}

void RandomRotationTable::Update(float time)
{
    for (int i = 0; i < 256; ++i) {
        const float angle = time * m_speed[i];
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const Vector3& base = m_base[i];
        const Vector3& axis = m_axis[i];
        const float along = Dot(axis, base) * (1.0f - c);
        m_current[i] = base * c + Cross(axis, base) * s + axis * along;
    }
}

void RandomRotationTable2D::Init(int32_t seed, float variation)
{
    for (int k = 0; k < 256; ++k) {
        const float angle = static_cast<float>(k) * 6.2831855f / 256.0f;
        m_current[k] = Vector2(std::cos(angle), std::sin(angle));
    }
    const uint32_t s = static_cast<uint32_t>(seed);
    HashRandom::Shuffle(m_current, s);
    for (uint32_t k = 0; k < 256; ++k) {
        m_base[k] = m_current[k];
        m_speed[k] = Speed(HashRandom::Unit(s + 256u + k), variation);
    }
}

void RandomRotationTable2D::Update(float time)
{
    for (int i = 0; i < 256; ++i) {
        const float angle = time * m_speed[i];
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const Vector2& b = m_base[i];
        m_current[i] = Vector2(b.x * c + b.y * s, b.y * c - b.x * s);
    }
}

} // namespace Orvane::Core
