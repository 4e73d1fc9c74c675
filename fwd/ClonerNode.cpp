#include "fwd/ClonerNode.h"

namespace Orvane::Fwd {

ClonerNode::ClonerNode() = default;

ClonerNode::~ClonerNode() = default;

} // namespace Orvane::Fwd
