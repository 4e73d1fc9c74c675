#include "scenegraph/ColourCorrectModifierNode.h"

namespace Orvane::Scenegraph {

ColourCorrectModifierNode::ColourCorrectModifierNode() = default;

ColourCorrectModifierNode::~ColourCorrectModifierNode() = default;

uint64_t ColourCorrectModifierNode::GetTypeId() const { return kTypeId; }

} // namespace Orvane::Scenegraph
