#include "FXBase/Application/CommsManager.h"

#include "Core/System/Log.h"
#include "Core/System/Socket.h"
#include "FXBase/Application/CommsClient.h"
#include "FXBase/Application/CommsMessageType.h"
#include "FXBase/Application/CommsThread.h"

#include <chrono>
#include <thread>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\CommsManager";
constexpr int kListenBacklog = 16;
constexpr int kNonBlockingMode = 1;
constexpr uint32_t kHighestPort = 65535;

} // namespace

CommsManager* CommsManager::m_instance = nullptr;

namespace {
// The process's instance, made before main so that every caller finds it.
CommsManager g_commsManager;
} // namespace

CommsManager::CommsManager()
{
    if (!m_instance)
        m_instance = this;
    m_keepAliveTimer.Start();
}

CommsManager::~CommsManager()
{
    Stop();
    if (m_instance == this)
        m_instance = nullptr;
}

CommsClient* CommsManager::CreateClient(Core::Socket* socket, uint32_t bufferSize)
{
    return new CommsClient(this, socket, bufferSize);
}

// --- server ----------------------------------------------------------------------------------------

bool CommsManager::Start(void* ownerWindow, uint32_t port, const std::string& projectName)
{
    if (m_serverSocket.load())
        return true;
    if (port != 0)
        m_port = port;
    // A running comms thread copies the name into the clients it accepts.
    if (LockClients()) {
        m_projectName = projectName;
        UnlockClients();
    }
    ORV_MESSAGE(kModule) << "Comms Manager: Starting Comms Server.";
    if (!m_commsThread) {
        m_commsThread = new CommsThread(this, ownerWindow);
        m_commsThread->Start();
    }
    return true;
}

void CommsManager::Stop()
{
    if (m_commsThread) {
        m_commsThread->RequestStop();
        m_commsThread->Join();
        delete m_commsThread;
        m_commsThread = nullptr;
    }
    for (uint32_t i = 0; i < m_clients.GetCount(); ++i)
        delete *m_clients.At(i);
    m_clients.Clear();
    delete m_serverSocket.exchange(nullptr);
}

void CommsManager::ChoosePort()
{
    ORV_MESSAGE(kModule) << "Comms Manager: Generating network comms port by scan.";
    const uint32_t base = m_port.load();
    uint32_t chosen = 0;
    for (uint32_t i = 0; i < kPortScanCount && base + i <= kHighestPort; ++i) {
        const uint32_t candidate = base + i;
        ORV_MESSAGE(kModule) << "Comms Manager: Testing port: " << candidate << "..";
        bool inUse = false;
        try {
            Core::SocketClient test;
            inUse = test.Connect("localhost", static_cast<int>(candidate), false);
        } catch (const Core::SocketError&) {
            // No socket to test with: the candidate is tried for listening.
        }
        if (!inUse) {
            chosen = candidate;
            break;
        }
        ORV_MESSAGE(kModule) << "Comms Manager: Port " << candidate << " is in use.";
    }
    ORV_MESSAGE(kModule) << "Comms Manager: Using port: " << chosen;
    if (chosen != 0)
        m_port = chosen;
}

bool CommsManager::StartServer(void* ownerWindow)
{
    ChoosePort();
    auto* server = new Core::SocketServer();
    if (!server->Create(static_cast<int>(m_port.load()), kListenBacklog, ownerWindow, kNonBlockingMode, false)) {
        delete server;
        return false;
    }
    m_serverSocket = server;
    return true;
}

bool CommsManager::ThreadPoll()
{
    if (!m_commsThread)
        return false;
    AcceptConnections();
    // Receiving shares the clients' sockets with sends and drops on the main thread, so it
    // happens under the lock like the rest of the pass.
    if (!m_commsThread->TryLock(kLockAttempts))
        return false;
    bool received = false;
    for (uint32_t i = 0; i < m_clients.GetCount(); ++i)
        if ((*m_clients.At(i))->Receive())
            received = true;
    if (!m_commsThread->IsStopRequested())
        RemoveDeadClients();
    m_commsThread->Unlock();
    return received;
}

void CommsManager::AcceptConnections()
{
    Core::SocketServer* server = m_serverSocket.load();
    if (!server)
        return;
    Core::Socket* socket = server->Accept();
    if (!socket)
        return;
    if (!m_commsThread || !m_commsThread->TryLock(kLockAttempts)) {
        delete socket;
        return;
    }
    CommsClient* client = CreateClient(socket, CommsClient::kDefaultBufferSize);
    client->m_port = static_cast<int32_t>(m_port.load());
    client->m_accepted = 1;
    client->m_projectName = m_projectName;
    client->m_id = m_nextClientId++;
    client->SendProjectName();
    m_clients.PushBack(client);
    m_commsThread->Unlock();
}

void CommsManager::RemoveDeadClients()
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m_clients.GetCount(); ++i) {
        CommsClient* client = *m_clients.At(i);
        if (client->IsDead()) {
            Remember(client->m_address, client->m_port);
            delete client;
        } else {
            *m_clients.At(kept++) = client;
        }
    }
    TruncateClients(kept);
    for (uint32_t i = 0; i < m_clients.GetCount(); ++i)
        (*m_clients.At(i))->QueueReceived();
}

// --- main thread -------------------------------------------------------------------------------------

