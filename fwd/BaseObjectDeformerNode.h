#pragma once
// The engine base of the object deformers. Here only its kind: image-processing chains
// do not descend into deformers. The deformers grow from here.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class BaseObjectDeformerNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::BaseObjectDeformerNode");
    static constexpr uint64_t kTypeId = kPrime; // the base node answers 1

    BaseObjectDeformerNode();
    ~BaseObjectDeformerNode() override;

    uint64_t GetTypeId() const override;
};

} // namespace Orvane::Fwd
