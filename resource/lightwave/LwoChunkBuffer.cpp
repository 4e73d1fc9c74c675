#include "resource/lightwave/LwoChunkBuffer.h"

#include "Core/System/Log.h"

#include <cstring>

namespace Orvane::OrvaneResource {
namespace {
constexpr const char* kModule = "orvane-resource\\lightwave\\LwoChunkBuffer";
}

void LwoChunkBuffer::BeginChunk(uint32_t id)
{
    ChunkEntry entry;
    entry.m_chunkId = id;
    entry.m_offset = m_data.GetCount();
    WriteU4(id);
    WriteU4(0);
    m_chunkStack.PushBack(entry);
}

uint32_t LwoChunkBuffer::EndChunk()
{
    if (m_chunkStack.GetCount() == 0) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_chunkStack.size() > 0") << "no open chunk to close";
        return 0;
    }
    const ChunkEntry stack = *m_chunkStack.At(m_chunkStack.GetCount() - 1);
    uint8_t* data = m_data.GetBuffer();
    const uint32_t checkId = (static_cast<uint32_t>(data[stack.m_offset]) << 24) |
                             (static_cast<uint32_t>(data[stack.m_offset + 1]) << 16) |
                             (static_cast<uint32_t>(data[stack.m_offset + 2]) << 8) |
                             static_cast<uint32_t>(data[stack.m_offset + 3]);
    ORV_ASSERT(kModule, checkId == stack.m_chunkId);
    const int64_t chunkSize = static_cast<int64_t>(m_data.GetCount()) - stack.m_offset - 8;
    ORV_ASSERT(kModule, chunkSize >= 0);
    if (chunkSize >= 0) {
        const uint32_t size = static_cast<uint32_t>(chunkSize);
        data[stack.m_offset + 4] = static_cast<uint8_t>(size >> 24);
        data[stack.m_offset + 5] = static_cast<uint8_t>(size >> 16);
        data[stack.m_offset + 6] = static_cast<uint8_t>(size >> 8);
        data[stack.m_offset + 7] = static_cast<uint8_t>(size);
        if ((size & 1u) != 0)
            WriteByte(0);
    }
    // The growable array has no pop: a reserve one entry short keeps the rest.
    m_chunkStack.Reserve(m_chunkStack.GetCount() - 1);
    return m_chunkStack.GetCount();
}

void LwoChunkBuffer::WriteU4(uint32_t value)
{
    WriteByte(static_cast<uint8_t>(value >> 24));
    WriteByte(static_cast<uint8_t>(value >> 16));
    WriteByte(static_cast<uint8_t>(value >> 8));
    WriteByte(static_cast<uint8_t>(value));
}

void LwoChunkBuffer::WriteU2(uint16_t value)
{
    WriteByte(static_cast<uint8_t>(value >> 8));
    WriteByte(static_cast<uint8_t>(value));
}

void LwoChunkBuffer::WriteF4(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    WriteU4(bits);
}

void LwoChunkBuffer::WriteVX(uint32_t index)
{
    if (index > 0xFEFFu) {
        WriteByte(0xFF);
        WriteByte(static_cast<uint8_t>(index >> 16));
        WriteByte(static_cast<uint8_t>(index >> 8));
        WriteByte(static_cast<uint8_t>(index));
    } else {
        WriteU2(static_cast<uint16_t>(index));
    }
}

void LwoChunkBuffer::WriteS0(const char* text)
{
    size_t length = 0;
    if (text != nullptr) {
        length = std::strlen(text);
        WriteBytes(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(length));
    }
    WriteByte(0);
    if (((length + 1) & 1u) != 0)
        WriteByte(0);
}

void LwoChunkBuffer::WriteBytes(const uint8_t* data, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        WriteByte(data[i]);
}

} // namespace Orvane::OrvaneResource
