#pragma once
// The depth-camera mesh node: the mesh it builds from a depth image each frame. Here what
// other nodes read of it through object inputs.

#include "Core/Math/BoundingBox.h"
#include "fwd/GeneratedMeshBuffers.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class KinectMeshNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::KinectMeshNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    uint64_t GetTypeId() const override { return kTypeId; }

    // The bounds of the mesh built last; the base's point-sized box before the first.
    void GetLocalBounds(Core::BoundingBox& out) override
    {
        if (m_hasBounds)
            out = m_bounds;
        else
            Node::GetLocalBounds(out);
    }
    void SetBounds(const Core::BoundingBox& bounds)
    {
        m_bounds = bounds;
        m_hasBounds = true;
    }

    GeneratedMeshBuffers m_geometry;
    bool m_hasBounds = false;
    Core::BoundingBox m_bounds;
};

} // namespace Orvane::Fwd
