#include "scenegraph/BaseRenderManager.h"

namespace Orvane::Scenegraph {

BaseRenderManager::BaseRenderManager() = default;

BaseRenderManager::~BaseRenderManager() = default;

} // namespace Orvane::Scenegraph
