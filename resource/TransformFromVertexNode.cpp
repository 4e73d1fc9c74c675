#include "resource/TransformFromVertexNode.h"

namespace Orvane::OrvaneResource {

TransformFromVertexNode::TransformFromVertexNode() = default;

TransformFromVertexNode::~TransformFromVertexNode() = default;

} // namespace Orvane::OrvaneResource
