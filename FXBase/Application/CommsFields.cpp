#include "FXBase/Application/CommsFields.h"

#include "Core/System/Log.h"

#include <bit>
#include <cstring>

namespace Orvane::FXBase {

// The wire is little-endian, and fields are copied as they lie in memory.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr const char* kModule = "Application\\CommsManager";

bool Fits(uint32_t position, uint64_t size, uint32_t capacity)
{
    if (static_cast<uint64_t>(position) + size <= capacity)
        return true;
    ORV_FAIL(kModule) << "Bounds check failed.";
    return false;
}

template <typename T>
bool WriteValue(uint8_t* buffer, uint32_t& position, T value, uint32_t capacity)
{
    if (!Fits(position, sizeof(T), capacity))
        return false;
    std::memcpy(buffer + position, &value, sizeof(T));
    position += sizeof(T);
    return true;
}

} // namespace

bool WriteInt(uint8_t* buffer, uint32_t& position, int32_t value, uint32_t capacity)
{
    return WriteValue(buffer, position, value, capacity);
}

bool WriteUInt(uint8_t* buffer, uint32_t& position, uint32_t value, uint32_t capacity)
{
    return WriteValue(buffer, position, value, capacity);
}

bool WriteFloat(uint8_t* buffer, uint32_t& position, float value, uint32_t capacity)
{
    return WriteValue(buffer, position, value, capacity);
}

bool WriteDouble(uint8_t* buffer, uint32_t& position, double value, uint32_t capacity)
{
    return WriteValue(buffer, position, value, capacity);
}

bool WriteString(uint8_t* buffer, uint32_t& position, std::string_view text, uint32_t capacity)
{
    if (!Fits(position, static_cast<uint64_t>(text.size()) + 1, capacity))
        return false;
    std::memcpy(buffer + position, text.data(), text.size());
    buffer[position + text.size()] = 0;
    position += static_cast<uint32_t>(text.size()) + 1;
    return true;
}

// --- CommsPayloadReader ------------------------------------------------------------------------

const uint8_t* CommsPayloadReader::Take(uint32_t count)
{
    if (m_overrun || count > m_length - m_position) {
        m_overrun = true;
        return nullptr;
    }
    const uint8_t* at = m_payload + m_position;
    m_position += count;
    return at;
}

bool CommsPayloadReader::ReadInt(int32_t& value)
{
    const uint8_t* at = Take(sizeof(value));
    if (!at)
        return false;
    std::memcpy(&value, at, sizeof(value));
    return true;
}

bool CommsPayloadReader::ReadUInt(uint32_t& value)
{
    const uint8_t* at = Take(sizeof(value));
    if (!at)
        return false;
    std::memcpy(&value, at, sizeof(value));
    return true;
}

bool CommsPayloadReader::ReadBool(bool& value)
{
    int32_t raw = 0;
    if (!ReadInt(raw))
        return false;
    value = raw != 0;
    return true;
}

bool CommsPayloadReader::ReadFloat(float& value)
{
    const uint8_t* at = Take(sizeof(value));
    if (!at)
        return false;
    std::memcpy(&value, at, sizeof(value));
    return true;
}

bool CommsPayloadReader::ReadDouble(double& value)
{
    const uint8_t* at = Take(sizeof(value));
    if (!at)
        return false;
    std::memcpy(&value, at, sizeof(value));
    return true;
}

bool CommsPayloadReader::ReadString(std::string& text)
{
    if (m_overrun || m_position == m_length) {
        m_overrun = true;
        return false;
    }
    const uint8_t* start = m_payload + m_position;
    const void* end = std::memchr(start, 0, m_length - m_position);
    if (!end) {
        m_overrun = true;
        return false;
    }
    const uint32_t size = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - start);
    text.assign(reinterpret_cast<const char*>(start), size);
    m_position += size + 1;
    return true;
}

const uint8_t* CommsPayloadReader::ReadBytes(uint32_t count)
{
    return Take(count);
}

bool CommsPayloadReader::SetPosition(uint32_t position)
{
    if (position > m_length) {
        m_overrun = true;
        return false;
    }
    m_position = position;
    return true;
}

} // namespace Orvane::FXBase
