#include "fwd/LineGeometryNode.h"

namespace Orvane::Fwd {

LineGeometryNode::LineGeometryNode() = default;

LineGeometryNode::~LineGeometryNode() = default;

} // namespace Orvane::Fwd