void CommsManager::CollectClientState(CommsClient* client, int32_t bits)
{
    if (client->m_playStateStreaming)
        m_playStateStreaming = true;
    if (!client->m_reportedId.empty())
        m_reportedId = client->m_reportedId;
    if (client->m_timeCommandPending) {
        m_timeCommandFlagB = client->m_timeCommandFlagB;
        m_timeCommandFlagA = client->m_timeCommandFlagA;
        m_timeCommandTime = client->m_timeCommandTime;
        m_timeCommandPending = true;
        client->m_timeCommandPending = false;
    }
    if (bits & kCommsPlayState) {
        m_remoteStateBits = client->m_remoteStateBits;
        m_remoteTime = client->m_remoteTime;
        m_remoteSecondValue = client->m_remoteSecondValue;
    }
}

bool CommsManager::Poll(int32_t& changeBits)
{
    if (!m_commsThread)
        return false;
    if (m_commsThread->IsStopRequested() || !m_commsThread->TryLock(kLockAttempts))
        return true;
    changeBits = 0;
    m_timeCommandPending = false;
    m_reportedId.clear();
    for (uint32_t i = 0; i < m_clients.GetCount(); ++i) {
        CommsClient* client = *m_clients.At(i);
        int32_t bits = 0;
        client->ProcessReceived(bits);
        changeBits |= bits;
        CollectClientState(client, bits);
    }
    m_commsThread->Unlock();
    return true;
}

bool CommsManager::PollWithoutThread(int32_t& changeBits)
{
    bool received = false;
    changeBits = 0;
    m_timeCommandPending = false;
    m_reportedId.clear();
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t i = 0; i < m_clients.GetCount(); ++i) {
            CommsClient* client = *m_clients.At(i);
            if (client->Receive())
                received = true;
            client->QueueReceived();
        }
        for (uint32_t i = m_clients.GetCount(); i-- > 0;) {
            CommsClient* client = *m_clients.At(i);
            if (!client->m_socket)
                RemoveClient(client, false);
        }
        for (uint32_t i = 0; i < m_clients.GetCount(); ++i) {
            CommsClient* client = *m_clients.At(i);
            int32_t bits = 0;
            client->ProcessReceived(bits);
            changeBits |= bits;
            CollectClientState(client, bits);
        }
    }
    return received;
}

// --- connections ---------------------------------------------------------------------------------------

bool CommsManager::AddOutgoingClient(CommsClient* client)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    client->SendPacket(MsgRequestProjectName, nullptr, 0);
    if (!LockClients()) {
        // The comms thread is stopping or holds the list: the connection is not kept.
        delete client;
        return false;
    }
    client->m_id = m_nextClientId++;
    m_clients.PushBack(client);
    UnlockClients();
    return true;
}

int32_t CommsManager::ConnectTo(const std::string& host, int32_t port, uint32_t bufferSize)
{
    auto* socket = new Core::SocketClient();
    bool connected = false;
    try {
        connected = socket->Connect(host, port, false);
    } catch (const Core::SocketError&) {
    }
    if (!connected) {
        delete socket;
        return -1;
    }
    CommsClient* client = CreateClient(socket, bufferSize);
    client->m_accepted = 0;
    client->m_address = host;
    client->m_port = port;
    if (!AddOutgoingClient(client))
        return -1;
    return client->m_id;
}

bool CommsManager::AddConnection(Core::SocketClient* socket, uint32_t bufferSize)
{
    if (!socket)
        return false;
    const std::string host = socket->GetHost();
    const int32_t port = socket->GetPort();
    CommsClient* client = CreateClient(socket, bufferSize);
    client->m_accepted = 0;
    client->m_address = host;
    client->m_port = port;
    return AddOutgoingClient(client);
}

void CommsManager::Remember(const std::string& address, int32_t port)
{
    for (uint32_t i = 0; i < m_droppedClients.GetCount(); ++i) {
        const DroppedClient* dropped = m_droppedClients.At(i);
        if (dropped->port == port && dropped->address == address)
            return;
    }
    m_droppedClients.PushBack(DroppedClient{address, port});
}

void CommsManager::RemoveClient(CommsClient* client, bool remember)
{
    if (!client)
        return;
    client->Disconnect();
    for (uint32_t i = 0; i < m_clients.GetCount(); ++i) {
        if (*m_clients.At(i) == client) {
            RemoveClientAt(i);
            if (remember)
                Remember(client->m_address, client->m_port);
            break;
        }
    }
    delete client;
}

void CommsManager::RemoveClientAt(uint32_t index)
{
    const uint32_t count = m_clients.GetCount();
    if (index >= count)
        return;
    for (uint32_t i = index; i + 1 < count; ++i)
        *m_clients.At(i) = *m_clients.At(i + 1);
    TruncateClients(count - 1);
}

void CommsManager::TruncateClients(uint32_t count)
{
    // The array has no way to shorten itself but emptying: the first entries are appended
    // again onto their own places (within the capacity, so the buffer stays).
    CommsClient** entries = m_clients.GetBuffer();
    const uint32_t keep = count < m_clients.GetCount() ? count : m_clients.GetCount();
    m_clients.Clear();
    for (uint32_t i = 0; i < keep; ++i)
        m_clients.PushBack(entries[i]);
}

CommsClient* CommsManager::FindClient(int32_t id) const
{
    for (uint32_t i = 0; i < m_clients.GetCount(); ++i)
        if ((*m_clients.At(i))->m_id == id)
            return *m_clients.At(i);
    return nullptr;
}

CommsClient* CommsManager::GetClient(uint32_t index) const
{
    return index < m_clients.GetCount() ? *m_clients.At(index) : nullptr;
}

// --- sends ------------------------------------------------------------------------------------------------

bool CommsManager::LockClients()
{
    if (!m_commsThread)
        return true;
    return m_commsThread->TryLock(kLockAttempts);
}

void CommsManager::UnlockClients()
{
    if (m_commsThread)
        m_commsThread->Unlock();
}

} // namespace Orvane::FXBase
