#include "FXBase/Effect/GroupNode.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/Guid.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Effect/GroupNodeInstance.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Effect\\GroupNode";
constexpr const char* kReaderModule = "Application\\DocumentLoader";
constexpr const char* kTransformGroup = "Transform";
constexpr const char* kInheritGroup = "Inherit Transform Channels";

// The nine channel names in declaration order (heading before pitch).
constexpr const char* kChannelNames[9] = {"Position X",     "Position Y",     "Position Z",
                                          "Rotation Heading", "Rotation Pitch", "Rotation Bank",
                                          "Scale X",        "Scale Y",        "Scale Z"};
// Storage slot of each declared "Transform" property (storage keeps pitch before heading).
constexpr int kTransformSlot[9] = {0, 1, 2, 4, 3, 5, 6, 7, 8};
// Binding order of the transform node's envelopes.
constexpr const char* kBindOrder[9] = {"Position X",     "Position Y",    "Position Z",
                                       "Rotation Pitch", "Rotation Heading", "Rotation Bank",
                                       "Scale X",        "Scale Y",       "Scale Z"};

double CurrentTimeBase()
{
    return static_cast<double>(Document::GetCurrentTimeBase());
}

void MapGuids(const GroupNode& group, Node* source, std::vector<ChildLink>& links)
{
    for (ChildLink& link : links)
        link.m_guid = group.MapSubNodeGuid(source, link.m_guid);
}

void MapGuids(const GroupNode& group, Node* source, std::vector<InputLink>& links)
{
    for (InputLink& link : links)
        link.m_guid = group.MapSubNodeGuid(source, link.m_guid);
}

// The GUID of the new node at the position of the first old node with that GUID.
template <class Link>
void RemapByPosition(std::vector<Link>& links, const std::vector<Node*>& oldNodes, const std::vector<Node*>& newNodes)
{
    const size_t count = std::min(oldNodes.size(), newNodes.size());
    for (Link& link : links) {
        for (size_t i = 0; i < count; ++i) {
            if (oldNodes[i] && newNodes[i] && oldNodes[i]->GetGuid() == link.m_guid) {
                link.m_guid = newNodes[i]->GetGuid();
                break;
            }
        }
    }
}

std::string ChildIdOf(Node::ChildNode* childNode, const std::string& fallback)
{
    if (!childNode)
        return fallback;
    return childNode->m_uid;
}

template <class Link>
bool RemoveFirstMatch(std::vector<Link>& links, const std::string& guid, const std::string& childId)
{
    for (auto it = links.begin(); it != links.end(); ++it) {
        if (LinkMatches(*it, guid, childId)) {
            links.erase(it);
            return true;
        }
    }
    return false;
}

bool RemoveFirstInputMatch(std::vector<InputLink>& links, const std::string& guid, const std::string& childId,
                           const std::string& inputName)
{
    for (auto it = links.begin(); it != links.end(); ++it) {
        if (LinkMatches(*it, guid, childId) && it->m_inputName == inputName) {
            links.erase(it);
            return true;
        }
    }
    return false;
}

bool IsAttribute(const char* name, const char* attribute)
{
    return name && Core::StrICmp(name, attribute) == 0;
}

} // namespace

// ---- construction ------------------------------------------------------------------------------------

GroupNode::GroupNode()
{
    SetName("Group");
    SetColour(kClassColour);
    SetShape(kGraphShape);
    for (int i = 0; i < 9; ++i)
        AddPropertyFloat(kTransformGroup, kChannelNames[i], i < 6 ? "0" : "1", &m_transformValues[kTransformSlot[i]]);
    for (int i = 0; i < 9; ++i)
        AddPropertyInt(kInheritGroup, kChannelNames[i], "1", &m_inherit[i]);
    AddPropertyInt(kInheritGroup, "World Position Only", "0", &m_worldPositionOnly);
    AddPropertyInt(kInheritGroup, "Inherit Time", "1", &m_inheritTime);
    // Both groups start folded in an editor.
    if (PropertyGroup* group = FindGroup(kTransformGroup))
        group->SetExpanded(false);
    if (PropertyGroup* group = FindGroup(kInheritGroup))
        group->SetExpanded(false);
}

GroupNode::~GroupNode()
{
    m_connectors.clear();
    m_intPLinks.clear();
}

