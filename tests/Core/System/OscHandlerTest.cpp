// The OSC handler as engine nodes use it: registered addresses and float messages in the
// OSC 1.0 wire format, sent through its datagram socket.
#include "Core/System/OscHandler.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace OscHandlerTests {

using Orvane::Core::OscHandler;

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(OscHandler, IsTheProcessWideHandlerWhileItLives)
{
    EXPECT_EQ(OscHandler::GetInstance(), nullptr);
    {
        OscHandler handler;
        EXPECT_EQ(OscHandler::GetInstance(), &handler);
        EXPECT_FALSE(handler.IsSenderOpen());
    }
    EXPECT_EQ(OscHandler::GetInstance(), nullptr);
}

TEST(OscHandler, RegistersEachAddressOnce)
{
    OscHandler handler;
    handler.RegisterAddress("/show/level");
    handler.RegisterAddress("/show/level");
    handler.RegisterAddress("/show/other");
    EXPECT_EQ(handler.GetNumRegisteredAddresses(), 2u);
    EXPECT_TRUE(handler.IsAddressRegistered("/show/level"));
    EXPECT_FALSE(handler.IsAddressRegistered("/show"));
}

TEST(OscHandler, BuildsPaddedAddressTypeTagsAndBigEndianFloat)
{
    OscHandler handler;
    struct Case {
        std::string address;
        std::string paddedAddress;
    };
    const Case cases[] = {
        {"/abc", std::string("/abc\0\0\0\0", 8)},
        {"/ab", std::string("/ab\0", 4)},
        {"/a/b/c", std::string("/a/b/c\0\0", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        ASSERT_TRUE(handler.SendFloat(c.address, 1.5f));
        std::vector<uint8_t> expected = Bytes(c.paddedAddress);
        const std::vector<uint8_t> tags = Bytes(std::string(",f\0\0", 4));
        expected.insert(expected.end(), tags.begin(), tags.end());
        // 1.5f is 0x3FC00000, most significant byte first.
        expected.insert(expected.end(), {0x3F, 0xC0, 0x00, 0x00});
        EXPECT_EQ(handler.GetPacket(), expected);
    }
    EXPECT_EQ(handler.GetNumMessagesBuilt(), 3u);
}

TEST(OscHandler, RefusesAMessageLargerThanItsPacketBuffer)
{
    OscHandler handler;
    ASSERT_TRUE(handler.SendFloat("/ok", 2.0f));
    const std::vector<uint8_t> before = handler.GetPacket();
    EXPECT_FALSE(handler.SendFloat("/" + std::string(OscHandler::kPacketCapacity, 'x'), 1.0f));
    EXPECT_EQ(handler.GetPacket(), before);
    EXPECT_EQ(handler.GetNumMessagesBuilt(), 1u);
}

TEST(OscHandler, SendsEachMessageAsOneDatagram)
{
    Orvane::Core::SocketUDP receiver;
    ASSERT_TRUE(receiver.CreateReceiver(0));
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    getsockname(receiver.GetHandle(), reinterpret_cast<sockaddr*>(&address), &length);

    OscHandler handler;
    ASSERT_TRUE(handler.OpenSender("127.0.0.1", ntohs(address.sin_port)));
    ASSERT_TRUE(handler.SendFloat("/level", -2.0f));
    ASSERT_TRUE(handler.SendFloat("/level", -2.0f));

    std::vector<uint8_t> received;
    for (int i = 0; i < 200 && received.size() < 2 * handler.GetPacket().size(); ++i) {
        uint8_t buffer[64];
        const int n = receiver.Receive(buffer, sizeof(buffer));
        if (n > 0)
            received.insert(received.end(), buffer, buffer + n);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<uint8_t> expected = handler.GetPacket();
    expected.insert(expected.end(), handler.GetPacket().begin(), handler.GetPacket().end());
    EXPECT_EQ(received, expected);
    ASSERT_EQ(handler.GetPacket().size(), 16u);
    // -2.0f is 0xC0000000.
    EXPECT_EQ(handler.GetPacket()[12], 0xC0);
}

} // namespace OscHandlerTests
