// The network-edit transport: the manager without a server, framing and the receive path,
// the idle limit and dropped clients, the field writers and reader, sends, and the server
// thread's port scan, accepting and stopping. Everything runs on loopback.

#include "CommsTestUtil.h"
#include "LogCapture.h"

#include "FXBase/Application/CommsFields.h"
#include "FXBase/Application/CommsMessageType.h"
#include "FXBase/Application/CommsThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

using namespace Orvane;
using namespace Orvane::FXBase;
using namespace Orvane::FXBase::Testing;

namespace {

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

int CountRecords(const Orvane::Test::LogCapture& log, const std::string& fragment)
{
    const auto records = log.Records();
    return static_cast<int>(std::count_if(records.begin(), records.end(),
                                          [&](const Orvane::Test::LogRecord& r) { return r.text.find(fragment) != std::string::npos; }));
}

class CommsConnectionTest : public CommsConnectionTestBase {
};

} // namespace

TEST(CommsManagerTest, WithoutStartNothingHappens)
{
    // The process's instance exists before any test runs, idle.
    CommsManager* instance = CommsManager::GetInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->HasThread());
    EXPECT_EQ(instance->GetPort(), 3776u);
    int32_t bits = 0x55;
    EXPECT_FALSE(instance->Poll(bits));
    EXPECT_EQ(bits, 0x55);

    CommsManager manager;
    EXPECT_NE(CommsManager::GetInstance(), &manager);
    EXPECT_FALSE(manager.Poll(bits));
    EXPECT_EQ(bits, 0x55);
    EXPECT_FALSE(manager.ThreadPoll());
    // Broadcasts find no client; a null resource changes nothing either.
    manager.BroadcastResource(nullptr);
    manager.BroadcastResourceDeleted(nullptr);
    manager.SendPropertyChanged(nullptr);
    EXPECT_EQ(manager.GetNumClients(), 0u);
    manager.Stop();
    manager.Stop();
    EXPECT_FALSE(manager.Poll(bits));
    EXPECT_EQ(manager.GetPort(), 3776u);
    EXPECT_EQ(manager.GetTargetRunnerId(), 1);
    EXPECT_EQ(manager.GetTargetClientId(), 0);
}

TEST(CommsManagerTest, ConnectToAnUnreachablePortFails)
{
    uint16_t port = 0;
    {
        RawListener closed;
        port = closed.Port();
    }
    CommsManager manager;
    if (PortIsFree(port)) {
        EXPECT_EQ(manager.ConnectTo("127.0.0.1", port, 0), -1);
    }
    EXPECT_EQ(manager.ConnectTo("no-such-host.invalid", 3776, 0), -1);
    EXPECT_EQ(manager.GetNumClients(), 0u);
}

// --- field encoding ------------------------------------------------------------------------------------

TEST(CommsFieldsTest, WritersCheckTheCapacity)
{
    Orvane::Test::LogCapture log;
    uint8_t buffer[64] = {};
    uint32_t position = 10;
    // Exactly capacity - position - 1 bytes fit, with their 0 byte.
    EXPECT_TRUE(WriteString(buffer, position, std::string(64 - 10 - 1, 'a'), 64));
    EXPECT_EQ(position, 64u);
    EXPECT_EQ(buffer[63], 0);
    EXPECT_TRUE(log.Records().empty());

    position = 10;
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    EXPECT_FALSE(WriteString(buffer, position, std::string(64 - 10, 'b'), 64));
    EXPECT_EQ(position, 10u);
    EXPECT_EQ(buffer[10], 0xEE);
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].text, "Bounds check failed.");
    EXPECT_EQ(records[0].expression, "false");
    EXPECT_EQ(records[0].file, "Application\\CommsManager");

    // Numbers fit while position + size is at most the capacity.
    log.Clear();
    position = 60;
    EXPECT_TRUE(WriteInt(buffer, position, -2, 64));
    EXPECT_EQ(position, 64u);
    position = 61;
    EXPECT_FALSE(WriteUInt(buffer, position, 7, 64));
    EXPECT_FALSE(WriteFloat(buffer, position, 1.0f, 64));
    position = 57;
    EXPECT_FALSE(WriteDouble(buffer, position, 1.0, 64));
    EXPECT_EQ(position, 57u);
    EXPECT_EQ(log.Records().size(), 3u);

    // Default capacity is the 4,096-byte message buffer.
    uint8_t message[kCommsMessageBufferSize];
    position = kCommsMessageBufferSize - 4;
    EXPECT_TRUE(WriteInt(message, position, 1));
    EXPECT_FALSE(WriteInt(message, position, 1));
}

