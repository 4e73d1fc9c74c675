#include "fwd/PointCacheNode.h"

namespace Orvane::Fwd {

PointCacheNode::~PointCacheNode() = default;

} // namespace Orvane::Fwd
