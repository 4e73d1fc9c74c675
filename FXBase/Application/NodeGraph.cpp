// The document node's ties to other nodes: sub-nodes, child links, input links, child
// nodes and the input records.

#include "Core/System/Log.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/Node.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Application\\Node";
}

// ---- sub-nodes -------------------------------------------------------------------------

Node* Node::GetSubNode(uint32_t index) const
{
    ORV_ASSERT_AT(kModule, 807, index < GetNumSubNodes()) << "index out of bounds";
    return index < m_subNodes.size() ? m_subNodes[index] : nullptr;
}

bool Node::IsSelfOrAncestor(const Node* node) const
{
    for (const Node* n = this; n; n = n->m_parent) {
        if (n == node)
            return true;
    }
    return false;
}

bool Node::AddSubNode(Node* node)
{
    ORV_ASSERT_AT(kModule, 194, node != 0) << "invalid node";
    if (!node)
        return false;
    // A node listed twice would be updated twice and released twice; a node under itself
    // would make every walk of the tree endless.
    if (IsSelfOrAncestor(node)) {
        ORV_FAIL(kModule) << "sub-node would contain itself";
        return false;
    }
    if (std::find(m_subNodes.begin(), m_subNodes.end(), node) != m_subNodes.end()) {
        ORV_FAIL(kModule) << "node is already a sub-node";
        return false;
    }
    if (node->m_parent) {
        ORV_FAIL(kModule) << "node is a sub-node of another node";
        return false;
    }
    m_subNodes.push_back(node);
    node->AddRef();
    node->m_parent = this;
    node->SetLayer(m_layer, true);
    return true;
}

bool Node::DetachSubNode(Node* node)
{
    auto it = std::find(m_subNodes.begin(), m_subNodes.end(), node);
    if (!node || it == m_subNodes.end())
        return false;
    StopEvent stop;
    node->OnEvent(&stop);
    node->m_parent = nullptr;
    node->SetLayer(nullptr, true);
    // The event may have changed the list; look the node up again.
    it = std::find(m_subNodes.begin(), m_subNodes.end(), node);
    if (it != m_subNodes.end())
        m_subNodes.erase(it);
    return true;
}

bool Node::RemoveSubNode(Node* node)
{
    if (!DetachSubNode(node))
        return false;
    node->Release();
    return true;
}

void Node::SetLayer(Layer* layer, bool recursive)
{
    m_layer = layer;
    if (!recursive)
        return;
    for (Node* subNode : m_subNodes)
        subNode->SetLayer(layer, true);
}

Node* Node::FindRootNode()
{
    if (GetEngineScene())
        return this;
    for (Node* subNode : m_subNodes) {
        if (Node* root = subNode->FindRootNode())
            return root;
    }
    return nullptr;
}

// ---- child links -------------------------------------------------------------------------

uint32_t Node::GetNumChildLinks() const
{
    return static_cast<uint32_t>(m_childLinks.size());
}

ChildLink* Node::GetChildLink(uint32_t index)
{
    ORV_ASSERT(kModule, index < GetNumChildLinks()) << "index out of bounds";
    return index < m_childLinks.size() ? &m_childLinks[index] : nullptr;
}

const ChildLink* Node::GetChildLink(uint32_t index) const
{
    ORV_ASSERT(kModule, index < GetNumChildLinks()) << "index out of bounds";
    return index < m_childLinks.size() ? &m_childLinks[index] : nullptr;
}

void Node::AddChildLink(const std::string& guid)
{
    AddChildLink(guid, std::string());
}

void Node::AddChildLink(const std::string& guid, const std::string& subNodeId)
{
    if (!guid.empty())
        m_childLinks.push_back(ChildLink{guid, subNodeId});
}

void Node::AddChildLink(Node* node)
{
    if (node)
        AddChildLink(node->GetGuid(), std::string());
}

void Node::AddChildLink(Node* node, const std::string& subNodeId)
{
    if (node)
        AddChildLink(node->GetGuid(), subNodeId);
}

void Node::RemoveChildLink(const std::string& guid)
{
    if (guid.empty())
        return;
    std::erase_if(m_childLinks, [&](const ChildLink& link) { return link.m_guid == guid && link.m_subNodeId.empty(); });
}

void Node::RemoveChildLink(Node* node)
{
    if (node)
        RemoveChildLink(node->GetGuid());
}

// ---- input links -------------------------------------------------------------------------

uint32_t Node::GetNumInputLinks() const
{
    return static_cast<uint32_t>(m_inputLinks.size());
}

const InputLink* Node::GetInputLink(uint32_t index) const
{
    ORV_ASSERT(kModule, index < GetNumInputLinks()) << "index out of bounds";
    return index < m_inputLinks.size() ? &m_inputLinks[index] : nullptr;
}

void Node::AddInputLink(const InputLink& record)
{
    if (std::find(m_inputLinks.begin(), m_inputLinks.end(), record) == m_inputLinks.end())
        m_inputLinks.push_back(record);
    for (NodeInputRecord& input : m_inputs) {
        if (input.m_name == record.m_inputName)
            input.m_connected = true;
    }
}

