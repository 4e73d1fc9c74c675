#include "fwd/SplineDeformerNode.h"

namespace Orvane::Fwd {

SplineDeformerNode::SplineDeformerNode() = default;

SplineDeformerNode::~SplineDeformerNode() = default;

void SplineDeformerNode::Deform(RenderContext&, D3D11::StructuredBuffer*, D3D11::StructuredBuffer*) {}

} // namespace Orvane::Fwd
