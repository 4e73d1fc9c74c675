// Sound files: WAV.
#include "fuzz/FuzzTarget.h"

#include "Core/System/WavFile.h"

namespace {
// What the reads add up to, kept so that they are not optimised away.
volatile uint32_t g_sink = 0;
} // namespace

ORVANE_FUZZ_TARGET(wav)
{
    const std::string path = Orvane::Fuzz::WriteScratchFile(data, size, ".wav");
    Orvane::Core::WavFile wav;
    if (!wav.Load(path.c_str()) || !wav.IsValid())
        return false;
    // The samples the file declares must be there to read.
    const uint8_t* samples = wav.GetData();
    uint32_t sum = 0;
    for (uint32_t i = 0; samples && i < wav.GetDataSize(); i += 997)
        sum += samples[i];
    g_sink = g_sink + sum;
    return true;
}
