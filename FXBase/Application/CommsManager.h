#pragma once
// The network-edit connection manager: one instance per process, made before main. A
// caller of Start gets a TCP server (default port 3776) on its own thread, which accepts
// editing tools and collects what they send; the main thread applies it in Poll. The
// server accepts edits from anyone who reaches its port, so the player never starts it:
// then Poll answers false at once and every broadcast finds no client.
//
// Locking: the comms thread's recursive lock guards the client list and the clients'
// buffers. It is taken by try-enter with 1 ms sleeps (never a blocking wait), and only
// while the comms thread exists.

#include "Core/System/DynamicArray.h"
#include "Core/System/Timer.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Orvane::Core {
class ProfilerCapture;
class Socket;
class SocketClient;
class SocketServer;
} // namespace Orvane::Core

namespace Orvane::FXBase {

class CommsClient;
class CommsThread;
class Layer;
class Node;
class Property;
class Resource;

class CommsManager {
public:
    static constexpr uint32_t kDefaultPort = 3776;
    // Candidates the port scan tries, from the configured port upward.
    static constexpr uint32_t kPortScanCount = 64;
    static constexpr uint32_t kLockAttempts = 1000;

    struct DroppedClient {
        std::string address;
        int32_t port = 0;
    };

    // The process's instance (null only before it is constructed or after it is destroyed).
    static CommsManager* GetInstance() { return m_instance; }

    // Becomes the process's instance when there is none.
    CommsManager();
    // Stop.
    virtual ~CommsManager();
    CommsManager(const CommsManager&) = delete;
    CommsManager& operator=(const CommsManager&) = delete;

    // --- server ------------------------------------------------------------------------------
    // Starts the comms thread, which scans for a free port from `port` (0 keeps the current
    // one) and listens there. True, also when already listening.
    bool Start(void* ownerWindow, uint32_t port, const std::string& projectName);
    // Ends the thread (waiting for it), destroys every client and the server socket. The
    // port, the project name and the dropped clients stay.
    void Stop();

    // Main thread: applies what the clients sent. False at once without a comms thread;
    // true otherwise (without processing when stop is requested or the lock cannot be had).
    bool Poll(int32_t& changeBits);
    // Receives and applies on the calling thread, without the comms thread and its lock,
    // twice in a row; for use while no comms thread runs. True when any receive brought bytes.
    bool PollWithoutThread(int32_t& changeBits);

    // --- connections ---------------------------------------------------------------------------
    // An outgoing connection; its client id, or -1 when it cannot be made.
    int32_t ConnectTo(const std::string& host, int32_t port, uint32_t bufferSize);
    // Takes over a connected socket as a client. True unless the socket is null or the
    // client list cannot be locked.
    bool AddConnection(Core::SocketClient* socket, uint32_t bufferSize);
    // Closes and destroys the client, taking it out of the list; with `remember`, its
    // (address, port) joins the dropped clients unless it is there already.
    void RemoveClient(CommsClient* client, bool remember);
    CommsClient* FindClient(int32_t id) const;
    void RemoveClientAt(uint32_t index);

    // --- comms-thread steps (public so that they can be driven directly) -------------------------
    bool ThreadPoll();
    bool StartServer(void* ownerWindow);
    void ChoosePort();
    // Accepts at most one waiting connection.
    void AcceptConnections();
    // Drops every dead client (remembering it) and queues every client's last chunk.
    void RemoveDeadClients();

    // --- sends (each walks the clients in list order under the lock) ------------------------------
    void BroadcastResource(Resource* resource);
    void BroadcastResourceDeleted(Resource* resource);
    // Tells the clients of a property the document changed itself: addressed to its node
    // and layer, or "OUTPUTFEEDMAN" for the current document's output feed manager;
    // nothing for any other property and nothing without clients.
    void SendPropertyChanged(Property* property);
    // The node's properties, state and child nodes' properties.
    void BroadcastNode(Node* node);
    // Created, state, properties and links of a node that has a layer.
    void BroadcastNodeCreated(Node* node);
    void BroadcastNodeLinks(Node* node);
    // Messages 5, 6 and 4; nothing for a node without layer.
    void BroadcastNodeState(Node* node);
    void BroadcastNodeEnabled(Node* node);
    void BroadcastNodeDeleted(Node* node);
    void BroadcastLayerCreated(Layer* layer);
    void BroadcastLayerRecord(Layer* layer);
    void BroadcastLayer(Layer* layer);
    void BroadcastRequestDocumentStatus();
    void BroadcastRequestProjectName();
    void BroadcastReportedId(const std::string& text);
    // Message 20 with the stored flag B.
    void BroadcastTimeCommand(double time, bool flagA);
    void BroadcastProfilingEnabled(bool value);
    // Sets the manager's play-state streaming and asks every client for it (or not).
    void SetPlayStateStreaming(bool value);
    // Message 19 to every client when more than a second passed since the last one.
    void KeepAlive();
    // Messages 24, 25 and 27 to every client that streams the play state, or to all.
    void BroadcastExposedText(int32_t runnerId, const std::string& uniqueId, const std::string& text, bool toAll);
    void BroadcastExposedValue(int32_t runnerId, const std::string& uniqueId, float value, bool toAll);
    void BroadcastPlayState(int32_t runnerId, bool running, double time, double secondValue, bool reset,
                            bool changed, bool toAll);
    // Every client sends a copy of the capture at its next ProcessReceived.
    void SetProfilerCapture(const Core::ProfilerCapture& capture);
    // True when any client asked for profiling data (false without clients).
    bool IsProfilingRequested();

