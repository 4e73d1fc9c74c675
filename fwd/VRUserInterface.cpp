#include "fwd/VRUserInterface.h"

namespace Orvane::Fwd {

VRUserInterface::~VRUserInterface() = default;

} // namespace Orvane::Fwd
