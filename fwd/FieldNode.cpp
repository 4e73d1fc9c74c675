#include "fwd/FieldNode.h"

namespace Orvane::Fwd {

FieldNode::FieldNode() = default;

FieldNode::~FieldNode() = default;

uint64_t FieldNode::GetTypeId() const { return kTypeId; }

} // namespace Orvane::Fwd
