#include "fwd/RenderDevice.h"

#include "fwd/RenderReadbackHandler.h"

namespace Orvane::Fwd {

RenderDevice::RenderDevice() = default;

RenderDevice::~RenderDevice() = default;

Core::BaseRenderReadbackHandler* RenderDevice::CreateReadbackHandler() { return new RenderReadbackHandler(); }

} // namespace Orvane::Fwd
