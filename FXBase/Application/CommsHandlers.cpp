// What a network-edit connection does with the messages it receives. Every handler runs
// on the main thread inside the poll, reads its fields through the bounds-checked payload
// reader, and applies nothing that lies past the payload's end: a message cut short
// changes at most what its complete leading fields describe, and counts are checked
// against the bytes left before anything is allocated or looped over.

#include "Core/Math/Keyframe.h"
#include "Core/Renderer/BaseNode.h"
#include "Core/Renderer/ProfilerCapture.h"
#include "Core/System/Log.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/CommsClient.h"
#include "FXBase/Application/CommsFields.h"
#include "FXBase/Application/CommsManager.h"
#include "FXBase/Application/CommsMessageType.h"
#include "FXBase/Application/CommsMessages.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/OutputFeedManager.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"
#include "scenegraph/BaseNode.h"

#include <vector>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\CommsManager";
// Bytes of one key before its values: time, frame, interpolation, tcb, tangents.
constexpr uint64_t kKeyFixedBytes = 32;

// Calls the operation with every layer of every scene of every document whose GUID is
// exactly the text.
template <typename Operation>
void ForEachLayerWithGuid(const std::string& guid, Operation operation)
{
    for (uint32_t d = 0; d < Document::GetNumDocuments(); ++d) {
        Document* document = Document::GetDocument(d);
        for (uint32_t s = 0; document && s < document->GetNumScenes(); ++s) {
            Scene* scene = document->GetScene(s);
            for (uint32_t l = 0; scene && l < scene->GetNumLayers(); ++l) {
                Layer* layer = scene->GetLayer(l);
                if (layer && layer->GetGuid() == guid)
                    operation(document, layer);
            }
        }
    }
}

// The first node with the GUID in a layer with the layer GUID, scenes and layers in order.
Node* FindNode(Document* document, const std::string& layerGuid, const std::string& nodeGuid)
{
    for (uint32_t s = 0; document && s < document->GetNumScenes(); ++s) {
        Scene* scene = document->GetScene(s);
        for (uint32_t l = 0; scene && l < scene->GetNumLayers(); ++l) {
            Layer* layer = scene->GetLayer(l);
            if (!layer || layer->GetGuid() != layerGuid)
                continue;
            if (Node* node = layer->FindNodeByGuid(nodeGuid))
                return node;
        }
    }
    return nullptr;
}

Property* FindInSubGroup(const PropertyManager* manager, const char* topGroup, const std::string& groupName,
                         const std::string& name)
{
    const PropertyGroup* top = manager->FindGroup(topGroup);
    const PropertyGroup* group = top ? top->FindGroup(groupName) : nullptr;
    return group ? group->FindProperty(name) : nullptr;
}

// The node's property: its own, else a material's, else a child node's.
Property* FindNodeProperty(Node* node, const std::string& groupName, const std::string& name)
{
    if (Property* property = node->FindPropertyStr(groupName, name))
        return property;
    if (Property* property = FindInSubGroup(node, "Materials", groupName, name))
        return property;
    if (node->GetNumChildNodes() > 0)
        return FindInSubGroup(node, "Nodes", groupName, name);
    return nullptr;
}

// The output feed manager's property: the sub-group of the name in the first top-level
// group that has one holding the property.
Property* FindOutputFeedProperty(Document* document, const std::string& groupName, const std::string& name)
{
    OutputFeedManager* manager = document->GetOutputFeedManager();
    for (uint32_t i = 0; manager && i < manager->GetNumGroups(); ++i) {
        const PropertyGroup* top = manager->GetGroup(i);
        const PropertyGroup* group = top ? top->FindGroup(groupName) : nullptr;
        if (Property* property = group ? group->FindProperty(name) : nullptr)
            return property;
    }
    return nullptr;
}

bool ReadRect(CommsPayloadReader& reader, GraphRect& rect)
{
    // On the wire: r0, r2, r1, r3.
    return reader.ReadInt(rect.m_left) && reader.ReadInt(rect.m_right) && reader.ReadInt(rect.m_top) &&
           reader.ReadInt(rect.m_bottom);
}