bool GroupNode::RegisterClass(Factory& factory)
{
    EffectClassInfo info;
    info.m_classId = kClassId;
    info.m_name = "Group";
    info.m_description = "Group of Nodes";
    info.m_category = "Test";
    info.m_colour = 0xBBBBBB;
    return factory.AddEffectClass(info, &GroupNode::Construct);
}

Effect* GroupNode::Construct()
{
    return new GroupNode();
}

bool GroupNode::IsGroup(const Node* node)
{
    const auto* effect = dynamic_cast<const Effect*>(node);
    return effect && effect->GetNodeKind() == kNodeKindEffect && effect->GetClassId() == kClassId;
}

// ---- engine node ---------------------------------------------------------------------------------------

void GroupNode::BindTransformNode(Scenegraph::BaseNode* target)
{
    if (!target || !target->IsKindOf(Scenegraph::Node::kTypeId))
        return;
    for (const char* name : kBindOrder)
        BindEnvelope(kTransformGroup, name, 0, target->FindEnvelope(name));
}

uint32_t GroupNode::InheritBits() const
{
    uint32_t bits = 0;
    for (uint32_t i = 0; i < 9; ++i) {
        if (m_inherit[i] != 0)
            bits |= 1u << i;
    }
    return bits;
}

bool GroupNode::Initialise()
{
    EvaluateProperties(0.0f);
    Scenegraph::BaseNode* engineNode = GetEngineNode();
    SyncEngineNode(engineNode);
    const double timeBase = CurrentTimeBase();
    engineNode->SetStartTime(GetTime().GetStartTime() / timeBase);
    engineNode->SetEndTime(GetTime().GetEndTime() / timeBase);
    BindTransformNode(engineNode);
    engineNode->m_inheritanceMask = (engineNode->m_inheritanceMask & ~Scenegraph::BaseNode::kInheritAll) | InheritBits();
    m_initialised = true;
    RebuildInnerPropertyGroups();
    return Effect::Initialise();
}

void GroupNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    EvaluateProperties(0.0f);
    if (!target)
        target = GetEngineNode();
    if (auto* transform = dynamic_cast<Scenegraph::Node*>(target)) {
        transform->SetName(GetName().c_str());
        BindTransformNode(target);
    }
    uint32_t mask = target->m_inheritanceMask & ~(Scenegraph::BaseNode::kInheritAll | Scenegraph::BaseNode::kWorldPositionOnly);
    mask |= InheritBits();
    if (m_worldPositionOnly != 0)
        mask |= Scenegraph::BaseNode::kWorldPositionOnly;
    target->m_inheritanceMask = mask;
    target->m_inheritTime = static_cast<uint32_t>(m_inheritTime);
}

void GroupNode::Update(const UpdateContext& context)
{
    if (Scenegraph::BaseNode* engineNode = GetEngineNode()) {
        const double timeBase = CurrentTimeBase();
        engineNode->SetStartTime(GetTime().GetStartTime() / timeBase);
        engineNode->SetEndTime(GetTime().GetEndTime() / timeBase);
        if (IsActive())
            engineNode->m_flags |= Core::BaseNode::kFlagActive;
        else
            engineNode->m_flags &= ~Core::BaseNode::kFlagActive;
    }
    for (uint32_t i = 0; i < GetNumChildNodes(); ++i) {
        ChildNode* childNode = GetChildNode(i);
        Scenegraph::BaseNode* engineNode = childNode ? childNode->GetEngineNode() : nullptr;
        if (!engineNode)
            continue;
        if (childNode->m_visible)
            engineNode->m_flags |= Core::BaseNode::kFlagActive;
        else
            engineNode->m_flags &= ~Core::BaseNode::kFlagActive;
    }
    Effect::Update(context);
}

void GroupNode::OnEvent(Event* event)
{
    if (event && event->GetType() == kEventLayerChange) {
        const auto* change = static_cast<const LayerChangeEvent*>(event);
        if (change->m_layer && GetLayer() && change->m_layer->GetGuid() == GetLayer()->GetGuid() &&
            !(change->m_node && change->m_property))
            RebuildInnerPropertyGroups();
    }
    Effect::OnEvent(event);
}

