#pragma once
// A cloud of surface points inside a box-shaped grid, shared by the lighting nodes: the
// points (PBGIPoint records in grid space), their count and the grid's placement in the
// world. Here the node holds what its readers take from it; the point generation fills
// the buffers.

#include "Core/Math/Matrix.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class PointCacheNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::PointCacheNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    PointCacheNode() = default;
    ~PointCacheNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }

    // Seconds the cache runs behind the scene: lights look for it active at their time less
    // this offset.
    float m_timeOffset = 0.0f;
    Core::Matrix4 m_gridToWorld; // grid cube -1..1 to world
    Core::Matrix4 m_worldToGrid;
    // Borrowed by the point generation; null until it has run.
    D3D11::StructuredBuffer* m_pointBuffer = nullptr;      // PBGIPoint records
    D3D11::StructuredBuffer* m_pointCountBuffer = nullptr; // four uint32, element 0 the count
};

} // namespace Orvane::Fwd
