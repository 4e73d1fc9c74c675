#include "Core/System/OscHandler.h"

#include <cstring>

namespace Orvane::Core {

namespace {

// An OSC string: the bytes up to the first zero, a terminating zero, then zeros up to a
// multiple of four.
void AppendOscString(std::vector<uint8_t>& packet, const char* text, size_t length)
{
    packet.insert(packet.end(), text, text + length);
    const size_t padded = (length / 4 + 1) * 4;
    packet.insert(packet.end(), padded - length, 0);
}

size_t OscStringSize(size_t length)
{
    return (length / 4 + 1) * 4;
}

} // namespace

OscHandler* OscHandler::s_instance = nullptr;

OscHandler::OscHandler()
{
    m_packet.reserve(kPacketCapacity);
    s_instance = this;
}

OscHandler::~OscHandler()
{
    if (s_instance == this)
        s_instance = nullptr;
}

bool OscHandler::OpenSender(const std::string& host, int port)
{
    m_socket.Close();
    return m_socket.CreateSender(host, port);
}

void OscHandler::RegisterAddress(const std::string& address)
{
    m_addresses.try_emplace(address);
}

bool OscHandler::SendFloat(const std::string& address, float value)
{
    // The address ends at its first zero byte, as it does on the wire.
    const size_t addressLength = std::strlen(address.c_str());
    const size_t size = OscStringSize(addressLength) + OscStringSize(2) + 4;
    if (size > kPacketCapacity)
        return false;

    m_packet.clear();
    AppendOscString(m_packet, address.c_str(), addressLength);
    AppendOscString(m_packet, ",f", 2);
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int shift = 24; shift >= 0; shift -= 8)
        m_packet.push_back(static_cast<uint8_t>(bits >> shift));
    ++m_numMessagesBuilt;

    if (IsSenderOpen())
        m_socket.Send(m_packet.data(), static_cast<int>(m_packet.size()));
    return true;
}

} // namespace Orvane::Core
