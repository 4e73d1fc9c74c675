#include "fwd/BaseObjectDeformerNode.h"

namespace Orvane::Fwd {

BaseObjectDeformerNode::BaseObjectDeformerNode() = default;

BaseObjectDeformerNode::~BaseObjectDeformerNode() = default;

uint64_t BaseObjectDeformerNode::GetTypeId() const { return kTypeId; }

} // namespace Orvane::Fwd