TEST(CommsFieldsTest, EncodingsAreLittleEndian)
{
    uint8_t buffer[32] = {};
    uint32_t position = 0;
    WriteDouble(buffer, position, 1.0);
    WriteInt(buffer, position, -2);
    WriteFloat(buffer, position, 1.0f);
    WriteString(buffer, position, "ab");
    const uint8_t expected[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0xFE, 0xFF, 0xFF,
                                0xFF, 0x00, 0x00, 0x80, 0x3F, 'a', 'b', 0x00};
    ASSERT_EQ(position, sizeof(expected));
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + position), std::vector<uint8_t>(std::begin(expected), std::end(expected)));

    CommsPayloadReader reader(buffer, position);
    double d = 0;
    int32_t i = 0;
    float f = 0;
    std::string s;
    EXPECT_TRUE(reader.ReadDouble(d));
    EXPECT_TRUE(reader.ReadInt(i));
    EXPECT_TRUE(reader.ReadFloat(f));
    EXPECT_TRUE(reader.ReadString(s));
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(reader.GetRemaining(), 0u);
}

TEST(CommsFieldsTest, ReaderNeverReadsPastThePayload)
{
    // Read from a copy of exactly the payload's size, so that the sanitizer sees any overread.
    const uint8_t source[] = {5, 0, 0, 0, 'x', 'y'};
    std::vector<uint8_t> payload(std::begin(source), std::end(source));
    CommsPayloadReader reader(payload.data(), static_cast<uint32_t>(payload.size()));
    int32_t value = 0;
    ASSERT_TRUE(reader.ReadInt(value));
    EXPECT_EQ(value, 5);
    std::string text = "kept";
    EXPECT_FALSE(reader.ReadString(text)); // no 0 byte ends it
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(reader.IsOverrun());
    // Overrun stays: nothing more is read, not even what would fit.
    EXPECT_EQ(reader.ReadBytes(1), nullptr);

    CommsPayloadReader shortInt(payload.data(), 3);
    EXPECT_FALSE(shortInt.ReadInt(value));
    EXPECT_EQ(value, 5);
    bool flag = false;
    CommsPayloadReader boolean(payload.data(), 4);
    EXPECT_TRUE(boolean.ReadBool(flag));
    EXPECT_TRUE(flag);

    CommsPayloadReader empty(nullptr, 0);
    EXPECT_FALSE(empty.ReadString(text));
    CommsPayloadReader seek(payload.data(), 6);
    EXPECT_TRUE(seek.SetPosition(6));
    EXPECT_FALSE(seek.SetPosition(7));
    EXPECT_TRUE(seek.IsOverrun());
}

// --- framing ------------------------------------------------------------------------------------------

