#pragma once
// The post-render job through which a mesh-producing node gives back the GPU buffers it
// borrowed from the render-target cache while deforming its mesh, and keeps this frame's
// deformed positions for the next frame.
//
// Three lists, filled while the node prepares its mesh and emptied when the job runs in
// the post-render phase of the same frame:
//  - temporaries: structured buffers given back to the cache;
//  - raw temporaries: raw buffers given back to the cache;
//  - slot swaps: (address of a buffer slot, buffer) pairs; running a swap gives back what
//    the slot holds and puts the new buffer into it (the previous-positions slot of the
//    owner, so that last frame's positions go back and this frame's stay borrowed).
//
// A slot swap names a slot inside its owner, and a queued job can outlive the owner (the
// render manager keeps a usage, and with it a reference, until the next frame). Owners
// therefore hold their job and their previous-positions slot through DeformBufferOwner,
// whose destructor cancels the job's pending swaps and gives every buffer the job or the
// slot still holds back.
// Main thread only.

#include "Core/System/DynamicArray.h"
#include "fwd/RenderJob.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RawBuffer;
class StructuredBuffer;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class RenderContext;
class RenderManager;

class ObjectDeformerCleanupJob : public RenderJob {
public:
    struct SlotSwap {
        D3D11::StructuredBuffer** m_slot = nullptr;
        D3D11::StructuredBuffer* m_buffer = nullptr;
    };

    ObjectDeformerCleanupJob();
    // Frees the three lists; anything still in them is given back first.
    ~ObjectDeformerCleanupJob() override;

    // A queued job holds a reference on itself for each queue entry, so that the render
    // manager's lists never name a job its owner has already released.
    void AddUsage() override;
    uint32_t ReleaseUsage() override;

    // Runs the slot swaps in order, then gives back the temporaries and raw temporaries.
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    // Null entries are ignored.
    void AddTemporary(D3D11::StructuredBuffer* buffer);
    void AddRawTemporary(D3D11::RawBuffer* buffer);
    void AddSlotSwap(D3D11::StructuredBuffer** slot, D3D11::StructuredBuffer* buffer);

    // Gives back whatever the temporaries still hold and empties them (before the job is
    // queued anew: a job released without having run leaves nothing locked behind).
    void GiveBackTemporaries();
    // Drops every pending swap into the slot, giving its buffer back; the slot itself is
    // not touched. For an owner that goes away with the job still queued.
    void CancelSlotSwaps(D3D11::StructuredBuffer* const* slot);
    // Every list given back and emptied, every swap cancelled.
    void GiveBackAll();

    uint32_t GetTemporaryCount() const { return m_temporaries.GetCount(); }
    uint32_t GetRawTemporaryCount() const { return m_rawTemporaries.GetCount(); }
    uint32_t GetSlotSwapCount() const { return m_slotSwaps.GetCount(); }
    D3D11::StructuredBuffer* GetTemporary(uint32_t index) const
    {
        return index < m_temporaries.GetCount() ? *m_temporaries.At(index) : nullptr;
    }
    const SlotSwap* GetSlotSwap(uint32_t index) const
    {
        return index < m_slotSwaps.GetCount() ? m_slotSwaps.At(index) : nullptr;
    }
    // Whether the buffer is among the temporaries.
    bool HasTemporary(const D3D11::StructuredBuffer* buffer) const;

private:
    Core::DynamicArray<D3D11::StructuredBuffer*> m_temporaries;
    Core::DynamicArray<D3D11::RawBuffer*> m_rawTemporaries;
    Core::DynamicArray<SlotSwap> m_slotSwaps;
};

// What a node that deforms meshes keeps across frames: its cleanup job (made on first use)
// and its previous-positions slot (the deformed positions of its last draw, borrowed from
// the cache until the next draw's swap replaces them). The destructor makes the owner's
// going away safe while its job is still queued: the job's swaps into the slot are
// cancelled, the job's buffers and the slot's buffer are given back, and the job's
// reference released.
class DeformBufferOwner {
public:
    DeformBufferOwner() = default;
    ~DeformBufferOwner();
    DeformBufferOwner(const DeformBufferOwner&) = delete;
    DeformBufferOwner& operator=(const DeformBufferOwner&) = delete;

    // The job, made when missing.
    ObjectDeformerCleanupJob* GetJob();
    ObjectDeformerCleanupJob* FindJob() const { return m_job; }
    // The job, made when missing and, when not queued yet this frame (usage 0), queued as a
    // post-render job with its temporaries emptied.
    ObjectDeformerCleanupJob* QueueJob(RenderContext& context, RenderManager& renderManager);
    // Swaps the buffer into the previous-positions slot when the job runs.
    void KeepPositions(D3D11::StructuredBuffer* positions);

    D3D11::StructuredBuffer* GetPreviousPositions() const { return m_previousPositions; }
    D3D11::StructuredBuffer** GetPreviousPositionsSlot() { return &m_previousPositions; }

private:
    ObjectDeformerCleanupJob* m_job = nullptr; // a reference held
    D3D11::StructuredBuffer* m_previousPositions = nullptr;
};

} // namespace Orvane::Fwd