void SetEngineActive(Node* node, bool active)
{
    if (Scenegraph::BaseNode* engine = node->GetEngineNode()) {
        if (active)
            engine->m_flags |= Core::BaseNode::kFlagActive;
        else
            engine->m_flags &= ~Core::BaseNode::kFlagActive;
    }
}

void SendLayerChange(Document* document, Layer* layer, Node* node = nullptr, Property* property = nullptr)
{
    LayerChangeEvent change(layer, node, property);
    document->SendEvent(&change);
}

// A number's value from the record. The channel values and the key count are read in
// full before anything is set, and every count is checked against the bytes left first:
// a value cut short, or a count the rest of the payload cannot hold, changes nothing and
// ends the reading of the message (false).
bool ReadNumberValue(CommsPayloadReader& reader, PropertyNumber* number, Node* owner, int32_t timeBase)
{
    uint32_t channels = number->GetNumChannels();
    if (UsesGradientWidget(owner, number)) {
        int32_t count = 0;
        if (!reader.ReadInt(count))
            return false;
        if (count < 0 || static_cast<uint64_t>(count) * 4 > reader.GetRemaining()) {
            ORV_WARNING(kModule) << "OnProperty: channel count " << count << " does not fit the message - ignored.";
            return false;
        }
        channels = static_cast<uint32_t>(count);
    }
    if (static_cast<uint64_t>(channels) * 4 > reader.GetRemaining())
        return false;
    std::vector<float> values(channels);
    for (float& value : values)
        reader.ReadFloat(value);
    int32_t numKeys = 0;
    if (!reader.ReadInt(numKeys))
        return false;
    const uint64_t keyBytes = kKeyFixedBytes + 4 * static_cast<uint64_t>(channels);
    if (numKeys < 0 || (numKeys > 0 && 8 + static_cast<uint64_t>(numKeys) * keyBytes > reader.GetRemaining())) {
        ORV_WARNING(kModule) << "OnProperty: key count " << numKeys << " does not fit the message - ignored.";
        return false;
    }

    if (channels != number->GetNumChannels())
        number->SetNumChannels(channels);
    for (uint32_t i = 0; i < channels; ++i)
        number->SetChannelValue(i, values[i]);
    if (numKeys == 0) {
        if (number->GetKeyframe())
            number->SetKeyframeTrack(nullptr);
        return true;
    }
    if (!number->GetKeyframe())
        number->CreateKeyframeTrack();
    Core::Keyframe* track = number->GetKeyframe();
    const uint32_t count = static_cast<uint32_t>(numKeys);
    if (!track) {
        // No track can hold the keys here: they are passed over.
        return reader.ReadBytes(static_cast<uint32_t>(8 + count * keyBytes)) != nullptr;
    }
    int32_t pre = 0;
    int32_t post = 0;
    reader.ReadInt(pre);
    reader.ReadInt(post);
    track->SetPreBehaviour(pre);
    track->SetPostBehaviour(post);
    // Fewer keys than sent: the track is rebuilt; more: the keys past the record stay.
    if (track->GetNumKeys() < count) {
        track->Clear();
        for (uint32_t i = 0; i < count; ++i)
            track->AddKey(track->NewKey(), i + 1 == count);
    }
    Core::KeyframeKey* key = track->GetFirstKey();
    for (uint32_t i = 0; i < count && key; ++i, key = key->GetNext()) {
        float ignoredSeconds = 0.0f;
        int32_t frame = 0;
        reader.ReadFloat(ignoredSeconds);
        reader.ReadInt(frame);
        reader.ReadInt(key->m_interp);
        reader.ReadFloat(key->m_tension);
        reader.ReadFloat(key->m_continuity);
        reader.ReadFloat(key->m_bias);
        // The time follows from the frame and this document's time base.
        key->SetFrame(frame, timeBase);
        reader.ReadFloat(key->m_inControl[0]);
        reader.ReadFloat(key->m_outControl[0]);
        for (uint32_t c = 0; c < channels; ++c) {
            float value = 0.0f;
            reader.ReadFloat(value);
            if (c < Core::kMaxNumKeyValues)
                key->m_values[c] = value;
        }
    }
    // Key times were changed in place: the track's search index takes them anew.
    track->RebuildIndex();
    return !reader.IsOverrun();
}

