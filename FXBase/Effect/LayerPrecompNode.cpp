#include "FXBase/Effect/LayerPrecompNode.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Effect/LayerInstanceNode.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"

#include <vector>

namespace Orvane::FXBase {

namespace {

constexpr const char* kPrecompGroup = "Attributes";
constexpr const char* kPreview = "Preview In Viewport";
constexpr const char* kPreviewRGB = "Preview RGB In Viewport";
constexpr const char* kPreviewAlpha = "Preview Alpha In Viewport";

void SetOff(Node* node, const char* name)
{
    if (Property* property = node->FindProperty(kPrecompGroup, name)) {
        property->SetValueText("0");
        property->Evaluate(0.0f, true);
    }
}

bool IsOn(const Property* property)
{
    return property->GetValueString() == "1";
}

// The clone's nodes, each held by one extra reference while a change is applied.
class HeldNodes {
public:
    explicit HeldNodes(const Layer& layer)
    {
        layer.CollectAllNodes(m_nodes);
        for (Node* node : m_nodes)
            node->AddRef();
    }
    ~HeldNodes()
    {
        for (Node* node : m_nodes)
            node->Release();
    }
    HeldNodes(const HeldNodes&) = delete;
    HeldNodes& operator=(const HeldNodes&) = delete;
    const std::vector<Node*>& Get() const { return m_nodes; }

private:
    std::vector<Node*> m_nodes;
};

} // namespace

LayerPrecompNode::LayerPrecompNode()
{
    AddPropertyString(kPrecompGroup, "Source Layer", "0", &m_sourceLayer);
    AddPropertyInt(kPrecompGroup, "Render Width", "0", &m_renderWidth);
    AddPropertyInt(kPrecompGroup, "Render Height", "0", &m_renderHeight);
    AddPropertyInt(kPrecompGroup, kPreview, "0", &m_preview);
    AddPropertyInt(kPrecompGroup, kPreviewRGB, "0", &m_previewRGB);
    AddPropertyInt(kPrecompGroup, kPreviewAlpha, "0", &m_previewAlpha);
    AddPropertyInt(kPrecompGroup, "Time Mode", "0", &m_timeMode);
    AddPropertyFloat(kPrecompGroup, "Time Offset", "0", &m_timeOffset);
    AddPropertyFloat(kPrecompGroup, "Playback Speed", "1", &m_playbackSpeed);
    AddPropertyInt(kPrecompGroup, "Looping", "0", &m_looping);
    AddPropertyInt(kPrecompGroup, "Loop Start Time", "0", &m_loopStartTime);
    AddPropertyFloat(kPrecompGroup, "Update Active", "1", &m_updateActive);
    AddPropertyInt(kPrecompGroup, "Optimise Memory Usage On Idle", "0", &m_optimiseMemory);
    AddPropertyInt(kPrecompGroup, "Hide Handles, Bounding Boxes and Range Indicators", "0", &m_hideHandles);
    SetColour(0xDCDCDC);
    SetName("Layer Precomp");
    SetExpanded(true);
}

LayerPrecompNode::~LayerPrecompNode()
{
    if (m_clone)
        m_clone->Release();
    m_clone = nullptr;
}

bool LayerPrecompNode::Initialise()
{
    EvaluateProperties(0.0f);
    RebuildSourceLayer();
    SyncEngineNode(GetEngineNode());
    m_initialised = true;
    return Effect::Initialise();
}

// ---- the clone -------------------------------------------------------------------------------------------

void LayerPrecompNode::RebuildSourceLayer()
{
    const bool heldBefore = m_clone != nullptr;
    if (m_clone)
        m_clone->Release();
    m_clone = nullptr;

    Document* document = Document::GetCurrent();
    Layer* source = document ? document->FindLayerByGuid(m_sourceLayer) : nullptr;
    if (source && source != GetLayer()) {
        m_clone = source->Clone(false);
        if (m_clone) {
            m_clone->SetVisible(true);
            m_clone->SetSolo(true);
            m_clone->RebuildNodeMaps();
        }
    }
    if (m_initialised && document && (heldBefore || m_clone))
        document->UpdateExposedProperties();
}

void LayerPrecompNode::ApplyPropertyChange(Node* source, Property* property)
{
    if (!m_clone || !source) {
        RebuildSourceLayer();
        return;
    }
    bool applied = false;
    {
        HeldNodes nodes(*m_clone);
        const PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
        for (Node* node : nodes.Get()) {
            if (node->GetGuid() != source->GetGuid() || !group)
                continue;
            Property* target = node->FindPropertyStr(group->GetName(), property->GetName());
            if (!target)
                continue;
            property->CopyTo(target);
            node->OnPropertyChanged(target);
            applied = true;
        }
    }
    if (!applied)
        RebuildSourceLayer();
}

void LayerPrecompNode::ApplyNodeChange(Node* source)
{
    if (!m_clone || !source) {
        RebuildSourceLayer();
        return;
    }
    bool applied = false;
    {
        HeldNodes nodes(*m_clone);
        for (Node* node : nodes.Get()) {
            if (node->GetGuid() != source->GetGuid())
                continue;
            source->CopyToKeepingName(node, false, true, nullptr, true, true);
            node->SyncEngineNode(nullptr);
            applied = true;
        }
    }
    if (!applied)
        RebuildSourceLayer();
}

// ---- events and properties -----------------------------------------------------------------------------------

void LayerPrecompNode::OnEvent(Event* event)
{
    if (event && event->GetType() == kEventLayerChange) {
        const auto* change = static_cast<const LayerChangeEvent*>(event);
        if (change->m_layer && change->m_layer->GetGuid() == m_sourceLayer) {
            if (change->m_node && change->m_property)
                ApplyPropertyChange(change->m_node, change->m_property);
            else if (change->m_node)
                ApplyNodeChange(change->m_node);
            else
                RebuildSourceLayer();
        }
    } else if (event && event->GetType() == kEventResetState) {
        m_accumulatedTime = 0.0;
    }
    if (event && m_clone)
        m_clone->SendEvent(event);
    Effect::OnEvent(event);
}

void LayerPrecompNode::OnPropertyChanged(Property* property)
{
    if (property && m_initialised) {
        const std::string& name = property->GetName();
        const bool isPreview = name == kPreview || name == kPreviewRGB || name == kPreviewAlpha;
        if (isPreview && IsOn(property)) {
            if (name == kPreview) {
                SetOff(this, kPreviewAlpha);
                SetOff(this, kPreviewRGB);
            } else if (name == kPreviewAlpha) {
                SetOff(this, kPreview);
                SetOff(this, kPreviewRGB);
            } else {
                SetOff(this, kPreview);
                SetOff(this, kPreviewAlpha);
            }
            // Only one node of the layer previews at a time.
            if (Layer* layer = GetLayer()) {
                std::vector<Node*> nodes;
                layer->CollectAllNodes(nodes);
                for (Node* node : nodes) {
                    if (node == this)
                        continue;
                    if (!node->FindProperty(kPrecompGroup, kPreview) && !node->FindProperty(kPrecompGroup, kPreviewAlpha) &&
                        !node->FindProperty(kPrecompGroup, kPreviewRGB))
                        continue;
                    SetOff(node, kPreview);
                    SetOff(node, kPreviewAlpha);
                    SetOff(node, kPreviewRGB);
                    node->SyncEngineNode(node->GetEngineNode());
                }
            }
        }
        if (name == "Source Layer")
            RebuildSourceLayer();
    }
    SyncEngineNode(GetEngineNode());
}

bool LayerPrecompNode::GetPropertyInfo(PropertyInfoRequest& request)
{
    Property* property = request.m_property;
    if (!property || property->GetOwnerNode() != this)
        return Effect::GetPropertyInfo(request);
    const std::string& name = property->GetName();
    switch (request.m_infoType) {
    case kInfoExposable:
        if (name == "Source Layer") {
            request.m_exposable = false;
            return true;
        }
        break;
    case kInfoWidget:
        if (name == "Source Layer" || name == "Time Mode") {
            request.m_widget = kWidgetDropDown;
            return true;
        }
        if (name == kPreview || name == kPreviewRGB || name == kPreviewAlpha || name == "Looping" ||
            name == "Optimise Memory Usage On Idle") {
            request.m_widget = kWidgetCheckBox;
            return true;
        }
        if (name == "Loop Start Time") {
            request.m_widget = kWidgetTime;
            return true;
        }
        break;
    case kInfoOptions:
        if (name == "Source Layer") {
            LayerInstanceNode::AddLayerOptions(request.m_options, GetLayer());
            return true;
        }
        if (name == "Time Mode") {
            request.m_options.Add(PropertyOption(kTimeNodeRelative, "Node Relative"));
            request.m_options.Add(PropertyOption(kTimeLayerRelative, "Layer Relative"));
            request.m_options.Add(PropertyOption(kTimeGlobal, "Global"));
            request.m_options.Add(PropertyOption(kTimeUseDeltas, "Use Deltas (Free/Looping)"));
            return true;
        }
        break;
    default:
        break;
    }
    return Effect::GetPropertyInfo(request);
}

} // namespace Orvane::FXBase
