#pragma once
// One network-edit connection: its socket, the buffers that carry received bytes from the
// comms thread to the main thread, what the peer reported, and the senders and handlers
// of the messages.
//
// Received bytes travel chunk buffer -> pending buffer (comms thread, under the comms
// lock) -> work buffer (main thread, in ProcessReceived), where whole packets are
// dispatched. Packets are parsed by their length, so a handler that finds its payload
// short stops without losing the stream's step. A peer that announces a packet longer
// than the work buffer can hold, or sends faster than the buffers are emptied, is dropped.

#include "Core/Renderer/ProfilerCapture.h"
#include "Core/System/DynamicArray.h"
#include "FXBase/Application/Node.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Orvane::Core {
class Socket;
}

namespace Orvane::FXBase {

class CommsManager;
class Layer;
class Node;
class Property;
class Resource;

class CommsClient {
public:
    static constexpr uint32_t kChunkSize = 65536;
    static constexpr uint32_t kDefaultBufferSize = 16u * 1024u * 1024u;
    // ProcessReceived calls without bytes after which the connection counts as dead.
    static constexpr uint32_t kMaxIdlePolls = 50000;
    // Largest file a chunk may belong to, and the data bytes of one chunk.
    static constexpr uint32_t kMaxSentFileSize = 1073741823u;
    static constexpr uint32_t kFileChunkData = 65536;
    static constexpr uint32_t kMaxFilePathLength = 1015;

    struct RunnerIdAge {
        uint32_t runnerId = 0;
        int32_t age = 0;
    };
    // What message 8 reports per document: playback time, frame duration, and a third value.
    struct DocumentStatusRecord {
        float values[3] = {};
    };

    // Takes over the socket (may be null). A buffer size of 0 gives the default.
    CommsClient(CommsManager* manager, Core::Socket* socket, uint32_t bufferSize);
    virtual ~CommsClient();
    CommsClient(const CommsClient&) = delete;
    CommsClient& operator=(const CommsClient&) = delete;

    // --- transport ------------------------------------------------------------------------------
    // Reads what the socket holds (at most one chunk) into the chunk buffer; true when bytes
    // came. A receive error requests disconnection.
    bool Receive();
    // Appends the last chunk to the pending buffer; a chunk that does not fit drops the
    // connection (keeping it would put the stream out of step).
    void QueueReceived();
    // Dispatches every whole packet of the work buffer, then moves the pending bytes behind
    // the rest. The handlers' change bits are or-ed into `bits`.
    void ProcessReceived(int32_t& bits);
    // Header, then payload; false without a socket or when a part cannot be sent (the
    // connection is then closed).
    bool SendPacket(int32_t type, const void* payload, uint32_t length);
    // Closes and deletes the socket. True.
    bool Disconnect();
    // Runs the handler of the message type; types without a handler are consumed.
    virtual bool Dispatch(int32_t type, const uint8_t* payload, uint32_t length);
    void NoteRunnerId(uint32_t runnerId);
    // No socket, disconnection requested, or silent for more than kMaxIdlePolls polls.
    bool IsDead() const;

