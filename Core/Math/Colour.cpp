#include "Core/Math/Colour.h"

#include <cmath>

namespace Orvane::Core {

// One channel: clamped to 0..1 (a NaN passes the clamp), times 255, truncated. The NaN
// test comes before the conversion so that every input has a defined byte.
static uint32_t PackChannel(float v)
{
    if (v < 0.0f)
        v = 0.0f;
    if (v > 1.0f)
        v = 1.0f;
    if (std::isnan(v))
        return 0;
    return static_cast<uint32_t>(v * 255.0f);
}

uint32_t Colour::ToPackedARGB(float r, float g, float b, float a)
{
    return (PackChannel(a) << 24) | (PackChannel(r) << 16) | (PackChannel(g) << 8) | PackChannel(b);
}

} // namespace Orvane::Core
