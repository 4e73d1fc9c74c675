#pragma once
// The extruded spline geometry node: a profile swept along a spline. Here what other nodes
// read of it through object inputs.

#include "fwd/GeneratedMeshBuffers.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class RenderContext;

class ExtrudedSplineGeometryNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ExtrudedSplineGeometryNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    uint64_t GetTypeId() const override { return kTypeId; }
    // Brings the geometry up to the context's evaluation time.
    virtual void UpdateGeometry(RenderContext& context) { (void)context; }

    GeneratedMeshBuffers m_geometry;
    // The vertex data beside the positions (tangent frames along the spline).
    D3D11::StructuredBuffer* m_secondVertexBuffer = nullptr;
};

} // namespace Orvane::Fwd
