#include "scenegraph/BaseColourModifierNode.h"

namespace Orvane::Scenegraph {

BaseColourModifierNode::BaseColourModifierNode() = default;

BaseColourModifierNode::~BaseColourModifierNode() = default;

uint64_t BaseColourModifierNode::GetTypeId() const { return kTypeId; }

void BaseColourModifierNode::GetColour(Core::Colour& out) { out = m_outputColour; }

} // namespace Orvane::Scenegraph