void GroupNode::GetGraphBounds(GraphRect& out)
{
    Effect::GetGraphBounds(out);
    out.m_left += 8;
    out.m_top += 20;
    out.m_right += 8;
    out.m_bottom += 8;
}

// ---- exposure groups -------------------------------------------------------------------------------------

void GroupNode::RebuildInnerPropertyGroups()
{
    while (GetNumGroups() > 2) {
        PropertyGroup* group = GetGroup(2);
        DetachGroup(group);
        // The listed properties keep their own parent group.
        group->Clear(false);
        group->Release();
    }
    for (uint32_t i = 0; i < GetNumSubNodes(); ++i) {
        Node* subNode = GetSubNode(i);
        std::vector<Property*> properties;
        subNode->CollectProperties(properties);
        if (std::none_of(properties.begin(), properties.end(), [](Property* p) { return p->IsGroupVisible(); }))
            continue;
        auto* group = new PropertyGroup(subNode->Node::GetName());
        for (Property* property : properties) {
            if (!property->IsGroupVisible())
                continue;
            PropertyGroup* ownGroup = property->GetParentGroup();
            property->AddRef();
            group->AddProperty(property);
            property->SetParentGroup(ownGroup);
        }
        AddGroup(group);
        group->Release();
    }
}

Node* GroupNode::ForeignOwner(Property* property) const
{
    Node* owner = property ? property->GetOwnerNode() : nullptr;
    return owner && owner != this ? owner : nullptr;
}

bool GroupNode::GetPropertyInfo(PropertyInfoRequest& request)
{
    Property* property = request.m_property;
    if (Node* owner = ForeignOwner(property))
        return owner->GetPropertyInfo(request);
    if (!property)
        return false;
    const std::string& name = property->GetName();
    const PropertyGroup* group = property->GetParentGroup();
    const std::string groupName = group ? group->GetName() : std::string();
    switch (request.m_infoType) {
    case kInfoChannelNames:
        if (name == "Position" || name == "Scale") {
            request.m_channelNames.PushBack("X");
            request.m_channelNames.PushBack("Y");
            request.m_channelNames.PushBack("Z");
            return true;
        }
        if (name == "Rotation") {
            request.m_channelNames.PushBack("Pitch");
            request.m_channelNames.PushBack("Heading");
            request.m_channelNames.PushBack("Bank");
            return true;
        }
        return false;
    case kInfoWidget:
        if (name == "Inherit Position Only" || name == "World Position Only" || name == "Inherit Time" ||
            groupName == kInheritGroup) {
            request.m_widget = kWidgetCheckBox;
            return true;
        }
        return false;
    case kInfoStep:
        request.m_step = 0.01f;
        return true;
    case kInfoVisible:
        if (groupName == kTransformGroup) {
            request.m_visible = false;
            return true;
        }
        return false;
    case kInfoIsRotation:
        if (name == "Rotation Heading" || name == "Rotation Pitch" || name == "Rotation Bank") {
            request.m_isRotation = true;
            return true;
        }
        return false;
    default:
        return false;
    }
}

void GroupNode::OnPropertyChanged(Property* property)
{
    if (Node* owner = ForeignOwner(property))
        owner->OnPropertyChanged(property);
    if (m_initialised)
        SyncEngineNode(GetEngineNode());
}

// ---- linkable names -------------------------------------------------------------------------------------------

void GroupNode::GetLinkableNames(std::vector<std::string>& list, bool)
{
    for (uint32_t i = 0; i < GetNumSubNodes(); ++i) {
        Node* subNode = GetSubNode(i);
        const std::string prefix = subNode->Node::GetName() + "::";
        std::vector<std::string> names;
        subNode->GetLinkableNames(names, false);
        std::vector<Property*> properties;
        subNode->CollectProperties(properties);
        for (Property* property : properties) {
            if (!property->IsGroupVisible())
                continue;
            auto it = std::find(names.begin(), names.end(), property->GetName());
            if (it != names.end())
                list.push_back(prefix + *it);
        }
        std::vector<std::string> inputs;
        subNode->GetLinkableNames(inputs, true);
        for (const std::string& input : inputs)
            list.push_back(prefix + input);
    }
    Effect::GetLinkableNames(list, false);
}

