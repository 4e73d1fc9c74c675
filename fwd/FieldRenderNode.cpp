#include "fwd/FieldRenderNode.h"

namespace Orvane::Fwd {

FieldRenderNode::FieldRenderNode() = default;

FieldRenderNode::~FieldRenderNode() = default;

} // namespace Orvane::Fwd
