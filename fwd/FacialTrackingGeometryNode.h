#pragma once
// The facial tracking geometry node: the tracked face as a mesh. Here what other nodes read
// of it through object inputs.

#include "fwd/GeneratedMeshBuffers.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class RenderContext;

class FacialTrackingGeometryNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::FacialTrackingGeometryNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    uint64_t GetTypeId() const override { return kTypeId; }
    // Brings the geometry up to the context's evaluation time.
    virtual void UpdateGeometry(RenderContext& context) { (void)context; }

    GeneratedMeshBuffers m_geometry;
};

} // namespace Orvane::Fwd
