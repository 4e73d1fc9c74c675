#include "scenegraph/QuantiseTimeModifierNode.h"

#include <cmath>

namespace Orvane::Scenegraph {

QuantiseTimeModifierNode::QuantiseTimeModifierNode()
{
    SetStartTime(0.0);
    SetEndTime(1e12);
}

QuantiseTimeModifierNode::~QuantiseTimeModifierNode() = default;

void QuantiseTimeModifierNode::ApplyModifier(RenderContext&, BaseNode*, Envelope* envelope, float, int32_t)
{
    if (!envelope || !m_enabled || !(m_step > 0.0f))
        return;
    envelope->m_value = std::floor(envelope->m_value / m_step) * m_step;
}

} // namespace Orvane::Scenegraph
