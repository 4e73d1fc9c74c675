#include "fwd/ParticleBoneDeformerNode.h"

namespace Orvane::Fwd {

ParticleBoneDeformerNode::ParticleBoneDeformerNode() = default;

ParticleBoneDeformerNode::~ParticleBoneDeformerNode() = default;

void ParticleBoneDeformerNode::DeformMesh(RenderContext&, D3D11::StructuredBuffer*, D3D11::StructuredBuffer*,
                                          D3D11::StructuredBuffer*, D3D11::StructuredBuffer*)
{
}

} // namespace Orvane::Fwd
