#include "fwd/RenderManager.h"

namespace Orvane::Fwd {

RenderManager::RenderManager() = default;

RenderManager::~RenderManager() = default;

} // namespace Orvane::Fwd
