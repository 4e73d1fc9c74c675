#include "FXBase/Application/Layer.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/CuePoint.h"
#include "FXBase/Application/DisplayGroup.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/Guid.h"
#include "FXBase/Application/Instance.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/SelectionSet.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Effect/LayerPrecompNode.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\Layer";

// Whether an event at time t (ticks, measured like the range) reaches an object with this
// range: 0 <= t - start < end - start, and a segment holds t. Computed in doubles: an
// empty range (start 2147483647, end -2147483648) would overflow 32-bit arithmetic.
bool RangeHolds(const Time& range, double time)
{
    const double start = range.GetStartTime();
    const double local = time - start;
    return local >= 0.0 && local < static_cast<double>(range.GetEndTime()) - start && range.ContainsTime(time);
}

void ClearDisplayGroupKey(Node* node, int32_t key)
{
    if (node->GetDisplayGroupKey() == key)
        node->SetDisplayGroup(nullptr);
    for (uint32_t i = 0; i < node->GetNumSubNodes(); ++i)
        ClearDisplayGroupKey(node->GetSubNode(i), key);
}

void SortSelectionSets(std::vector<std::unique_ptr<SelectionSet>>& sets)
{
    std::sort(sets.begin(), sets.end(),
              [](const auto& a, const auto& b) { return Core::StrICmp(a->GetName(), b->GetName()) < 0; });
}

// The root node's property of the "Raytracing" group, or null.
Property* RaytracingProperty(const Node* root, const char* name)
{
    return root ? root->FindProperty("Raytracing", name) : nullptr;
}

// A number property's channel-0 value truncated toward zero; 0 for other kinds.
int32_t TruncatedLevel(const Property* property)
{
    if (!property || property->GetPropertyType() != kPropertyNumber)
        return 0;
    const float value = static_cast<const PropertyNumber*>(property)->GetValue(0);
    if (!(std::fabs(value) < 2147483647.0f))
        return 0;
    return static_cast<int32_t>(value);
}

bool RaytracingEnabled(const Node* root)
{
    const Property* enabled = RaytracingProperty(root, "Enabled");
    return enabled && std::atoi(enabled->GetValueString().c_str()) != 0;
}

} // namespace

Layer::Layer() : m_cuePointManager(std::make_unique<CuePointManager>(this))
{
    m_time.SetOwnerLayer(this);
}

