#include "fwd/FieldNode.h"

namespace Orvane::Fwd {

FieldNode::FieldNode() = default;

FieldNode::~FieldNode() = default;

} // namespace Orvane::Fwd
