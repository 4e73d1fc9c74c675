#pragma once
// The instance buffers that a cloner (or a rigid-body or particle node) provides for the
// children it renders, and the clone transform of the instance set. The buffers are
// borrowed from the device's render-target cache by whoever fills the record and given
// back by that holder; the record itself is a plain value, copied whole when a node saves
// and restores the render context's copy around its children.

#include "Core/Math/Matrix.h"

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

struct CloneInstanceData {
    // The buffer slots, in record order.
    enum Slot : uint32_t {
        kTransforms,                 // 64 bytes per instance, counter kind; "CLONETRANSFORMBUFFER"
        kInverseTransposeTransforms, // 64 bytes; "CLONETRANSFORMINVERSETRANSPOSEBUFFER"
        kColours,                    // 16 bytes, optional; "CLONECOLOURBUFFER"
        kUVs,                        // 16 bytes; "CLONEUVBUFFER"
        kCounts,                     // 4 elements of 4 bytes; "CLONECOUNTBUFFER"
        kPreviousTransforms,         // 64 bytes, optional; "CLONEPREVIOUSTRANSFORMBUFFER"
        kInstanceWords0,             // 4 bytes per instance
        kInstanceWords1,             // 4 bytes per instance
        kSlotCount
    };

    CloneInstanceData() { Init(); }

    // Three identity matrices, every slot null, count 0. Init is the construction form,
    // Reset the reuse form.
    void Init();
    void Reset() { Init(); }

    // Borrows the buffers for `count` instances unless the transform buffer is already
    // there (then nothing changes, whatever the count): the transforms (counter reset to
    // 0), their inverse transposes, a per-instance word, the colours when asked, the UVs,
    // the previous transforms when asked, a second per-instance word and the count buffer.
    // Without a device or cache the slots stay null; a buffer the cache cannot make leaves
    // its slot null.
    void AllocateBuffers(uint32_t count, bool withColours, bool withPreviousTransforms);
    // Gives every held buffer back to the cache and clears its slot; the matrices become
    // identity; the count is kept.
    void ReleaseBuffers();

    D3D11::StructuredBuffer* GetBuffer(Slot slot) const { return m_buffers[slot]; }

    Core::Matrix4 m_cloneTransform;                 // "CLONETRANSFORM"
    Core::Matrix4 m_previousCloneTransform;         // "CLONEPREVIOUSTRANSFORM"
    Core::Matrix4 m_cloneTransformInverseTranspose; // "CLONETRANSFORMINVERSETRANSPOSE"
    D3D11::StructuredBuffer* m_buffers[kSlotCount];
    uint32_t m_count;
};

} // namespace Orvane::Fwd
