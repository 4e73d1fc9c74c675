// Baked lightmap animations (".bla"): the header and arrays read whole, then the picture
// decoded at a few times (the first, a middle, a time past the end).
#include "fuzz/FuzzTarget.h"

#include "resource/BakedLightmapAnimationData.h"

#include "Core/Math/Matrix.h"
#include "Core/System/MemStream.h"

#include <vector>

namespace BakedLightmapFuzz {
// What the decodes add up to, kept so that they are not optimised away.
volatile uint32_t g_sink = 0;
// Pictures larger than this are read but not decoded, to keep each run small.
constexpr uint64_t kLargestDecodedPicture = uint64_t{1} << 22;
} // namespace BakedLightmapFuzz

ORVANE_FUZZ_TARGET(baked_lightmap)
{
    using Orvane::OrvaneResource::BakedLightmapAnimationData;
    Orvane::Core::MemStream stream;
    stream.Write(data, size);
    stream.Seek(0, Orvane::Core::SEEK_ORIGIN_BEGIN);
    BakedLightmapAnimationData animation;
    if (!animation.Read(stream))
        return false;
    const uint64_t pixels = uint64_t(animation.GetWidth()) * animation.GetHeight();
    if (pixels == 0 || pixels > BakedLightmapFuzz::kLargestDecodedPicture)
        return true;
    std::vector<uint8_t> picture(pixels);
    const float fps = static_cast<float>(animation.GetFramesPerSecond());
    const float length = fps > 0.0f ? static_cast<float>(animation.GetFrameCount()) / fps : 1.0f;
    uint32_t sum = 0;
    for (const float time : {0.0f, length * 0.5f, length + 1.0f}) {
        Orvane::Core::Matrix4 projection;
        animation.Sample(picture.data(), animation.GetWidth(), time, &projection);
        sum += picture[pixels / 2];
    }
    BakedLightmapFuzz::g_sink = BakedLightmapFuzz::g_sink + sum;
    return true;
}
