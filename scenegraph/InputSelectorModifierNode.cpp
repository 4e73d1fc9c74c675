#include "scenegraph/InputSelectorModifierNode.h"

namespace Orvane::Scenegraph {

InputSelectorModifierNode::InputSelectorModifierNode() = default;

InputSelectorModifierNode::~InputSelectorModifierNode() = default;

uint32_t InputSelectorModifierNode::GetInputs(InputList& out)
{
    out.Add(&m_inputs);
    return BaseModifierNode::GetInputs(out);
}

uint32_t InputSelectorModifierNode::GetEnvelopes(EnvelopeList& out)
{
    BaseModifierNode::GetEnvelopes(out);
    out.Add(&m_indexEnvelope);
    return out.GetCount();
}

BaseNode* InputSelectorModifierNode::GetSelectedInput() const
{
    const int32_t index = static_cast<int32_t>(m_indexEnvelope.GetValue() + 0.001f);
    if (index < 0 || static_cast<uint32_t>(index) >= m_inputs.GetConnectionCount())
        return nullptr;
    return static_cast<BaseNode*>(m_inputs.GetNode(static_cast<uint32_t>(index)));
}

} // namespace Orvane::Scenegraph
