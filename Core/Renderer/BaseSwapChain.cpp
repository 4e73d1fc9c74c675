#include "Core/Renderer/BaseSwapChain.h"

namespace Orvane::Core {

BaseSwapChain::~BaseSwapChain() = default;

void BaseSwapChain::Resize(uint32_t /*width*/, uint32_t /*height*/) {}

bool BaseSwapChain::Present(int32_t /*syncInterval*/)
{
    return true;
}

} // namespace Orvane::Core
