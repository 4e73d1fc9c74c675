// MDD point caches: the published big-endian file, the optimised one and the chunk file,
// chosen by the first byte; every frame's first position read back.
#include "fuzz/FuzzTarget.h"

#include "resource/MDDChunkAnimation.h"
#include "resource/MDDFile.h"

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
    MDDFuzz::g_sink = MDDFuzz::g_sink + sum;
    return true;
}
