#include "scenegraph/BaseRenderManager.h"

namespace Orvane::Scenegraph {

BaseRenderManager::BaseRenderManager() = default;

BaseRenderManager::~BaseRenderManager() = default;

void BaseRenderManager::StartFrame() {}

void BaseRenderManager::ExecutePasses(RenderContext&) {}

} // namespace Orvane::Scenegraph
