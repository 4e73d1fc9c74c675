// The document node: construction and destruction, the base answers of the virtual
// interface, the property questions and the tree walk. The passes are in NodePasses.cpp,
// sub-nodes, links, child nodes and inputs in NodeGraph.cpp.

#include "FXBase/Application/Node.h"

#include "Core/Renderer/Envelope.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/Guid.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "scenegraph/BaseNode.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\Node";

// Number of curve colours the node answers for a property's channels.
constexpr uint32_t kNumChannelColours = 16;

} // namespace

// ---- construction --------------------------------------------------------------------

Node::Node()
{
    SetOwnerNode(this);
    m_time.SetOwnerNode(this);
}

Node::~Node()
{
    DeleteChildNodes();
    m_childNodesByUid.clear();
    m_childNodeUids.clear();

    std::vector<Node*> subNodes;
    subNodes.swap(m_subNodes);
    for (Node* subNode : subNodes) {
        StopEvent stop;
        subNode->OnEvent(&stop);
        // A sub-node that lives on elsewhere must not point back at this node.
        if (subNode->m_parent == this) {
            subNode->m_parent = nullptr;
            subNode->SetLayer(nullptr, true);
        }
        subNode->Release();
    }

    ClearInputs();
    m_childLinks.clear();
    m_inputLinks.clear();
    m_time.ClearSegments();
}

// ---- base answers of the virtual interface ---------------------------------------------------

bool Node::Initialise()
{
    RebuildInputs();
    SyncEngineNode(nullptr);
    if (m_keyframeColour == 0)
        m_keyframeColour = GetColour();
    return true;
}

void Node::CheckRequirements() {}
void Node::SpareHookA() {}
void Node::SpareHookB() {}
bool Node::OnPropertyEdited(Property*) { return false; }
bool Node::GetLinkedProperties(std::vector<Property*>&) { return false; }
void Node::DrawPropertyWidget(Property*, DrawCommandList*, const GraphRect&) {}
void Node::OnPropertyRenamed(Property*, const std::string&) {}
void Node::OnButtonPressed(Property*) {}
void Node::UpgradeFromVersion(int32_t) {}
Property* Node::ResolveUnknownProperty(PropertyGroup*, const std::string&) { return nullptr; }
void Node::EvaluateLayerGraph() {}
bool Node::SpareTimeTest(double) { return false; }
Scenegraph::Scene* Node::GetEngineScene() { return nullptr; }
uint32_t Node::GetColour() const { return m_colour; }
uint32_t Node::GetSecondColour() const { return 0x0A0A0A; }
int32_t Node::GetGraphFrameAlpha() const { return 0; }

void Node::GetGraphBounds(GraphRect& out)
{
    out = m_rect;
    if (!m_expanded)
        return;
    for (Node* subNode : m_subNodes) {
        GraphRect box;
        subNode->GetGraphBounds(box);
        box.m_right += 40;
        box.m_bottom += 60;
        out.m_left = std::min(out.m_left, box.m_left);
        out.m_top = std::min(out.m_top, box.m_top);
        out.m_right = std::max(out.m_right, box.m_right);
        out.m_bottom = std::max(out.m_bottom, box.m_bottom);
    }
}

void* Node::SpareValueLookup(void*) { return nullptr; }
bool Node::CanImportFiles() { return false; }
bool Node::ImportFile(const std::string&) { return false; }
void Node::GetActions(std::vector<NodeAction>&) {}
void Node::ExecuteAction(const std::string&) {}
void Node::SyncEngineNode(Scenegraph::BaseNode*) {}
void Node::SyncChildNodes(Instance*) {}
std::string Node::GetInfoText() { return std::string(); }

Core::Vector3 Node::GetWorldPosition()
{
    Scenegraph::BaseNode* engineNode = GetEngineNode();
    if (!engineNode)
        return Core::Vector3(0.0f, 0.0f, 0.0f);
    return Core::Vector3(engineNode->m_world.m[3][0], engineNode->m_world.m[3][1], engineNode->m_world.m[3][2]);
}

