#include "resource/SplineDeformerNode.h"

namespace Orvane::OrvaneResource {

SplineDeformerNode::SplineDeformerNode() = default;

SplineDeformerNode::~SplineDeformerNode() = default;

void SplineDeformerNode::CopyTo(Scenegraph::BaseNode* destination)
{
    Node::CopyTo(destination);
    if (!destination || destination == this || !destination->IsKindOf(kTypeId))
        return;
    auto* d = static_cast<SplineDeformerNode*>(destination);
    d->m_splineEntries = m_splineEntries;
    d->m_afterSubdivision = m_afterSubdivision;
    d->m_subdivisionLevel = m_subdivisionLevel;
}

} // namespace Orvane::OrvaneResource
