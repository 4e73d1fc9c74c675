#include "resource/lightwave/LwoStream.h"

#include "resource/lightwave/LWLibAllocator.h"

#include <cstring>

namespace Orvane::OrvaneResource {

LwoStream::LwoStream(const uint8_t* data, uint32_t size)
    : m_data(data), m_position(0), m_size(data != nullptr ? size : 0)
{
}

uint32_t LwoStream::ReadBigEndian(uint32_t bytes)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < bytes; ++i) {
        const uint64_t at = static_cast<uint64_t>(m_position) + i;
        value = (value << 8) | (at < m_size ? m_data[at] : 0u);
    }
    SetPosition(static_cast<uint64_t>(m_position) + bytes);
    return value;
}

uint8_t LwoStream::ReadU1()
{
    return static_cast<uint8_t>(ReadBigEndian(1));
}

uint16_t LwoStream::ReadU2()
{
    return static_cast<uint16_t>(ReadBigEndian(2));
}

uint32_t LwoStream::ReadU4()
{
    return ReadBigEndian(4);
}

int16_t LwoStream::ReadI2()
{
    return static_cast<int16_t>(ReadBigEndian(2));
}

float LwoStream::ReadF4()
{
    const uint32_t bits = ReadBigEndian(4);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint32_t LwoStream::ReadVX()
{
    if (m_position < m_size && m_data[m_position] == 0xFF)
        return ReadBigEndian(4) & 0x00FFFFFFu;
    return ReadBigEndian(2);
}

char* LwoStream::ReadS0(uint32_t* length)
{
    char buffer[kMaxText + 1];
    uint32_t kept = 0;
    uint32_t total = 0;
    while (m_position < m_size) {
        const uint8_t c = m_data[m_position++];
        if (c == 0)
            break;
        if (kept < kMaxText)
            buffer[kept++] = static_cast<char>(c);
        ++total;
    }
    buffer[kept] = 0;
    // The string and its zero take an even number of bytes.
    if ((total & 1u) == 0)
        SetPosition(static_cast<uint64_t>(m_position) + 1);
    if (length != nullptr)
        *length = kept;
    char* text = static_cast<char*>(LWLibAllocator::Allocate(static_cast<int32_t>(kept + 1)));
    if (text != nullptr)
        std::memcpy(text, buffer, kept + 1);
    return text;
}

uint8_t* LwoStream::ReadBytes(uint32_t count, int32_t& length)
{
    length = 0;
    const uint32_t available = m_size - m_position;
    const uint32_t n = count < available ? count : available;
    uint8_t* data = nullptr;
    if (n > 0 && n <= 0x7FFFFFFFu) {
        data = static_cast<uint8_t*>(LWLibAllocator::Allocate(static_cast<int32_t>(n)));
        if (data != nullptr) {
            std::memcpy(data, m_data + m_position, n);
            length = static_cast<int32_t>(n);
        }
    }
    SetPosition(static_cast<uint64_t>(m_position) + count);
    return data;
}

void LwoStream::SetPosition(uint64_t position)
{
    m_position = position < m_size ? static_cast<uint32_t>(position) : m_size;
}

uint32_t LwoStream::EndOf(uint32_t start, uint64_t length) const
{
    const uint64_t end = static_cast<uint64_t>(start) + length;
    return end < m_size ? static_cast<uint32_t>(end) : m_size;
}

} // namespace Orvane::OrvaneResource