// The value of the property's own kind. False when the reading of the message ends.
bool ReadPropertyValue(CommsPayloadReader& reader, Property* property, Node* owner, int32_t timeBase)
{
    switch (property->GetPropertyType()) {
    case kPropertyString: {
        std::string text;
        if (!reader.ReadString(text))
            return false;
        property->SetValueString(text);
        return true;
    }
    case kPropertyNumber: {
        auto* number = dynamic_cast<PropertyNumber*>(property);
        return number && ReadNumberValue(reader, number, owner, timeBase);
    }
    case kPropertyResource: {
        auto* resource = dynamic_cast<PropertyResource*>(property);
        int32_t id = 0;
        if (!resource || !reader.ReadInt(id))
            return false;
        resource->SetResourceId(static_cast<uint32_t>(id));
        return true;
    }
    case kPropertyDivider:
        return true;
    default:
        return false;
    }
}

struct LinkSet {
    std::vector<ChildLink> childLinks;
    std::vector<InputLink> inputLinks;
};

// One child-link count and input-link count with their texts. Counts are bounded by the
// bytes left (a text takes at least its 0 byte).
bool ReadLinkTexts(CommsPayloadReader& reader, int32_t numChild, int32_t numInput, LinkSet& links)
{
    if (numChild < 0 || numInput < 0 ||
        static_cast<uint64_t>(numChild) + 3 * static_cast<uint64_t>(numInput) > reader.GetRemaining())
        return false;
    links.childLinks.reserve(static_cast<size_t>(numChild));
    for (int32_t i = 0; i < numChild; ++i) {
        ChildLink link;
        if (!reader.ReadString(link.m_guid))
            return false;
        links.childLinks.push_back(std::move(link));
    }
    links.inputLinks.reserve(static_cast<size_t>(numInput));
    for (int32_t i = 0; i < numInput; ++i) {
        InputLink link;
        if (!reader.ReadString(link.m_inputName) || !reader.ReadString(link.m_guid) ||
            !reader.ReadString(link.m_childId))
            return false;
        links.inputLinks.push_back(std::move(link));
    }
    return true;
}

} // namespace

// --- properties ------------------------------------------------------------------------------------------

