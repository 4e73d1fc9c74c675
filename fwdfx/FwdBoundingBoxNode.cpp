#include "fwdfx/FwdBoundingBoxNode.h"

namespace Orvane::FwdFX {

FwdBoundingBoxNode::FwdBoundingBoxNode() = default;

FwdBoundingBoxNode::~FwdBoundingBoxNode() = default;

} // namespace Orvane::FwdFX
