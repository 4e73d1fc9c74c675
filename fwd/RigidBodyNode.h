#pragma once
// The rigid-body node: turns the objects under it into one body of the GPU rigid-body
// simulation, which a rigid-body root node above it runs. Here its settings and the root
// kind it must sit under; the simulation grows from here.

#include "fwd/RigidBodyShape.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class RigidBodyNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::RigidBodyNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    RigidBodyNode();
    ~RigidBodyNode() override;

    uint64_t GetTypeId() const override;
    // The transform envelopes, then the shape's and the physics envelopes.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    int32_t m_showRigidBody = 0;
    PhysicsSettings m_physics;
    RigidBodyShape m_shape;
};

// The node that runs a rigid-body simulation over the bodies below it.
class RigidBodyRootNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::RigidBodyRootNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    RigidBodyRootNode();
    ~RigidBodyRootNode() override;

    uint64_t GetTypeId() const override;
};

// The first ancestor of the node that is a rigid-body root, searched depth first through
// the parent lists in order (nearest first along each path); null when there is none.
Scenegraph::BaseNode* FindParentRigidBodyRoot(const Scenegraph::BaseNode* node);

} // namespace Orvane::Fwd
