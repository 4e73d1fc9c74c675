#pragma once
// The record an object deformer receives and hands back: the deform context's current mesh
// buffers and materials, built just before each deformer call. A deformer may deform the
// buffers in place or put other buffers in the record (borrowed from the render-target
// cache); taking the record back then moves the new buffers into the deform context and
// gives the replaced ones back.

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}
namespace Orvane::OrvaneResource {
class Material;
}

namespace Orvane::Fwd {

class ObjectLayer;
struct ObjectDeformContext;

struct DeformState {
    using Buffer = D3D11::StructuredBuffer;
    // Room for material pointers in the record.
    static constexpr uint32_t kMaxMaterials = 64;

    Buffer* m_positions = nullptr;
    Buffer* m_vertexNormals = nullptr;
    Buffer* m_vertexUVs = nullptr;
    Buffer* m_vertexColours = nullptr;
    Buffer* m_vertexChunkIndices = nullptr;
    Buffer* m_chunkCentres = nullptr;
    Buffer* m_further[2] = {nullptr, nullptr}; // handed out empty, never read back
    Buffer* m_vertexCountBuffer = nullptr;
    Buffer* m_polygonCountBuffer = nullptr;
    Buffer* m_polygonOffsetCounts = nullptr;
    Buffer* m_polygonIndices = nullptr;
    Buffer* m_polygonMaterialIndices = nullptr;
    Buffer* m_polygonSmoothGroups = nullptr;
    Buffer* m_polygonUVs[2] = {nullptr, nullptr};
    OrvaneResource::Material* m_materials[kMaxMaterials] = {};
    uint32_t m_polygonCount = 0;  // elements of the polygon offset/count list
    uint32_t m_vertexCount = 0;   // elements of the positions
    uint32_t m_materialCount = 0;
    int32_t m_materialSlotValue = 0;

    // The record of the deform context's slots; the chunk slots fall back to the layer's
    // (when one is given). At most the first 64 materials.
    static DeformState FromContext(const ObjectDeformContext& deform, const ObjectLayer* layer);
};

// What taking a record back changed.
struct DeformTakeBack {
    bool m_topologyChanged = false; // the polygon corner indices or a corner UV set changed
};

// Takes a record back into the deform context: every buffer that differs from its slot
// replaces it, the slot's old buffer going back to the render-target cache unless it is the
// layer's own for that slot (or empty); the material slot value is copied; materials from
// the context's count up to the record's are appended and the count taken. A record can
// name at most 64 materials: a larger count keeps what the record holds, with a warning
// logged once. A changed corner index list also sets m_useIndexCountBuffer.
DeformTakeBack TakeBackDeformState(ObjectDeformContext& deform, const DeformState& state, const ObjectLayer* layer);

} // namespace Orvane::Fwd
