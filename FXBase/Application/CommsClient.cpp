#include "FXBase/Application/CommsClient.h"

#include "Core/System/Log.h"
#include "Core/System/Socket.h"
#include "FXBase/Application/CommsManager.h"
#include "FXBase/Application/CommsMessageType.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\CommsManager";
constexpr uint32_t kHeaderSize = 8;
// A part that the socket will not take is retried this often, waiting up to 5 ms each time.
constexpr int kSendRetries = 1000;
constexpr int kSendRetryWaitMs = 5;

} // namespace

CommsClient::CommsClient(CommsManager* manager, Core::Socket* socket, uint32_t bufferSize)
    : m_manager(manager),
      m_socket(socket),
      m_chunk(new uint8_t[kChunkSize]),
      m_bufferSize(bufferSize ? bufferSize : kDefaultBufferSize),
      m_pending(new uint8_t[m_bufferSize]),
      m_work(new uint8_t[m_bufferSize])
{
    if (manager)
        m_projectName = manager->GetProjectName();
}

CommsClient::~CommsClient()
{
    Disconnect();
}

bool CommsClient::Disconnect()
{
    if (m_socket) {
        m_socket->Close();
        delete m_socket;
        m_socket = nullptr;
    }
    return true;
}

void CommsClient::AbandonStream()
{
    m_abandoned = true;
    m_disconnectRequested = 1;
    m_pendingFill = 0;
    m_workFill = 0;
    m_chunkLength = 0;
    Disconnect();
}

bool CommsClient::IsDead() const
{
    return !m_socket || m_disconnectRequested != 0 || m_idlePolls > kMaxIdlePolls;
}

bool CommsClient::Receive()
{
    if (!m_socket)
        return false;
    std::memset(m_chunk.get(), 0, kChunkSize);
    m_chunkLength = 0;
    const int received = m_socket->Receive(m_chunk.get(), static_cast<int>(kChunkSize));
    if (received < 0) {
        m_disconnectRequested = 1;
        return false;
    }
    m_bytesReceived += received;
    m_chunkLength = received;
    return received > 0;
}

void CommsClient::QueueReceived()
{
    if (!m_socket || m_chunkLength <= 0)
        return;
    m_idlePolls = 0;
    const uint32_t length = static_cast<uint32_t>(m_chunkLength);
    m_chunkLength = 0;
    if (length > m_bufferSize - m_pendingFill) {
        ORV_WARNING(kModule) << "Comms Manager: receive buffer full - disconnecting.";
        AbandonStream();
        return;
    }
    std::memcpy(m_pending.get() + m_pendingFill, m_chunk.get(), length);
    m_pendingFill += length;
}

void CommsClient::ProcessReceived(int32_t& bits)
{
    for (uint32_t i = 0; i < m_seenRunnerIds.GetCount(); ++i)
        ++m_seenRunnerIds.At(i)->age;
    m_changeBits = 0;

    uint32_t position = 0;
    while (m_workFill - position >= kHeaderSize) {
        int32_t type = 0;
        uint32_t length = 0;
        std::memcpy(&type, m_work.get() + position, 4);
        std::memcpy(&length, m_work.get() + position + 4, 4);
        if (length > m_bufferSize - kHeaderSize) {
            // Such a packet can never be whole in the work buffer.
            ORV_WARNING(kModule) << "Comms Manager: packet of " << length
                                 << " bytes exceeds the receive buffer - disconnecting.";
            bits |= m_changeBits;
            AbandonStream();
            return;
        }
        if (m_workFill - position - kHeaderSize < length)
            break;
        Dispatch(type, m_work.get() + position + kHeaderSize, length);
        if (m_abandoned) {
            bits |= m_changeBits;
            return;
        }
        position += kHeaderSize + length;
    }
    bits |= m_changeBits;

    if (!m_abandoned) {
        const uint32_t rest = m_workFill - position;
        if (position > 0 && rest > 0)
            std::memmove(m_work.get(), m_work.get() + position, rest);
        if (m_pendingFill > m_bufferSize - rest) {
            ORV_WARNING(kModule) << "Comms Manager: receive buffer full - disconnecting.";
            AbandonStream();
        } else {
            std::memcpy(m_work.get() + rest, m_pending.get(), m_pendingFill);
            m_workFill = rest + m_pendingFill;
            m_pendingFill = 0;
        }
    }
    ++m_idlePolls;

    m_latestCapture = m_receivedCapture;
    m_receivedCapture.Clear();
    if (m_outgoingCapture.GetRecordCount() > 0) {
        SendProfilerCapture(m_outgoingCapture);
        m_outgoingCapture.Clear();
    }
}

