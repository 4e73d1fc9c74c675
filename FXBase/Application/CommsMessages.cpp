// The network-edit messages a connection sends (properties, nodes and their links,
// layers, the document, status, profiling and play state) and the manager's broadcasts.

#include "FXBase/Application/CommsMessages.h"

#include "Core/Math/Keyframe.h"
#include "Core/Renderer/ProfilerCapture.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/CommsClient.h"
#include "FXBase/Application/CommsFields.h"
#include "FXBase/Application/CommsManager.h"
#include "FXBase/Application/CommsMessageType.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/OutputFeedManager.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"

#include <cmath>
#include <limits>
#include <vector>

namespace Orvane::FXBase {

const char* const kCommsOutputFeedAddress = "OUTPUTFEEDMAN";

Document* GetCommsCurrentDocument()
{
    if (Document* current = Document::GetCurrent())
        return current;
    return Document::GetDocument(0);
}

bool UsesGradientWidget(Node* owner, Property* property)
{
    if (!owner || !property)
        return false;
    PropertyInfoRequest request(kInfoWidget, property);
    return owner->GetPropertyInfo(request) && request.m_widget == kWidgetGradient;
}

namespace {

const std::string& LayerGuid(const Layer* layer)
{
    static const std::string none;
    return layer ? layer->GetGuid() : none;
}

// The rectangle goes out as r0, r2, r1, r3.
void WriteRect(uint8_t* buffer, uint32_t& position, const GraphRect& rect)
{
    WriteInt(buffer, position, rect.m_left);
    WriteInt(buffer, position, rect.m_right);
    WriteInt(buffer, position, rect.m_top);
    WriteInt(buffer, position, rect.m_bottom);
}

// A number's value: the channel count for the gradient widget, the channel values, then
// the keyframe track (pre, post and every key) when there is one.
void WriteNumberValue(uint8_t* buffer, uint32_t& position, PropertyNumber* number)
{
    const uint32_t channels = number->GetNumChannels();
    if (UsesGradientWidget(number->GetOwnerNode(), number))
        WriteInt(buffer, position, static_cast<int32_t>(channels));
    for (uint32_t i = 0; i < channels; ++i)
        WriteFloat(buffer, position, number->GetValue(i));
    const Core::Keyframe* track = number->GetKeyframe();
    WriteInt(buffer, position, track ? static_cast<int32_t>(track->GetNumKeys()) : 0);
    if (!track)
        return;
    WriteInt(buffer, position, track->GetPreBehaviour());
    WriteInt(buffer, position, track->GetPostBehaviour());
    for (const Core::KeyframeKey* key = track->GetFirstKey(); key; key = key->GetNext()) {
        WriteFloat(buffer, position, key->GetFTime());
        WriteInt(buffer, position, key->GetFrame());
        WriteInt(buffer, position, key->m_interp);
        WriteFloat(buffer, position, key->m_tension);
        WriteFloat(buffer, position, key->m_continuity);
        WriteFloat(buffer, position, key->m_bias);
        WriteFloat(buffer, position, key->m_inControl[0]);
        WriteFloat(buffer, position, key->m_outControl[0]);
        // A key holds four values; the channels beyond them travel as 0.
        for (uint32_t i = 0; i < channels; ++i)
            WriteFloat(buffer, position, i < Core::kMaxNumKeyValues ? key->m_values[i] : 0.0f);
    }
}

int32_t TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

// --- properties and nodes ------------------------------------------------------------------------

bool CommsClient::SendProperty(const std::string& nodeGuid, const std::string& layerGuid, Property* property)
{
    if (!property)
        return false;
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    const PropertyGroup* group = property->GetParentGroup();
    WriteString(buffer, at, layerGuid);
    WriteString(buffer, at, nodeGuid);
    WriteString(buffer, at, group ? group->GetName() : std::string());
    WriteString(buffer, at, property->GetName());
    WriteString(buffer, at, property->GetDefaultValueText());
    WriteInt(buffer, at, property->IsExported() ? 1 : 0);
    WriteInt(buffer, at, property->GetArtnetLocation());
    WriteInt(buffer, at, property->IsUserMinMaxEnabled() ? 1 : 0);
    WriteFloat(buffer, at, property->GetUserMin());
    WriteFloat(buffer, at, property->GetUserMax());
    switch (property->GetPropertyType()) {
    case kPropertyString:
        WriteString(buffer, at, property->GetValueString());
        break;
    case kPropertyNumber:
        if (auto* number = dynamic_cast<PropertyNumber*>(property))
            WriteNumberValue(buffer, at, number);
        break;
    case kPropertyResource: {
        const auto* resource = dynamic_cast<const PropertyResource*>(property);
        WriteInt(buffer, at, resource ? static_cast<int32_t>(resource->GetResourceId()) : 0);
        break;
    }
    default:
        break;
    }
    if (property->IsExported()) {
        WriteString(buffer, at, property->GetExportedName());
        WriteString(buffer, at, property->GetExportedGroupName());
        WriteString(buffer, at, property->GetUniqueId());
        WriteInt(buffer, at, property->GetSortKey());
        WriteInt(buffer, at, property->GetDmxOffset());
        WriteInt(buffer, at, property->GetDmx16());
        WriteInt(buffer, at, property->GetReadable() ? 1 : 0);
    }
    return SendPacket(MsgProperty, buffer, at);
}

bool CommsClient::SendNodeProperties(Node* node)
{
    if (!node || !node->GetLayer())
        return false;
    std::vector<Property*> properties;
    node->CollectProperties(properties);
    for (Property* property : properties)
        if (!SendProperty(node->GetGuid(), node->GetLayer()->GetGuid(), property))
            return false;
    return true;
}

bool CommsClient::SendChildNodeProperties(Node* node, const Node::ChildNode* childNode)
{
    if (!node || !childNode || !node->GetLayer())
        return false;
    std::vector<Property*> properties;
    childNode->CollectProperties(properties);
    for (Property* property : properties)
        if (!SendProperty(node->GetGuid(), node->GetLayer()->GetGuid(), property))
            return false;
    return true;
}

bool CommsClient::SendNodeLinks(Node* node)
{
    if (!node || !node->GetLayer())
        return false;
    constexpr uint32_t size = kCommsLinksBufferSize;
    std::vector<uint8_t> storage(size, 0);
    uint8_t* buffer = storage.data();
    uint32_t at = 0;
    WriteString(buffer, at, node->GetLayer()->GetGuid(), size);
    WriteString(buffer, at, node->GetGuid(), size);
    const std::vector<ChildLink>& childLinks = node->GetChildLinks();
    WriteInt(buffer, at, static_cast<int32_t>(childLinks.size()), size);
    for (const ChildLink& link : childLinks)
        WriteString(buffer, at, link.m_guid, size);
    const std::vector<InputLink>& inputLinks = node->GetInputLinks();
    WriteInt(buffer, at, static_cast<int32_t>(inputLinks.size()), size);
    for (const InputLink& link : inputLinks) {
        WriteString(buffer, at, link.m_inputName, size);
        WriteString(buffer, at, link.m_guid, size);
        WriteString(buffer, at, link.m_childId, size);
    }
    WriteInt(buffer, at, static_cast<int32_t>(node->GetNumChildNodes()), size);
    for (uint32_t i = 0; i < node->GetNumChildNodes(); ++i) {
        const Node::ChildNode* child = node->GetChildNode(i);
        WriteInt(buffer, at, static_cast<int32_t>(child->m_childLinks.size()), size);
        WriteInt(buffer, at, static_cast<int32_t>(child->m_inputLinks.size()), size);
        for (const ChildLink& link : child->m_childLinks)
            WriteString(buffer, at, link.m_guid, size);
        for (const InputLink& link : child->m_inputLinks) {
            WriteString(buffer, at, link.m_inputName, size);
            WriteString(buffer, at, link.m_guid, size);
            WriteString(buffer, at, link.m_childId, size);
        }
    }
    return SendPacket(MsgNodeLinks, buffer, at);
}

bool CommsClient::SendNodeCreated(Layer* layer, Node* node)
{
    auto* effect = dynamic_cast<Effect*>(node);
    if (!effect || node->GetNodeKind() != Node::kNodeKindEffect)
        return false;
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    WriteString(buffer, at, LayerGuid(layer));
    WriteString(buffer, at, effect->GetClassId());
    WriteString(buffer, at, node->GetGuid());
    WriteRect(buffer, at, node->GetGraphRect());
    return SendPacket(MsgNodeCreated, buffer, at);
}

bool CommsClient::SendNodeDeleted(Layer* layer, Node* node)
{
    if (!node)
        return false;
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    WriteString(buffer, at, LayerGuid(layer));
    WriteString(buffer, at, node->GetGuid());
    return SendPacket(MsgNodeDeleted, buffer, at);
}

bool CommsClient::SendNodeState(Node* node)
{
    if (!node || !node->GetLayer())
        return false;
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    WriteString(buffer, at, node->GetLayer()->GetGuid());
    WriteString(buffer, at, node->GetGuid());
    WriteInt(buffer, at, node->IsActive() ? 1 : 0);
    WriteInt(buffer, at, node->GetTime().GetStartTime());
    WriteInt(buffer, at, node->GetTime().GetEndTime());
    WriteRect(buffer, at, node->GetGraphRect());
    return SendPacket(MsgNodeState, buffer, at);
}

bool CommsClient::SendNodeEnabled(Node* node)
{
    if (!node || !node->GetLayer())
        return false;
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    WriteString(buffer, at, node->GetLayer()->GetGuid());
    WriteString(buffer, at, node->GetGuid());
    WriteInt(buffer, at, node->IsActive() ? 1 : 0);
    return SendPacket(MsgNodeEnabled, buffer, at);
}

// --- requests and status ---------------------------------------------------------------------------

bool CommsClient::RequestDocumentStatus()
{
    return SendPacket(MsgRequestDocumentStatus, nullptr, 0);
}

bool CommsClient::RequestDocument()
{
    return SendPacket(MsgRequestDocument, nullptr, 0);
}

bool CommsClient::RequestProjectName()
{
    return SendPacket(MsgRequestProjectName, nullptr, 0);
}

bool CommsClient::SendDisconnect()
{
    return SendPacket(MsgDisconnect, nullptr, 0);
}

bool CommsClient::SendKeepAlive()
{
    return SendPacket(MsgKeepAlive, nullptr, 0);
}

bool CommsClient::SendDocumentStatus()
{
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    const uint32_t count = Document::GetNumDocuments();
    WriteInt(buffer, at, static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const Document* document = Document::GetDocument(i);
        WriteFloat(buffer, at, document->m_playbackTime);
        WriteFloat(buffer, at, document->m_frameTime);
        WriteFloat(buffer, at, 0.0f);
    }
    return SendPacket(MsgDocumentStatus, buffer, at);
}

bool CommsClient::SendProjectName()
{
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    WriteString(buffer, at, m_projectName.empty() ? std::string("Unnamed Project") : m_projectName);
    return SendPacket(MsgProjectName, buffer, at);
}

bool CommsClient::SendReportedId(const std::string& text)
{
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    WriteString(buffer, at, text.empty() ? std::string("none") : text);
    return SendPacket(MsgReportedId, buffer, at);
}

bool CommsClient::SendTimeCommand(double time, bool flagA, bool flagB)
{
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    WriteInt(buffer, at, TruncateToInt(time));
    WriteInt(buffer, at, flagA ? 1 : 0);
    WriteInt(buffer, at, flagB ? 1 : 0);
    return SendPacket(MsgTimeCommand, buffer, at);
}

bool CommsClient::SendProfilerCapture(const Core::ProfilerCapture& capture)
{
    constexpr uint32_t size = kCommsProfilerBufferSize;
    std::vector<uint8_t> storage(size, 0);
    uint8_t* buffer = storage.data();
    uint32_t at = 0;
    const uint32_t count = capture.GetRecordCount();
    WriteInt(buffer, at, static_cast<int32_t>(capture.m_frameNumber), size);
    WriteInt(buffer, at, static_cast<int32_t>(count), size);
    for (uint32_t i = 0; i < count && at < kCommsProfilerRecordLimit; ++i) {
        const Core::ProfilerCapture::Record& record = capture.GetRecord(i);
        WriteString(buffer, at, record.name, size);
        WriteInt(buffer, at, record.parentIndex, size);
        WriteFloat(buffer, at, static_cast<float>(record.gpuMs), size);
        WriteFloat(buffer, at, static_cast<float>(record.cpuMs), size);
    }
    return SendPacket(MsgProfilerCapture, buffer, at);
}

bool CommsClient::SendProfilingEnabled(bool value)
{
    m_profilingRequested = value;
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    WriteInt(buffer, at, value ? 1 : 0);
    return SendPacket(MsgProfilingEnabled, buffer, at);
}

bool CommsClient::SendExposedText(int32_t runnerId, const std::string& uniqueId, const std::string& text)
{
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    WriteInt(buffer, at, runnerId);
    WriteString(buffer, at, uniqueId);
    WriteString(buffer, at, text);
    return SendPacket(MsgExposedText, buffer, at);
}

bool CommsClient::SendExposedValue(int32_t runnerId, const std::string& uniqueId, float value)
{
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    WriteInt(buffer, at, runnerId);
    WriteString(buffer, at, uniqueId);
    WriteFloat(buffer, at, value);
    return SendPacket(MsgExposedValue, buffer, at);
}

bool CommsClient::SendPlayStateStreaming(bool value)
{
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    WriteInt(buffer, at, value ? 1 : 0);
    return SendPacket(MsgPlayStateStreaming, buffer, at);
}

bool CommsClient::SendPlayState(int32_t runnerId, bool running, double time, double secondValue, bool reset,
                                bool changed)
{
    const int32_t bits = (running ? 0x1 : 0) | (reset ? 0x2 : 0) | (changed ? 0x4 : 0);
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    WriteInt(buffer, at, runnerId);
    WriteInt(buffer, at, bits);
    WriteDouble(buffer, at, time);
    WriteDouble(buffer, at, secondValue);
    return SendPacket(MsgPlayState, buffer, at);
}

// --- layers and the document -------------------------------------------------------------------------

bool CommsClient::SendLayerCreated(Layer* layer)
{
    if (!layer)
        return false;
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    WriteString(buffer, at, layer->GetGuid());
    return SendPacket(MsgLayerCreated, buffer, at);
}

bool CommsClient::SendLayerRecord(Layer* layer)
{
    if (!layer)
        return false;
    const TimeSegment* segment = layer->GetTime().GetNumSegments() > 0 ? layer->GetTime().GetSegment(0) : nullptr;
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    WriteString(buffer, at, layer->GetGuid());
    WriteString(buffer, at, layer->GetName());
    WriteInt(buffer, at, segment ? segment->GetStart() : 0);
    WriteInt(buffer, at, segment ? segment->GetEnd() : 0);
    WriteInt(buffer, at, layer->IsVisible() ? 1 : 0);
    WriteInt(buffer, at, layer->GetColour());
    return SendPacket(MsgLayerRecord, buffer, at);
}

bool CommsClient::SendLayer(Layer* layer)
{
    if (!layer)
        return false;
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t at = 0;
    WriteString(buffer, at, layer->GetGuid());
    if (!SendPacket(MsgLayerReset, buffer, at))
        return false;
    SendLayerRecord(layer);
    for (uint32_t i = 0; i < layer->GetNumNodes(); ++i) {
        Node* node = layer->GetNode(i);
        if (!SendNodeCreated(layer, node) || !SendNodeState(node) || !SendNodeLinks(node) ||
            !SendNodeProperties(node))
            return false;
    }
    return true;
}

bool CommsClient::SendAllProperties()
{
    Document* document = GetCommsCurrentDocument();
    if (!document)
        return true;
    for (uint32_t s = 0; s < document->GetNumScenes(); ++s) {
        Scene* scene = document->GetScene(s);
        for (uint32_t l = 0; scene && l < scene->GetNumLayers(); ++l) {
            Layer* layer = scene->GetLayer(l);
            std::vector<Node*> nodes;
            layer->CollectAllNodes(nodes);
            for (Node* node : nodes) {
                std::vector<Property*> properties;
                node->CollectProperties(properties);
                for (Property* property : properties)
                    if (!SendProperty(node->GetGuid(), layer->GetGuid(), property))
                        return false;
            }
        }
    }
    return true;
}

bool CommsClient::SendAllNodeLinks()
{
    Document* document = GetCommsCurrentDocument();
    if (!document)
        return true;
    for (uint32_t s = 0; s < document->GetNumScenes(); ++s) {
        Scene* scene = document->GetScene(s);
        for (uint32_t l = 0; scene && l < scene->GetNumLayers(); ++l) {
            std::vector<Node*> nodes;
            scene->GetLayer(l)->CollectAllNodes(nodes);
            for (Node* node : nodes)
                if (!SendNodeLinks(node))
                    return false;
        }
    }
    return true;
}

bool CommsClient::SendDocument()
{
    Document* document = GetCommsCurrentDocument();
    if (!document || document->GetNumScenes() == 0)
        return false;
    // All layers and nodes of the first scene go out before any link that names them.
    Scene* scene = document->GetScene(0);
    for (uint32_t l = 0; scene && l < scene->GetNumLayers(); ++l) {
        Layer* layer = scene->GetLayer(l);
        SendLayerCreated(layer);
        SendLayerRecord(layer);
        std::vector<Node*> nodes;
        layer->CollectAllNodes(nodes);
        for (Node* node : nodes) {
            SendNodeCreated(layer, node);
            SendNodeState(node);
            std::vector<Property*> properties;
            node->CollectProperties(properties);
            for (Property* property : properties)
                SendProperty(node->GetGuid(), layer->GetGuid(), property);
        }
    }
    return SendAllNodeLinks();
}

// --- the manager's broadcasts ----------------------------------------------------------------------------

template <typename Operation>
void CommsManager::ForEachClient(Operation operation)
{
    if (!LockClients())
        return;
    for (uint32_t i = 0; i < m_clients.GetCount(); ++i)
        operation(*m_clients.At(i));
    UnlockClients();
}

void CommsManager::SendPropertyChanged(Property* property)
{
    PropertyManager* manager = property ? property->GetManager() : nullptr;
    if (!manager)
        return;
    Node* node = manager->GetOwnerNode();
    if (node && node->GetLayer()) {
        const std::string nodeGuid = node->GetGuid();
        const std::string layerGuid = node->GetLayer()->GetGuid();
        ForEachClient([&](CommsClient* client) { client->SendProperty(nodeGuid, layerGuid, property); });
        return;
    }
    Document* document = GetCommsCurrentDocument();
    if (document && document->GetOutputFeedManager() &&
        manager == static_cast<PropertyManager*>(document->GetOutputFeedManager())) {
        ForEachClient([&](CommsClient* client) {
            client->SendProperty(kCommsOutputFeedAddress, kCommsOutputFeedAddress, property);
        });
    }
}

void CommsManager::BroadcastNode(Node* node)
{
    if (!node)
        return;
    ForEachClient([&](CommsClient* client) {
        client->SendNodeProperties(node);
        client->SendNodeState(node);
        for (uint32_t i = 0; i < node->GetNumChildNodes(); ++i)
            client->SendChildNodeProperties(node, node->GetChildNode(i));
    });
}

void CommsManager::BroadcastNodeCreated(Node* node)
{
    if (!node || !node->GetLayer())
        return;
    ForEachClient([&](CommsClient* client) {
        client->SendNodeCreated(node->GetLayer(), node);
        client->SendNodeState(node);
        client->SendNodeProperties(node);
        client->SendNodeLinks(node);
    });
}

void CommsManager::BroadcastNodeLinks(Node* node)
{
    ForEachClient([&](CommsClient* client) { client->SendNodeLinks(node); });
}

void CommsManager::BroadcastNodeState(Node* node)
{
    if (node && node->GetLayer())
        ForEachClient([&](CommsClient* client) { client->SendNodeState(node); });
}

void CommsManager::BroadcastNodeEnabled(Node* node)
{
    if (node && node->GetLayer())
        ForEachClient([&](CommsClient* client) { client->SendNodeEnabled(node); });
}

void CommsManager::BroadcastNodeDeleted(Node* node)
{
    if (node && node->GetLayer())
        ForEachClient([&](CommsClient* client) { client->SendNodeDeleted(node->GetLayer(), node); });
}

void CommsManager::BroadcastLayerCreated(Layer* layer)
{
    ForEachClient([&](CommsClient* client) { client->SendLayerCreated(layer); });
}

void CommsManager::BroadcastLayerRecord(Layer* layer)
{
    ForEachClient([&](CommsClient* client) { client->SendLayerRecord(layer); });
}

void CommsManager::BroadcastLayer(Layer* layer)
{
    ForEachClient([&](CommsClient* client) { client->SendLayer(layer); });
}

void CommsManager::BroadcastRequestDocumentStatus()
{
    ForEachClient([](CommsClient* client) { client->RequestDocumentStatus(); });
}

void CommsManager::BroadcastRequestProjectName()
{
    ForEachClient([](CommsClient* client) { client->RequestProjectName(); });
}

void CommsManager::BroadcastReportedId(const std::string& text)
{
    ForEachClient([&](CommsClient* client) { client->SendReportedId(text); });
}

void CommsManager::BroadcastTimeCommand(double time, bool flagA)
{
    ForEachClient([&](CommsClient* client) { client->SendTimeCommand(time, flagA, m_timeCommandFlagB); });
}

void CommsManager::BroadcastProfilingEnabled(bool value)
{
    ForEachClient([&](CommsClient* client) { client->SendProfilingEnabled(value); });
}

void CommsManager::SetPlayStateStreaming(bool value)
{
    m_playStateStreaming = value;
    ForEachClient([&](CommsClient* client) { client->SendPlayStateStreaming(value); });
}

void CommsManager::KeepAlive()
{
    m_keepAliveTimer.Tick();
    const double now = m_keepAliveTimer.GetTime();
    if (now - m_lastKeepAlive <= 1.0)
        return;
    ForEachClient([](CommsClient* client) { client->SendKeepAlive(); });
    m_lastKeepAlive = now;
}

void CommsManager::BroadcastExposedText(int32_t runnerId, const std::string& uniqueId, const std::string& text,
                                        bool toAll)
{
    ForEachClient([&](CommsClient* client) {
        if (toAll || client->m_playStateStreaming)
            client->SendExposedText(runnerId, uniqueId, text);
    });
}

void CommsManager::BroadcastExposedValue(int32_t runnerId, const std::string& uniqueId, float value, bool toAll)
{
    ForEachClient([&](CommsClient* client) {
        if (toAll || client->m_playStateStreaming)
            client->SendExposedValue(runnerId, uniqueId, value);
    });
}

void CommsManager::BroadcastPlayState(int32_t runnerId, bool running, double time, double secondValue, bool reset,
                                      bool changed, bool toAll)
{
    ForEachClient([&](CommsClient* client) {
        if (toAll || client->m_playStateStreaming)
            client->SendPlayState(runnerId, running, time, secondValue, reset, changed);
    });
}

void CommsManager::SetProfilerCapture(const Core::ProfilerCapture& capture)
{
    ForEachClient([&](CommsClient* client) { client->m_outgoingCapture = capture; });
}

bool CommsManager::IsProfilingRequested()
{
    bool requested = false;
    ForEachClient([&](CommsClient* client) { requested = requested || client->m_profilingRequested; });
    return requested;
}

} // namespace Orvane::FXBase
