#pragma once
// The colour lookup-table reader as both of its fuzz targets drive it: the bytes served as
// a file of the given name (the reader picks the format from the extension), every entry
// of the table taken.
#include "fuzz/FuzzTarget.h"

#include "resource/CubeLUTFile.h"

#include <cstddef>
#include <cstdint>

namespace Orvane::Fuzz {

inline bool ReadLutFile(const uint8_t* data, size_t size, const char* name)
{
    // What the reads add up to, kept so that they are not optimised away.
    static volatile float s_sink = 0.0f;
    const MemoryFileScope file(data, size);
    // Shared, as the resource holds it: the last reference deletes it.
    OrvaneResource::CubeLUTFile& lut = *new OrvaneResource::CubeLUTFile;
    if (!lut.Load(name)) {
        lut.Release();
        return false;
    }
    float sum = 0.0f;
    // Sampled: a table may be large and mostly zero.
    const uint32_t stride = lut.GetEntryCount() > 4096 ? lut.GetEntryCount() / 4096 : 1;
    for (uint32_t i = 0; i < lut.GetEntryCount(); i += stride)
        sum += lut.GetEntries()[i].r + lut.GetEntries()[i].a;
    if (lut.GetEntryCount() != 0)
        sum += lut.GetEntries()[lut.GetEntryCount() - 1].b;
    s_sink = s_sink + sum;
    lut.Release();
    return true;
}

} // namespace Orvane::Fuzz
