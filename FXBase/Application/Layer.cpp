#include "FXBase/Application/Layer.h"

#include "Core/System/Log.h"
#include "FXBase/Application/DisplayGroup.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/Guid.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Application/UpdateContext.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Application\\Layer";
}

Layer::Layer()
{
    m_time.SetOwnerLayer(this);
}

Layer::~Layer()
{
    for (Node* node : m_nodes) {
        if (node->GetLayer() == this)
            node->SetLayer(nullptr, true);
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

// ---- nodes ----------------------------------------------------------------------------

bool Layer::AddNode(Node* node)
{
    ORV_ASSERT(kModule, node != 0) << "invalid node";
    if (!node)
        return false;
    node->AddRef();
    node->SetLayer(this, true);
    m_nodes.push_back(node);
    return true;
}

Node* Layer::GetNode(uint32_t index) const
{
    ORV_ASSERT(kModule, index < GetNumNodes()) << "index out of bounds";
    return index < m_nodes.size() ? m_nodes[index] : nullptr;
}

void Layer::CollectAllNodes(std::vector<Node*>& list) const
{
    for (Node* node : m_nodes)
        node->CollectNodes(list);
}

Node* Layer::GetRootNode() const
{
    for (Node* node : m_nodes) {
        if (Node* root = node->FindRootNode())
            return root;
    }
    return nullptr;
}

void Layer::RebuildNodeMaps()
{
    m_nodesByGuid.clear();
    m_nodesByName.clear();
    std::vector<Node*> nodes;
    CollectAllNodes(nodes);
    for (Node* node : nodes) {
        m_nodesByGuid.emplace(node->GetGuid(), node);
        m_nodesByName.emplace(node->GetName(), node);
    }
    Node* root = GetRootNode();
    if (root && root->GetEngineScene())
        root->EvaluateLayerGraph();
}

Node* Layer::FindNodeByGuid(std::string_view guid) const
{
    auto it = m_nodesByGuid.find(guid);
    return it != m_nodesByGuid.end() ? it->second : nullptr;
}

Node* Layer::FindNodeByName(std::string_view name) const
{
    auto it = m_nodesByName.find(name);
    return it != m_nodesByName.end() ? it->second : nullptr;
}

// ---- per-frame passes -------------------------------------------------------------------------

void Layer::Update(const UpdateContext& context)
{
    if (!m_visible || context.m_skipSubNodes)
        return;
    for (uint32_t i = 0; i < m_nodes.size(); ++i) {
        Node* node = m_nodes[i];
        const Time& time = node->GetTime();
        node->SetInRangeThisFrame(context.m_time >= time.GetStartTime() && context.m_time <= time.GetEndTime());
        node->Update(context);
    }
}

void Layer::Process(ProcessContext& context)
{
    if (!m_visible)
        return;
    for (uint32_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i]->IsActive())
            m_nodes[i]->Process(context);
    }
    for (uint32_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i]->IsActive())
            m_nodes[i]->PostProcess(context);
    }
}

void Layer::SendEvent(Event* event)
{
    if (!event)
        return;
    if (!m_visible && !event->DeliverToHiddenLayers())
        return;
    const bool outside = event->DeliverOutsideTimeRange();
    for (uint32_t i = 0; i < m_nodes.size(); ++i) {
        Node* node = m_nodes[i];
        if (!node)
            continue;
        if (!node->IsActive() && !outside)
            continue;
        const double time = event->GetTime();
        const Time& range = node->GetTime();
        const double start = range.GetStartTime();
        const double local = time - start;
        const bool inside = local >= 0.0 && local < static_cast<double>(range.GetEndTime()) - start;
        if (!outside && (!inside || !range.ContainsTime(time)))
            continue;
        event->SetTime(local);
        node->OnEvent(event);
        event->SetTime(time);
    }
}

// ---- display groups -------------------------------------------------------------------------------

bool Layer::AddDisplayGroup(DisplayGroup* group)
{
    if (!group)
        return false;
    m_displayGroups.emplace_back(group);
    return true;
}

DisplayGroup* Layer::FindDisplayGroup(int32_t key) const
{
    for (const auto& group : m_displayGroups) {
        if (group->GetKey() == key)
            return group.get();
    }
    return nullptr;
}

} // namespace Orvane::FXBase
