#include "resource/lightwave/LWLibAllocator.h"

#include "Core/System/Log.h"

namespace Orvane::OrvaneResource {
namespace {
constexpr const char* kModule = "orvane-resource\\lightwave\\LWLibAllocator";
}

LWLibAllocator* LWLibAllocator::m_instance = nullptr;

LWLibAllocator::LWLibAllocator()
{
    ORV_ASSERT(kModule, m_instance == 0);
    m_instance = this;
}

LWLibAllocator::~LWLibAllocator()
{
    ORV_ASSERT(kModule, m_instance == this);
    for (uint32_t i = 0; i < m_blocks.GetCount(); ++i) {
        Block* block = *m_blocks.At(i);
        delete[] block->m_buffer;
        delete block;
    }
    m_blocks.Clear();
    if (m_instance == this)
        m_instance = nullptr;
    m_blocks.Free();
}

void* LWLibAllocator::Allocate(int32_t size)
{
    ORV_ASSERT(kModule, LWLibAllocator::GetInstance());
    LWLibAllocator* self = m_instance;
    if (self == nullptr || size < 0)
        return nullptr;
    const uint32_t words = (static_cast<uint32_t>(size) + 3u) / 4u;
    // Allocations start on an even word so that records holding pointers are aligned.
    Block* chosen = nullptr;
    uint32_t start = 0;
    for (uint32_t i = 0; i < self->m_blocks.GetCount() && chosen == nullptr; ++i) {
        Block* block = *self->m_blocks.At(i);
        const uint32_t aligned = (block->m_used + 1u) & ~1u;
        if (aligned <= block->m_capacity && block->m_capacity - aligned >= words) {
            chosen = block;
            start = aligned;
        }
    }
    if (chosen == nullptr) {
        chosen = self->AddBlock(static_cast<uint32_t>(size));
        start = 0;
    }
    chosen->m_used = start + words;
    return chosen->m_buffer + start;
}

void LWLibAllocator::Free(void* /*memory*/)
{
    ORV_ASSERT(kModule, LWLibAllocator::GetInstance());
}

LWLibAllocator::Block* LWLibAllocator::AddBlock(uint32_t size)
{
    const uint32_t bytes = size <= kBlockBytes ? kBlockBytes : ((size + 3u) & ~3u);
    Block* block = new Block;
    block->m_capacity = bytes / 4u;
    block->m_buffer = new uint32_t[block->m_capacity];
    m_blocks.PushBack(block);
    return block;
}

uint32_t LWLibAllocator::GetBlockCapacity(uint32_t index) const
{
    return index < m_blocks.GetCount() ? (*m_blocks.At(index))->m_capacity * 4u : 0u;
}

uint32_t LWLibAllocator::GetBlockUsed(uint32_t index) const
{
    return index < m_blocks.GetCount() ? (*m_blocks.At(index))->m_used * 4u : 0u;
}

} // namespace Orvane::OrvaneResource
