#pragma once
// Fixtures of the network-edit tests: a raw loopback peer that builds and parses packets
// itself, a client that records what it dispatches (and can fail or trickle its sends),
// and a manager that makes such clients. Every wait is bounded.

#include "FXBase/Application/CommsClient.h"
#include "FXBase/Application/CommsManager.h"
#include "FXBase/Application/CommsMessageType.h"
#include "Core/System/Socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Orvane::FXBase::Testing {

inline constexpr int kWaitMs = 5000;

// Bytes of a packet as the protocol frames it.
inline std::vector<uint8_t> MakePacket(int32_t type, const std::vector<uint8_t>& payload, uint32_t declared)
{
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &type, 4);
    std::memcpy(bytes.data() + 4, &declared, 4);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}
inline std::vector<uint8_t> MakePacket(int32_t type, const std::vector<uint8_t>& payload = {})
{
    return MakePacket(type, payload, static_cast<uint32_t>(payload.size()));
}

// Payload builder with the protocol's field encodings.
struct Fields {
    std::vector<uint8_t> bytes;
    Fields& Int(int32_t v) { return Raw(&v, 4); }
    Fields& UInt(uint32_t v) { return Raw(&v, 4); }
    Fields& Float(float v) { return Raw(&v, 4); }
    Fields& Text(const std::string& t) { return Raw(t.c_str(), t.size() + 1); }
    Fields& Raw(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
};

// Sequential reads of a received payload.
struct FieldReader {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    int32_t Int()
    {
        int32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        at += 4;
        return v;
    }
    float Float()
    {
        float v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        at += 4;
        return v;
    }
    std::string Text()
    {
        std::string t(reinterpret_cast<const char*>(bytes.data() + at));
        at += t.size() + 1;
        return t;
    }
};

struct ReceivedPacket {
    int32_t type = -1;
    std::vector<uint8_t> payload;
};

// One end of a TCP connection, driven with plain POSIX calls.
class RawPeer {
public:
    RawPeer() = default;
    explicit RawPeer(int fd) : m_fd(fd) {}
    RawPeer(RawPeer&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    RawPeer& operator=(RawPeer&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~RawPeer() { Close(); }

    bool IsOpen() const { return m_fd >= 0; }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    static RawPeer Connect(uint16_t port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(fd);
            return RawPeer();
        }
        return RawPeer(fd);
    }

    bool Send(const std::vector<uint8_t>& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Exactly `size` bytes, or false when they do not come within the wait.
    bool ReadExactly(void* buffer, size_t size, int waitMs = kWaitMs)
    {
        auto* out = static_cast<uint8_t*>(buffer);
        size_t got = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (got < size) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd readable{m_fd, POLLIN, 0};
            if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
                return false;
            const ssize_t n = ::recv(m_fd, out + got, size - got, 0);
            if (n <= 0)
                return false;
            got += static_cast<size_t>(n);
        }
        return true;
    }

    bool ReadPacket(ReceivedPacket& packet, int waitMs = kWaitMs)
    {
        uint8_t header[8];
        if (!ReadExactly(header, 8, waitMs))
            return false;
        uint32_t length = 0;
        std::memcpy(&packet.type, header, 4);
        std::memcpy(&length, header + 4, 4);
        packet.payload.assign(length, 0);
        return length == 0 || ReadExactly(packet.payload.data(), length, waitMs);
    }

    // True when the other end closed the connection within the wait.
    bool SeesClose(int waitMs = kWaitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd readable{m_fd, POLLIN, 0};
            if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
                return false;
            uint8_t scratch[4096];
            const ssize_t n = ::recv(m_fd, scratch, sizeof(scratch), 0);
            if (n <= 0)
                return true;
        }
    }

private:
    int m_fd = -1;
};

// A listening socket on 127.0.0.1 with a port of the system's choosing (or a given one).
class RawListener {
public:
    explicit RawListener(uint16_t port = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_fd, 8) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        socklen_t size = sizeof(address);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~RawListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    uint16_t Port() const { return m_port; }

