#include "scenegraph/SelectInputNode.h"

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

} // namespace Orvane::Scenegraph