bool CommsClient::OnProperty(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader header(payload, length);
    std::string layerGuid, nodeGuid, groupName, name, defaultValue;
    bool isExported = false;
    int32_t artnetLocation = 0;
    bool userMinMaxEnabled = false;
    float userMin = 0.0f;
    float userMax = 0.0f;
    if (!header.ReadString(layerGuid) || !header.ReadString(nodeGuid) || !header.ReadString(groupName) ||
        !header.ReadString(name) || !header.ReadString(defaultValue) || !header.ReadBool(isExported) ||
        !header.ReadInt(artnetLocation) || !header.ReadBool(userMinMaxEnabled) || !header.ReadFloat(userMin) ||
        !header.ReadFloat(userMax))
        return true;
    const uint32_t valueStart = header.GetPosition();

    bool exposureChanged = false;
    for (uint32_t d = 0; d < Document::GetNumDocuments(); ++d) {
        Document* document = Document::GetDocument(d);
        if (!document)
            continue;
        Node* node = FindNode(document, layerGuid, nodeGuid);
        Property* property = nullptr;
        if (node)
            property = FindNodeProperty(node, groupName, name);
        else if (nodeGuid == kCommsOutputFeedAddress)
            property = FindOutputFeedProperty(document, groupName, name);
        if (!property)
            continue;

        if (property->IsExported() != isExported)
            exposureChanged = true;
        property->SetDefaultValueText(defaultValue);
        property->SetArtnetLocation(artnetLocation);
        property->SetUserMin(userMin);
        property->SetUserMax(userMax);
        property->SetUserMinMaxEnabled(userMinMaxEnabled);
        property->SetExported(isExported);

        // Every document reads the value with its own property's layout.
        CommsPayloadReader reader(payload, length);
        reader.SetPosition(valueStart);
        if (ReadPropertyValue(reader, property, node, document->GetTimeBase()) && isExported) {
            std::string exposedName, exposedGroup, uniqueId;
            int32_t sortKey = 0;
            int32_t dmxOffset = 0;
            int32_t dmx16 = 0;
            bool readable = false;
            if (reader.ReadString(exposedName) && reader.ReadString(exposedGroup) && reader.ReadString(uniqueId) &&
                reader.ReadInt(sortKey) && reader.ReadInt(dmxOffset) && reader.ReadInt(dmx16) &&
                reader.ReadBool(readable)) {
                if (uniqueId != property->GetUniqueId())
                    exposureChanged = true;
                property->SetExportedName(exposedName);
                property->SetExportedGroupName(exposedGroup);
                property->SetUniqueId(uniqueId);
                property->SetSortKey(sortKey);
                property->SetReadable(readable);
                property->SetDmxOffset(dmxOffset);
                property->SetDmx16(dmx16);
            }
        }

        property->Evaluate(0.0f, true);
        if (node) {
            node->OnPropertyChanged(property);
            SendLayerChange(document, node->GetLayer(), node, property);
        }
    }
    if (exposureChanged)
        m_changeBits |= kCommsExposureChanged;
    return true;
}

// --- nodes ---------------------------------------------------------------------------------------------------

bool CommsClient::OnNodeLinks(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    std::string layerGuid, nodeGuid;
    int32_t numChild = 0;
    if (!reader.ReadString(layerGuid) || !reader.ReadString(nodeGuid) || !reader.ReadInt(numChild))
        return true;
    // The node's own links must be whole, or the message changes nothing.
    LinkSet own;
    if (numChild < 0 || static_cast<uint64_t>(numChild) > reader.GetRemaining())
        return true;
    own.childLinks.reserve(static_cast<size_t>(numChild));
    for (int32_t i = 0; i < numChild; ++i) {
        ChildLink link;
        if (!reader.ReadString(link.m_guid))
            return true;
        own.childLinks.push_back(std::move(link));
    }
    int32_t numInput = 0;
    if (!reader.ReadInt(numInput) || !ReadLinkTexts(reader, 0, numInput, own))
        return true;

    // Then, when bytes remain, the child nodes' links: every whole record is kept.
    bool hasChildNodes = false;
    int32_t numChildNodes = 0;
    std::vector<LinkSet> childNodeLinks;
    if (reader.GetRemaining() > 0 && reader.ReadInt(numChildNodes)) {
        hasChildNodes = true;
        for (int32_t i = 0; i < numChildNodes; ++i) {
            int32_t childCount = 0;
            int32_t inputCount = 0;
            LinkSet links;
            if (!reader.ReadInt(childCount) || !reader.ReadInt(inputCount) ||
                !ReadLinkTexts(reader, childCount, inputCount, links))
                break;
            childNodeLinks.push_back(std::move(links));
        }
    }

    for (uint32_t d = 0; d < Document::GetNumDocuments(); ++d) {
        Document* document = Document::GetDocument(d);
        Node* node = FindNode(document, layerGuid, nodeGuid);
        if (!node)
            continue;
        node->ClearChildLinks();
        node->ClearInputLinks();
        for (const ChildLink& link : own.childLinks)
            node->AddChildLink(link.m_guid);
        for (const InputLink& link : own.inputLinks)
            node->AddInputLink(link.m_guid, link.m_childId, link.m_inputName);
        if (hasChildNodes) {
            for (uint32_t i = 0; i < node->GetNumChildNodes() && i < childNodeLinks.size(); ++i) {
                Node::ChildNode* child = node->GetChildNode(i);
                child->m_inputLinks.clear();
                child->m_childLinks.clear();
                for (const ChildLink& link : childNodeLinks[i].childLinks)
                    child->m_childLinks.push_back(ChildLink{link.m_guid, std::string()});
                for (const InputLink& link : childNodeLinks[i].inputLinks)
                    child->m_inputLinks.push_back(InputLink{link.m_guid, link.m_childId, std::string(), link.m_inputName});
            }
        }
        Layer* layer = node->GetLayer();
        if (layer) {
            layer->RebuildNodeMaps();
            SendLayerChange(document, layer, node);
        }
    }
    return true;
}