void Node::AddInputLink(const std::string& guid, const std::string& inputName)
{
    if (!guid.empty())
        AddInputLink(InputLink{guid, std::string(), std::string(), inputName});
}

void Node::AddInputLink(const std::string& guid, const std::string& childId, const std::string& inputName)
{
    if (!guid.empty())
        AddInputLink(InputLink{guid, childId, std::string(), inputName});
}

void Node::AddInputLink(Node* node, const std::string& inputName)
{
    if (node)
        AddInputLink(node->GetGuid(), inputName);
}

void Node::AddInputLink(Node* node, const std::string& childId, const std::string& inputName)
{
    if (node)
        AddInputLink(node->GetGuid(), childId, inputName);
}

void Node::AppendInputLink(const std::string& guid, const std::string& nodeInputName, const std::string& inputName)
{
    AppendInputLink(guid, std::string(), nodeInputName, inputName);
}

void Node::AppendInputLink(const std::string& guid, const std::string& childId, const std::string& nodeInputName,
                           const std::string& inputName)
{
    if (!guid.empty())
        m_inputLinks.push_back(InputLink{guid, childId, nodeInputName, inputName});
}

void Node::AppendInputLink(Node* node, const std::string& nodeInputName, const std::string& inputName)
{
    if (node)
        AppendInputLink(node->GetGuid(), std::string(), nodeInputName, inputName);
}

void Node::AppendInputLink(Node* node, const std::string& childId, const std::string& nodeInputName,
                           const std::string& inputName)
{
    if (node)
        AppendInputLink(node->GetGuid(), childId, nodeInputName, inputName);
}

void Node::ReplaceInputLinks(std::vector<InputLink> kept)
{
    m_inputLinks.clear();
    for (const InputLink& link : kept)
        AddInputLink(link);
}

void Node::RemoveInputLinksTo(const std::string& inputName)
{
    if (inputName.empty())
        return;
    std::vector<InputLink> kept;
    for (const InputLink& link : m_inputLinks) {
        if (link.m_inputName != inputName || !link.m_childId.empty())
            kept.push_back(link);
    }
    ReplaceInputLinks(std::move(kept));
}

void Node::RemoveInputLink(const std::string& guid, const std::string& inputName)
{
    if (guid.empty() || inputName.empty())
        return;
    std::vector<InputLink> kept;
    for (const InputLink& link : m_inputLinks) {
        if (link.m_guid != guid || link.m_inputName != inputName || !link.m_childId.empty())
            kept.push_back(link);
    }
    ReplaceInputLinks(std::move(kept));
}

void Node::RemoveInputLink(Node* node, const std::string& inputName)
{
    if (node)
        RemoveInputLink(node->GetGuid(), inputName);
}

// ---- child nodes -------------------------------------------------------------------------

void Node::AddChildNode(ChildNode* childNode)
{
    if (childNode)
        m_childNodes.emplace_back(childNode);
}

void Node::DeleteChildNodes()
{
    m_childNodes.clear();
}

void Node::RebuildChildNodeIndex()
{
    m_childNodesByUid.clear();
    m_childNodeUids.clear();
    for (const auto& childNode : m_childNodes) {
        // emplace keeps the first child node of a uid.
        m_childNodesByUid.emplace(childNode->m_uid, childNode.get());
        m_childNodeUids.emplace(childNode.get(), childNode->m_uid);
    }
}

Node::ChildNode* Node::FindChildNode(const std::string& uid) const
{
    auto it = m_childNodesByUid.find(uid);
    return it != m_childNodesByUid.end() ? it->second : nullptr;
}

std::string Node::GetChildNodeUid(const ChildNode* childNode) const
{
    auto it = m_childNodeUids.find(childNode);
    return it != m_childNodeUids.end() ? it->second : std::string();
}

Node::ChildNode* Node::GetChildNode(uint32_t index) const
{
    ORV_ASSERT(kModule, index < GetNumChildNodes()) << "index out of bounds";
    return index < m_childNodes.size() ? m_childNodes[index].get() : nullptr;
}

void Node::CollectChildNodes(std::vector<ChildNode*>& list)
{
    for (const auto& childNode : m_childNodes)
        list.push_back(childNode.get());
    for (Node* subNode : m_subNodes)
        subNode->CollectChildNodes(list);
}

// ---- input records -------------------------------------------------------------------------

void Node::ClearInputs()
{
    m_inputTree.clear();
    m_inputs.clear();
}

void Node::RebuildInputs()
{
    ClearInputs();
    BuildInputList(false);
    BuildInputTree(m_inputs, m_inputTree, m_inputLinks);
}

void Node::LayoutInputs(int32_t rowHeight)
{
    FXBase::LayoutInputs(m_inputs, m_inputTree, rowHeight);
}

} // namespace Orvane::FXBase