bool Node::QueryFlagA() { return true; }
bool Node::QueryFlagB() { return true; }

bool Node::TestEngineFlags()
{
    Scenegraph::BaseNode* engineNode = GetEngineNode();
    if (!engineNode || (engineNode->m_secondFlags & 3u) != 0)
        return true;
    for (Node* subNode : m_subNodes) {
        if (subNode->TestEngineFlags())
            return true;
    }
    return false;
}

bool Node::IsReady() { return true; }
bool Node::AcceptsInputType(uint64_t) { return true; }

bool Node::CanAcceptInput(Node* candidate)
{
    if (!candidate)
        return true;
    Scenegraph::BaseNode* engineNode = candidate->GetEngineNode();
    if (!engineNode)
        return true;
    return AcceptsInputType(engineNode->GetTypeId());
}

bool Node::GetErrorText(std::string&) { return false; }
void Node::GetCompatibleClassIds(std::vector<std::string>&) {}
int32_t Node::GetTransformKind() { return 0; }
void Node::PrepareExport() {}
void Node::SyncExportSettings() {}
ExportVideoProfile* Node::GetExporter() { return nullptr; }
PropertyManager* Node::GetExportSource() { return nullptr; }
bool Node::BeginExport(ExportVideoProfile*) { return false; }
bool Node::ExportFrame() { return false; }
void Node::EndExport() {}
bool Node::IsExporter() { return false; }
void Node::ApplyLegacyDefaults(const std::string&) {}
bool Node::CanDrawPreview() { return false; }
void Node::DrawPreview(const GraphRect&) {}
bool Node::HasThumbnails() { return false; }
void Node::DrawThumbnail(const GraphRect&) {}
void Node::BuildCompiledShaders(std::vector<Resource*>&, const std::string&) {}
std::string Node::GetName() const { return m_name; }

void Node::OnViewportInput(MouseEvent*) {}
void Node::SpareHookC() {}
int32_t Node::PickNodeAtPoint(const Core::Vector2&) { return -1; }

Property* Node::FindNodeProperty(const std::string& groupName, const std::string& propertyName)
{
    return FindPropertyStr(groupName, propertyName);
}

void Node::GetLinkableNamesOf(std::vector<std::string>&, ChildNode*, bool) {}
void Node::GetLinkableNames(std::vector<std::string>&, bool) {}
void Node::BuildInputList(bool) {}

Core::Envelope* Node::GetPropertyEnvelope(Property* property)
{
    Scenegraph::BaseNode* engineNode = GetEngineNode();
    if (!engineNode || !property)
        return nullptr;
    return engineNode->FindEnvelope(property->GetName().c_str());
}

bool Node::QueryFlagC() { return true; }
bool Node::QueryFlagD() { return true; }
bool Node::OnTimeSegmentsChanged(TimeSegment*) { return false; }
bool Node::OnTimeSegmentMoved(TimeSegment*, int32_t, int32_t) { return false; }

// ---- property-manager and tree-node side ---------------------------------------------------------

void Node::Accept(TreeNodeIterator* iterator)
{
    ORV_ASSERT_AT(kModule, 1409, iterator != 0) << "invalid iterator";
    if (!iterator)
        return;
    iterator->Visit(this);
    PropertyManager::Accept(iterator);
    for (uint32_t i = 0; i < m_subNodes.size(); ++i)
        m_subNodes[i]->Accept(iterator);
}