    // --- messages ------------------------------------------------------------------------------------
    // Each builds its payload in a fixed buffer and answers SendPacket's result.
    // Message 0: the property record, addressed to the node and layer GUIDs.
    bool SendProperty(const std::string& nodeGuid, const std::string& layerGuid, Property* property);
    // Message 0 for every property of the node; false without a layer, stopping at the
    // first failed send.
    bool SendNodeProperties(Node* node);
    // Message 0 for every property of the child node, addressed to its node.
    bool SendChildNodeProperties(Node* node, const Node::ChildNode* childNode);
    // Message 1: the node's child links, input links and child nodes' links.
    bool SendNodeLinks(Node* node);
    // Message 3; only for an effect (false and nothing sent for an instance).
    bool SendNodeCreated(Layer* layer, Node* node);
    bool SendNodeDeleted(Layer* layer, Node* node);
    // Messages 5 and 6; false when the node has no layer.
    bool SendNodeState(Node* node);
    bool SendNodeEnabled(Node* node);
    bool RequestDocumentStatus();
    bool RequestDocument();
    bool RequestProjectName();
    bool SendDisconnect();
    bool SendKeepAlive();
    // Message 8: one record per document of the document list.
    bool SendDocumentStatus();
    bool SendLayerCreated(Layer* layer);
    bool SendLayerRecord(Layer* layer);
    // Message 23, the layer record, then each top-level node (created, state, links,
    // properties), stopping at the first failure.
    bool SendLayer(Layer* layer);
    // Message 15: the project name, "Unnamed Project" when it is empty.
    bool SendProjectName();
    // Message 18: the text, "none" when it is empty.
    bool SendReportedId(const std::string& text);
    // Message 20 with the time truncated toward zero.
    bool SendTimeCommand(double time, bool flagA, bool flagB);
    // Message 21: the records that start below byte 65,500, behind the whole count.
    bool SendProfilerCapture(const Core::ProfilerCapture& capture);
    // Message 22; also this side's own profiling request.
    bool SendProfilingEnabled(bool value);
    bool SendExposedText(int32_t runnerId, const std::string& uniqueId, const std::string& text);
    bool SendExposedValue(int32_t runnerId, const std::string& uniqueId, float value);
    bool SendPlayStateStreaming(bool value);
    bool SendPlayState(int32_t runnerId, bool running, double time, double secondValue, bool reset, bool changed);
    // Replies to the requests for all properties (2) and the document (9), and all node
    // links: the current document's nodes, layers before links.
    bool SendAllProperties();
    bool SendAllNodeLinks();
    bool SendDocument();
    // Message 16 chunks of one file, read through the search paths and the mounted archive.
    bool SendFile(const std::string& path);
    // The files of the resource's importer (unless offline), then message 12. True without
    // an importer.
    bool SendResource(Resource* resource);
    // Message 13 with the resource's id.
    bool SendResourceDeleted(Resource* resource);

    // Handlers, called by Dispatch with the payload. Each reads its fields through the
    // bounds-checked reader and applies nothing past the payload's end. True.
    bool OnProperty(const uint8_t* payload, uint32_t length);
    bool OnNodeLinks(const uint8_t* payload, uint32_t length);
    bool OnNodeCreated(const uint8_t* payload, uint32_t length);
    bool OnNodeDeleted(const uint8_t* payload, uint32_t length);
    bool OnNodeState(const uint8_t* payload, uint32_t length);
    bool OnNodeEnabled(const uint8_t* payload, uint32_t length);
    bool OnDocumentStatus(const uint8_t* payload, uint32_t length);
    bool OnLayerCreated(const uint8_t* payload, uint32_t length);
    bool OnLayerRecord(const uint8_t* payload, uint32_t length);
    bool OnProjectName(const uint8_t* payload, uint32_t length);
    bool OnReportedId(const uint8_t* payload, uint32_t length);
    bool OnTimeCommand(const uint8_t* payload, uint32_t length);
    bool OnProfilerCapture(const uint8_t* payload, uint32_t length);
    bool OnProfilingEnabled(const uint8_t* payload, uint32_t length);
    bool OnLayerReset(const uint8_t* payload, uint32_t length);
    bool OnExposedText(const uint8_t* payload, uint32_t length);
    bool OnExposedValue(const uint8_t* payload, uint32_t length);
    bool OnPlayStateStreaming(const uint8_t* payload, uint32_t length);
    bool OnPlayState(const uint8_t* payload, uint32_t length);
    // Handlers of messages 16, 12 and 13. True.
    bool ReceiveFile(const uint8_t* payload, uint32_t length);
    bool OnResource(const uint8_t* payload, uint32_t length);
    bool OnResourceDeleted(const uint8_t* payload, uint32_t length);

