#include "Core/System/Socket.h"

#include "Core/System/Log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace Orvane::Core {

namespace {

constexpr const char* kModule = "System\\Socket";
constexpr int kBufferSize = 0x400000;
constexpr int kMaxTries = 10;

// Live socket objects; there is no network layer to start, but the count is kept so
// callers see the same numbers.
std::atomic<int> g_processCount{0};

bool IsConnectionError(int error)
{
    switch (error) {
    case ENETDOWN:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ENOTCONN:
    case ESHUTDOWN:
    case EPIPE:
    case EHOSTUNREACH:
        return true;
    default:
        return false;
    }
}

bool IsWouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

void DebugError(int error)
{
    std::string text = std::strerror(error);
    text += "\n";
    OutputDebugString(text.c_str());
}

void SetNonBlocking(int handle, bool on)
{
    int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0)
        return;
    fcntl(handle, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
}

void EnableReuse(int handle)
{
    int one = 1;
    setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
}

sockaddr_in ToNative(const SocketAddress& a)
{
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_port = a.port;
    s.sin_addr.s_addr = a.address;
    return s;
}

SocketAddress FromParts(uint32_t networkAddress, int port)
{
    SocketAddress a;
    a.family = AF_INET;
    a.port = htons(static_cast<uint16_t>(port));
    a.address = networkAddress;
    return a;
}

// First IPv4 address of a name in network order; false when the lookup fails.
bool Lookup(const std::string& host, uint32_t& networkAddress, int& error)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &result);
    if (rc != 0 || !result) {
        error = rc == EAI_SYSTEM ? errno : EHOSTUNREACH;
        return false;
    }
    networkAddress = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(result);
    return true;
}

} // namespace

int AcquireWinsock()
{
    return ++g_processCount;
}

void ReleaseWinsock() {}

int Socket::GetProcessCount()
{
    return g_processCount.load();
}

uint32_t GetHostAddress(const std::string& host)
{
    uint32_t address = 0;
    int error = 0;
    if (!Lookup(host, address, error))
        return 0;
    return ntohl(address);
}

Socket::Socket() : m_sharedCount(new int(1))
{
    AcquireWinsock();
}

Socket::Socket(Handle handle) : Socket()
{
    m_handle = handle;
}

Socket::Socket(const Socket& other)
    : m_handle(other.m_handle), m_sharedCount(other.m_sharedCount), m_mode(other.m_mode), m_address(other.m_address)
{
    ++*m_sharedCount;
    AcquireWinsock();
}

Socket& Socket::operator=(const Socket& other)
{
    if (this == &other)
        return *this;
    Release();
    m_handle = other.m_handle;
    m_sharedCount = other.m_sharedCount;
    ++*m_sharedCount;
    m_mode = other.m_mode;
    m_address = other.m_address;
    AcquireWinsock();
    return *this;
}

Socket::~Socket()
{
    Release();
}

void Socket::Release()
{
    if (m_sharedCount && --*m_sharedCount == 0) {
        if (m_handle != kInvalid)
            ::close(m_handle);
        delete m_sharedCount;
    }
    m_sharedCount = nullptr;
    m_handle = kInvalid;
    --g_processCount;
}

