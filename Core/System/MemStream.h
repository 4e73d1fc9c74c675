#pragma once
// A stream over one contiguous buffer in memory: a reading view over bytes that exist
// already (an archive entry decompressed into memory, a file read whole) or a growable
// buffer that writers fill. Its type code 1 tells a caller that the whole content lies
// in memory and can be parsed in place through GetData.

#include "Core/System/Stream.h"

namespace Orvane::Core {

class MemStream : public Stream {
public:
    // Ownership value that hands a buffer over to the stream.
    static constexpr int32_t OWNED = 1;

    MemStream() = default;
    ~MemStream() override;
    MemStream(const MemStream&) = delete;
    MemStream& operator=(const MemStream&) = delete;

    // The stream now reads the buffer: size and capacity become the length, position 0.
    // Ownership 1 hands the buffer (allocated with new uint8_t[]) over to the stream;
    // any other value borrows it. A buffer the stream owned before is released first.
    bool Attach(void* buffer, uint64_t length, int32_t ownership);
    // Releases an owned buffer and empties the stream.
    void Reset();
    uint8_t* GetData() const { return m_data; }
    uint64_t GetCapacity() const { return m_capacity; }
    bool OwnsData() const { return m_ownership == OWNED; }

    int32_t GetStreamType() const override { return STREAM_TYPE_MEMORY; }
    uint64_t Read(void* buffer, uint64_t count) override;
    uint64_t Write(const void* buffer, uint64_t count) override;
    uint64_t GetSize() override { return m_size; }
    uint64_t Tell() override { return m_position; }
    // Clamped move: a target past the size (a negative one wraps around) lands at the size.
    uint64_t Seek(int64_t offset, int32_t origin) override;

private:
    uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
    int32_t m_ownership = 0;
    uint64_t m_capacity = 0;
};

} // namespace Orvane::Core