std::vector<GroupNode::InnerInputLink> GroupNode::ResolveInnerInputLinks(Node* inner,
                                                                         const std::vector<std::string>& innerNames) const
{
    // A growable result: the layer graph once handed in fixed arrays of 65536 entries,
    // which a large group could overrun.
    std::vector<InnerInputLink> result;
    Layer* layer = GetLayer();
    if (!layer || !inner)
        return result;
    const std::string prefix = inner->Node::GetName() + "::";
    for (uint32_t i = 0; i < GetNumInputLinks(); ++i) {
        const InputLink* link = GetInputLink(i);
        if (!link)
            continue;
        for (const std::string& name : innerNames) {
            if (link->m_inputName != prefix + name)
                continue;
            if (Node* node = layer->FindNodeByGuid(link->m_guid))
                result.push_back(InnerInputLink{node, &name});
        }
    }
    return result;
}

void GroupNode::AlignBoundsToSubNodes()
{
    if (GetNumSubNodes() == 0)
        return;
    int32_t left = 0;
    int32_t top = 0;
    for (uint32_t i = 0; i < GetNumSubNodes(); ++i) {
        GraphRect bounds;
        GetSubNode(i)->GetGraphBounds(bounds);
        left = i == 0 ? bounds.m_left : std::min(left, bounds.m_left);
        top = i == 0 ? bounds.m_top : std::min(top, bounds.m_top);
    }
    GraphRect rect = GetGraphRect();
    const int32_t dx = rect.m_left > left ? left - rect.m_left : 0;
    const int32_t dy = rect.m_top > top ? top - rect.m_top : 0;
    rect.m_left += dx;
    rect.m_right += dx;
    rect.m_top += dy;
    rect.m_bottom += dy;
    SetGraphRect(rect);
}

// ---- copying ----------------------------------------------------------------------------------------------------

bool GroupNode::CopyTo(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                       bool copyChildren)
{
    const bool copied = Effect::CopyTo(destination, newGuid, copyLinks, listener, copyChildren);
    if (copied && copyChildren && IsGroup(destination))
        static_cast<GroupNode*>(destination)->CopyConnectorsFrom(this, newGuid, copyLinks);
    return copied;
}

void GroupNode::CopySubNodesFrom(Node* source)
{
    Effect::CopySubNodesFrom(source);
    for (auto& connector : m_connectors) {
        MapGuids(*this, source, connector->m_mode0);
        MapGuids(*this, source, connector->m_mode1);
        MapGuids(*this, source, connector->m_mode4);
    }
}

void GroupNode::RemapConnectorGuids(Node* source, const std::vector<Node*>& oldNodes,
                                    const std::vector<Node*>& newNodes)
{
    RemapLinks(source, oldNodes, newNodes, false);
    RemapByPosition(m_intPLinks, oldNodes, newNodes);
    for (auto& connector : m_connectors) {
        RemapByPosition(connector->m_mode0, oldNodes, newNodes);
        RemapByPosition(connector->m_mode1, oldNodes, newNodes);
        RemapByPosition(connector->m_mode2, oldNodes, newNodes);
        RemapByPosition(connector->m_mode3, oldNodes, newNodes);
        RemapByPosition(connector->m_mode4, oldNodes, newNodes);
        RemapByPosition(connector->m_mode5, oldNodes, newNodes);
    }
}

Node* GroupNode::CreateInstance()
{
    auto* instance = new GroupNodeInstance();
    instance->SetSource(this);
    return instance;
}

// ---- connectors ---------------------------------------------------------------------------------------------------

GroupConnector* GroupNode::AddConnector()
{
    auto connector = std::make_unique<GroupConnector>();
    connector->m_id = NewGuidText();
    m_connectors.push_back(std::move(connector));
    return m_connectors.back().get();
}

GroupConnector* GroupNode::FindConnector(const std::string& id) const
{
    for (const auto& connector : m_connectors) {
        if (connector->m_id == id)
            return connector.get();
    }
    return nullptr;
}

void GroupNode::RemoveConnector(const std::string& id)
{
    auto it = std::find_if(m_connectors.begin(), m_connectors.end(),
                           [&](const std::unique_ptr<GroupConnector>& c) { return c->m_id == id; });
    if (it != m_connectors.end())
        m_connectors.erase(it);
}

