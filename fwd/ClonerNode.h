#pragma once
// The engine cloner: a transform node that draws its children as many clones. Scene
// importers make one (default-constructed) for every cloner of an imported scene; the
// cloning itself grows here. Main thread only.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

namespace Orvane::Fwd {

class ClonerNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ClonerNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    ClonerNode();
    ~ClonerNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
};

} // namespace Orvane::Fwd