TEST_F(CommsConnectionTest, PacketsAreDispatchedWholeAndOnePollLater)
{
    Connect();
    // An empty packet: dispatched as soon as its header is in the work buffer, which is one
    // ProcessReceived after the bytes arrived.
    Deliver(MakePacket(MsgKeepAlive));
    EXPECT_EQ(Process(), 0);
    EXPECT_TRUE(m_client->m_dispatched.empty());
    EXPECT_EQ(m_client->GetWorkFill(), 8u);
    Process();
    ASSERT_EQ(m_client->m_dispatched.size(), 1u);
    EXPECT_EQ(m_client->m_dispatched[0].type, MsgKeepAlive);
    EXPECT_TRUE(m_client->m_dispatched[0].payload.empty());
    EXPECT_EQ(m_client->GetWorkFill(), 0u);

    // A packet split over three receives is dispatched once, when its last byte is in.
    m_client->m_dispatched.clear();
    const std::vector<uint8_t> packet = MakePacket(99, Fields().Int(7).Text("split").bytes);
    Deliver(std::vector<uint8_t>(packet.begin(), packet.begin() + 5));
    Process();
    Deliver(std::vector<uint8_t>(packet.begin() + 5, packet.begin() + 12));
    Process();
    Deliver(std::vector<uint8_t>(packet.begin() + 12, packet.end()));
    Process();
    EXPECT_TRUE(m_client->m_dispatched.empty());
    Process();
    ASSERT_EQ(m_client->m_dispatched.size(), 1u);
    EXPECT_EQ(m_client->m_dispatched[0].type, 99);
    EXPECT_EQ(m_client->m_dispatched[0].payload, std::vector<uint8_t>(packet.begin() + 8, packet.end()));
    Process();
    EXPECT_EQ(m_client->m_dispatched.size(), 1u);

    // Two packets in one receive go out in the same ProcessReceived, in order.
    m_client->m_dispatched.clear();
    Deliver(Concat(MakePacket(40, {1, 2, 3}), MakePacket(41)));
    Process();
    Process();
    ASSERT_EQ(m_client->m_dispatched.size(), 2u);
    EXPECT_EQ(m_client->m_dispatched[0].type, 40);
    EXPECT_EQ(m_client->m_dispatched[0].payload, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(m_client->m_dispatched[1].type, 41);
    EXPECT_FALSE(m_client->IsDisconnectRequested());
}

TEST_F(CommsConnectionTest, PollWithoutThreadReceivesAndDispatches)
{
    Connect();
    ASSERT_TRUE(m_peer.Send(Concat(MakePacket(MsgKeepAlive), MakePacket(MsgLayerCreated, Fields().Text("g").bytes))));
    ASSERT_TRUE(WaitForBytes(m_client, 8 + 8 + 2));
    int32_t bits = 0x7F;
    EXPECT_TRUE(m_manager.PollWithoutThread(bits));
    EXPECT_EQ(bits, 0); // nothing this transport handles sets a change bit
    ASSERT_EQ(m_client->m_dispatched.size(), 2u);
    EXPECT_EQ(m_client->m_dispatched[1].type, MsgLayerCreated);
    EXPECT_FALSE(m_manager.PollWithoutThread(bits));
    EXPECT_EQ(m_manager.GetNumClients(), 1u);
}

TEST_F(CommsConnectionTest, AnOverlongDeclaredLengthDropsTheConnection)
{
    Connect();
    // Buffer size - 8 can still complete: it waits.
    Deliver(MakePacket(MsgFileChunk, {}, CommsClient::kDefaultBufferSize - 8));
    Process();
    Process();
    EXPECT_NE(m_client->GetSocket(), nullptr);
    EXPECT_TRUE(m_client->m_dispatched.empty());

    RecordingClient* first = m_client;
    m_client = nullptr;
    m_manager.RemoveClient(first, false);
    m_peer.Close();
    Connect();
    Orvane::Test::LogCapture log;
    Deliver(Concat(MakePacket(MsgKeepAlive), MakePacket(MsgFileChunk, {1, 2}, CommsClient::kDefaultBufferSize - 7)));
    Process();
    Process();
    // The packet before it went out; then the connection is closed at once.
    ASSERT_EQ(m_client->m_dispatched.size(), 1u);
    EXPECT_TRUE(m_client->IsDisconnectRequested());
    EXPECT_EQ(m_client->GetSocket(), nullptr);
    EXPECT_TRUE(m_peer.SeesClose());
    EXPECT_TRUE(log.Contains("exceeds the receive buffer"));
    int32_t bits = 0;
    m_manager.PollWithoutThread(bits);
    EXPECT_EQ(m_manager.GetNumClients(), 0u);
}

TEST_F(CommsConnectionTest, BytesThatDoNotFitTheBuffersDropTheConnection)
{
    // 64-byte buffers: a 70-byte chunk cannot be queued.
    Connect(64);
    EXPECT_EQ(m_client->GetBufferSize(), 64u);
    Deliver(std::vector<uint8_t>(70, 0));
    EXPECT_TRUE(m_client->IsDisconnectRequested());
    EXPECT_EQ(m_client->GetSocket(), nullptr);
    EXPECT_EQ(m_client->GetPendingFill(), 0u);
    EXPECT_TRUE(m_peer.SeesClose());
}

TEST_F(CommsConnectionTest, PendingBytesThatDoNotFitTheWorkBufferDropTheConnection)
{
    Connect(64);
    // 40 bytes of a 56-byte packet wait in the work buffer; 30 more cannot join them.
    const std::vector<uint8_t> packet = MakePacket(50, std::vector<uint8_t>(48, 9));
    Deliver(std::vector<uint8_t>(packet.begin(), packet.begin() + 40));
    Process();
    EXPECT_EQ(m_client->GetWorkFill(), 40u);
    Deliver(std::vector<uint8_t>(30, 0));
    EXPECT_EQ(m_client->GetPendingFill(), 30u);
    Process();
    EXPECT_TRUE(m_client->IsDisconnectRequested());
    EXPECT_EQ(m_client->GetSocket(), nullptr);
    EXPECT_TRUE(m_client->m_dispatched.empty());
}

// --- idle limit and dropped clients ----------------------------------------------------------------

TEST_F(CommsConnectionTest, SilentClientsAreDroppedAfterTheIdleLimitAndRememberedOnce)
{
    Connect();
    for (int i = 0; i < 50000; ++i)
        Process();
    m_manager.RemoveDeadClients();
    ASSERT_EQ(m_manager.GetNumClients(), 1u);
    Process();
    EXPECT_EQ(m_client->GetIdlePolls(), 50001u);
    m_manager.RemoveDeadClients();
    EXPECT_EQ(m_manager.GetNumClients(), 0u);
    EXPECT_TRUE(m_peer.SeesClose());
    ASSERT_EQ(m_manager.GetDroppedClients().GetCount(), 1u);
    EXPECT_EQ(m_manager.GetDroppedClients().At(0)->address, "127.0.0.1");
    EXPECT_EQ(m_manager.GetDroppedClients().At(0)->port, m_listener.Port());

    // The same (address, port) dropped again, twice, is listed once; another address is not.
    Connect();
    Connect();
    EXPECT_EQ(m_manager.GetNumClients(), 2u);
    m_manager.RemoveClient(m_manager.GetClient(0), true);
    m_manager.RemoveClient(m_manager.GetClient(0), true);
    EXPECT_EQ(m_manager.GetDroppedClients().GetCount(), 1u);
    const int32_t other = m_manager.ConnectTo("localhost", m_listener.Port(), 0);
    RawPeer otherPeer = m_listener.Accept();
    m_manager.RemoveClient(m_manager.FindClient(other), true);
    EXPECT_EQ(m_manager.GetDroppedClients().GetCount(), 2u);
}

TEST_F(CommsConnectionTest, BytesResetTheIdleCount)
{
    Connect();
    for (int i = 0; i < 50000; ++i)
        Process();
    Deliver(MakePacket(MsgKeepAlive));
    EXPECT_EQ(m_client->GetIdlePolls(), 0u);
    Process();
    m_manager.RemoveDeadClients();
    EXPECT_EQ(m_manager.GetNumClients(), 1u);
}

TEST_F(CommsConnectionTest, ClientsAreRemovedKeepingTheOrder)
{
    Connect();
    Connect();
    Connect();
    const int32_t ids[] = {m_manager.GetClient(0)->GetId(), m_manager.GetClient(1)->GetId(), m_manager.GetClient(2)->GetId()};
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_EQ(ids[2], ids[1] + 1);
    m_manager.RemoveClient(m_manager.GetClient(1), false);
    ASSERT_EQ(m_manager.GetNumClients(), 2u);
    EXPECT_EQ(m_manager.GetClient(0)->GetId(), ids[0]);
    EXPECT_EQ(m_manager.GetClient(1)->GetId(), ids[2]);
    EXPECT_EQ(m_manager.FindClient(ids[1]), nullptr);
    EXPECT_EQ(m_manager.GetDroppedClients().GetCount(), 0u);
    // A client not in the list is only destroyed.
    m_manager.RemoveClient(new CommsClient(&m_manager, nullptr, 64), true);
    EXPECT_EQ(m_manager.GetNumClients(), 2u);
    EXPECT_EQ(m_manager.GetDroppedClients().GetCount(), 0u);
}

// --- sends -----------------------------------------------------------------------------------------------

TEST_F(CommsConnectionTest, SendPacketFramesAndFails)
{
    Connect();
    const std::vector<uint8_t> payload = Fields().Int(3).Text("name").bytes;
    EXPECT_TRUE(m_client->SendPacket(77, payload.data(), static_cast<uint32_t>(payload.size())));
    ReceivedPacket packet;
    ASSERT_TRUE(m_peer.ReadPacket(packet));
    EXPECT_EQ(packet.type, 77);
    EXPECT_EQ(packet.payload, payload);
    EXPECT_EQ(m_client->GetBytesSent(), 8 + 8 + static_cast<int>(payload.size()));

    // Sends that the socket takes a few bytes at a time, with refusals between, arrive once
    // and in order.
    m_client->m_trickle = 3;
    std::vector<uint8_t> big(1000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7);
    EXPECT_TRUE(m_client->SendPacket(78, big.data(), static_cast<uint32_t>(big.size())));
    ASSERT_TRUE(m_peer.ReadPacket(packet));
    EXPECT_EQ(packet.type, 78);
    EXPECT_EQ(packet.payload, big);
    m_client->m_trickle = 0;

    // A failing send is reported and closes the connection; then there is no socket.
    Orvane::Test::LogCapture log;
    m_client->m_failSends = true;
    EXPECT_FALSE(m_client->SendPacket(79, nullptr, 0));
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Send failed for network edit packet - disconnecting.");
    EXPECT_EQ(records[0].level, 0);
    EXPECT_EQ(m_client->GetSocket(), nullptr);
    m_client->m_failSends = false;
    EXPECT_FALSE(m_client->SendPacket(80, payload.data(), static_cast<uint32_t>(payload.size())));
    EXPECT_TRUE(m_peer.SeesClose());
    // The closed client is removed by the next poll without being remembered.
    int32_t bits = 0;
    m_manager.PollWithoutThread(bits);
    EXPECT_EQ(m_manager.GetNumClients(), 0u);
    EXPECT_EQ(m_manager.GetDroppedClients().GetCount(), 0u);
}

TEST_F(CommsConnectionTest, AConnectedSocketBecomesAClient)
{
    auto* socket = new Core::SocketClient();
    ASSERT_TRUE(socket->Connect("127.0.0.1", m_listener.Port(), false));
    EXPECT_TRUE(m_manager.AddConnection(socket, 128));
    EXPECT_FALSE(m_manager.AddConnection(nullptr, 0));
    RawPeer peer = m_listener.Accept();
    ReceivedPacket hello;
    ASSERT_TRUE(peer.ReadPacket(hello));
    EXPECT_EQ(hello.type, MsgRequestProjectName);
    ASSERT_EQ(m_manager.GetNumClients(), 1u);
    CommsClient* client = m_manager.GetClient(0);
    EXPECT_EQ(client->GetAddress(), "127.0.0.1");
    EXPECT_EQ(client->GetPort(), m_listener.Port());
    EXPECT_FALSE(client->IsAccepted());
    EXPECT_EQ(client->GetBufferSize(), 128u);
    EXPECT_EQ(client->GetSocket(), socket);
}

TEST_F(CommsConnectionTest, RunnerIdsAreNotedOnce)
{
    Connect();
    for (uint32_t id = 0; id < 20; ++id)
        m_client->NoteRunnerId(id);
    Process();
    m_client->NoteRunnerId(3);
    const auto& seen = m_client->GetSeenRunnerIds();
    ASSERT_EQ(seen.GetCount(), 20u);
    EXPECT_EQ(seen.GetCapacity(), 32u);
    EXPECT_EQ(seen.At(3)->age, 0);
    EXPECT_EQ(seen.At(4)->age, 1);
}

// --- the server thread -----------------------------------------------------------------------------

namespace {

// Three consecutive ports: the first two listening on loopback, the third free.
bool FindBusyBusyFree(std::unique_ptr<RawListener>& first, std::unique_ptr<RawListener>& second)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        first = std::make_unique<RawListener>(0);
        if (!first->IsOpen() || first->Port() > 65533)
            continue;
        second = std::make_unique<RawListener>(static_cast<uint16_t>(first->Port() + 1));
        if (second->IsOpen() && PortIsFree(first->Port() + 2u))
            return true;
    }
    return false;
}

