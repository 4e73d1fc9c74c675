#include "scenegraph/BaseResourceModifierNode.h"

namespace Orvane::Scenegraph {

BaseResourceModifierNode::BaseResourceModifierNode() = default;

BaseResourceModifierNode::~BaseResourceModifierNode() = default;

uint64_t BaseResourceModifierNode::GetTypeId() const { return kTypeId; }

void BaseResourceModifierNode::ApplyToResource(ExposedResource*, RenderContext&) {}

} // namespace Orvane::Scenegraph
