#pragma once
// One connected object as an object node input hands it to a node that works on other
// nodes' geometry (rigid bodies, cloners, emitters, deformers, bakers, voxelisers): its
// transforms, counts, GPU buffers after deformation, bounds, colour and up to 32 material
// descriptions. The record only refers to GPU buffers and textures; it owns none of them.
// Consumers keep records as locals or members and fill them through
// ObjectNodeInput::GetObjectRenderData.

#include "Core/Math/Matrix.h"
#include "resource/MaterialDescription.h"

#include <cstdint>

namespace Orvane::Core {
class BaseTexture;
}
namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

struct ObjectRenderData {
    using Buffer = D3D11::StructuredBuffer;
    static constexpr uint32_t kMaxMaterials = 32;
    static constexpr uint32_t kUVSetCount = 4;

    // A new record is already initialised.
    ObjectRenderData() { Init(); }
    ~ObjectRenderData() = default;

    // Identity transforms, zero rotation and counts, null buffers, bounds 0, colour
    // (1, 1, 1, 1), no first texture and 32 default material descriptions.
    void Init();

    Core::Matrix4 m_transform;
    Core::Matrix4 m_previousTransform;
    float m_rotation[3]; // pitch, heading, bank summed along the hierarchy

    uint32_t m_vertexCount;
    uint32_t m_polygonCount;
    uint32_t m_triangleCount;
    uint32_t m_edgeCount;
    uint32_t m_materialCount; // valid entries of m_materials, at most 32

    // --- geometry buffers (never owned) -------------------------------------------------
    Buffer* m_positionBuffer;      // effective positions, after deformation
    Buffer* m_ownPositionBuffer;   // the node's own positions, before deformation
    Buffer* m_vertexNormalBuffer;
    Buffer* m_vertexUVBuffer;
    Buffer* m_vertexColourBuffer;
    Buffer* m_polygonOffsetCountBuffer;
    Buffer* m_polygonIndexBuffer;
    Buffer* m_polygonMaterialIndexBuffer; // one material index a polygon
    Buffer* m_polygonSmoothGroupBuffer;   // one smoothing group a polygon
    Buffer* m_polygonUVBuffers[kUVSetCount];
    Buffer* m_wingedEdgeBuffer;
    // Four unsigned words each, the first the count, so that deformers can change the
    // counts on the GPU.
    Buffer* m_vertexCountBuffer;
    Buffer* m_polygonCountBuffer;
    Buffer* m_triangleCountBuffer;
    Buffer* m_edgeCountBuffer;
    Buffer* m_indexBuffer;
    Buffer* m_uvBuffers[kUVSetCount];
    Buffer* m_normalBuffer;
    Buffer* m_tangentBuffer;
    Buffer* m_chunkIndexBuffer;    // one chunk number a vertex
    Buffer* m_chunkPositionBuffer; // a chunk's mean position and 1.0
    Buffer* m_vertexNeighbourOffsetCountBuffer; // (offset, count) a vertex
    Buffer* m_vertexNeighbourIndexBuffer;
    Buffer* m_boundsBuffer;

    float m_bounds[6]; // minimum x, y, z, maximum x, y, z
    float m_colour[4];
    Core::BaseTexture* m_firstTexture; // texture slot 0 of the first material
    OrvaneResource::MaterialSettings m_materials[kMaxMaterials];
};

} // namespace Orvane::Fwd
