#pragma once
// The GPU form of a point cache (MDD): every frame's vertex positions in one structured
// buffer, frame after frame, with the counts that address it.

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::OrvaneResource {

struct PointCacheData {
    D3D11::StructuredBuffer* m_positionBuffer = nullptr; // not owned
    uint32_t m_vertexCount = 0;
    uint32_t m_frameCount = 0;
};

} // namespace Orvane::OrvaneResource
