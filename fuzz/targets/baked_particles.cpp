// Baked particle animations (".pba") from a stream over an exactly sized copy; every
// frame entry, record and value taken.
#include "fuzz/FuzzTarget.h"

#include "resource/BakedParticleAnimationData.h"

#include "Core/System/MemStream.h"

#include <vector>

namespace BakedParticlesFuzz {
// What the reads add up to, kept so that they are not optimised away.
volatile uint32_t g_sink = 0;
} // namespace BakedParticlesFuzz

ORVANE_FUZZ_TARGET(baked_particles)
{
    std::vector<uint8_t> copy(data, data + size);
    Orvane::Core::MemStream stream;
    stream.Attach(copy.data(), copy.size(), 0);
    Orvane::OrvaneResource::BakedParticleAnimationData animation;
    if (!animation.Read(stream))
        return false;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < animation.m_frameCount && i < animation.m_frames.size(); ++i)
        sum += animation.m_frames[i].m_values[1];
    for (uint32_t i = 0; i < animation.m_recordCount; ++i)
        sum += animation.m_records[i].m_values[3] + animation.m_values[i];
    BakedParticlesFuzz::g_sink = BakedParticlesFuzz::g_sink + sum;
    return true;
}
