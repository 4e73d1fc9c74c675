#include "fwd/SplineNode.h"

namespace Orvane::Fwd {

SplineNode::SplineNode() = default;

SplineNode::~SplineNode() = default;

} // namespace Orvane::Fwd
