#pragma once
// The constant buffer of 256 Poisson-disc sample offsets (four floats each: x, y in the
// unit disc, then 0, 0) that soft shadows of spot lights and the post effects sample with.
// One instance serves the process: the first user makes it, later users add a reference,
// the release of the last one clears it. The points come from a fixed seed, so every run
// sees the same set. Main thread only.
#include "d3d11/ConstantBuffer.h"

#include <cstdint>

namespace Orvane::Fwd {

class PoissonSamplesBuffer : public D3D11::ConstantBuffer {
public:
    static constexpr uint32_t kSampleCount = 256;
    static constexpr uint32_t kSeed = 0x5EED5A3Bu;

    // The shared buffer with one more reference; null when it cannot be made (the next
    // call tries again).
    static PoissonSamplesBuffer* Acquire();
    // Gives back a reference from Acquire and nulls the holder's pointer.
    static void ReleaseShared(PoissonSamplesBuffer*& buffer);
    // The shared buffer, or null while nobody holds it.
    static PoissonSamplesBuffer* Get();

    // The sample set: best-candidate dart throwing in the unit disc from the fixed seed, so
    // the points keep a large minimum distance from one another.
    static void GenerateSamples(float samples[kSampleCount][4]);
};

} // namespace Orvane::Fwd
