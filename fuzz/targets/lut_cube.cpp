// Colour lookup tables read as "cube" files (the reader picks the format from the
// extension), every entry of the table taken.
#include "fuzz/FuzzTarget.h"

#include "resource/CubeLUTFile.h"

namespace LutFuzzCube {
// What the reads add up to, kept so that they are not optimised away.
volatile float g_sink = 0.0f;
} // namespace LutFuzzCube

ORVANE_FUZZ_TARGET(lut_cube)
{
    const Orvane::Fuzz::MemoryFileScope file(data, size);
    // Shared, as the resource holds it: the last reference deletes it.
    Orvane::OrvaneResource::CubeLUTFile& lut = *new Orvane::OrvaneResource::CubeLUTFile;
    const bool loaded = lut.Load("\\media\\fuzz.cube");
    if (!loaded) {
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
    LutFuzzCube::g_sink = LutFuzzCube::g_sink + sum;
    lut.Release();
    return true;
}
