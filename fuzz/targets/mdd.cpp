// MDD point caches: the published big-endian file, the optimised one and the chunk file,
// chosen by the first byte; every frame's first position read back, then the frames that
// interpolation reproduces dropped and a chunk animation built over triangles of
// consecutive points.
#include "fuzz/FuzzTarget.h"

#include "resource/MDDChunkAnimation.h"
#include "resource/MDDFile.h"

#include <vector>

namespace MDDFuzz {
// What the reads add up to, kept so that they are not optimised away.
volatile float g_sink = 0.0f;
} // namespace MDDFuzz

ORVANE_FUZZ_TARGET(mdd)
{
    if (size < 1)
        return false;
    const uint8_t kind = data[0] % 3;
    const Orvane::Fuzz::MemoryFileScope file(data + 1, size - 1);
    if (kind == 2) {
        Orvane::OrvaneResource::MDDChunkAnimation chunks;
        return chunks.Load("\\media\\fuzz.mddchk");
    }
    Orvane::OrvaneResource::MDDFile cache;
    if (!cache.Load(kind == 0 ? "\\media\\fuzz.mdd" : "\\media\\fuzz.mddopt"))
        return false;
    float sum = 0.0f;
    for (int32_t f = 0; f < cache.m_frameCount; ++f)
        if (const float* positions = cache.GetFramePositions(f))
            sum += positions[0];
    cache.RemoveRedundantFrames(0.02f);
    std::vector<float> rest(cache.GetFramePositions(0), cache.GetFramePositions(0) + 3 * size_t(cache.m_pointCount));
    std::vector<std::vector<uint32_t>> triangles;
    for (uint32_t p = 0; p + 2 < uint32_t(cache.m_pointCount) && triangles.size() < 64; p += 3)
        triangles.push_back({p, p + 1, p + 2});
    Orvane::OrvaneResource::MDDChunkAnimation chunks;
    cache.BuildChunkAnimation(chunks, rest, triangles);
    sum += chunks.m_localPositions.empty() ? 0.0f : chunks.m_localPositions[0];
    MDDFuzz::g_sink = MDDFuzz::g_sink + sum;
    return true;
}
