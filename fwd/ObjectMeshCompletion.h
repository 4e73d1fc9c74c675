#pragma once
// What an object node keeps for the second half of its mesh update: the buffers that
// outlive a draw (the cleanup job and the previous positions), the extra mesh parts for
// materials that deformers add, the topology generator of its edge lines and the draw-call
// generator of its regenerated topology. Each part gives back or frees what it holds when
// the node goes away. Main thread only.

#include "Core/System/DynamicArray.h"
#include "fwd/DeformerTopologyGenerator.h"
#include "fwd/ObjectDeformerCleanupJob.h"

#include <cstdint>

namespace Orvane::D3D11 {
class GenerateDrawCall;
}

namespace Orvane::Fwd {

class Mesh;
class ObjectLayer;

// Mesh parts for material indices past the layer's own parts. Parts in use are drawn after
// the layer's; at the start of every preparation they move to the free list, from which
// the next update takes them again (the most recently freed first).
class ObjectExtraMeshes {
public:
    ObjectExtraMeshes() = default;
    // Deletes the parts of both lists.
    ~ObjectExtraMeshes();
    ObjectExtraMeshes(const ObjectExtraMeshes&) = delete;
    ObjectExtraMeshes& operator=(const ObjectExtraMeshes&) = delete;

    // Every part in use to the free list.
    void Recycle();
    // A free part (the last freed) or a new one with a fresh one-triangle mesh geometry of
    // its GPU data; it is put in use for the layer. The caller sets material and part index.
    Mesh* Take(ObjectLayer* layer);

    uint32_t GetCount() const { return m_inUse.GetCount(); }
    Mesh* Get(uint32_t index) const { return index < m_inUse.GetCount() ? *m_inUse.At(index) : nullptr; }
    uint32_t GetFreeCount() const { return m_free.GetCount(); }

private:
    Core::DynamicArray<Mesh*> m_inUse;
    Core::DynamicArray<Mesh*> m_free;
};

struct ObjectMeshCompletionState {
    ObjectMeshCompletionState() = default;
    // Releases the draw-call generator; the members give back the rest.
    ~ObjectMeshCompletionState();
    ObjectMeshCompletionState(const ObjectMeshCompletionState&) = delete;
    ObjectMeshCompletionState& operator=(const ObjectMeshCompletionState&) = delete;

    DeformBufferOwner m_buffers;  // cleanup job and previous positions
    ObjectExtraMeshes m_extraMeshes;
    DeformerTopologyGenerator m_topologyGenerator; // edge lines
    D3D11::GenerateDrawCall* m_drawCallGenerator = nullptr; // made on the first regeneration
};

} // namespace Orvane::Fwd
