#include "fwd/FieldAffectorNode.h"

namespace Orvane::Fwd {

FieldAffectorNode::FieldAffectorNode() = default;

FieldAffectorNode::~FieldAffectorNode() = default;

uint64_t FieldAffectorNode::GetTypeId() const { return kTypeId; }

bool FieldAffectorNode::AcceptsTexture(const D3D11::Texture*) const { return false; }

void FieldAffectorNode::Apply2D(RenderContext&, Field2D&) {}

} // namespace Orvane::Fwd
