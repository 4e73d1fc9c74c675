#pragma once
// A box node that carries a grid resolution: as an active child of a probe lighting node it
// adds width x height x depth light probes spread over its box. The framework node sets the
// three counts (2 to 8 there); before it does they are 4.
#include "fwd/BoundingBoxNode.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class ProbeGridNode : public BoundingBoxNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ProbeGridNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    ProbeGridNode();
    ~ProbeGridNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }

    uint32_t m_width = 4;  // probes along the box's X axis
    uint32_t m_height = 4; // along Y
    uint32_t m_depth = 4;  // along Z
};

} // namespace Orvane::Fwd
