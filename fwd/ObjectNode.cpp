#include "fwd/ObjectNode.h"

namespace Orvane::Fwd {

ObjectNode::ObjectNode() = default;

ObjectNode::~ObjectNode() = default;

uint64_t ObjectNode::GetTypeId() const { return kTypeId; }

} // namespace Orvane::Fwd
