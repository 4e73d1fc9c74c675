#pragma once
// The mesh generator of procedural meshing: the mesh it polygonised. Here what other nodes
// read of it through object inputs.

#include "fwd/GeneratedMeshBuffers.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class MeshingMeshGeneratorNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::MeshingMeshGeneratorNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    uint64_t GetTypeId() const override { return kTypeId; }

    GeneratedMeshBuffers m_geometry;
};

} // namespace Orvane::Fwd