void GroupNode::CopyConnectorsFrom(const GroupNode* source, bool newIds, bool copyOuterLinks)
{
    if (!source || source == this)
        return;
    Node* sourceNode = const_cast<GroupNode*>(source);
    m_connectors.clear();
    for (const auto& from : source->m_connectors) {
        GroupConnector* to = AddConnector();
        if (!newIds)
            to->m_id = from->m_id;
        to->m_name = from->m_name;
        to->m_x = from->m_x;
        to->m_y = from->m_y;
        to->m_mode0 = from->m_mode0;
        to->m_mode1 = from->m_mode1;
        to->m_mode4 = from->m_mode4;
        if (newIds) {
            MapGuids(*this, sourceNode, to->m_mode0);
            MapGuids(*this, sourceNode, to->m_mode1);
            MapGuids(*this, sourceNode, to->m_mode4);
        }
        if (copyOuterLinks) {
            to->m_mode2 = from->m_mode2;
            to->m_mode3 = from->m_mode3;
            to->m_mode5 = from->m_mode5;
        }
    }
    for (const IntPLink& link : source->m_intPLinks)
        AddIntPLink(newIds ? MapSubNodeGuid(sourceNode, link.m_guid) : link.m_guid, link.m_subNodeId);
}

void GroupNode::CopyConnectorLayout(const GroupNode* other)
{
    if (!other)
        return;
    for (const auto& from : other->m_connectors) {
        if (GroupConnector* to = FindConnector(from->m_id)) {
            to->m_name = from->m_name;
            to->m_colour = from->m_colour;
            to->m_x = from->m_x;
            to->m_y = from->m_y;
        }
    }
}

bool GroupNode::IsConnectorLinked(const std::string& id, Node* node, ChildNode* childNode)
{
    GroupConnector* connector = node ? FindConnector(id) : nullptr;
    if (!connector)
        return false;
    const std::string childId = ChildIdOf(childNode, std::string());
    for (int32_t mode = 0; mode < 4; ++mode) {
        for (const ChildLink& link : *connector->GetLinks(mode)) {
            if (LinkMatches(link, node->GetGuid(), childId))
                return true;
        }
    }
    return false;
}

void GroupNode::AddConnectorLink(const std::string& id, Node* node, ChildNode* childNode,
                                 const std::string& childIdText, bool source, bool outer)
{
    GroupConnector* connector = node ? FindConnector(id) : nullptr;
    if (!connector)
        return;
    const int32_t mode = outer ? (source ? 3 : 2) : (source ? 1 : 0);
    connector->GetLinks(mode)->push_back(ChildLink{node->GetGuid(), ChildIdOf(childNode, childIdText)});
}

void GroupNode::AddConnectorInputLink(const std::string& id, Node* node, ChildNode* childNode,
                                      const std::string& inputName, bool outer)
{
    GroupConnector* connector = node ? FindConnector(id) : nullptr;
    if (!connector)
        return;
    InputLink link{node->GetGuid(), ChildIdOf(childNode, std::string()), std::string(), inputName};
    connector->GetInputLinks(outer ? 5 : 4)->push_back(link);
    NodeInputRecords& records = childNode ? childNode->GetInputRecords() : node->GetInputRecords();
    for (NodeInputRecord& record : records) {
        if (record.m_name == inputName)
            record.m_connected = true;
    }
}

void GroupNode::RemoveConnectorLink(const std::string& id, Node* node, const std::string& childIdText)
{
    GroupConnector* connector = node ? FindConnector(id) : nullptr;
    if (!connector)
        return;
    for (int32_t mode = 0; mode < 4; ++mode) {
        if (RemoveFirstMatch(*connector->GetLinks(mode), node->GetGuid(), childIdText))
            return;
    }
}

void GroupNode::RemoveConnectorInputLink(const std::string& id, Node* node, ChildNode* childNode,
                                         const std::string& inputName)
{
    GroupConnector* connector = node ? FindConnector(id) : nullptr;
    if (!connector)
        return;
    const std::string childId = ChildIdOf(childNode, std::string());
    if (RemoveFirstInputMatch(connector->m_mode4, node->GetGuid(), childId, inputName))
        return;
    RemoveFirstInputMatch(connector->m_mode5, node->GetGuid(), childId, inputName);
}

// ---- internal parent links -------------------------------------------------------------------------------------

