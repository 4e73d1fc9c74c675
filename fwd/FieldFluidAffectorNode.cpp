#include "fwd/FieldFluidAffectorNode.h"

namespace Orvane::Fwd {

FieldFluidAffectorNode::FieldFluidAffectorNode() = default;

FieldFluidAffectorNode::~FieldFluidAffectorNode() = default;

} // namespace Orvane::Fwd
