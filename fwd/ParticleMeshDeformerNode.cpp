#include "fwd/ParticleMeshDeformerNode.h"

namespace Orvane::Fwd {

ParticleMeshDeformerNode::ParticleMeshDeformerNode() = default;

ParticleMeshDeformerNode::~ParticleMeshDeformerNode() = default;

int32_t ParticleMeshDeformerNode::GetSubdivisionLevel() const { return m_subdivisionLevel; }

void ParticleMeshDeformerNode::DeformMesh(RenderContext&, D3D11::StructuredBuffer*, D3D11::StructuredBuffer*,
                                          D3D11::StructuredBuffer*, D3D11::StructuredBuffer*,
                                          D3D11::StructuredBuffer*)
{
}

} // namespace Orvane::Fwd
