#include "fwd/BaseMoEffectorNode.h"

namespace Orvane::Scenegraph {

BaseMoEffectorNode::~BaseMoEffectorNode() = default;

void BaseMoEffectorNode::Apply(FracturePiece*, uint32_t, const Core::Matrix4&) {}

} // namespace Orvane::Scenegraph
