#pragma once
// The depth-camera mesh node: the mesh it builds from a depth image each frame. Here what
// other nodes read of it through object inputs.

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

    GeneratedMeshBuffers m_geometry;
};

} // namespace Orvane::Fwd
