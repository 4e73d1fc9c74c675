#pragma once
// IPv4 sockets: a handle shared by copies, non-blocking or time-limited blocking
// receive, sends that retry a bounded number of times, and the connection-error set
// mapped to -1. Failures to create the layer, a client socket or a select throw a
// SocketError carrying the designed text.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orvane::Core {

class SocketError : public std::runtime_error {
public:
    explicit SocketError(const char* text) : std::runtime_error(text), m_text(text) {}
    const char* Text() const { return m_text; }

private:
    const char* m_text;
};

// The 16-byte IPv4 address record: family, port and address in network order.
struct SocketAddress {
    uint16_t family = 0;
    uint16_t port = 0;     // network order
    uint32_t address = 0;  // network order
    uint8_t zero[8] = {};
};

class Socket {
public:
    static constexpr int kInvalid = -1;
    using Handle = int;
    using Set = std::vector<Handle>;

    Socket();
    explicit Socket(Handle handle);
    Socket(const Socket& other);
    Socket& operator=(const Socket& other);
    virtual ~Socket();

    int Receive(void* buffer, int size);
    int Send(const void* data, int length);
    int SendTo(const void* data, int length);
    std::string ReceiveAvailable();
    std::string ReadLine();
    void SendLine(std::string text);
    void SendText(const std::string& text);
    void Close();

    static Set Select(const Socket& first, const Socket* second, int mode);
    static bool IsSet(const Set& set, const Socket& socket);

    Handle GetHandle() const { return m_handle; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    const SocketAddress& GetAddress() const { return m_address; }

    // Live socket objects of the process (the layer's start-up count).
    static int GetProcessCount();

protected:
    void Release();
    int SendLoop(const void* data, int length, bool datagram);

    Handle m_handle = kInvalid;
    int* m_sharedCount = nullptr;
    int m_mode = 1;
    SocketAddress m_address;
};

class SocketClient : public Socket {
public:
    SocketClient() = default;
    ~SocketClient() override = default;
    bool Connect(const std::string& host, int port, bool datagram);
    const std::string& GetHost() const { return m_host; }
    int GetPort() const { return m_port; }

private:
    std::string m_host;
    int m_port = 0;
};

class SocketServer : public Socket {
public:
    SocketServer() = default;
    // The window handle of the original notification scheme has no counterpart; it is ignored.
    bool Create(int port, int backlog, void* window, int mode, bool datagram);
    Socket* Accept();
    int GetPort() const { return m_port; }

private:
    int m_port = 0;
};

class SocketUDP : public Socket {
public:
    SocketUDP() = default;
    bool CreateSender(const std::string& host, int port);
    bool CreateReceiver(int port);
};

int AcquireWinsock();
void ReleaseWinsock();
// First IPv4 address of the name lookup in host byte order; 0 when the lookup fails.
uint32_t GetHostAddress(const std::string& host);

} // namespace Orvane::Core
