#include "Core/System/BaseVRUserInterface.h"

namespace Orvane::Core {

BaseVRUserInterface::~BaseVRUserInterface() = default;

void BaseVRUserInterface::RenderPreview() {}

void BaseVRUserInterface::Render() {}

} // namespace Orvane::Core
