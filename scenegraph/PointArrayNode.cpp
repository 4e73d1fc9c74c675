#include "scenegraph/PointArrayNode.h"

namespace Orvane::Scenegraph {

PointArrayNode::~PointArrayNode() = default;

} // namespace Orvane::Scenegraph