bool GroupNode::HasIntPLink(const std::string& guid, const std::string& childId) const
{
    return std::any_of(m_intPLinks.begin(), m_intPLinks.end(),
                       [&](const IntPLink& link) { return LinkMatches(link, guid, childId); });
}

void GroupNode::AddIntPLink(const std::string& guid, const std::string& childId)
{
    if (!HasIntPLink(guid, childId))
        m_intPLinks.push_back(IntPLink{guid, childId});
}

void GroupNode::RemoveIntPLink(const std::string& guid, const std::string& childId)
{
    RemoveFirstMatch(m_intPLinks, guid, childId);
}

// ---- project file -------------------------------------------------------------------------------------------------

bool GroupNode::SaveLinks(SaveContext* context)
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid saveContext";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_FAIL(kModule) << "invalid scriptStream";
        return false;
    }
    for (const IntPLink& link : m_intPLinks)
        WriteIntPLink(*stream, link);
    for (const auto& connector : m_connectors) {
        stream->Printf("\t\t\t<GroupConnector x=\"%d\" y=\"%d\" id=\"", connector->m_x, connector->m_y);
        WriteAttributeText(*stream, connector->m_id);
        stream->Printf("\" colour=\"%d\"", static_cast<int32_t>(connector->m_colour));
        if (!connector->m_name.empty()) {
            stream->Printf(" name=\"");
            WriteAttributeText(*stream, connector->m_name);
            stream->Printf("\"");
        }
        stream->Printf(">\n");
        for (int32_t mode = 0; mode < 4; ++mode) {
            for (const ChildLink& link : *connector->GetLinks(mode))
                WriteGCLink(*stream, mode, link);
        }
        for (int32_t mode = 4; mode < 6; ++mode) {
            for (const InputLink& link : *connector->GetInputLinks(mode))
                WriteGCLink(*stream, mode, link);
        }
        stream->Printf("\t\t\t</GroupConnector>\n");
    }
    return true;
}

bool GroupNode::ReadLinkElement(const char* name, int argc, const char* const* argv)
{
    if (argc < 0 || !argv)
        argc = 0;
    if (IsIntPLinkElement(name)) {
        const char* nodeId = nullptr;
        const char* subNodeId = "";
        for (int i = 0; i + 1 < argc; i += 2) {
            if (IsAttribute(argv[i], "nodeId"))
                nodeId = argv[i + 1] ? argv[i + 1] : "";
            else if (IsAttribute(argv[i], "subNodeId"))
                subNodeId = argv[i + 1] ? argv[i + 1] : "";
        }
        if (nodeId)
            AddIntPLink(UnescapeQuotes(nodeId), UnescapeQuotes(subNodeId));
        return true;
    }
    if (IsGroupConnectorElement(name)) {
        // The colour is not read: a read connector keeps the default colour.
        GroupConnector* connector = AddConnector();
        for (int i = 0; i + 1 < argc; i += 2) {
            const char* value = argv[i + 1] ? argv[i + 1] : "";
            if (IsAttribute(argv[i], "name"))
                connector->m_name = UnescapeQuotes(value);
            else if (IsAttribute(argv[i], "id"))
                connector->m_id = UnescapeQuotes(value);
            else if (IsAttribute(argv[i], "x"))
                connector->m_x = ParseIntAttribute(value);
            else if (IsAttribute(argv[i], "y"))
                connector->m_y = ParseIntAttribute(value);
        }
        return true;
    }
    if (IsGCLinkElement(name)) {
        if (m_connectors.empty()) {
            ORV_LOG_AT(2, kReaderModule, __LINE__, "groupNode->GetNumConnectors()") << "GCLink before any GroupConnector";
            return true;
        }
        const GCLinkAttributes link = GCLinkAttributes::Parse(argc, argv);
        if (!link.m_hasMode || !link.m_hasId)
            return true;
        GroupConnector* connector = m_connectors.back().get();
        if (std::vector<ChildLink>* links = connector->GetLinks(link.m_mode))
            links->push_back(ChildLink{link.m_id, link.m_childId});
        else if (std::vector<InputLink>* inputs = connector->GetInputLinks(link.m_mode)) {
            if (link.m_hasInputName)
                inputs->push_back(InputLink{link.m_id, link.m_childId, std::string(), link.m_inputName});
        }
        return true;
    }
    return false;
}

} // namespace Orvane::FXBase
