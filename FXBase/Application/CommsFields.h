#pragma once
// Field encoding of network-edit packets. A packet is an 8-byte header (int32 message
// type, 32-bit payload length) followed by the payload; payload fields follow each other
// without padding: int32, bool (an int32 0 or 1), float and double little-endian, text as
// its bytes and one 0 byte.
//
// The writers fill a fixed message buffer: a field that does not fit the buffer's
// capacity is left out with the assertion "Bounds check failed.", and the message goes
// out without it. The reader is the only way handlers take fields from a received
// payload: it never reads past the payload's end, and once a field would, it stays
// overrun and every later read fails too.

#include <cstdint>
#include <string>
#include <string_view>

namespace Orvane::FXBase {

// Message buffer capacities: most messages, node links, profiler captures, file chunks
// (65,536 data bytes behind up to 1,024 bytes of fields).
inline constexpr uint32_t kCommsMessageBufferSize = 4096;
inline constexpr uint32_t kCommsLinksBufferSize = 16384;
inline constexpr uint32_t kCommsProfilerBufferSize = 65536;
inline constexpr uint32_t kCommsFileChunkBufferSize = 66560;
// Profiler capture records are written, and read, while the position is below this.
inline constexpr uint32_t kCommsProfilerRecordLimit = 65500;

// Each writes the value at the position and advances the position by its size; false
// (reported, nothing written) when it does not fit the capacity.
bool WriteInt(uint8_t* buffer, uint32_t& position, int32_t value, uint32_t capacity = kCommsMessageBufferSize);
bool WriteUInt(uint8_t* buffer, uint32_t& position, uint32_t value, uint32_t capacity = kCommsMessageBufferSize);
bool WriteFloat(uint8_t* buffer, uint32_t& position, float value, uint32_t capacity = kCommsMessageBufferSize);
bool WriteDouble(uint8_t* buffer, uint32_t& position, double value, uint32_t capacity = kCommsMessageBufferSize);
// The text's bytes and a 0 byte: fits when position + length + 1 is at most the capacity.
bool WriteString(uint8_t* buffer, uint32_t& position, std::string_view text,
                 uint32_t capacity = kCommsMessageBufferSize);

class CommsPayloadReader {
public:
    CommsPayloadReader(const uint8_t* payload, uint32_t length)
        : m_payload(payload), m_length(payload ? length : 0)
    {
    }

    // Each answers false, leaving the value untouched, when the field runs past the end.
    bool ReadInt(int32_t& value);
    bool ReadUInt(uint32_t& value);
    // Any non-zero int32 reads as true.
    bool ReadBool(bool& value);
    bool ReadFloat(float& value);
    bool ReadDouble(double& value);
    // The bytes up to the next 0 byte; false when no 0 byte ends the text in the payload.
    bool ReadString(std::string& text);
    // The next `count` bytes in place, null when fewer remain.
    const uint8_t* ReadBytes(uint32_t count);

    uint32_t GetPosition() const { return m_position; }
    // Moves to an earlier or later position; false (and overrun) beyond the end.
    bool SetPosition(uint32_t position);
    uint32_t GetRemaining() const { return m_overrun ? 0 : m_length - m_position; }
    uint32_t GetLength() const { return m_length; }
    // True once a read ran past the end.
    bool IsOverrun() const { return m_overrun; }

private:
    const uint8_t* Take(uint32_t count);

    const uint8_t* m_payload;
    uint32_t m_length;
    uint32_t m_position = 0;
    bool m_overrun = false;
};

} // namespace Orvane::FXBase
