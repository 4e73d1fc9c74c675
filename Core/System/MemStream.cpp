#include "Core/System/MemStream.h"

#include "Core/System/Log.h"

#include <cstring>
#include <new>

namespace Orvane::Core {

namespace {
const char* const kModule = "System\\MemStream";
}

MemStream::~MemStream()
{
    Reset();
}

bool MemStream::Attach(void* buffer, uint64_t length, int32_t ownership)
{
    Reset();
    m_data = static_cast<uint8_t*>(buffer);
    m_size = length;
    m_capacity = length;
    m_position = 0;
    m_ownership = ownership;
    return true;
}

void MemStream::Reset()
{
    if (m_ownership == OWNED)
        delete[] m_data;
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_position = 0;
    m_ownership = 0;
}

uint64_t MemStream::Read(void* buffer, uint64_t count)
{
    if (m_data == nullptr || buffer == nullptr || count == 0) {
        ORV_FAIL(kModule) << "invalid param";
        return 0;
    }
    if (count > m_size - m_position)
        count = m_size - m_position;
    if (count == 0)
        return 0;
    std::memcpy(buffer, m_data + m_position, static_cast<size_t>(count));
    Seek(static_cast<int64_t>(count), SEEK_ORIGIN_CURRENT);
    return count;
}

uint64_t MemStream::Write(const void* buffer, uint64_t count)
{
    if (buffer == nullptr || count == 0) {
        ORV_FAIL(kModule) << "invalid param";
        return 0;
    }
    const uint64_t needed = m_position + count;
    if (needed < m_position)
        return 0; // the end would not fit in 64 bits
    if (needed > m_capacity) {
        uint64_t capacity;
        if (needed < 16384)
            capacity = needed + 16384;
        else if (needed < 1048576)
            capacity = needed * 2;
        else
            capacity = needed / 2 > UINT64_MAX - needed ? needed : needed + needed / 2; // needed * 3 / 2
        uint8_t* grown = new (std::nothrow) uint8_t[capacity];
        if (grown == nullptr)
            return 0; // the stream stays as it was
        if (m_size > 0)
            std::memcpy(grown, m_data, static_cast<size_t>(m_size));
        if (m_ownership == OWNED)
            delete[] m_data;
        m_data = grown;
        m_capacity = capacity;
        m_ownership = OWNED;
    }
    m_size = needed;
    std::memcpy(m_data + m_position, buffer, static_cast<size_t>(count));
    m_position = needed;
    return count;
}

uint64_t MemStream::Seek(int64_t offset, int32_t origin)
{
    uint64_t target;
    switch (origin) {
    case SEEK_ORIGIN_BEGIN: target = static_cast<uint64_t>(offset); break;
    case SEEK_ORIGIN_CURRENT: target = m_position + static_cast<uint64_t>(offset); break;
    case SEEK_ORIGIN_END: target = m_size + static_cast<uint64_t>(offset); break;
    default: return m_position;
    }
    m_position = target > m_size ? m_size : target;
    return m_position;
}

} // namespace Orvane::Core
