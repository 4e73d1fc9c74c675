// Baked surface nets (".mba") from a stream over an exactly sized copy; every frame's
// cells and the shades taken.
#include "fuzz/FuzzTarget.h"

#include "resource/BakedSurfaceNet.h"

#include "Core/System/MemStream.h"

#include <vector>

namespace BakedNetFuzz {
// What the reads add up to, kept so that they are not optimised away.
volatile uint32_t g_sink = 0;
} // namespace BakedNetFuzz

ORVANE_FUZZ_TARGET(baked_net)
{
    std::vector<uint8_t> copy(data, data + size);
    Orvane::Core::MemStream stream;
    stream.Attach(copy.data(), copy.size(), 0);
    Orvane::OrvaneResource::BakedSurfaceNet net;
    if (!net.Read(stream))
        return false;
    uint32_t sum = 0;
    for (const Orvane::OrvaneResource::BakedSurfaceNet::Frame& frame : net.m_frames) {
        if (frame.m_cellCount != 0)
            sum += net.m_cells[frame.m_firstCell] + net.m_cells[frame.m_firstCell + frame.m_cellCount - 1];
    }
    for (uint8_t shade : net.m_shades)
        sum += shade;
    BakedNetFuzz::g_sink = BakedNetFuzz::g_sink + sum;
    return true;
}