    // --- state --------------------------------------------------------------------------------------
    int32_t GetId() const { return m_id; }
    const std::string& GetAddress() const { return m_address; }
    int32_t GetPort() const { return m_port; }
    bool IsAccepted() const { return m_accepted != 0; }
    Core::Socket* GetSocket() const { return m_socket; }
    const std::string& GetProjectName() const { return m_projectName; }
    uint32_t GetBufferSize() const { return m_bufferSize; }
    uint32_t GetIdlePolls() const { return m_idlePolls; }
    int32_t GetBytesReceived() const { return m_bytesReceived; }
    int32_t GetBytesSent() const { return m_bytesSent; }
    bool IsDisconnectRequested() const { return m_disconnectRequested != 0; }
    uint32_t GetPendingFill() const { return m_pendingFill; }
    uint32_t GetWorkFill() const { return m_workFill; }
    const Core::DynamicArray<RunnerIdAge>& GetSeenRunnerIds() const { return m_seenRunnerIds; }
    const std::string& GetReportedId() const { return m_reportedId; }
    bool IsProfilingRequested() const { return m_profilingRequested; }
    bool IsPlayStateStreaming() const { return m_playStateStreaming; }
    bool IsTimeCommandPending() const { return m_timeCommandPending; }
    int32_t GetTimeCommandTime() const { return m_timeCommandTime; }
    bool GetTimeCommandFlagA() const { return m_timeCommandFlagA; }
    bool GetTimeCommandFlagB() const { return m_timeCommandFlagB; }
    int32_t GetRemoteStateBits() const { return m_remoteStateBits; }
    double GetRemoteTime() const { return m_remoteTime; }
    double GetRemoteSecondValue() const { return m_remoteSecondValue; }
    bool IsDocumentStatusReceived() const { return m_documentStatusReceived; }
    int32_t GetDocumentStatusCount() const { return m_documentStatusCount; }
    const Core::DynamicArray<DocumentStatusRecord>& GetDocumentStatus() const { return m_documentStatus; }
    // The last received capture (moved there by ProcessReceived), and the one being received.
    const Core::ProfilerCapture& GetLatestCapture() const { return m_latestCapture; }
    const Core::ProfilerCapture& GetReceivedCapture() const { return m_receivedCapture; }

protected:
    // One attempt to send: the bytes taken (> 0), 0 when the socket cannot take any now,
    // -1 when the connection is broken.
    virtual int SendSome(const uint8_t* data, uint32_t length);

private:
    friend class CommsManager;

    bool SendPart(const uint8_t* data, uint32_t length);
    // Drops a connection whose stream can no longer be followed: requests disconnection,
    // empties the buffers and closes the socket at once.
    void AbandonStream();

    CommsManager* m_manager;

    int32_t m_id = -1;
    std::string m_address;
    std::string m_projectName;
    std::string m_reportedId;

    int32_t m_timeCommandTime = 0;
    bool m_timeCommandFlagA = false;
    bool m_timeCommandFlagB = false;
    bool m_timeCommandPending = false;

    bool m_profilingRequested = false;
    bool m_playStateStreaming = false;
    int32_t m_changeBits = 0;

    int32_t m_remoteStateBits = 0;
    double m_remoteTime = 0.0;
    double m_remoteSecondValue = 0.0;

    int32_t m_port = 0;
    int32_t m_accepted = 0;
    Core::Socket* m_socket = nullptr;

    std::unique_ptr<uint8_t[]> m_chunk;
    int32_t m_chunkLength = 0;
    uint32_t m_bufferSize;
    std::unique_ptr<uint8_t[]> m_pending;
    uint32_t m_pendingFill = 0;
    std::unique_ptr<uint8_t[]> m_work;
    uint32_t m_workFill = 0;

    int32_t m_bytesReceived = 0;
    int32_t m_bytesSent = 0;
    int32_t m_disconnectRequested = 0;
    bool m_abandoned = false;
    uint32_t m_idlePolls = 0;

    bool m_documentStatusReceived = false;
    int32_t m_documentStatusCount = 0;
    Core::DynamicArray<DocumentStatusRecord> m_documentStatus;

    Core::ProfilerCapture m_receivedCapture;
    Core::ProfilerCapture m_latestCapture;
    Core::ProfilerCapture m_outgoingCapture;

    Core::DynamicArray<RunnerIdAge> m_seenRunnerIds;
};

} // namespace Orvane::FXBase
