#include "scenegraph/TimeStretchNode.h"

namespace Orvane::Scenegraph {

TimeStretchNode::TimeStretchNode() = default;

TimeStretchNode::~TimeStretchNode() = default;

uint32_t TimeStretchNode::GetEnvelopes(EnvelopeList& out)
{
    BaseModifierNode::GetEnvelopes(out);
    out.Add(&m_time);
    out.Add(&m_speed);
    out.Add(&m_timeOffset);
    out.Add(&m_timeStretchEnabled);
    out.Add(&m_previousTimeOffset);
    return out.GetCount();
}

void TimeStretchNode::ApplyModifier(RenderContext&, BaseNode*, Envelope* envelope, float, int32_t)
{
    if (!envelope || !m_enabled || !(m_flags & kFlagActive) || !m_stretchGate)
        return;
    if (!(m_timeStretchEnabled.GetValue() > 0.5f))
        return;
    const float offset = m_timeOffset.GetValue();
    if (m_timeModificationMode == kModeAbsoluteTime)
        envelope->m_value = m_time.GetValue() + offset;
    else
        envelope->m_value = envelope->GetValue() * m_speed.GetValue() + offset;
    m_updated = 1;
}

} // namespace Orvane::Scenegraph
