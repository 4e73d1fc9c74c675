#include "fwd/RenderOptions.h"

#include "fwd/DualLevelBrickmap.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Orvane::Fwd {

int32_t RenderOptions::s_limit = std::numeric_limits<int32_t>::max();
RenderOptions::Hook RenderOptions::s_hook = nullptr;

void RenderOptions::Apply(const int32_t values[3], Hook hook)
{
    DualLevelBrickmap::s_rayBudget = static_cast<uint32_t>(std::max(values[0], 0));
    DualLevelBrickmap::s_quality = static_cast<uint32_t>(std::max(values[1], 0));
    s_limit = std::max(values[2], 0);
    s_hook = hook;
}

} // namespace Orvane::Fwd
