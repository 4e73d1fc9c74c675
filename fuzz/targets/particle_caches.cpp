// Particle and clone caches: the first byte picks a clone cache (".ccache", read whole, every
// frame's records followed back into the record memory) or a particle cache (".pcache",
// header, rate and frame index).
#include "fuzz/FuzzTarget.h"

#include "fwd/BakedCloneStream.h"
#include "fwd/ParticleGPUCacheStream.h"

namespace ParticleCachesFuzz {
// What the walks add up to, kept so that they are not optimised away.
volatile uint64_t g_sink = 0;
} // namespace ParticleCachesFuzz

ORVANE_FUZZ_TARGET(particle_caches)
{
    if (size < 1)
        return false;
    const Orvane::Fuzz::MemoryFileScope file(data + 1, size - 1);
    uint64_t sum = 0;
    if (data[0] % 2 == 0) {
        Orvane::Fwd::BakedCloneStream clones;
        if (!clones.Read("\\media\\fuzz.ccache"))
            return false;
        const uint64_t records = clones.GetRecords().size() / Orvane::Fwd::BakedCloneStream::kRecordSize;
        for (uint32_t f = 0; f < clones.GetFrames().size(); ++f) {
            const Orvane::Fwd::BakedCloneStream::Frame& frame = clones.GetFrames()[f];
            // A frame's records must lie in the record memory: a stray one is a fault.
            if (uint64_t(frame.m_firstRecord) + frame.m_cloneCount > records)
                __builtin_trap();
            if (const uint8_t* first = clones.GetFrameRecords(f))
                sum += first[0] + first[Orvane::Fwd::BakedCloneStream::kRecordSize * uint64_t(frame.m_cloneCount) - 1];
        }
    } else {
        Orvane::Fwd::ParticleGPUCacheStream cache;
        if (!cache.Open("\\media\\fuzz.pcache"))
            return false;
        if (cache.GetIndex().size() > cache.GetFrameCount())
            __builtin_trap();
        for (const auto& entry : cache.GetIndex())
            sum += entry.m_offset + entry.m_streamSizes[0];
    }
    ParticleCachesFuzz::g_sink = ParticleCachesFuzz::g_sink + sum;
    return true;
}
