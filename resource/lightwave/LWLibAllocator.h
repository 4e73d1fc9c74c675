#pragma once
// The arena from which the LightWave object reader takes all of its memory.
//
// One instance at a time, process-wide: the object load constructs it right before
// ReadLwoFile and destroys it after the parsed file has been converted and freed, so
// the whole model is released in one pass over the blocks. Allocate bumps a pointer
// inside 256 KiB blocks (larger requests get a block of their own); Free gives nothing
// back. Main thread only; one LightWave read at a time.

#include "Core/System/DynamicArray.h"

#include <cstdint>

namespace Orvane::OrvaneResource {

class LWLibAllocator {
public:
    LWLibAllocator();
    ~LWLibAllocator();
    LWLibAllocator(const LWLibAllocator&) = delete;
    LWLibAllocator& operator=(const LWLibAllocator&) = delete;

    static LWLibAllocator* GetInstance() { return m_instance; }

    // Uninitialised memory of size bytes, 8-byte aligned (the records hold pointers).
    // Null when there is no instance or the size is negative.
    static void* Allocate(int32_t size);
    // Nothing is returned to the arena; it checks only that an instance exists.
    static void Free(void* memory);

    // Block sizes follow the requests: 262,144 bytes, or the request rounded up to a
    // multiple of 4 when it is larger.
    static constexpr uint32_t kBlockBytes = 262144;

    uint32_t GetBlockCount() const { return m_blocks.GetCount(); }
    // Capacity and used bytes of a block, in creation order.
    uint32_t GetBlockCapacity(uint32_t index) const;
    uint32_t GetBlockUsed(uint32_t index) const;

private:
    struct Block {
        uint32_t* m_buffer = nullptr;
        uint32_t m_used = 0;     // words
        uint32_t m_capacity = 0; // words
    };

    Block* AddBlock(uint32_t size);

    static LWLibAllocator* m_instance;
    Core::DynamicArray<Block*> m_blocks;
};

} // namespace Orvane::OrvaneResource