    RawPeer Accept(int waitMs = kWaitMs)
    {
        pollfd readable{m_fd, POLLIN, 0};
        if (::poll(&readable, 1, waitMs) <= 0)
            return RawPeer();
        return RawPeer(::accept(m_fd, nullptr, nullptr));
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// True when nothing listens on the port of any address (a bind to it succeeds).
inline bool PortIsFree(uint32_t port)
{
    if (port > 65535)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return free;
}

// A client that records every packet it dispatches before handling it, and whose sends
// can be made to fail or to go out a few bytes at a time.
class RecordingClient : public CommsClient {
public:
    using CommsClient::CommsClient;

    std::vector<ReceivedPacket> m_dispatched;
    bool m_failSends = false;
    // Largest part one send attempt takes (0: no limit); every other attempt takes nothing.
    uint32_t m_trickle = 0;

    bool Dispatch(int32_t type, const uint8_t* payload, uint32_t length) override
    {
        m_dispatched.push_back({type, std::vector<uint8_t>(payload, payload + length)});
        return CommsClient::Dispatch(type, payload, length);
    }

protected:
    int SendSome(const uint8_t* data, uint32_t length) override
    {
        if (m_failSends)
            return -1;
        if (m_trickle == 0)
            return CommsClient::SendSome(data, length);
        if ((m_attempts++ & 1) == 0)
            return 0;
        return CommsClient::SendSome(data, length < m_trickle ? length : m_trickle);
    }

private:
    uint32_t m_attempts = 0;
};

class RecordingManager : public CommsManager {
protected:
    CommsClient* CreateClient(Core::Socket* socket, uint32_t bufferSize) override
    {
        return new RecordingClient(this, socket, bufferSize);
    }
};

// Waits until the client's socket holds at least `bytes` unread bytes.
inline bool WaitForBytes(CommsClient* client, int bytes, int waitMs = kWaitMs)
{
    const int fd = client->GetSocket() ? client->GetSocket()->GetHandle() : -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (fd >= 0 && std::chrono::steady_clock::now() < deadline) {
        int pending = 0;
        if (::ioctl(fd, FIONREAD, &pending) == 0 && pending >= bytes)
            return true;
        pollfd readable{fd, POLLIN, 0};
        ::poll(&readable, 1, 5);
    }
    return false;
}

// Receive and queue the bytes the peer sent (all of them already in the socket).
inline void ReceiveAll(CommsClient* client, int bytes)
{
    WaitForBytes(client, bytes);
    client->Receive();
    client->QueueReceived();
}

// A manager with one outgoing client connected to a raw peer (which has read the client's
// request for the project name).
class CommsConnectionTestBase : public ::testing::Test {
protected:
    void Connect(uint32_t bufferSize = 0)
    {
        ASSERT_TRUE(m_listener.IsOpen());
        const int32_t id = m_manager.ConnectTo("127.0.0.1", m_listener.Port(), bufferSize);
        ASSERT_GE(id, 0);
        m_peer = m_listener.Accept();
        ASSERT_TRUE(m_peer.IsOpen());
        ReceivedPacket hello;
        ASSERT_TRUE(m_peer.ReadPacket(hello));
        EXPECT_EQ(hello.type, MsgRequestProjectName);
        EXPECT_TRUE(hello.payload.empty());
        m_client = static_cast<RecordingClient*>(m_manager.FindClient(id));
        ASSERT_NE(m_client, nullptr);
    }

    // Sends the bytes and moves them into the client's pending buffer.
    void Deliver(const std::vector<uint8_t>& bytes)
    {
        const int before = m_client->GetBytesReceived();
        ASSERT_TRUE(m_peer.Send(bytes));
        ASSERT_TRUE(WaitForBytes(m_client, static_cast<int>(bytes.size())));
        m_client->Receive();
        m_client->QueueReceived();
        ASSERT_EQ(m_client->GetBytesReceived() - before, static_cast<int>(bytes.size()));
    }

    int32_t Process()
    {
        int32_t bits = 0;
        m_client->ProcessReceived(bits);
        return bits;
    }

    RecordingManager m_manager;
    RawListener m_listener;
    RawPeer m_peer;
    RecordingClient* m_client = nullptr;
};

} // namespace Orvane::FXBase::Testing
