#pragma once
// The engine node of the 3D object node. Here only its kind: object nodes are recognised by
// the object-node prime over the transform node's id (the resource-side object node's
// prime, which the renderer's object node carries through its base), so that inputs that
// accept object nodes and the nodes that look for them below themselves find it. Its
// geometry, materials and drawing grow from here.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class ObjectNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("OrvaneResource::ObjectNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    ObjectNode();
    ~ObjectNode() override;

    uint64_t GetTypeId() const override;
};

} // namespace Orvane::Fwd