bool Node::GetPropertyInfo(PropertyInfoRequest& request)
{
    Property* property = request.m_property;
    if (!property)
        return false;
    const bool isNumber = property->GetPropertyType() == kPropertyNumber;
    switch (request.m_infoType) {
    case kInfoChannelNames: {
        request.m_channelNames.Clear();
        const uint32_t count = property->GetNumChannels();
        if (count == 1) {
            request.m_channelNames.PushBack(property->GetName());
        } else {
            for (uint32_t i = 1; i <= count; ++i)
                request.m_channelNames.PushBack(Core::FormatString("ch-%d", static_cast<int>(i)));
        }
        return true;
    }
    case kInfoOptions:
        request.m_options.Clear();
        return true;
    case kInfoAnimatable:
        request.m_animatable = isNumber && !static_cast<PropertyNumber*>(property)->IsInteger();
        return true;
    case kInfoWidget:
        switch (property->GetPropertyType()) {
        case kPropertyString:
            request.m_widget = kWidgetText;
            break;
        case kPropertyNumber:
            request.m_widget = kWidgetNumber;
            break;
        case kPropertyResource:
            request.m_widget = kWidgetDropDown;
            break;
        case kPropertyDivider:
            request.m_widget = kWidgetDivider;
            break;
        default:
            break;
        }
        return true;
    case kInfoYesNo5:
        return true;
    case kInfoRange:
        if (property->IsUserMinMaxEnabled()) {
            request.m_rangeMin = DegreesToRadiansForProperty(property, property->GetUserMin());
            request.m_rangeMax = DegreesToRadiansForProperty(property, property->GetUserMax());
            return true;
        }
        if (isNumber && property->GetNumChannels() == 4) {
            PropertyInfoRequest widget(kInfoWidget, property);
            if (GetPropertyInfo(widget) && widget.m_widget == kWidgetColourPicker) {
                request.m_rangeMin = 0.0f;
                request.m_rangeMax = 1.0f;
                return true;
            }
        }
        return false;
    case kInfoResourceTypes:
        request.m_resourceClassIds.Clear();
        return true;
    case kInfoChannelColours:
        for (uint32_t i = 0; i < kNumChannelColours; ++i)
            request.m_channelColours.PushBack(Core::Vector4(0.6f, 0.6f, 0.6f, 1.0f));
        return true;
    case kInfoStep:
        if (!isNumber)
            return false;
        request.m_step = static_cast<PropertyNumber*>(property)->IsInteger() ? 1.0f : 0.01f;
        return true;
    case kInfoEnabled:
        request.m_enabled = true;
        return true;
    case kInfoVisible:
        request.m_visible = true;
        return true;
    case kInfoExposable:
        request.m_exposable = property->GetPropertyType() != kPropertyDivider;
        return true;
    case kInfoElementCount:
        request.m_elementCount = 0;
        return true;
    default:
        return false;
    }
}

void Node::OnPropertyChanged(Property* property)
{
    if (property)
        property->Evaluate(0.0f, true);
}

// ---- identity and display --------------------------------------------------------------------------

void Node::GenerateGuid()
{
    m_guid = NewGuidText();
}

void Node::SetExdesc(const std::string& text)
{
    if (&text != &m_exdesc)
        m_exdesc = text;
}

int32_t Node::GetDisplayShape() const
{
    if (!m_thumbExpanded)
        return m_shape;
    switch (m_shape) {
    case 8:
        return 3;
    case 13:
        return 12;
    case 5:
        return 9;
    case 0:
    case 6:
    case 7:
        return 10;
    default:
        return m_shape;
    }
}

// ---- engine node helpers ------------------------------------------------------------------------------

Scenegraph::BaseNode* Node::GetTransformEngineNode()
{
    return m_transformEngineNode ? m_transformEngineNode : GetEngineNode();
}

Core::NodeInput* Node::FindEngineInput(const char* name)
{
    Scenegraph::BaseNode* engineNode = GetEngineNode();
    return engineNode ? engineNode->FindInput(name) : nullptr;
}

// ---- rotation properties ----------------------------------------------------------------------------------

bool IsRotationPropertyName(const Property* property)
{
    if (!property)
        return false;
    const std::string& name = property->GetName();
    return name == "Rotation Heading" || name == "Rotation Pitch" || name == "Rotation Bank" || name == "Rotation" ||
           name == "Rest Rotation";
}

float DegreesToRadiansForProperty(const Property* property, float value)
{
    if (!IsRotationPropertyName(property))
        return value;
    const float twoPi = 6.28318530717958647692f;
    return value * twoPi * (1.0f / 360.0f);
}

} // namespace Orvane::FXBase