    // The lock for callers that walk the clients: true when taken, or when no comms thread
    // exists (nothing to guard). Every true answer is paired with UnlockClients.
    bool LockClients();
    void UnlockClients();

    // --- state ------------------------------------------------------------------------------------
    uint32_t GetPort() const { return m_port.load(); }
    const std::string& GetProjectName() const { return m_projectName; }
    // The list itself: callers on the main thread hold the lock while a comms thread runs.
    uint32_t GetNumClients() const { return m_clients.GetCount(); }
    CommsClient* GetClient(uint32_t index) const;
    const Core::DynamicArray<DroppedClient>& GetDroppedClients() const { return m_droppedClients; }
    bool IsListening() const { return m_serverSocket.load() != nullptr; }
    bool HasThread() const { return m_commsThread != nullptr; }

    const std::string& GetReportedId() const { return m_reportedId; }
    bool IsTimeCommandPending() const { return m_timeCommandPending; }
    int32_t GetTimeCommandTime() const { return m_timeCommandTime; }
    bool GetTimeCommandFlagA() const { return m_timeCommandFlagA; }
    bool GetTimeCommandFlagB() const { return m_timeCommandFlagB; }
    bool IsPlayStateStreaming() const { return m_playStateStreaming; }
    bool GetApplyRemoteSeek() const { return m_applyRemoteSeek; }
    int32_t GetRemoteStateBits() const { return m_remoteStateBits; }
    double GetRemoteTime() const { return m_remoteTime; }
    double GetRemoteSecondValue() const { return m_remoteSecondValue; }
    int32_t GetTargetClientId() const { return m_targetClientId; }
    int32_t GetTargetRunnerId() const { return m_targetRunnerId; }
    // Which client and runner messages 24, 25 and 27 must come from to be applied; runner
    // -1 accepts them from anyone. The player keeps client 0, runner 1.
    void SetTarget(int32_t clientId, int32_t runnerId)
    {
        m_targetClientId = clientId;
        m_targetRunnerId = runnerId;
    }

protected:
    // Makes the record of a new connection; the client takes over the socket.
    virtual CommsClient* CreateClient(Core::Socket* socket, uint32_t bufferSize);

private:
    // Runs the operation for every client in list order, under the lock.
    template <typename Operation>
    void ForEachClient(Operation operation);
    // Gives the client the next id and appends it after asking for the peer's project name
    // (message 14); destroys it (false) when the list cannot be locked.
    bool AddOutgoingClient(CommsClient* client);
    // Copies what one client's ProcessReceived produced into the manager (Poll's step).
    void CollectClientState(CommsClient* client, int32_t bits);
    void Remember(const std::string& address, int32_t port);
    // Keeps the first `count` entries of the client list.
    void TruncateClients(uint32_t count);

    static CommsManager* m_instance;

    std::atomic<Core::SocketServer*> m_serverSocket{nullptr};
    std::atomic<uint32_t> m_port{kDefaultPort};
    Core::DynamicArray<CommsClient*> m_clients;
    Core::DynamicArray<DroppedClient> m_droppedClients;
    std::string m_projectName;
    std::string m_reportedId;

    int32_t m_timeCommandTime = 0;
    bool m_timeCommandFlagA = false;
    bool m_timeCommandFlagB = false;
    bool m_timeCommandPending = false;

    bool m_playStateStreaming = false;
    bool m_applyRemoteSeek = false;
    int32_t m_remoteStateBits = 0;
    double m_remoteTime = 0.0;
    double m_remoteSecondValue = 0.0;

    CommsThread* m_commsThread = nullptr;
    Core::Timer m_keepAliveTimer;
    double m_lastKeepAlive = 0.0;

    int32_t m_nextClientId = 0;
    int32_t m_targetClientId = 0;
    int32_t m_targetRunnerId = 1;
};

} // namespace Orvane::FXBase
