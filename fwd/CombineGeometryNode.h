#pragma once
// The combine geometry node: the meshes of its inputs joined into one. Here what other
// nodes read of it through object inputs.

#include "fwd/GeneratedMeshBuffers.h"
#include "fwd/MaterialNodeInput.h"
#include "fwd/ObjectDeformContext.h"
#include "resource/MaterialDescription.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class CombineGeometryNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::CombineGeometryNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    uint64_t GetTypeId() const override { return kTypeId; }

    GeneratedMeshBuffers m_geometry;
    // What the node's deformers made of its geometry this frame.
    ObjectDeformContext m_deformContext;
    MaterialNodeInput m_materialInput{"Material", 1000};
    // Drawn with when no material is connected.
    OrvaneResource::MaterialSettings m_defaultMaterial;
};

} // namespace Orvane::Fwd
