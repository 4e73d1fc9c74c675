#pragma once
// The process-wide linear congruential generator: the arithmetic of the C run time's
// rand (state x 214013 + 2531011 modulo 2^32, bits 16 and up of the new state), so
// that a seed gives the same sequence on every machine. The gradient-noise tables
// are drawn with the same arithmetic and leave the shared state where they stopped.
//
// The state and the Gaussian pair cache are process-wide and unlocked: two threads
// drawing at once interleave the sequence.

#include <cstdint>

namespace Orvane::Core {

// Advances the shared state and answers (state >> 16) & 0x7FFF, 0..32767.
int Random();

// Sets the shared state (the Gaussian pair cache is left as it is).
void RandomSeed(int32_t seed);

// One draw r: r / 32767 x (b - a) + a.
float RandomFloat(float a, float b);

// One draw r: a + r mod (b - a + 1). When b is a - 1 the range is empty: the draw
// still happens, so the sequence stays aligned, and the answer is a.
int RandomInt(int a, int b);

// Standard normal value by the polar method. Every other call answers the second
// value of the pair the previous call generated, without drawing.
float RandomGaussian();

} // namespace Orvane::Core
