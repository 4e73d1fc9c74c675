// RealFlow BIN particle frames, every particle taken.
#include "fuzz/FuzzTarget.h"

#include "resource/RealflowBinFrame.h"

namespace RealflowBinFuzz {
// What the reads add up to, kept so that they are not optimised away.
volatile float g_sink = 0.0f;
} // namespace RealflowBinFuzz

ORVANE_FUZZ_TARGET(realflow_bin)
{
    const Orvane::Fuzz::MemoryFileScope file(data, size);
    Orvane::OrvaneResource::RealflowBinFrame frame;
    if (!frame.Read("\\media\\fuzz00001.bin"))
        return false;
    float sum = 0.0f;
    for (int32_t i = 0; i < frame.m_particleCount; ++i)
        sum += frame.m_particles[static_cast<size_t>(i)].m_position[0];
    RealflowBinFuzz::g_sink = RealflowBinFuzz::g_sink + sum;
    return true;
}