bool CommsClient::Dispatch(int32_t type, const uint8_t* payload, uint32_t length)
{
    switch (type) {
    case MsgProperty:
        return OnProperty(payload, length);
    case MsgNodeLinks:
        return OnNodeLinks(payload, length);
    case MsgRequestAllProperties:
        SendAllProperties();
        return true;
    case MsgNodeCreated:
        return OnNodeCreated(payload, length);
    case MsgNodeDeleted:
        return OnNodeDeleted(payload, length);
    case MsgNodeState:
        return OnNodeState(payload, length);
    case MsgNodeEnabled:
        return OnNodeEnabled(payload, length);
    case MsgRequestDocumentStatus:
        SendDocumentStatus();
        return true;
    case MsgDocumentStatus:
        return OnDocumentStatus(payload, length);
    case MsgRequestDocument:
        SendDocument();
        return true;
    case MsgLayerCreated:
        return OnLayerCreated(payload, length);
    case MsgLayerRecord:
        return OnLayerRecord(payload, length);
    case MsgRequestProjectName:
        SendProjectName();
        return true;
    case MsgProjectName:
        return OnProjectName(payload, length);
    case MsgDisconnect:
        m_disconnectRequested = 1;
        return true;
    case MsgReportedId:
        return OnReportedId(payload, length);
    case MsgTimeCommand:
        return OnTimeCommand(payload, length);
    case MsgProfilerCapture:
        return OnProfilerCapture(payload, length);
    case MsgProfilingEnabled:
        return OnProfilingEnabled(payload, length);
    case MsgLayerReset:
        return OnLayerReset(payload, length);
    case MsgExposedText:
        return OnExposedText(payload, length);
    case MsgExposedValue:
        return OnExposedValue(payload, length);
    case MsgPlayStateStreaming:
        return OnPlayStateStreaming(payload, length);
    case MsgPlayState:
        return OnPlayState(payload, length);
    case MsgResource:
        return OnResource(payload, length);
    case MsgResourceDeleted:
        return OnResourceDeleted(payload, length);
    case MsgFileChunk:
        return ReceiveFile(payload, length);
    default:
        // Consumed without effect.
        return true;
    }
}

void CommsClient::NoteRunnerId(uint32_t runnerId)
{
    for (uint32_t i = 0; i < m_seenRunnerIds.GetCount(); ++i) {
        if (m_seenRunnerIds.At(i)->runnerId == runnerId) {
            m_seenRunnerIds.At(i)->age = 0;
            return;
        }
    }
    m_seenRunnerIds.PushBack(RunnerIdAge{runnerId, 0});
}

int CommsClient::SendSome(const uint8_t* data, uint32_t length)
{
    if (!m_socket || m_socket->GetHandle() == Core::Socket::kInvalid)
        return -1;
    for (;;) {
        const ssize_t sent = ::send(m_socket->GetHandle(), data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0)
            return static_cast<int>(sent);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS))
            return 0;
        return -1;
    }
}

// Sends every byte of the part, continuing where a partial send stopped so that nothing is
// sent twice. While the socket takes nothing, waits up to 5 ms for room, at most 1,000
// times in a row; a broken connection fails at once.
bool CommsClient::SendPart(const uint8_t* data, uint32_t length)
{
    uint32_t sent = 0;
    int waits = 0;
    while (sent < length) {
        const int result = SendSome(data + sent, length - sent);
        if (result > 0) {
            sent += static_cast<uint32_t>(result);
            waits = 0;
            continue;
        }
        if (result < 0 || ++waits > kSendRetries)
            return false;
        if (m_socket && m_socket->GetHandle() != Core::Socket::kInvalid) {
            pollfd writable{m_socket->GetHandle(), POLLOUT, 0};
            ::poll(&writable, 1, kSendRetryWaitMs);
        }
    }
    m_bytesSent += static_cast<int32_t>(length);
    return true;
}

bool CommsClient::SendPacket(int32_t type, const void* payload, uint32_t length)
{
    if (!m_socket)
        return false;
    uint8_t header[kHeaderSize];
    std::memcpy(header, &type, 4);
    std::memcpy(header + 4, &length, 4);
    if (!SendPart(header, kHeaderSize) ||
        (length > 0 && !SendPart(static_cast<const uint8_t*>(payload), length))) {
        ORV_MESSAGE(kModule) << "Send failed for network edit packet - disconnecting.";
        Disconnect();
        return false;
    }
    return true;
}

} // namespace Orvane::FXBase
