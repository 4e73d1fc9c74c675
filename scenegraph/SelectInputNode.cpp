#include "scenegraph/SelectInputNode.h"

#include <vector>

namespace Orvane::Scenegraph {

SelectInputNode::SelectInputNode() = default;

SelectInputNode::~SelectInputNode() = default;

uint64_t SelectInputNode::GetTypeId() const { return kTypeId; }

uint32_t SelectInputNode::GetInputs(InputList& out)
{
    out.Add(&m_inputs);
    return BaseNode::GetInputs(out);
}

uint32_t SelectInputNode::GetEnvelopes(EnvelopeList& out)
{
    out.Add(&m_indexEnvelope);
    return out.GetCount();
}

void SelectInputNode::OnConnectedToInput(BaseNode*, Core::NodeInput* input)
{
    if (!input || input == &m_inputs)
        return;
    std::vector<uint64_t> accepted;
    for (uint32_t i = 0; i < input->GetAcceptedTypes().GetCount(); ++i)
        accepted.push_back(input->GetAcceptedTypes().At(i));
    m_inputs.ClearAcceptedTypes();
    for (uint64_t typeId : accepted)
        m_inputs.AddAcceptedType(typeId);
}

} // namespace Orvane::Scenegraph
