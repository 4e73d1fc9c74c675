#pragma once
// The particle mesh-wrap renderer: draws a mesh wrapped around GPU particles; it offers no
// geometry of its own to other nodes. Here what other nodes read of it through object
// inputs.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class ParticleGPUMeshWrapRenderNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ParticleGPUMeshWrapRenderNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    uint64_t GetTypeId() const override { return kTypeId; }
};

} // namespace Orvane::Fwd
