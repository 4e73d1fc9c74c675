#include "fwd/BaseObjectDeformerNode.h"

namespace Orvane::Fwd {

BaseObjectDeformerNode::BaseObjectDeformerNode() = default;

BaseObjectDeformerNode::~BaseObjectDeformerNode() = default;

uint64_t BaseObjectDeformerNode::GetTypeId() const { return kTypeId; }

void BaseObjectDeformerNode::Deform(RenderContext&, DeformState&, D3D11::DrawIndirectArgumentBuffer*) {}

bool BaseObjectDeformerNode::NeedsNormals() const { return false; }

} // namespace Orvane::Fwd