int Socket::Receive(void* buffer, int size)
{
    if (m_handle == kInvalid || size <= 0)
        return 0;
    ssize_t result;
    if (m_mode == 1) {
        SetNonBlocking(m_handle, true);
        int pending = 0;
        if (ioctl(m_handle, FIONREAD, &pending) != 0)
            return -1;
        if (pending == 0) {
            // Nothing queued: a closed stream peer reads as 0, anything else is "nothing yet".
            return 0;
        }
        result = ::recv(m_handle, buffer, static_cast<size_t>(pending < size ? pending : size), 0);
    } else {
        SetNonBlocking(m_handle, false);
        timeval timeout{1, 0};
        setsockopt(m_handle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        result = ::recv(m_handle, buffer, static_cast<size_t>(size), 0);
    }
    if (result >= 0)
        return static_cast<int>(result);
    return IsConnectionError(errno) ? -1 : 0;
}

int Socket::SendLoop(const void* data, int length, bool datagram)
{
    if (m_handle == kInvalid)
        return 0;
    const char* bytes = static_cast<const char*>(data);
    int remaining = length;
    int sent = 0;
    int failures = 0;
    int wouldBlock = 0;
    const sockaddr_in target = ToNative(m_address);
    while (remaining > 0 && failures < kMaxTries && wouldBlock < kMaxTries) {
        ssize_t result;
        if (datagram)
            result = ::sendto(m_handle, bytes + sent, static_cast<size_t>(remaining), MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr*>(&target), sizeof(target));
        else
            result = ::send(m_handle, bytes + sent, static_cast<size_t>(remaining), MSG_NOSIGNAL);
        if (result > 0) {
            failures = 0;
            sent += static_cast<int>(result);
            remaining -= static_cast<int>(result);
        } else if (result == 0) {
            return 0;
        } else {
            const int error = errno;
            if (IsWouldBlock(error)) {
                if (++wouldBlock >= kMaxTries)
                    return -1;
            } else if (IsConnectionError(error)) {
                return -1;
            } else {
                ++failures;
            }
        }
    }
    return sent;
}

int Socket::Send(const void* data, int length)
{
    return SendLoop(data, length, false);
}

int Socket::SendTo(const void* data, int length)
{
    return SendLoop(data, length, true);
}

std::string Socket::ReceiveAvailable()
{
    std::string text;
    if (m_handle == kInvalid)
        return text;
    char buffer[1024];
    for (;;) {
        int pending = 0;
        if (ioctl(m_handle, FIONREAD, &pending) != 0 || pending == 0)
            break;
        const ssize_t result = ::recv(m_handle, buffer, static_cast<size_t>(pending < 1024 ? pending : 1024), 0);
        if (result <= 0)
            break;
        text.append(buffer, static_cast<size_t>(result));
    }
    return text;
}

std::string Socket::ReadLine()
{
    std::string text;
    if (m_handle == kInvalid)
        return text;
    for (;;) {
        char c;
        const ssize_t result = ::recv(m_handle, &c, 1, 0);
        if (result == 0)
            return text;
        if (result < 0) {
            if (errno == EINTR)
                continue;
            return std::string();
        }
        text += c;
        if (c == '\n')
            return text;
    }
}

void Socket::SendLine(std::string text)
{
    text += '\n';
    Send(text.data(), static_cast<int>(text.size()));
}

void Socket::SendText(const std::string& text)
{
    Send(text.data(), static_cast<int>(text.size()));
}

void Socket::Close()
{
    if (m_handle != kInvalid) {
        ::close(m_handle);
        m_handle = kInvalid;
    }
}

Socket::Set Socket::Select(const Socket& first, const Socket* second, int mode)
{
    pollfd fds[2];
    int count = 0;
    fds[count++] = {first.m_handle, POLLIN, 0};
    if (second && second->m_handle != first.m_handle)
        fds[count++] = {second->m_handle, POLLIN, 0};
    // One microsecond rounds to an immediate poll.
    const int result = ::poll(fds, static_cast<nfds_t>(count), mode == 1 ? 0 : -1);
    if (result < 0)
        throw SocketError("Error in select");
    Set ready;
    for (int i = 0; i < count; ++i)
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
            ready.push_back(fds[i].fd);
    return ready;
}

bool Socket::IsSet(const Set& set, const Socket& socket)
{
    for (Handle h : set)
        if (h == socket.m_handle)
            return true;
    return false;
}

bool SocketClient::Connect(const std::string& host, int port, bool datagram)
{
    m_handle = ::socket(AF_INET, datagram ? SOCK_DGRAM : SOCK_STREAM, 0);
    if (m_handle < 0) {
        m_handle = kInvalid;
        throw SocketError("INVALID_SOCKET");
    }
    uint32_t remote = 0;
    if (host != "broadcast") {
        int error = 0;
        if (!Lookup(host, remote, error)) {
            DebugError(error);
            return false;
        }
    }
    m_address = FromParts(remote, port);
    m_mode = 1;

    if (datagram) {
        // Bound to the any-address: the local host name resolves to a loopback-only
        // address on many systems, from which nothing would leave the machine.
        EnableReuse(m_handle);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = 0;
        if (::bind(m_handle, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
            DebugError(errno);
            return false;
        }
    } else {
        const sockaddr_in target = ToNative(m_address);
        if (::connect(m_handle, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0) {
            DebugError(errno);
            return false;
        }
    }
    m_host = host;
    m_port = port;
    return true;
}

bool SocketServer::Create(int port, int backlog, void* /*window*/, int mode, bool datagram)
{
    m_port = port;
    m_mode = mode;
    const SocketAddress bound = FromParts(htonl(INADDR_ANY), port);
    m_handle = ::socket(AF_INET, datagram ? SOCK_DGRAM : SOCK_STREAM, 0);
    if (m_handle < 0) {
        m_handle = kInvalid;
        OutputDebugString("INVALID_SOCKET");
        return false;
    }
    EnableReuse(m_handle);
    if (mode == 1)
        SetNonBlocking(m_handle, true);
    const sockaddr_in native = ToNative(bound);
    if (::bind(m_handle, reinterpret_cast<const sockaddr*>(&native), sizeof(native)) != 0) {
        ORV_WARNING(kModule) << std::strerror(errno);
        ::close(m_handle);
        m_handle = kInvalid;
        OutputDebugString("INVALID_SOCKET");
        return false;
    }
    m_address = bound;
    if (!datagram)
        ::listen(m_handle, backlog);
    return true;
}

Socket* SocketServer::Accept()
{
    if (m_handle == kInvalid)
        return nullptr;
    const int handle = ::accept(m_handle, nullptr, nullptr);
    if (handle < 0)
        return nullptr;
    return new Socket(handle);
}

bool SocketUDP::CreateSender(const std::string& host, int port)
{
    uint32_t remote = 0;
    if (!host.empty()) {
        int error = 0;
        if (!Lookup(host, remote, error)) {
            DebugError(error);
            return false;
        }
    }
    m_address = FromParts(remote, port);
    m_handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (m_handle < 0) {
        m_handle = kInvalid;
        ORV_WARNING(kModule) << "SocketUDP: CreateSender failed.";
        return false;
    }
    EnableReuse(m_handle);
    int size = kBufferSize;
    setsockopt(m_handle, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    SetNonBlocking(m_handle, true);
    const sockaddr_in target = ToNative(m_address);
    if (::connect(m_handle, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0) {
        ORV_WARNING(kModule) << "Unable to connect UDP socket";
        ::close(m_handle);
        m_handle = kInvalid;
        return false;
    }
    setsockopt(m_handle, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    return true;
}

bool SocketUDP::CreateReceiver(int port)
{
    m_address = FromParts(htonl(INADDR_ANY), port);
    m_handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (m_handle < 0) {
        m_handle = kInvalid;
        ORV_WARNING(kModule) << "SocketUDP: CreateReceiver failed.";
        return false;
    }
    EnableReuse(m_handle);
    int size = kBufferSize;
    setsockopt(m_handle, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    SetNonBlocking(m_handle, true);
    const sockaddr_in native = ToNative(m_address);
    if (::bind(m_handle, reinterpret_cast<const sockaddr*>(&native), sizeof(native)) != 0) {
        ORV_WARNING(kModule) << "Unable to bind UDP socket";
        ::close(m_handle);
        m_handle = kInvalid;
        return false;
    }
    SetNonBlocking(m_handle, true);
    setsockopt(m_handle, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    return true;
}

} // namespace Orvane::Core
