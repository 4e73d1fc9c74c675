#include "FXBase/Effect/LayerInstanceNode.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/Instance.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Effect/GroupNode.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "scenegraph/BaseNode.h"

#include <algorithm>
#include <limits>

namespace Orvane::FXBase {

namespace {

constexpr const char* kGroup = "Attributes";

void AddSceneLayers(PropertyOptionList& options, const Document* document, const Layer* skip)
{
    for (uint32_t s = 0; s < document->GetNumScenes(); ++s) {
        const Scene* scene = document->GetScene(s);
        for (uint32_t l = 0; scene && l < scene->GetNumLayers(); ++l) {
            const Layer* layer = scene->GetLayer(l);
            if (!layer || layer == skip)
                continue;
            PropertyOption option(-1, layer->GetName());
            option.m_name = layer->GetGuid();
            options.Add(option);
        }
    }
}

GraphRect Moved(const GraphRect& rect, int32_t dx, int32_t dy)
{
    return GraphRect{rect.m_left - dx, rect.m_top - dy, rect.m_right - dx, rect.m_bottom - dy};
}

bool IsKind(Node* node, uint64_t prime)
{
    Scenegraph::BaseNode* engineNode = node->GetEngineNode();
    return engineNode && engineNode->IsKindOf(prime);
}

const std::string& InstanceClassIdOf(const Node* node)
{
    static const std::string empty;
    const auto* effect = dynamic_cast<const Effect*>(node);
    return effect ? effect->GetClassId() : empty;
}

} // namespace

LayerInstanceNode::LayerInstanceNode()
{
    AddPropertyString(kGroup, "Instanced Layer", "0", &m_instancedLayer);
    AddPropertyString(kGroup, "Instanced Group", "0", &m_instancedGroup);
    AddPropertyInt(kGroup, "Include Root Nodes", "0", &m_includeRootNodes);
    AddPropertyInt(kGroup, "Include Cameras", "0", &m_includeCameras);
    AddPropertyInt(kGroup, "Include Lights", "0", &m_includeLights);
    AddPropertyInt(kGroup, "Include Global Material Editors", "0", &m_includeGlobalMaterialEditors);
    SetColour(0xDCDCDC);
    SetName("Layer Instance");
    SetExpanded(true);
}

LayerInstanceNode::~LayerInstanceNode()
{
    m_mirrorMap.clear();
    m_pool.clear();
}

bool LayerInstanceNode::RegisterClass(Factory& factory)
{
    EffectClassInfo info;
    info.m_classId = kClassId;
    info.m_name = "Layer Instance";
    info.m_description = "Layer Instance Node";
    return factory.AddEffectClass(info, &LayerInstanceNode::Construct);
}

Effect* LayerInstanceNode::Construct()
{
    return new LayerInstanceNode();
}

bool LayerInstanceNode::Initialise()
{
    EvaluateProperties(0.0f);
    RebuildInstances();
    m_initialised = true;
    return Effect::Initialise();
}

// ---- finding the source ----------------------------------------------------------------------------

Layer* LayerInstanceNode::FindInstancedLayer() const
{
    const Document* document = Document::GetCurrent();
    Layer* layer = document ? document->FindLayerByGuid(m_instancedLayer) : nullptr;
    return layer == GetLayer() ? nullptr : layer;
}

Node* LayerInstanceNode::FindOnlyNode(const Layer* layer) const
{
    for (uint32_t i = 0; layer && i < layer->GetNumNodes(); ++i) {
        if (layer->GetNode(i)->GetGuid() == m_instancedGroup)
            return layer->GetNode(i);
    }
    return nullptr;
}

int32_t LayerInstanceNode::GetGraphFrameAlpha() const
{
    if (m_instancedLayer.empty() || m_instancedGroup.empty())
        return 0;
    const Layer* layer = FindInstancedLayer();
    if (!layer)
        return 0;
    return FindOnlyNode(layer) ? 70 : 255;
}

void LayerInstanceNode::GetGraphBounds(GraphRect& out)
{
    Effect::GetGraphBounds(out);
    if (GetGraphFrameAlpha() > 200) {
        out.m_left -= 8;
        out.m_right += 8;
        out.m_bottom += 8;
    }
}

// ---- mirroring ----------------------------------------------------------------------------------------------

void LayerInstanceNode::RebuildInstances()
{
    Layer* layer = FindInstancedLayer();
    if (!layer) {
        ClearInstances();
        return;
    }
    MirrorLayer(layer, FindOnlyNode(layer));
}

void LayerInstanceNode::ClearInstances()
{
    m_mirrorMap.clear();
    m_pool.clear();
    while (GetNumSubNodes() > 0)
        RemoveSubNode(GetSubNode(GetNumSubNodes() - 1));
    if (Layer* layer = GetLayer())
        layer->RebuildNodeMaps();
}

void LayerInstanceNode::CollectInstancePool()
{
    m_pool.clear();
    std::vector<Node*> below;
    for (uint32_t i = 0; i < GetNumSubNodes(); ++i)
        GetSubNode(i)->CollectNodes(below);
    for (Node* node : below) {
        if (node->GetNodeKind() == kNodeKindInstance)
            m_pool.push_back(node);
    }
}

Node* LayerInstanceNode::FindInstanceOf(const Node* source) const
{
    for (Node* node : m_pool) {
        const auto* instance = dynamic_cast<const Instance*>(node);
        if (instance && instance->GetSourceGuid() == source->GetGuid())
            return node;
    }
    return nullptr;
}

void LayerInstanceNode::MirrorLayer(Layer* layer, Node* onlyNode)
{
    m_mirrorMap.clear();
    CollectInstancePool();
    for (uint32_t i = 0; i < layer->GetNumNodes(); ++i) {
        Node* node = layer->GetNode(i);
        if (!onlyNode || node == onlyNode)
            MirrorNode(node, this, 0, 0);
    }
    // Whatever was not reused is stale. A leftover nested in a reused instance stays.
    std::vector<Node*> leftovers;
    leftovers.swap(m_pool);
    for (Node* node : leftovers) {
        if (node->GetParent() == this)
            RemoveSubNode(node);
    }
    ArrangeInstances();
    if (Layer* own = GetLayer())
        own->RebuildNodeMaps();
}

bool LayerInstanceNode::IsLeftOut(Node* source)
{
    if (source->GetNodeKind() == kNodeKindInstance || InstanceClassIdOf(source) == GetClassId() ||
        dynamic_cast<LayerInstanceNode*>(source))
        return true;
    if (m_includeRootNodes == 0 &&
        (IsKind(source, kRootPrimeA) || IsKind(source, kRootPrimeB) || source->FindRootNode()))
        return true;
    if (m_includeCameras == 0 && IsKind(source, kCameraPrime))
        return true;
    if (m_includeLights == 0 && IsKind(source, kLightPrime))
        return true;
    return m_includeGlobalMaterialEditors == 0 && InstanceClassIdOf(source) == kGlobalMaterialListClassId;
}

void LayerInstanceNode::AddSegmentTo(Node* instance) const
{
    // The setters refuse a change that would leave the segment shorter than 2 frames, so
    // with a range starting at or after 500 the start stays 0 (the end is set second).
    auto* segment = new TimeSegment();
    segment->SetStart(GetTime().GetStartTime());
    segment->SetEnd(GetTime().GetEndTime());
    instance->GetTime().AddSegment(segment);
}

void LayerInstanceNode::MirrorNode(Node* source, Node* parent, int32_t offsetX, int32_t offsetY)
{
    if (!source || !parent || IsLeftOut(source))
        return;
    const GraphRect rect = Moved(source->GetGraphRect(), offsetX, offsetY);

    auto found = std::find_if(m_pool.begin(), m_pool.end(), [&](Node* node) {
        const auto* instance = dynamic_cast<const Instance*>(node);
        return instance && instance->GetSourceGuid() == source->GetGuid();
    });
    if (found != m_pool.end()) {
        auto* instance = static_cast<Instance*>(*found);
        m_pool.erase(found);
        instance->SetSource(source);
        m_mirrorMap[instance->GetGuid()] = source->GetGuid();
        if (instance->GetTime().GetNumSegments() == 0)
            AddSegmentTo(instance);
        instance->SetGraphRect(rect);
        if (instance->GetParent() != parent) {
            // Detaching hands the old parent's reference to us until the new parent holds one.
            Node* oldParent = instance->GetParent();
            const bool detached = oldParent && oldParent->DetachSubNode(instance);
            parent->AddSubNode(instance);
            if (detached)
                instance->Release();
        }
        for (uint32_t i = 0; i < source->GetNumSubNodes(); ++i)
            MirrorNode(source->GetSubNode(i), instance, offsetX, offsetY);
        return;
    }

    auto* effect = dynamic_cast<Effect*>(source);
    Node* instance = effect ? effect->CreateInstance() : nullptr;
    if (!instance)
        return;
    instance->GenerateGuid();
    AddSegmentTo(instance);
    instance->SetGraphRect(rect);
    instance->SetExpanded(source->IsExpanded());
    parent->AddSubNode(instance);
    m_mirrorMap[instance->GetGuid()] = source->GetGuid();
    for (uint32_t i = 0; i < source->GetNumSubNodes(); ++i)
        MirrorNode(source->GetSubNode(i), instance, offsetX, offsetY);
    instance->Release();
}

void LayerInstanceNode::ArrangeInstances()
{
    Layer* layer = FindInstancedLayer();
    if (!layer)
        return;
    Node* onlyNode = FindOnlyNode(layer);
    CollectInstancePool();

    GraphRect bounds{10000000, 10000000, -10000000, -10000000};
    std::vector<Node*> all;
    layer->CollectAllNodes(all);
    for (Node* node : all) {
        if (!FindInstanceOf(node))
            continue;
        const GraphRect& rect = node->GetGraphRect();
        bounds.m_left = std::min(bounds.m_left, rect.m_left);
        bounds.m_top = std::min(bounds.m_top, rect.m_top);
        bounds.m_right = std::max(bounds.m_right, rect.m_right);
        bounds.m_bottom = std::max(bounds.m_bottom, rect.m_bottom);
    }
    const int32_t dx = bounds.m_left - (GetGraphRect().m_left + 20);
    const int32_t dy = bounds.m_top - (GetGraphRect().m_top + 40);
    for (uint32_t i = 0; i < layer->GetNumNodes(); ++i) {
        Node* top = layer->GetNode(i);
        if (onlyNode && top != onlyNode)
            continue;
        std::vector<Node*> nodes;
        top->CollectNodes(nodes);
        for (Node* node : nodes) {
            if (Node* instance = FindInstanceOf(node))
                instance->SetGraphRect(Moved(node->GetGraphRect(), dx, dy));
        }
    }
    m_pool.clear();
}

void LayerInstanceNode::NotifyInstancesOfChange(Node* node, Node* source, Property* property)
{
    if (!node)
        return;
    const auto* instance = dynamic_cast<const Instance*>(node);
    if (instance && source && instance->GetSource() == source)
        node->OnPropertyChanged(property);
    for (uint32_t i = 0; i < node->GetNumSubNodes(); ++i)
        NotifyInstancesOfChange(node->GetSubNode(i), source, property);
}

// ---- events and properties -------------------------------------------------------------------------------------

void LayerInstanceNode::OnEvent(Event* event)
{
    if (event && event->GetType() == kEventLayerChange) {
        const auto* change = static_cast<const LayerChangeEvent*>(event);
        const bool ours = change->m_layer && change->m_layer->GetGuid() == m_instancedLayer;
        if (change->m_node && change->m_property && ours) {
            for (uint32_t i = 0; i < GetNumSubNodes(); ++i)
                NotifyInstancesOfChange(GetSubNode(i), change->m_node, change->m_property);
        } else if (change->m_node && !change->m_property && ours) {
            ArrangeInstances();
        } else if (!change->m_layer || (!change->m_node && ours)) {
            RebuildInstances();
        }
    }
    Effect::OnEvent(event);
}

void LayerInstanceNode::OnPropertyChanged(Property* property)
{
    if (!property || !m_initialised)
        return;
    RebuildInstances();
    Layer* layer = GetLayer();
    Document* document = Document::GetCurrent();
    if (layer && document) {
        LayerChangeEvent event(layer, nullptr, nullptr);
        document->SendEvent(&event);
    }
}

void LayerInstanceNode::AddLayerOptions(PropertyOptionList& options, const Layer* skip)
{
    PropertyOption none(0, "<None>");
    none.m_name = "0";
    options.Add(none);
    const Document* document = Document::GetCurrent();
    if (!document)
        return;
    AddSceneLayers(options, document, skip);
    for (uint32_t i = 0; i < document->GetNumReferencedDocuments(); ++i)
        AddSceneLayers(options, document->GetReferencedDocument(i), skip);
}

bool LayerInstanceNode::GetPropertyInfo(PropertyInfoRequest& request)
{
    Property* property = request.m_property;
    if (!property || property->GetOwnerNode() != this)
        return Effect::GetPropertyInfo(request);
    const std::string& name = property->GetName();
    if (request.m_infoType == kInfoWidget) {
        if (name == "Instanced Layer" || name == "Instanced Group") {
            request.m_widget = kWidgetDropDown;
            return true;
        }
        if (name == "Include Root Nodes" || name == "Include Cameras" || name == "Include Lights" ||
            name == "Include Global Material Editors") {
            request.m_widget = kWidgetCheckBox;
            return true;
        }
    }
    if (request.m_infoType == kInfoOptions && name == "Instanced Layer") {
        AddLayerOptions(request.m_options, GetLayer());
        return true;
    }
    if (request.m_infoType == kInfoOptions && name == "Instanced Group") {
        PropertyOption none(0, "<None>");
        none.m_name = "0";
        request.m_options.Add(none);
        const Layer* layer = FindInstancedLayer();
        for (uint32_t i = 0; layer && i < layer->GetNumNodes(); ++i) {
            Node* node = layer->GetNode(i);
            if (node->GetNodeKind() != kNodeKindEffect || !GroupNode::IsGroup(node))
                continue;
            PropertyOption option(-1, node->GetName());
            option.m_name = node->GetGuid();
            request.m_options.Add(option);
        }
        return true;
    }
    return Effect::GetPropertyInfo(request);
}

} // namespace Orvane::FXBase
