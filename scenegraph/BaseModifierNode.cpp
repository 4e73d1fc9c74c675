#include "scenegraph/BaseModifierNode.h"

#include "scenegraph/RenderContext.h"

namespace Orvane::Scenegraph {

BaseModifierNode::BaseModifierNode() = default;

BaseModifierNode::~BaseModifierNode() = default;

uint64_t BaseModifierNode::GetTypeId() const { return kTypeId; }

uint32_t BaseModifierNode::GetEnvelopes(EnvelopeList& out)
{
    out.Add(&m_blendAmountEnvelope);
    return out.GetCount();
}

void BaseModifierNode::EvaluateTransform(BaseNode* parent, RenderContext& context)
{
    // The blend amount and the derived envelopes are current before a target envelope
    // asks for the modifier.
    EvaluateEnvelopes(context, context.m_time, 0);
    m_modifierTime[0] = context.m_globalTime - m_startTime;
    m_modifierTime[1] = m_modifierTime[0];
    BaseNode::EvaluateTransform(parent, context);
}

float BaseModifierNode::GetConvertedValue() const
{
    switch (m_unitMode) {
    case kUnitDegreesToRadians:
        return m_value * 0.017453292f;
    case kUnitBeatsPerMinute:
        return m_value > 1.0f ? 60.0f / m_value : 60.0f;
    default:
        return m_value;
    }
}

void BaseModifierNode::ApplyModifier(RenderContext&, BaseNode*, Envelope* envelope, float, int32_t)
{
    if (!envelope || !m_enabled || !(m_flags & kFlagActive))
        return;
    const double localTime = m_modifierTime[0];
    if (!(localTime >= 0.0 && localTime < m_endTime - m_startTime))
        return;

    const float v = envelope->GetValue();
    const float m = GetConvertedValue();
    const float b = m_blendAmountEnvelope.GetValue();
    float result = v;
    switch (m_operation) {
    case kAdd:
        result = v + m * b;
        break;
    case kSubtract:
        result = v - m * b;
        break;
    case kMultiply:
        result = m * v * b + (1.0f - b) * v;
        break;
    case kReplace:
        result = (1.0f - b) * v + m * b;
        break;
    default:
        break;
    }
    envelope->m_value = result;
    m_updated = 1;
}

} // namespace Orvane::Scenegraph
