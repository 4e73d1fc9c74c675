#include "fwd/ProbeGridNode.h"

namespace Orvane::Fwd {

ProbeGridNode::ProbeGridNode() = default;
ProbeGridNode::~ProbeGridNode() = default;

} // namespace Orvane::Fwd
