#pragma once
// Fixed-size slots handed out from large chunks, so that many small records of one
// size are allocated and freed without the general heap. Each chunk keeps a stack of
// its free slot indices; chunks with free slots are chained into a free list.
// Chunks are given back only when the pool is destroyed. Pools are shared by
// reference count; the pool has no lock (main thread only).

#include "Core/System/RefCounter.h"

#include <cstdint>

namespace Orvane::Core {

class MemoryPoolAllocator : public RefCounter {
public:
    MemoryPoolAllocator(uint32_t allocSize, uint32_t numAllocsPerBlock);
    ~MemoryPoolAllocator() override;

    MemoryPoolAllocator(const MemoryPoolAllocator&) = delete;
    MemoryPoolAllocator& operator=(const MemoryPoolAllocator&) = delete;

    // The address of a free slot; a new chunk is added when none is free. Fresh
    // chunks are filled with 0xBA; freed slots are not refilled.
    void* Allocate();
    // Gives the slot back. An address in no chunk, or a surplus free, is reported
    // and changes nothing.
    void Free(void* address);

private:
    struct Block {
        uint8_t* m_memory;
        uint32_t* m_freeIndices;
        uint32_t m_numFree;
        Block* m_next;
        Block* m_nextFree;
    };

    void AddBlock();

    Block* m_blocks;
    Block* m_blockFreeList;
    uint32_t m_allocSize;
    uint32_t m_numAllocsPerBlock;
};

} // namespace Orvane::Core