bool CommsClient::OnNodeCreated(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    std::string layerGuid, classId, nodeGuid;
    GraphRect rect;
    if (!reader.ReadString(layerGuid) || !reader.ReadString(classId) || !reader.ReadString(nodeGuid) ||
        !ReadRect(reader, rect))
        return true;
    ForEachLayerWithGuid(layerGuid, [&](Document* document, Layer* layer) {
        Effect* node = document->CreateEffect(classId);
        if (!node)
            return;
        node->SetGuid(nodeGuid);
        node->SetGraphRect(rect);
        layer->AddNode(node);
        layer->RebuildNodeMaps();
        SendLayerChange(document, layer);
        node->Release();
        m_changeBits |= kCommsNodeCreated;
    });
    return true;
}

bool CommsClient::OnNodeDeleted(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    std::string layerGuid, nodeGuid;
    if (!reader.ReadString(layerGuid) || !reader.ReadString(nodeGuid))
        return true;
    ForEachLayerWithGuid(layerGuid, [&](Document* document, Layer* layer) {
        Node* node = layer->FindNodeByGuid(nodeGuid);
        if (!node || !layer->RemoveAndReleaseNode(node))
            return;
        layer->RebuildNodeMaps();
        SendLayerChange(document, layer);
        m_changeBits |= kCommsNodeDeleted;
    });
    return true;
}

bool CommsClient::OnNodeState(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    std::string layerGuid, nodeGuid;
    bool active = false;
    int32_t start = 0;
    int32_t end = 0;
    GraphRect rect;
    if (!reader.ReadString(layerGuid) || !reader.ReadString(nodeGuid) || !reader.ReadBool(active) ||
        !reader.ReadInt(start) || !reader.ReadInt(end) || !ReadRect(reader, rect))
        return true;
    for (uint32_t d = 0; d < Document::GetNumDocuments(); ++d) {
        Document* document = Document::GetDocument(d);
        Node* node = FindNode(document, layerGuid, nodeGuid);
        if (!node)
            continue;
        node->SetActive(active);
        SetEngineActive(node, active);
        if (node->GetTime().GetNumSegments() > 0) {
            TimeSegment* segment = node->GetTime().GetSegment(0);
            segment->SetStart(start);
            segment->SetEnd(end);
        }
        node->SetGraphRect(rect);
        if (Layer* layer = node->GetLayer()) {
            layer->RebuildNodeMaps();
            SendLayerChange(document, layer, node);
        }
    }
    return true;
}

bool CommsClient::OnNodeEnabled(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    std::string layerGuid, nodeGuid;
    bool active = false;
    if (!reader.ReadString(layerGuid) || !reader.ReadString(nodeGuid) || !reader.ReadBool(active))
        return true;
    for (uint32_t d = 0; d < Document::GetNumDocuments(); ++d) {
        Document* document = Document::GetDocument(d);
        Node* node = FindNode(document, layerGuid, nodeGuid);
        if (!node)
            continue;
        node->SetActive(active);
        SetEngineActive(node, active);
        if (Layer* layer = node->GetLayer())
            SendLayerChange(document, layer, node);
    }
    return true;
}

// --- layers ----------------------------------------------------------------------------------------------------

