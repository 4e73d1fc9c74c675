#include "Core/Renderer/BaseNode.h"

#include "Core/System/Log.h"
#include "Core/System/MemoryPoolAllocator.h"

namespace Orvane::Core {

namespace {

constexpr const char* kModule = "System\\BaseNode";

// The single-precision millionth, as the activity tests have always used it.
constexpr double kActiveEpsilon = static_cast<double>(1e-6f);

// Takes a reference to the pool, creating it when it does not exist yet.
void AcquirePool(MemoryPoolAllocator*& pool, uint32_t slotSize, uint32_t slotsPerChunk)
{
    if (pool)
        pool->AddRef();
    else
        pool = new MemoryPoolAllocator(slotSize, slotsPerChunk);
}

void ReleasePool(MemoryPoolAllocator*& pool)
{
    if (pool && pool->Release() == 0)
        pool = nullptr;
}

} // namespace

MemoryPoolAllocator* BaseNode::s_nodePool = nullptr;
MemoryPoolAllocator* BaseNode::s_smallPool = nullptr;
MemoryPoolAllocator* BaseNode::s_mediumPool = nullptr;

BaseNode::BaseNode()
{
    AcquirePool(s_nodePool, 4096, 256);
    AcquirePool(s_smallPool, 136, 8192);
    AcquirePool(s_mediumPool, 648, 8192);
}

BaseNode::~BaseNode()
{
    ReleasePool(s_nodePool);
    ReleasePool(s_smallPool);
    ReleasePool(s_mediumPool);
}

bool BaseNode::IsKindOf(uint64_t) const { return false; }

uint64_t BaseNode::GetTypeId() const { return 1; }

Envelope* BaseNode::FindEnvelope(const char*) { return nullptr; }

NodeInput* BaseNode::FindInput(const char*) { return nullptr; }

BaseNode* BaseNode::CreateClone()
{
    ORV_FAIL(kModule) << "Error: should never fall through to Core::BaseNode::CreateClone()";
    return nullptr;
}

void BaseNode::AdoptInputTypes(BaseNode*) {}

bool BaseNode::IsActiveAt(double localTime) const
{
    const uint32_t count = m_timeBars.GetCount();
    if (count == 0)
        return localTime >= -kActiveEpsilon && localTime < (m_endTime - m_startTime) - kActiveEpsilon;

    const double a = localTime + m_startTime;
    for (uint32_t i = 0; i < count; ++i) {
        const TimeBar& bar = m_timeBars.At(i);
        if (a >= bar.m_start - kActiveEpsilon && a < bar.m_end - kActiveEpsilon)
            return true;
    }
    return false;
}

} // namespace Orvane::Core
