#include "FXBase/Application/Layer.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Guid.h"
#include "FXBase/Application/Node.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Application\\Layer";
}

Layer::~Layer()
{
    for (Node* node : m_nodes) {
        if (node->GetLayer() == this)
            node->SetLayer(nullptr);
        node->Release();
    }
}

void Layer::Accept(TreeNodeIterator* iterator)
{
    ORV_ASSERT(kModule, iterator != 0) << "invalid iterator";
    if (!iterator)
        return;
    iterator->Visit(this);
    for (Node* node : m_nodes)
        node->Accept(iterator);
}

void Layer::GenerateGuid()
{
    m_guid = NewGuidText();
}

bool Layer::AddNode(Node* node)
{
    if (!node)
        return false;
    node->AddRef();
    node->SetLayer(this);
    m_nodes.push_back(node);
    return true;
}

Node* Layer::GetNode(uint32_t index) const
{
    return index < m_nodes.size() ? m_nodes[index] : nullptr;
}

Node* Layer::FindNodeByGuid(std::string_view guid) const
{
    for (Node* node : m_nodes) {
        if (node->GetGuid() == guid)
            return node;
    }
    return nullptr;
}

void Layer::SendEvent(Event* event)
{
    if (!event)
        return;
    for (Node* node : m_nodes)
        node->OnEvent(event);
}

} // namespace Orvane::FXBase
