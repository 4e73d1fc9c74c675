#include "fwd/SubdivisionParticleDeformerNode.h"

namespace Orvane::Fwd {

SubdivisionParticleDeformerNode::SubdivisionParticleDeformerNode() = default;

SubdivisionParticleDeformerNode::~SubdivisionParticleDeformerNode() = default;

bool SubdivisionParticleDeformerNode::RunsAfterSubdivision() const { return m_afterSubdivision != 0; }

int32_t SubdivisionParticleDeformerNode::GetSubdivisionLevel() const { return m_subdivisionLevel; }

void SubdivisionParticleDeformerNode::Deform(RenderContext&, D3D11::StructuredBuffer*, D3D11::StructuredBuffer*,
                                             ObjectLayer*, int32_t)
{
}

} // namespace Orvane::Fwd
