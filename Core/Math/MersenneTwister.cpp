#include "Core/Math/MersenneTwister.h"

#include <cmath>

namespace Orvane::Core {

void MersenneTwister::Seed(uint32_t seed)
{
    m_state[0] = seed | 1u;
    for (uint32_t i = 1; i < state_size; ++i)
        m_state[i] = m_state[i - 1] * 69069u;
    m_index = state_size;
}

uint32_t MersenneTwister::Next()
{
    if (m_index >= state_size) {
        for (uint32_t i = 0; i < state_size; ++i) {
            const uint32_t y = (m_state[i] & 0x80000000u) | (m_state[(i + 1) % state_size] & 0x7FFFFFFFu);
            m_state[i] = m_state[(i + 397) % state_size] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
        }
        m_index = 0;
    }
    uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

float MersenneTwister::Gaussian(float mean, float deviation)
{
    float a1, a2, s;
    do {
        a1 = static_cast<float>(Next()) * 0x1p-32f * 2.0f - 1.0f;
        a2 = static_cast<float>(Next()) * 0x1p-32f * 2.0f - 1.0f;
        s = a1 * a1 + a2 * a2;
        // s = 0 (both draws at the centre) would make the factor infinite and the
        // value not a number: such a pair is drawn again too.
    } while (s >= 1.0f || s == 0.0f);
    return std::sqrt(-2.0f * std::log(s) / s) * a1 * deviation + mean;
}

} // namespace Orvane::Core