Layer::~Layer()
{
    Clear();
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

void Layer::SetGuid(const std::string& guid)
{
    m_guid = guid;
    if (m_scene)
        m_scene->RebuildLayerMap();
}

void Layer::GenerateGuid()
{
    SetGuid(NewGuidText());
}

void Layer::Clear()
{
    for (Node* node : m_nodes) {
        StopEvent stop;
        node->OnEvent(&stop);
        OutOfRangeEvent outOfRange;
        node->OnEvent(&outOfRange);
        if (node->GetLayer() == this)
            node->SetLayer(nullptr, true);
        node->Release();
    }
    m_nodes.clear();
    m_displayGroups.clear();
    m_selectionSets.clear();
    m_presets.clear();
    m_nodesByGuid.clear();
    m_nodesByName.clear();
    m_guidsByNode.clear();
    m_nodesWithEngineNode.clear();
    m_cuePointManager.reset();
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

bool Layer::RemoveNode(Node* node)
{
    auto it = std::find(m_nodes.begin(), m_nodes.end(), node);
    if (!node || it == m_nodes.end())
        return false;
    StopEvent stop;
    node->OnEvent(&stop);
    // The event may have changed the list; find the node again.
    it = std::find(m_nodes.begin(), m_nodes.end(), node);
    if (it != m_nodes.end())
        m_nodes.erase(it);
    node->SetLayer(nullptr, true);
    return true;
}

bool Layer::RemoveAndReleaseNode(Node* node)
{
    if (!RemoveNode(node))
        return false;
    node->Release();
    return true;
}

bool Layer::MoveNode(Node* node, Node* target, bool before)
{
    if (!node || !target) {
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    // A node moved onto itself or next to a node of another list would be listed twice or
    // lost: refused, nothing changes.
    if (node == target || std::find(m_nodes.begin(), m_nodes.end(), node) == m_nodes.end() ||
        std::find(m_nodes.begin(), m_nodes.end(), target) == m_nodes.end())
        return false;
    std::vector<Node*> list;
    list.reserve(m_nodes.size());
    for (Node* entry : m_nodes) {
        if (entry == node)
            continue;
        if (entry == target) {
            if (before) {
                list.push_back(node);
                list.push_back(target);
            } else {
                list.push_back(target);
                list.push_back(node);
            }
            continue;
        }
        list.push_back(entry);
    }
    m_nodes.swap(list);
    return true;
}

Node* Layer::GetNode(uint32_t index) const
{
    ORV_ASSERT("FXBase/Application/Layer", index < GetNumNodes()) << "index out of bounds";
    return index < m_nodes.size() ? m_nodes[index] : nullptr;
}

void Layer::CollectAllNodes(std::vector<Node*>& list) const
{
    for (Node* node : m_nodes)
        node->CollectNodes(list);
}

void Layer::CollectActiveNodesAt(double time, std::vector<Node*>& list) const
{
    if (!m_visible)
        return;
    for (Node* node : m_nodes) {
        if (node->IsActive() && RangeHolds(node->GetTime(), time))
            node->CollectActiveNodesAt(time - node->GetTime().GetStartTime(), list);
    }
}

Node* Layer::GetRootNode() const
{
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        Node::PrefetchWalkAhead(m_nodes, i);
        if (Node* root = m_nodes[i]->FindRootNode())
            return root;
    }
    return nullptr;
}

bool Layer::QueryNodesAtTime(double time) const
{
    if (!m_visible)
        return false;
    for (Node* node : m_nodes) {
        if (node->IsActive() && node->SpareTimeTest(time))
            return true;
    }
    return false;
}

void Layer::RebuildNodeMaps()
{
    m_nodesByGuid.clear();
    m_guidsByNode.clear();
    m_nodesWithEngineNode.clear();
    m_nodesByName.clear();
    std::vector<Node*> nodes;
    CollectAllNodes(nodes);
    for (Node* node : nodes) {
        m_nodesByGuid.emplace(node->GetGuid(), node);
        m_guidsByNode.emplace(node, node->GetGuid());
        m_nodesByName.emplace(node->GetName(), node);
        if (node->GetNodeKind() == Node::kNodeKindInstance) {
            // An instance stands for its source unless the source was listed before it.
            if (Node* source = static_cast<Instance*>(node)->GetSource()) {
                m_guidsByNode.emplace(source, node->GetGuid());
                m_nodesByGuid.emplace(source->GetGuid(), node);
            }
        }
        if (node->GetEngineNode())
            m_nodesWithEngineNode.push_back(node);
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

std::string Layer::GetNodeGuid(const Node* node) const
{
    auto it = m_guidsByNode.find(node);
    return it != m_guidsByNode.end() ? it->second : std::string();
}

// ---- per-frame passes -------------------------------------------------------------------------

void Layer::Update(const UpdateContext& context)
{
    if (!m_visible)
        return;
    if (!context.m_skipSubNodes) {
        // The root node spans the layer's duration from 0. A layer without segments has no
        // duration, and a root node without segments nothing to set.
        Node* root = GetRootNode();
        if (root && m_time.GetNumSegments() > 0 && root->GetTime().GetNumSegments() > 0) {
            int64_t start = std::numeric_limits<int32_t>::max();
            int64_t end = -std::numeric_limits<int32_t>::max();
            for (uint32_t i = 0; i < m_time.GetNumSegments(); ++i) {
                const TimeSegment* segment = m_time.GetSegment(i);
                start = std::min<int64_t>(start, segment->GetStart());
                end = std::max<int64_t>(end, segment->GetEnd());
            }
            TimeSegment* rootSegment = root->GetTime().GetSegment(0);
            rootSegment->SetStart(0);
            rootSegment->SetEnd(SaturateToInt32(std::max<int64_t>(1, end - start)));
        }
        const bool fetchAhead = m_nodes.size() >= Node::kPrefetchMinimumNodes;
        for (uint32_t i = 0; i < m_nodes.size(); ++i) {
            // The node `ahead` places further on is fetched `level` steps deep: each node
            // reaches the update with what it reads in the cache, one memory wait per
            // level shared by many nodes instead of a chain of waits for each.
            constexpr uint32_t kLevels = Node::kUpdatePrefetchLevels;
            for (uint32_t level = 0; fetchAhead && level < kLevels; ++level) {
                const size_t ahead = static_cast<size_t>(i) + kLevels - level;
                if (ahead < m_nodes.size())
                    m_nodes[ahead]->PrefetchUpdate(level);
            }
            Node* node = m_nodes[i];
            const Time& time = node->GetTime();
            node->SetInRangeThisFrame(context.m_time >= time.GetStartTime() && context.m_time <= time.GetEndTime());
            node->Update(context);
        }
    }
    m_lastUpdateTime = context.m_globalTime;
}

void Layer::Process(ProcessContext& context)
{
    if (!m_visible)
        return;
    for (uint32_t i = 0; i < m_nodes.size(); ++i) {
        Node::PrefetchWalkAhead(m_nodes, i);
        if (m_nodes[i]->IsActive())
            m_nodes[i]->Process(context);
    }
    for (uint32_t i = 0; i < m_nodes.size(); ++i) {
        Node::PrefetchWalkAhead(m_nodes, i);
        if (m_nodes[i]->IsActive())
            m_nodes[i]->PostProcess(context);
    }
}

bool Layer::SendEvent(Event* event)
{
    if (!event)
        return true;
    if (!m_visible && !event->DeliverToHiddenLayers())
        return true;
    const bool outside = event->DeliverOutsideTimeRange();
    for (uint32_t i = 0; i < m_nodes.size(); ++i) {
        Node* node = m_nodes[i];
        if (!node)
            continue;
        if (!node->IsActive() && !outside)
            continue;
        const double time = event->GetTime();
        const Time& range = node->GetTime();
        if (!outside && !RangeHolds(range, time))
            continue;
        event->SetTime(time - static_cast<double>(range.GetStartTime()));
        node->OnEvent(event);
        event->SetTime(time);
    }
    return true;
}

void Layer::EvaluateAtTime(double time, double timeStep, int32_t frameIndex)
{
    std::vector<Node*> nodes;
    CollectAllNodes(nodes);
    for (Node* node : nodes)
        node->LatchResetFlag();

    // Offline evaluation may run without a render device; the frame brackets are then
    // left out.
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    if (device)
        device->BeginFrame();

    UpdateContext update;
    update.m_time = update.m_globalTime = update.m_secondTime = update.m_secondGlobalTime = time;
    update.m_timeDelta = timeStep;
    update.m_stamp = frameIndex;
    Update(update);

    ProcessContext process;
    process.m_time = process.m_globalTime = process.m_secondTime = process.m_secondGlobalTime = time;
    process.m_timeDelta = timeStep;
    process.m_playing = 1;
    process.m_simulationStep = static_cast<double>(0.0125f);
    Process(process);

    OutOfRangeEvent event;
    event.SetTime(time);
    event.m_live = true;
    for (Node* node : nodes) {
        if (node->IsResetLatched() || !node->IsInRangeThisFrame()) {
            node->OnEvent(&event);
            event.SetTime(time);
        }
    }

    if (device)
        device->EndFrame();
}

// ---- copies -------------------------------------------------------------------------------------

Layer* Layer::Duplicate(bool newGuids) const
{
    auto* copy = new Layer();
    copy->m_name = m_name;
    copy->m_visible = m_visible;
    copy->m_expanded = m_expanded;
    copy->m_solo = m_solo;
    copy->m_colour = m_colour;
    for (uint32_t i = 0; i < m_time.GetNumSegments(); ++i)
        copy->m_time.AddSegment(m_time.GetSegment(i)->Clone());
    for (Node* node : m_nodes) {
        Node* nodeCopy = node->Duplicate(newGuids, true, nullptr, true);
        if (!nodeCopy)
            continue;
        copy->AddNode(nodeCopy);
        nodeCopy->Release();
    }
    for (const auto& set : m_selectionSets)
        copy->AddSelectionSet(set->Clone());
    for (const auto& preset : m_presets)
        copy->AddPreset(preset->Clone());
    if (m_cuePointManager && copy->m_cuePointManager)
        m_cuePointManager->CopyTo(copy->m_cuePointManager.get());

    if (!newGuids) {
        copy->m_guid = m_guid;
        return copy;
    }

    copy->m_guid = NewGuidText();
    std::vector<Node*> nodes;
    std::vector<Node*> cloneNodes;
    CollectAllNodes(nodes);
    copy->CollectAllNodes(cloneNodes);
    ORV_ASSERT(kModule, nodes.size() == cloneNodes.size()) << "Error: size mismatch after copy.";
    // The lists pair by position; past the shorter one nothing is paired.
    const size_t count = std::min(nodes.size(), cloneNodes.size());
    std::map<std::string, std::string> guidMap;
    for (size_t i = 0; i < count; ++i)
        guidMap.emplace(nodes[i]->GetGuid(), cloneNodes[i]->GetGuid());
    for (size_t i = 0; i < count; ++i)
        cloneNodes[i]->RemapLinks(nodes[i], nodes, cloneNodes, false);

    auto remap = [&guidMap](std::string& guid) {
        auto it = guidMap.find(guid);
        if (it != guidMap.end())
            guid = it->second;
    };
    for (const auto& set : copy->m_selectionSets) {
        for (std::string& id : set->GetNodeIds())
            remap(id);
        for (SelectionSet::PropertyRef& ref : set->GetProperties())
            remap(ref.m_nodeId);
    }
    for (const auto& preset : copy->m_presets) {
        for (SelectionSetProperties::Value& value : preset->GetValues())
            remap(value.m_nodeId);
    }
    return copy;
}

// ---- display groups, selection sets, presets ----------------------------------------------------

bool Layer::AddDisplayGroup(DisplayGroup* group)
{
    if (!group)
        return false;
    m_displayGroups.emplace_back(group);
    return true;
}

bool Layer::RemoveDisplayGroup(DisplayGroup* group)
{
    auto it = std::find_if(m_displayGroups.begin(), m_displayGroups.end(),
                           [group](const auto& entry) { return entry.get() == group; });
    if (!group || it == m_displayGroups.end())
        return false;
    for (Node* node : m_nodes)
        ClearDisplayGroupKey(node, group->GetKey());
    it->release();
    m_displayGroups.erase(it);
    return true;
}

DisplayGroup* Layer::GetDisplayGroup(uint32_t index) const
{
    return index < m_displayGroups.size() ? m_displayGroups[index].get() : nullptr;
}

DisplayGroup* Layer::FindDisplayGroup(int32_t key) const
{
    for (const auto& group : m_displayGroups) {
        if (group->GetKey() == key)
            return group.get();
    }
    return nullptr;
}

void Layer::AddSelectionSet(SelectionSet* set)
{
    if (!set)
        return;
    m_selectionSets.emplace_back(set);
    SortSelectionSets(m_selectionSets);
}

void Layer::RemoveSelectionSet(SelectionSet* set)
{
    auto it = std::find_if(m_selectionSets.begin(), m_selectionSets.end(),
                           [set](const auto& entry) { return entry.get() == set; });
    if (it == m_selectionSets.end())
        return;
    it->release();
    m_selectionSets.erase(it);
}

SelectionSet* Layer::FindSelectionSet(std::string_view name) const
{
    for (const auto& set : m_selectionSets) {
        if (set->GetName() == name)
            return set.get();
    }
    return nullptr;
}

SelectionSet* Layer::GetSelectionSet(uint32_t index) const
{
    return index < m_selectionSets.size() ? m_selectionSets[index].get() : nullptr;
}

void Layer::AddPreset(SelectionSetProperties* preset)
{
    if (preset)
        m_presets.emplace_back(preset);
}

void Layer::RemovePreset(SelectionSetProperties* preset)
{
    auto it = std::find_if(m_presets.begin(), m_presets.end(),
                           [preset](const auto& entry) { return entry.get() == preset; });
    if (it == m_presets.end())
        return;
    it->release();
    m_presets.erase(it);
}

SelectionSetProperties* Layer::FindPreset(std::string_view name) const
{
    for (const auto& preset : m_presets) {
        if (preset->GetName() == name)
            return preset.get();
    }
    return nullptr;
}

SelectionSetProperties* Layer::GetPreset(uint32_t index) const
{
    return index < m_presets.size() ? m_presets[index].get() : nullptr;
}

// ---- ray-tracing refinement ----------------------------------------------------------------------

std::vector<const Layer*> Layer::ReferredLayers(std::vector<const Layer*>& visited) const
{
    std::vector<const Layer*> layers;
    for (Node* node : m_nodes) {
        if (!node->IsActive() || node->GetNodeKind() != Node::kNodeKindEffect)
            continue;
        auto* precomp = dynamic_cast<LayerPrecompNode*>(node);
        if (!precomp || precomp->GetClassId() != kLayerPrecompClassId)
            continue;
        const Layer* layer = precomp->GetSourceLayerClone();
        // Precomps that refer to each other would recurse without end: each layer is
        // asked once.
        if (!layer || std::find(visited.begin(), visited.end(), layer) != visited.end())
            continue;
        visited.push_back(layer);
        layers.push_back(layer);
    }
    return layers;
}

bool Layer::IsRaytraceRefining() const
{
    std::vector<const Layer*> visited{this};
    return IsRaytraceRefining(visited);
}

bool Layer::IsRaytraceRefining(std::vector<const Layer*>& visited) const
{
    const Node* root = GetRootNode();
    if (!root)
        return false;
    for (const Layer* layer : ReferredLayers(visited)) {
        if (layer->IsRaytraceRefining(visited))
            return true;
    }
    const bool enabled = RaytracingEnabled(root);
    const Property* current = RaytracingProperty(root, "Current Refinement Level");
    if (!current)
        return enabled;
    const Property* maximum = RaytracingProperty(root, "Max Refinement Level");
    if (maximum && TruncatedLevel(current) > TruncatedLevel(maximum))
        return false;
    return enabled;
}

int32_t Layer::GetMaxRefinementLevel() const
{
    std::vector<const Layer*> visited{this};
    return GetRefinementLevel("Max Refinement Level", visited);
}

int32_t Layer::GetCurrentRefinementLevel() const
{
    std::vector<const Layer*> visited{this};
    return GetRefinementLevel("Current Refinement Level", visited);
}

int32_t Layer::GetRefinementLevel(const char* propertyName, std::vector<const Layer*>& visited) const
{
    const Node* root = GetRootNode();
    if (!root)
        return 0;
    int32_t level = 0;
    for (const Layer* layer : ReferredLayers(visited))
        level = std::max(level, layer->GetRefinementLevel(propertyName, visited));
    if (RaytracingEnabled(root)) {
        if (const Property* property = RaytracingProperty(root, propertyName))
            level = std::max(level, TruncatedLevel(property));
    }
    return level;
}

} // namespace Orvane::FXBase
