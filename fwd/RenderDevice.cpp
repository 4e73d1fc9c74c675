#include "fwd/RenderDevice.h"

namespace Orvane::Fwd {

RenderDevice::RenderDevice() = default;

RenderDevice::~RenderDevice() = default;

} // namespace Orvane::Fwd
