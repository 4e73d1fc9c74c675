#pragma once
// The process-wide OSC manager as engine nodes reach it: the map of registered addresses
// and the sending of float messages. At most one exists; the player creates none, so
// engine nodes that send OSC find no handler and send nothing.
//
// A message is built in the handler's packet buffer in the OSC 1.0 wire format (address
// pattern, type tag string ",f", one big-endian float32, each part padded with zeros to a
// multiple of four bytes) and goes out through the handler's datagram socket when one is
// open. Main thread only.

#include "Core/System/Socket.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Orvane::Core {

class OscHandler {
public:
    // Bytes one message may take, as the packet buffers of OSC senders usually hold.
    static constexpr uint32_t kPacketCapacity = 1024;

    // Becomes the process-wide handler, with no socket and no registered address.
    OscHandler();
    // Clears the process-wide pointer when it names this handler.
    virtual ~OscHandler();

    OscHandler(const OscHandler&) = delete;
    OscHandler& operator=(const OscHandler&) = delete;

    // Null while no handler exists.
    static OscHandler* GetInstance() { return s_instance; }

    // Opens the datagram socket towards host:port (closing one open before). False when
    // the socket layer refuses (it reports why).
    bool OpenSender(const std::string& host, int port);
    void CloseSender() { m_socket.Close(); }
    bool IsSenderOpen() const { return m_socket.GetHandle() != Socket::kInvalid; }

    // Adds the address to the map of registered addresses with an empty value list,
    // unless it is there already.
    void RegisterAddress(const std::string& address);
    bool IsAddressRegistered(const std::string& address) const { return m_addresses.count(address) != 0; }
    uint32_t GetNumRegisteredAddresses() const { return static_cast<uint32_t>(m_addresses.size()); }

    // Builds one message (address, ",f", the value) in the packet buffer and sends it when
    // the socket is open. False when the message does not fit the packet buffer (nothing
    // is built or sent then).
    bool SendFloat(const std::string& address, float value);

    // The last message built and the number of messages built so far.
    const std::vector<uint8_t>& GetPacket() const { return m_packet; }
    uint32_t GetNumMessagesBuilt() const { return m_numMessagesBuilt; }

private:
    static OscHandler* s_instance;

    std::map<std::string, std::vector<float>> m_addresses;
    std::vector<uint8_t> m_packet;
    uint32_t m_numMessagesBuilt = 0;
    SocketUDP m_socket;
};

} // namespace Orvane::Core
