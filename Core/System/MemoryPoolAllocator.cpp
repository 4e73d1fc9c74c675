#include "Core/System/MemoryPoolAllocator.h"

#include "Core/System/Log.h"

#include <cstddef>
#include <cstring>

namespace Orvane::Core {

namespace {
constexpr const char* kModule = "System\\MemoryPoolAllocator";
constexpr uint8_t kFreshFill = 0xBA;
constexpr uint32_t kTakenIndex = 0xFFFFFFFFu;
} // namespace

MemoryPoolAllocator::MemoryPoolAllocator(uint32_t allocSize, uint32_t numAllocsPerBlock)
    : m_blocks(nullptr)
    , m_blockFreeList(nullptr)
    , m_allocSize(allocSize)
    , m_numAllocsPerBlock(numAllocsPerBlock)
{
}

MemoryPoolAllocator::~MemoryPoolAllocator()
{
    Block* block = m_blocks;
    while (block) {
        Block* next = block->m_next;
        delete[] block->m_memory;
        delete[] block->m_freeIndices;
        delete block;
        block = next;
    }
}

void MemoryPoolAllocator::AddBlock()
{
    const std::size_t bytes = static_cast<std::size_t>(m_allocSize) * m_numAllocsPerBlock;
    Block* block = new Block;
    block->m_memory = new uint8_t[bytes];
    std::memset(block->m_memory, kFreshFill, bytes);
    block->m_freeIndices = new uint32_t[m_numAllocsPerBlock];
    for (uint32_t i = 0; i < m_numAllocsPerBlock; ++i)
        block->m_freeIndices[i] = i;
    block->m_numFree = m_numAllocsPerBlock;
    block->m_next = m_blocks;
    block->m_nextFree = nullptr;
    m_blocks = block;
    m_blockFreeList = block;
}

void* MemoryPoolAllocator::Allocate()
{
    if (!m_blockFreeList)
        AddBlock();

    ORV_ASSERT_AT(kModule, 68, m_blockFreeList);
    if (!m_blockFreeList)
        return nullptr;
    ORV_ASSERT_AT(kModule, 69, m_blockFreeList->m_numFree);
    if (!m_blockFreeList->m_numFree)
        return nullptr;

    Block* block = m_blockFreeList;
    const int64_t allocIdx = block->m_freeIndices[0];
    ORV_ASSERT_AT(kModule, 72, allocIdx >= 0 && allocIdx < m_numAllocsPerBlock);
    if (!(allocIdx >= 0 && allocIdx < m_numAllocsPerBlock))
        return nullptr;

    block->m_freeIndices[0] = kTakenIndex;
    --block->m_numFree;
    if (block->m_numFree > 0) {
        // The last free index moves to the front of the stack.
        block->m_freeIndices[0] = block->m_freeIndices[block->m_numFree];
        block->m_freeIndices[block->m_numFree] = kTakenIndex;
    } else {
        m_blockFreeList = block->m_nextFree;
        block->m_nextFree = nullptr;
    }

    void* rslt = block->m_memory + static_cast<std::size_t>(allocIdx) * m_allocSize;
    ORV_ASSERT_AT(kModule, 99, rslt);
    return rslt;
}

void MemoryPoolAllocator::Free(void* address)
{
    const uint8_t* p = static_cast<const uint8_t*>(address);
    const std::size_t blockBytes = static_cast<std::size_t>(m_allocSize) * m_numAllocsPerBlock;
    bool found = false;
    for (Block* block = m_blocks; block; block = block->m_next) {
        const uintptr_t start = reinterpret_cast<uintptr_t>(block->m_memory);
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        if (at < start || at - start >= blockBytes)
            continue;
        found = true;

        const std::size_t allocIndex = (at - start) / m_allocSize;
        ORV_ASSERT_AT(kModule, 120, allocIndex < m_numAllocsPerBlock);
        if (!(allocIndex < m_numAllocsPerBlock))
            return;
        // Checked before the index is stored: a chunk that already has all its slots
        // free has no room left in its index stack.
        ORV_ASSERT_AT(kModule, 135, block->m_numFree < m_numAllocsPerBlock);
        if (!(block->m_numFree < m_numAllocsPerBlock))
            return;

        const bool wasFull = block->m_numFree == 0;
        block->m_freeIndices[block->m_numFree] = static_cast<uint32_t>(allocIndex);
        ++block->m_numFree;
        if (wasFull) {
            block->m_nextFree = m_blockFreeList;
            m_blockFreeList = block;
        }
        break;
    }
    ORV_ASSERT_AT(kModule, 155, found);
}

} // namespace Orvane::Core