bool CommsClient::OnLayerCreated(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    std::string layerGuid;
    if (!reader.ReadString(layerGuid))
        return true;
    for (uint32_t d = 0; d < Document::GetNumDocuments(); ++d) {
        Document* document = Document::GetDocument(d);
        for (uint32_t s = 0; document && s < document->GetNumScenes(); ++s) {
            auto* layer = new Layer();
            layer->GetTime().AddSegment(new TimeSegment(0, 500));
            layer->SetGuid(layerGuid);
            document->GetScene(s)->AddLayer(layer);
            m_changeBits |= kCommsLayerChanged;
        }
    }
    return true;
}

bool CommsClient::OnLayerRecord(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    std::string layerGuid, name;
    int32_t start = 0;
    int32_t end = 0;
    bool visible = false;
    int32_t colour = 0;
    if (!reader.ReadString(layerGuid) || !reader.ReadString(name) || !reader.ReadInt(start) || !reader.ReadInt(end) ||
        !reader.ReadBool(visible) || !reader.ReadInt(colour))
        return true;
    for (uint32_t d = 0; d < Document::GetNumDocuments(); ++d) {
        Document* document = Document::GetDocument(d);
        Layer* found = nullptr;
        for (uint32_t s = 0; document && !found && s < document->GetNumScenes(); ++s) {
            Scene* scene = document->GetScene(s);
            for (uint32_t l = 0; scene && !found && l < scene->GetNumLayers(); ++l)
                if (scene->GetLayer(l)->GetGuid() == layerGuid)
                    found = scene->GetLayer(l);
        }
        if (!found)
            continue;
        found->SetName(name);
        if (found->GetTime().GetNumSegments() > 0) {
            TimeSegment* segment = found->GetTime().GetSegment(0);
            segment->SetStart(start);
            segment->SetEnd(end);
        }
        found->SetVisible(visible);
        found->SetColour(colour);
        SendLayerChange(document, found);
    }
    return true;
}

bool CommsClient::OnLayerReset(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    std::string layerGuid;
    if (!reader.ReadString(layerGuid))
        return true;
    ForEachLayerWithGuid(layerGuid, [&](Document*, Layer* layer) {
        layer->Clear();
        m_changeBits |= kCommsLayerChanged;
    });
    return true;
}

// --- reported values ---------------------------------------------------------------------------------------------

bool CommsClient::OnDocumentStatus(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    int32_t count = 0;
    if (!reader.ReadInt(count))
        return true;
    if (count < 0 || static_cast<uint64_t>(count) * sizeof(DocumentStatusRecord) > reader.GetRemaining()) {
        ORV_WARNING(kModule) << "OnDocumentStatus: " << count << " records do not fit the message - ignored.";
        return true;
    }
    m_documentStatus.Clear();
    for (int32_t i = 0; i < count; ++i) {
        DocumentStatusRecord record;
        for (float& value : record.values)
            reader.ReadFloat(value);
        m_documentStatus.PushBack(record);
    }
    m_documentStatusCount = count;
    m_documentStatusReceived = true;
    return true;
}

bool CommsClient::OnProjectName(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    std::string name;
    if (reader.ReadString(name))
        m_projectName = name;
    return true;
}

bool CommsClient::OnReportedId(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    std::string text;
    if (reader.ReadString(text))
        m_reportedId = text == "none" ? std::string() : text;
    return true;
}

bool CommsClient::OnTimeCommand(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    int32_t time = 0;
    bool flagA = false;
    bool flagB = false;
    if (!reader.ReadInt(time) || !reader.ReadBool(flagA) || !reader.ReadBool(flagB))
        return true;
    m_timeCommandTime = time;
    m_timeCommandFlagA = flagA;
    m_timeCommandFlagB = flagB;
    m_timeCommandPending = true;
    return true;
}

