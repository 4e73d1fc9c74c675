#include "Core/System/Socket.h"
#include "Core/System/Thread.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

using namespace Orvane;

namespace {

// A listening server on an ephemeral loopback port (blocking accept).
int ServerPort(const Core::SocketServer& server)
{
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    getsockname(server.GetHandle(), reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

class EchoThread : public Core::Thread {
public:
    explicit EchoThread(Core::SocketServer& server) : m_server(server) {}

protected:
    void Run() override
    {
        std::unique_ptr<Core::Socket> peer(m_server.Accept());
        if (!peer)
            return;
        peer->SetMode(0);
        char buffer[256];
        for (;;) {
            const int n = peer->Receive(buffer, sizeof(buffer));
            if (n < 0 || m_stop.load())
                return;
            if (n == 0)
                continue;
            peer->Send(buffer, n);
            if (std::string(buffer, static_cast<size_t>(n)).find("bye") != std::string::npos)
                return;
        }
    }

private:
    Core::SocketServer& m_server;
};

TEST(SocketTest, TcpEchoThroughAcceptedSocket)
{
    Core::SocketServer server;
    ASSERT_TRUE(server.Create(0, 4, nullptr, 0, false));
    EchoThread echo(server);
    echo.Start();

    Core::SocketClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", ServerPort(server), false));
    EXPECT_EQ(client.GetHost(), "127.0.0.1");
    client.SendLine("hello");
    EXPECT_EQ(client.ReadLine(), "hello\n");
    client.SendText("bye");
    client.SetMode(0);
    char buffer[8] = {};
    EXPECT_EQ(client.Receive(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "bye");
    echo.RequestStop();
    echo.Join();
}

TEST(SocketTest, ReceiveModesAndReadLineAtClose)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    Core::Socket a(fds[0]);
    char buffer[16];
    // Non-blocking: nothing pending is 0, never -1, never blocking.
    EXPECT_EQ(a.Receive(buffer, sizeof(buffer)), 0);
    // Blocking: a time-out after about a second is an ordinary 0.
    a.SetMode(0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(a.Receive(buffer, sizeof(buffer)), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    ASSERT_EQ(write(fds[1], "par", 3), 3);
    close(fds[1]);
    EXPECT_EQ(a.ReadLine(), "par");
}

TEST(SocketTest, SendToClosedPeerGivesMinusOneWithoutSignal)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    Core::Socket a(fds[0]);
    close(fds[1]);
    // A SIGPIPE would end the test process.
    EXPECT_EQ(a.Send("data", 4), -1);
}

TEST(SocketTest, UdpSenderToReceiver)
{
    Core::SocketUDP receiver;
    ASSERT_TRUE(receiver.CreateReceiver(0));
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    getsockname(receiver.GetHandle(), reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);

    Core::SocketUDP sender;
    ASSERT_TRUE(sender.CreateSender("127.0.0.1", port));
    EXPECT_EQ(sender.Send("ping", 4), 4);

    Core::SocketClient datagram;
    ASSERT_TRUE(datagram.Connect("127.0.0.1", port, true));
    EXPECT_EQ(datagram.SendTo("pong", 4), 4);

    std::string got;
    for (int i = 0; i < 200 && got.size() < 8; ++i) {
        char buffer[16];
        const int n = receiver.Receive(buffer, sizeof(buffer));
        if (n > 0)
            got.append(buffer, static_cast<size_t>(n));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(got, "pingpong");
}

TEST(SocketTest, CopiesShareOneHandle)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const int before = Core::Socket::GetProcessCount();
    {
        auto* first = new Core::Socket(fds[0]);
        Core::Socket copy(*first);
        Core::Socket assigned;
        assigned = copy;
        EXPECT_EQ(Core::Socket::GetProcessCount(), before + 3);
        delete first;
        // The handle is still open for the copies.
        EXPECT_EQ(copy.Send("x", 1), 1);
        char c;
        EXPECT_EQ(read(fds[1], &c, 1), 1);
    }
    EXPECT_EQ(Core::Socket::GetProcessCount(), before);
    // The last copy closed the handle: the peer sees end of stream.
    char c;
    EXPECT_EQ(read(fds[1], &c, 1), 0);
    close(fds[1]);
}

TEST(SocketTest, ClosedHandleTransfersNothing)
{
    Core::Socket s;
    char buffer[4];
    EXPECT_EQ(s.Receive(buffer, 4), 0);
    EXPECT_EQ(s.Send("abc", 3), 0);
    EXPECT_EQ(s.SendTo("abc", 3), 0);
    EXPECT_EQ(s.ReceiveAvailable(), "");
    EXPECT_EQ(s.ReadLine(), "");
    s.SendLine("x");
    s.Close();
}

TEST(SocketTest, BroadcastMakesNoLookup)
{
    Core::SocketClient client;
    ASSERT_TRUE(client.Connect("broadcast", 9, true));
    EXPECT_EQ(client.GetAddress().address, 0u);
    Core::SocketClient bad;
    EXPECT_FALSE(bad.Connect("no-such-host.invalid", 9, false));
    EXPECT_EQ(Core::GetHostAddress("127.0.0.1"), 0x7F000001u);
    EXPECT_EQ(Core::GetHostAddress("no-such-host.invalid"), 0u);
}

} // namespace