template <typename Predicate>
bool WaitUntil(Predicate predicate, int waitMs = kWaitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

uint32_t LockedClientCount(CommsManager& manager)
{
    if (!manager.LockClients())
        return ~0u;
    const uint32_t count = manager.GetNumClients();
    manager.UnlockClients();
    return count;
}

} // namespace

TEST(CommsServerTest, TheCommsLockIsTriedNeverAwaited)
{
    // Without a manager the thread ends at once; its lock is then a real one.
    CommsThread thread(nullptr, nullptr);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.Join());
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        thread.TryLock(1000);
        held = true;
        while (!release)
            std::this_thread::yield();
        thread.Unlock();
    });
    ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
    EXPECT_FALSE(thread.TryLock(3));
    release = true;
    holder.join();
    ASSERT_TRUE(thread.TryLock(3));
    thread.Unlock();
    // Once stop is requested no attempt is made.
    thread.RequestStop();
    EXPECT_FALSE(thread.TryLock(1000));
}

TEST(CommsServerTest, ScansForAPortAcceptsAndStops)
{
    std::unique_ptr<RawListener> busy0, busy1;
    ASSERT_TRUE(FindBusyBusyFree(busy0, busy1));
    const uint32_t base = busy0->Port();

    Orvane::Test::LogCapture log;
    RecordingManager manager;
    EXPECT_TRUE(manager.Start(nullptr, base, "Show"));
    ASSERT_TRUE(WaitUntil([&] { return manager.IsListening(); }));
    EXPECT_TRUE(manager.Start(nullptr, 1, "Other")); // already listening: nothing changes
    EXPECT_EQ(manager.GetPort(), base + 2);
    EXPECT_EQ(manager.GetProjectName(), "Show");
    EXPECT_TRUE(log.Contains("Comms Manager: Starting Comms Server."));
    EXPECT_TRUE(log.Contains("Comms Manager: Generating network comms port by scan."));
    EXPECT_EQ(CountRecords(log, "Comms Manager: Testing port: "), 3);
    EXPECT_TRUE(log.Contains("Comms Manager: Testing port: " + std::to_string(base) + ".."));
    EXPECT_EQ(CountRecords(log, " is in use."), 2);
    EXPECT_TRUE(log.Contains("Comms Manager: Port " + std::to_string(base + 1) + " is in use."));
    EXPECT_TRUE(log.Contains("Comms Manager: Using port: " + std::to_string(base + 2)));

    // A peer connects and is greeted with the project name.
    RawPeer peer = RawPeer::Connect(static_cast<uint16_t>(base + 2));
    ASSERT_TRUE(peer.IsOpen());
    ReceivedPacket greeting;
    ASSERT_TRUE(peer.ReadPacket(greeting));
    EXPECT_EQ(greeting.type, MsgProjectName);
    EXPECT_EQ(FieldReader{greeting.payload}.Text(), "Show");
    ASSERT_TRUE(WaitUntil([&] { return LockedClientCount(manager) == 1; }));
    ASSERT_TRUE(manager.LockClients());
    EXPECT_TRUE(manager.GetClient(0)->IsAccepted());
    EXPECT_EQ(manager.GetClient(0)->GetPort(), static_cast<int32_t>(base + 2));
    manager.UnlockClients();

    // A silent client outlives 50,000 polls; the comms thread drops it after 50,001.
    int32_t bits = 0x3;
    for (int i = 0; i < 50000; ++i)
        ASSERT_TRUE(manager.Poll(bits));
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(LockedClientCount(manager), 1u);
    manager.Poll(bits);
    ASSERT_TRUE(WaitUntil([&] { return LockedClientCount(manager) == 0; }));
    EXPECT_TRUE(peer.SeesClose());
    ASSERT_TRUE(manager.LockClients());
    ASSERT_EQ(manager.GetDroppedClients().GetCount(), 1u);
    EXPECT_EQ(manager.GetDroppedClients().At(0)->address, "");
    EXPECT_EQ(manager.GetDroppedClients().At(0)->port, static_cast<int32_t>(base + 2));
    manager.UnlockClients();

    // What a peer sends is applied by Poll on this thread.
    RawPeer second = RawPeer::Connect(static_cast<uint16_t>(base + 2));
    ASSERT_TRUE(second.ReadPacket(greeting));
    ASSERT_TRUE(WaitUntil([&] { return LockedClientCount(manager) == 1; }));
    ASSERT_TRUE(second.Send(MakePacket(MsgKeepAlive)));
    ASSERT_TRUE(WaitUntil([&] {
        int32_t polled = 0;
        manager.Poll(polled);
        manager.LockClients();
        const bool seen = !static_cast<RecordingClient*>(manager.GetClient(0))->m_dispatched.empty();
        manager.UnlockClients();
        return seen;
    }));

    // Stop joins the thread and empties the list; the port and the dropped list stay.
    manager.Stop();
    EXPECT_FALSE(manager.HasThread());
    EXPECT_FALSE(manager.IsListening());
    EXPECT_EQ(manager.GetNumClients(), 0u);
    EXPECT_EQ(manager.GetPort(), base + 2);
    EXPECT_EQ(manager.GetDroppedClients().GetCount(), 1u);
    EXPECT_TRUE(second.SeesClose());
    EXPECT_FALSE(manager.Poll(bits));
    EXPECT_TRUE(PortIsFree(base + 2));
}

TEST(CommsServerTest, AFailedListenEndsTheThread)
{
    // The chosen port is bound (not listening) by another socket: the scan's connection is
    // refused, so the port is chosen, and then listening on it fails.
    std::unique_ptr<RawListener> busy0, busy1;
    ASSERT_TRUE(FindBusyBusyFree(busy0, busy1));
    const uint32_t port = busy0->Port() + 2;
    const int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    Orvane::Test::LogCapture log;
    CommsManager manager;
    EXPECT_TRUE(manager.Start(nullptr, port, "Show"));
    ASSERT_TRUE(WaitUntil([&] { return log.Contains("Address already in use"); }));
    EXPECT_TRUE(log.Contains("Comms Manager: Using port: " + std::to_string(port)));
    EXPECT_FALSE(manager.IsListening());
    int32_t bits = 0;
    EXPECT_TRUE(manager.Poll(bits)); // the thread object exists until Stop
    manager.Stop();
    EXPECT_FALSE(manager.HasThread());
    EXPECT_EQ(manager.GetPort(), port);
    ::close(blocker);
}
