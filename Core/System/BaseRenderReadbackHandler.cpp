#include "Core/System/BaseRenderReadbackHandler.h"

namespace Orvane::Core {

BaseRenderReadbackHandler::~BaseRenderReadbackHandler() = default;

} // namespace Orvane::Core
