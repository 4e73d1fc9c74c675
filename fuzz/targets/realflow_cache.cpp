// RealFlow key caches (".rfa") from a stream over an exactly sized copy; every track
// evaluated at times before, inside and after its keys.
#include "fuzz/FuzzTarget.h"

#include "resource/RealflowData.h"

#include "Core/System/MemStream.h"

#include <cmath>
#include <vector>

namespace RealflowCacheFuzz {
// What the reads add up to, kept so that they are not optimised away.
volatile float g_sink = 0.0f;
} // namespace RealflowCacheFuzz

ORVANE_FUZZ_TARGET(realflow_cache)
{
    std::vector<uint8_t> copy(data, data + size);
    Orvane::Core::MemStream stream;
    stream.Attach(copy.data(), copy.size(), 0);
    Orvane::OrvaneResource::RealflowData cache;
    if (!cache.LoadCache(stream))
        return false;
    float sum = 0.0f;
    for (int32_t t = 0; t < cache.GetTrackCount(); ++t) {
        const Orvane::OrvaneResource::RealflowTrack& track = cache.GetTrack(t);
        for (float time : {-1.0f, 0.0f, 0.03f, 0.05f, 0.08f, 1.0f, NAN})
            sum += Orvane::OrvaneResource::RealflowData::EvaluatePosition(track.m_compactKeys,
                                                                         track.m_compactKeyCount, time)
                       .x;
    }
    cache.CompactKeys();
    RealflowCacheFuzz::g_sink = RealflowCacheFuzz::g_sink + sum;
    return true;
}
