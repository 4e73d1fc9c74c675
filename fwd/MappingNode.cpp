#include "fwd/MappingNode.h"

namespace Orvane::Fwd {

MappingNode::MappingNode() = default;

MappingNode::~MappingNode() = default;

} // namespace Orvane::Fwd
