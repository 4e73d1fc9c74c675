#include "resource/SplineDeformerNode.h"

#include "scenegraph/SplineNode.h"

namespace Orvane::OrvaneResource {

SplineDeformerNode::SplineDeformerNode() { m_splineInput.AddAcceptedType(Scenegraph::SplineNode::kTypeId); }

SplineDeformerNode::~SplineDeformerNode() = default;

uint32_t SplineDeformerNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_splineInput);
    return Node::GetInputs(out);
}

uint32_t SplineDeformerNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_shiftOffset);
    out.Add(&m_shiftScale);
    out.Add(&m_deltaX);
    out.Add(&m_deltaY);
    out.Add(&m_deltaZ);
    return out.GetCount();
}

void SplineDeformerNode::CopyTo(Scenegraph::BaseNode* destination)
{
    Node::CopyTo(destination);
    if (!destination || destination == this || !destination->IsKindOf(kTypeId))
        return;
    auto* d = static_cast<SplineDeformerNode*>(destination);
    d->m_controlRecords = m_controlRecords;
    d->m_lengthMode = m_lengthMode;
    d->m_splineEntries = m_splineEntries;
    d->m_afterSubdivision = m_afterSubdivision;
    d->m_subdivisionLevel = m_subdivisionLevel;
    Core::Envelope::ShareKeyframe(&m_shiftOffset, &d->m_shiftOffset);
    Core::Envelope::ShareKeyframe(&m_shiftScale, &d->m_shiftScale);
    Core::Envelope::ShareKeyframe(&m_deltaX, &d->m_deltaX);
    Core::Envelope::ShareKeyframe(&m_deltaY, &d->m_deltaY);
    Core::Envelope::ShareKeyframe(&m_deltaZ, &d->m_deltaZ);
}

} // namespace Orvane::OrvaneResource
