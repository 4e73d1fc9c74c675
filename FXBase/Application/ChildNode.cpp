#include "FXBase/Application/ChildNode.h"

#include "Core/Renderer/Envelope.h"
#include "scenegraph/BaseNode.h"

namespace Orvane::FXBase {

Node::ChildNode::ChildNode(Node* owner) : m_owner(owner)
{
    SetOwnerNode(owner);
}

Node::ChildNode::~ChildNode()
{
    SetEngineNode(nullptr);
    ClearInputs();
}

void Node::ChildNode::SetEngineNode(Scenegraph::BaseNode* node)
{
    if (node == m_lightwaveNode)
        return;
    delete m_lightwaveNode;
    m_lightwaveNode = node;
}

void Node::ChildNode::ClearInputs()
{
    m_inputTree.clear();
    m_inputs.clear();
}

void Node::ChildNode::BuildInputList(bool onlyUnconnected)
{
    CollectEngineInputRecords(m_lightwaveNode, m_inputs, onlyUnconnected);
}

void Node::ChildNode::RebuildInputs()
{
    ClearInputs();
    BuildInputList(false);
    BuildInputTree(m_inputs, m_inputTree, m_inputLinks);
}

void Node::ChildNode::LayoutInputs(int32_t rowHeight)
{
    FXBase::LayoutInputs(m_inputs, m_inputTree, rowHeight);
}

Core::Envelope* Node::ChildNode::FindEnvelope(const char* name)
{
    return m_lightwaveNode ? m_lightwaveNode->FindEnvelope(name) : nullptr;
}

} // namespace Orvane::FXBase
