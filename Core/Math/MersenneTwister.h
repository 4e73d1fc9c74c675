#pragma once
// MT19937 (standard twist and tempering) with its own seeding, which is not the
// standard library's: state[0] = seed | 1, state[i] = state[i - 1] x 69069. The state
// belongs to its user; nothing here is shared.

#include <cstdint>

namespace Orvane::Core {

struct MersenneTwister {
    static constexpr uint32_t state_size = 624;

    uint32_t m_index;
    uint32_t m_state[state_size];

    // Seeded with 0, so that a twister used before its owner seeds it still draws.
    MersenneTwister() { Seed(0); }

    void Seed(uint32_t seed);

    // One tempered 32-bit draw.
    uint32_t Next();

    // A normal value mean + deviation x z by the polar method over pairs of draws;
    // the second value of each pair is discarded.
    float Gaussian(float mean, float deviation);
};

} // namespace Orvane::Core
