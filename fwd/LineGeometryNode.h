#pragma once
// A transform node that draws lines between sets of nodes. The geometry grows here.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

namespace Orvane::Fwd {

class LineGeometryNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::LineGeometryNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    LineGeometryNode();
    ~LineGeometryNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
};

} // namespace Orvane::Fwd
