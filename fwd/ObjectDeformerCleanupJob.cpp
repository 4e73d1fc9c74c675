#include "fwd/ObjectDeformerCleanupJob.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/RenderManager.h"

#include <vector>

namespace Orvane::Fwd {

namespace {

D3D11::RenderTargetCache* CleanupCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

void CleanupGiveBack(D3D11::StructuredBuffer* buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = CleanupCache())
            cache->UnlockStructuredBuffer(buffer);
}

void CleanupGiveBack(D3D11::RawBuffer* buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = CleanupCache())
            cache->UnlockRawBuffer(buffer);
}

} // namespace

// --- the job ---------------------------------------------------------------------------

ObjectDeformerCleanupJob::ObjectDeformerCleanupJob() = default;

ObjectDeformerCleanupJob::~ObjectDeformerCleanupJob()
{
    // Swaps still pending name slots whose owners cancelled them or are still alive; their
    // buffers were never installed, so they go back with the temporaries.
    GiveBackAll();
}

void ObjectDeformerCleanupJob::AddUsage()
{
    AddRef();
    RenderJob::AddUsage();
}

uint32_t ObjectDeformerCleanupJob::ReleaseUsage()
{
    if (m_usageRefCount == 0)
        return RenderJob::ReleaseUsage(); // reports the misuse
    const uint32_t left = RenderJob::ReleaseUsage();
    Release(); // may be the last reference: nothing of the job is touched after it
    return left;
}

void ObjectDeformerCleanupJob::Execute(RenderContext&, RenderManager&)
{
    for (uint32_t i = 0; i < m_slotSwaps.GetCount(); ++i) {
        SlotSwap& swap = *m_slotSwaps.At(i);
        if (!swap.m_slot)
            continue;
        if (*swap.m_slot && *swap.m_slot != swap.m_buffer)
            CleanupGiveBack(*swap.m_slot);
        *swap.m_slot = swap.m_buffer;
    }
    m_slotSwaps.Clear();
    GiveBackTemporaries();
    for (uint32_t i = 0; i < m_rawTemporaries.GetCount(); ++i) {
        CleanupGiveBack(*m_rawTemporaries.At(i));
        *m_rawTemporaries.At(i) = nullptr;
    }
    m_rawTemporaries.Clear();
}

void ObjectDeformerCleanupJob::AddTemporary(D3D11::StructuredBuffer* buffer)
{
    if (buffer)
        m_temporaries.PushBack(buffer);
}

void ObjectDeformerCleanupJob::AddRawTemporary(D3D11::RawBuffer* buffer)
{
    if (buffer)
        m_rawTemporaries.PushBack(buffer);
}

void ObjectDeformerCleanupJob::AddSlotSwap(D3D11::StructuredBuffer** slot, D3D11::StructuredBuffer* buffer)
{
    if (slot)
        m_slotSwaps.PushBack(SlotSwap{slot, buffer});
}

void ObjectDeformerCleanupJob::GiveBackTemporaries()
{
    for (uint32_t i = 0; i < m_temporaries.GetCount(); ++i) {
        CleanupGiveBack(*m_temporaries.At(i));
        *m_temporaries.At(i) = nullptr;
    }
    m_temporaries.Clear();
}

void ObjectDeformerCleanupJob::CancelSlotSwaps(D3D11::StructuredBuffer* const* slot)
{
    std::vector<SlotSwap> kept;
    for (uint32_t i = 0; i < m_slotSwaps.GetCount(); ++i) {
        const SlotSwap swap = *m_slotSwaps.At(i);
        if (swap.m_slot == slot)
            CleanupGiveBack(swap.m_buffer);
        else
            kept.push_back(swap);
    }
    m_slotSwaps.Clear();
    for (const SlotSwap& swap : kept)
        m_slotSwaps.PushBack(swap);
}

void ObjectDeformerCleanupJob::GiveBackAll()
{
    for (uint32_t i = 0; i < m_slotSwaps.GetCount(); ++i)
        CleanupGiveBack(m_slotSwaps.At(i)->m_buffer);
    m_slotSwaps.Clear();
    GiveBackTemporaries();
    for (uint32_t i = 0; i < m_rawTemporaries.GetCount(); ++i)
        CleanupGiveBack(*m_rawTemporaries.At(i));
    m_rawTemporaries.Clear();
}

bool ObjectDeformerCleanupJob::HasTemporary(const D3D11::StructuredBuffer* buffer) const
{
    for (uint32_t i = 0; i < m_temporaries.GetCount(); ++i)
        if (*m_temporaries.At(i) == buffer)
            return true;
    return false;
}

// --- the owner's side --------------------------------------------------------------------

DeformBufferOwner::~DeformBufferOwner()
{
    if (m_job) {
        m_job->CancelSlotSwaps(&m_previousPositions);
        m_job->GiveBackAll();
        m_job->Release();
        m_job = nullptr;
    }
    CleanupGiveBack(m_previousPositions);
    m_previousPositions = nullptr;
}

ObjectDeformerCleanupJob* DeformBufferOwner::GetJob()
{
    if (!m_job)
        m_job = new ObjectDeformerCleanupJob();
    return m_job;
}

ObjectDeformerCleanupJob* DeformBufferOwner::QueueJob(RenderContext& context, RenderManager& renderManager)
{
    ObjectDeformerCleanupJob* job = GetJob();
    if (job->m_usageRefCount == 0) {
        job->GiveBackTemporaries();
        renderManager.AddPostRenderJob(context, job);
    }
    return job;
}

void DeformBufferOwner::KeepPositions(D3D11::StructuredBuffer* positions)
{
    GetJob()->AddSlotSwap(&m_previousPositions, positions);
}

} // namespace Orvane::Fwd
