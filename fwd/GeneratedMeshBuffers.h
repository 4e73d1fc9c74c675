#pragma once
// The GPU mesh a geometry-producing node keeps of what it generated or received: its
// buffers, the counts it stored with them and the bounds record of the geometry. None of
// the buffers is owned here; the node that made them releases them.

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

struct GeneratedMeshBuffers {
    using Buffer = D3D11::StructuredBuffer;

    Buffer* m_positionBuffer = nullptr;
    Buffer* m_normalBuffer = nullptr;       // per triangle corner
    Buffer* m_vertexNormalBuffer = nullptr;
    Buffer* m_vertexUVBuffer = nullptr;
    Buffer* m_colourBuffer = nullptr;
    Buffer* m_indexBuffer = nullptr;
    Buffer* m_polygonBuffer = nullptr;      // offset and count a polygon
    Buffer* m_polygonIndexBuffer = nullptr;
    Buffer* m_edgeBuffer = nullptr;         // winged edges

    uint32_t m_vertexCount = 0;
    uint32_t m_polygonCount = 0;
    uint32_t m_primitiveCount = 0;
    uint32_t m_edgeCount = 0;

    // The bounds of the generated geometry; not valid until it was generated.
    uint8_t m_hasBounds = 0;
    float m_boundsMin[3] = {0.0f, 0.0f, 0.0f};
    float m_boundsMax[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace Orvane::Fwd
