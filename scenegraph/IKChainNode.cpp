#include "scenegraph/IKChainNode.h"

#include "scenegraph/Node.h"

namespace Orvane::Scenegraph {

IKChainNode::IKChainNode()
{
    m_chainStart.AddAcceptedType(Node::kTypeId);
    m_chainEnd.AddAcceptedType(Node::kTypeId);
    m_endGoal.AddAcceptedType(Node::kTypeId);
}

IKChainNode::~IKChainNode() = default;

uint32_t IKChainNode::GetInputs(InputList& out)
{
    out.Add(&m_chainStart);
    out.Add(&m_chainEnd);
    out.Add(&m_endGoal);
    return BaseNode::GetInputs(out);
}

} // namespace Orvane::Scenegraph
