#pragma once
// A growing byte buffer of LightWave (LWO2) data with a stack of open chunks: each chunk
// is begun with its ID and a placeholder size, and its size (data bytes, without the ID
// and size fields) is written in when it is closed; an odd size is followed by one pad
// byte. Chunks nest. All values are written big-endian.

#include "Core/System/DynamicArray.h"

#include <cstdint>

namespace Orvane::OrvaneResource {

class LwoChunkBuffer {
public:
    struct ChunkEntry {
        uint32_t m_chunkId = 0;
        uint32_t m_offset = 0; // where the chunk's ID was written
    };

    void BeginChunk(uint32_t id);
    // Closes the most recent chunk; answers the remaining depth (0 and an assertion when
    // no chunk is open).
    uint32_t EndChunk();

    void WriteU4(uint32_t value);
    void WriteID4(uint32_t id) { WriteU4(id); }
    void WriteU2(uint16_t value);
    void WriteF4(float value);
    // Two bytes below 0xFF00, else 0xFF and the index's low 24 bits.
    void WriteVX(uint32_t index);
    // The text, a zero byte, and a pad byte when that total is odd; null writes two zeros.
    void WriteS0(const char* text);
    void WriteBytes(const uint8_t* data, uint32_t count);

    const uint8_t* GetData() const { return m_data.GetBuffer(); }
    uint32_t GetSize() const { return m_data.GetCount(); }
    uint32_t GetDepth() const { return m_chunkStack.GetCount(); }

private:
    void WriteByte(uint8_t value) { m_data.PushBack(value); }

    Core::DynamicArray<uint8_t> m_data;
    Core::DynamicArray<ChunkEntry> m_chunkStack;
};

} // namespace Orvane::OrvaneResource
