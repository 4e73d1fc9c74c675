#include "fwd/FoldingNode.h"

namespace Orvane::Fwd {

FoldingNode::FoldingNode() = default;

FoldingNode::~FoldingNode() = default;

} // namespace Orvane::Fwd