bool CommsClient::OnProfilerCapture(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    int32_t frame = 0;
    int32_t count = 0;
    if (!reader.ReadInt(frame) || !reader.ReadInt(count))
        return true;
    // Every record takes at least 13 bytes, so the payload bounds the loop whatever the count.
    Core::ProfilerCapture capture;
    for (int32_t i = 0; i < count && reader.GetPosition() < kCommsProfilerRecordLimit; ++i) {
        Core::ProfilerCapture::Record record;
        float gpuMs = 0.0f;
        float cpuMs = 0.0f;
        if (!reader.ReadString(record.name) || !reader.ReadInt(record.parentIndex) || !reader.ReadFloat(gpuMs) ||
            !reader.ReadFloat(cpuMs))
            break;
        record.gpuMs = gpuMs;
        record.cpuMs = cpuMs;
        capture.AppendRecord(record);
    }
    m_receivedCapture = capture;
    m_receivedCapture.m_frameNumber = static_cast<uint32_t>(frame);
    m_receivedCapture.m_frameValue = static_cast<uint32_t>(m_port);
    return true;
}

bool CommsClient::OnProfilingEnabled(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    bool value = false;
    if (reader.ReadBool(value))
        m_profilingRequested = value;
    return true;
}

bool CommsClient::OnPlayStateStreaming(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    bool value = false;
    if (reader.ReadBool(value))
        m_playStateStreaming = value;
    return true;
}

// --- exposed parameters and the play state ---------------------------------------------------------------------

namespace {

// Whether a message of the runner from this client is applied.
bool IsTarget(const CommsManager* manager, int32_t clientId, int32_t runnerId)
{
    if (!manager)
        return false;
    if (manager->GetTargetRunnerId() == -1)
        return true;
    return runnerId == manager->GetTargetRunnerId() && clientId == manager->GetTargetClientId();
}

} // namespace

bool CommsClient::OnExposedText(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    int32_t runnerId = 0;
    if (!reader.ReadInt(runnerId))
        return true;
    NoteRunnerId(static_cast<uint32_t>(runnerId));
    std::string uniqueId, text;
    if (!reader.ReadString(uniqueId) || !reader.ReadString(text) || !IsTarget(m_manager, m_id, runnerId))
        return true;
    for (uint32_t d = 0; d < Document::GetNumDocuments(); ++d) {
        Document* document = Document::GetDocument(d);
        const uint32_t index = document ? document->FindExposedPropertyIndex(uniqueId) : Document::kExposedPropertyNotFound;
        if (index == Document::kExposedPropertyNotFound)
            continue;
        document->SetExposedPropertyString(index, text.c_str(), 0, nullptr, nullptr);
        m_changeBits |= kCommsExposedValueSet;
    }
    return true;
}

bool CommsClient::OnExposedValue(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    int32_t runnerId = 0;
    if (!reader.ReadInt(runnerId))
        return true;
    NoteRunnerId(static_cast<uint32_t>(runnerId));
    std::string uniqueId;
    float value = 0.0f;
    if (!reader.ReadString(uniqueId) || !reader.ReadFloat(value) || !IsTarget(m_manager, m_id, runnerId))
        return true;
    for (uint32_t d = 0; d < Document::GetNumDocuments(); ++d) {
        Document* document = Document::GetDocument(d);
        const uint32_t index = document ? document->FindExposedPropertyIndex(uniqueId) : Document::kExposedPropertyNotFound;
        if (index == Document::kExposedPropertyNotFound)
            continue;
        document->SetExposedPropertyFloat(index, value, 0, nullptr, nullptr);
        m_changeBits |= kCommsExposedValueSet;
    }
    return true;
}

bool CommsClient::OnPlayState(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    int32_t runnerId = 0;
    if (!reader.ReadInt(runnerId))
        return true;
    NoteRunnerId(static_cast<uint32_t>(runnerId));
    int32_t bits = 0;
    double time = 0.0;
    double secondValue = 0.0;
    if (!reader.ReadInt(bits) || !reader.ReadDouble(time) || !reader.ReadDouble(secondValue) ||
        !IsTarget(m_manager, m_id, runnerId))
        return true;
    m_changeBits |= kCommsPlayState;
    m_remoteStateBits = bits;
    // The times are kept at single precision.
    m_remoteTime = static_cast<float>(time);
    m_remoteSecondValue = static_cast<float>(secondValue);
    return true;
}

} // namespace Orvane::FXBase
